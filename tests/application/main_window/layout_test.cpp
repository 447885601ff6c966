/*
 * Checks the main window as a whole: where its panels sit at several window sizes, when an
 * open-file event loads a file, what the separate screenshot program writes, and that a press on
 * the image view closes an open drop-down. The window tests build their window through make_window
 * from the shared fixture and show it before measuring. The screenshot test instead runs an
 * external executable and samples its PNG output pixel by pixel.
 */
#include "main_window_fixture.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"
#include "lfgui/qt_hybrid.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace main_window_test;

class layout : public window_test {};

TEST_F(layout, panels_follow_the_window_size)
{
    auto window = make_window();
    window->show();
    struct case_ {
        QSize window;
        QSize image_panel;
        int column_height;
        int section_height;
        bool scroll_bar;
    };
    // Across the rows the image panel is the window less 470 wide and 192 tall (850 by 400 gives
    // 380 by 208), and the column is the window height less 207 (838 gives 631). The section never
    // shrinks below 631, so at 400 tall it overflows a 193-high column and the scroll bar turns
    // on; at 839 both are 632 and it turns off.
    const case_ cases[] = {
        {{850, 400}, {380, 208}, 193, 631, true},
        {{1050, 838}, {580, 646}, 631, 631, true},
        {{1050, 839}, {580, 647}, 632, 632, false},
        {{1050, 1000}, {580, 808}, 793, 793, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.window.height());
        window->resize(c.window);
        settle();
        window->grab(); // a paint places the embedded widgets
        EXPECT_EQ(window->image_panel->size(), c.image_panel);
        // Everything below the top bar starts at y 57, the same in every row.
        EXPECT_EQ(window->image_panel->pos(), QPoint(0, 57));
        EXPECT_EQ(window->sidebar->geometry(), QRect(c.window.width() - 470, 57, 470, c.column_height));
        EXPECT_EQ(window->sidebar_content->height(), c.section_height);
        EXPECT_EQ(window->sidebar_section->height(), c.section_height);
        EXPECT_EQ(window->sidebar->verticalScrollBarPolicy(),
                  c.scroll_bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // The thumbnail strip spans the full width in the bottom 150 pixels.
        EXPECT_EQ(window->thumbnail_strip->geometry(), QRect(0, c.window.height() - 150, c.window.width(), 150));
        // The top bar's controls keep their distance from the right edge.
        EXPECT_EQ(window->button_about->geometry(), QRect(c.window.width() - 50, 8, 38, 38));
        EXPECT_EQ(window->button_import->geometry(), QRect(c.window.width() - 450, 5, 40, 40));
    }
}

TEST_F(layout, an_open_file_event_loads_while_the_window_is_shown_only)
{
    const QString folder = test_support::scratch_dir("open_file");
    const QString negative = folder + "/negative.tif";
    ASSERT_TRUE(test_support::make_negative_tiff(negative, 64, 48, {50, 0.0}));
    auto window = make_window();
    // The event goes to the application object, not the window; while the window is hidden it must
    // leave the file unloaded.
    QFileOpenEvent hidden(negative);
    QApplication::sendEvent(qApp, &hidden);
    EXPECT_TRUE(window->widget_image_area->current_file.isEmpty());
    window->show();
    QFileOpenEvent shown(negative);
    QApplication::sendEvent(qApp, &shown);
    EXPECT_EQ(window->widget_image_area->current_file, negative);
    EXPECT_EQ(window->widget_image_area->image_source.width(), 64);
}

QRgb at(const QImage& image, int x, int y)
{
    // Masks off alpha so pixels compare by colour alone; the expected qRgb values carry an opaque
    // alpha and are masked the same way.
    return image.pixel(x, y) & 0xFFFFFFu;
}

TEST_F(layout, the_screenshot_program_writes_the_whole_window_with_the_developed_image)
{
    const QString folder = test_support::scratch_dir("screenshot");
    const QString negative = folder + "/negative.tif";
    ASSERT_TRUE(test_support::make_negative_tiff(negative, 320, 200, {280, 0.0}));
    // The program is looked up at ../application relative to the folder of the running test
    // binary.
    const QString program = QCoreApplication::applicationDirPath() + "/../application/halvaro_screenshot";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString out = folder + "/window.png";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {negative, out, "1600x1000"});
    ASSERT_TRUE(process.waitForFinished(120000));
    // Merged channels put the program's standard error in with its output, so a failing exit code
    // shows both.
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();

    const QImage shot(out);
    ASSERT_EQ(shot.size(), QSize(1600, 1000)); // larger than the offscreen screen, still whole
    // The column's background, below the tint wheel, and the strip at the bottom.
    EXPECT_EQ(at(shot, 1600 - 470 + 30, 57 + 700), qRgb(47, 47, 47) & 0xFFFFFFu);
    EXPECT_EQ(at(shot, 800, 1000 - 75), qRgb(47, 47, 47) & 0xFFFFFFu);
    // The image fills the view's width; above and below it (down to the strip) the view's
    // grey 40 shows.
    const int view_height = 1000 - 192;
    EXPECT_EQ(at(shot, 20, 57 + 10), qRgb(40, 40, 40) & 0xFFFFFFu);
    EXPECT_EQ(at(shot, 20, 1000 - 150 - 10), qRgb(40, 40, 40) & 0xFFFFFFu);
    // Across the middle, the developed picture: many colours, none of them the background.
    QSet<QRgb> colours;
    // Samples every tenth column from 40 to 990, 96 points, of which more than 20 must differ.
    for (int x = 40; x < 1000; x += 10) {
        const QRgb p = at(shot, x, 57 + view_height / 2);
        EXPECT_NE(p, qRgb(40, 40, 40) & 0xFFFFFFu);
        colours.insert(p);
    }
    EXPECT_GT(colours.size(), 20);
}

} // namespace

namespace {

using namespace main_window_test;

TEST_F(layout, a_press_elsewhere_closes_an_open_drop_down)
{
    auto window = make_window();
    window->resize(1050, 897);
    window->show();
    QApplication::setActiveWindow(window.get());
    settle();
    // Painting the window places the embedded widgets before the click.
    window->grab();
    QTest::mouseClick(window->button_export, Qt::LeftButton);
    settle();
    window->button_export->setFocus();
    ASSERT_TRUE(window->button_export->panel->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), window->button_export);
    QWidget* view = window->widget_image_area->view_widget->view->viewport();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Gives the drop-down 30 ms to close after the press.
    QTest::qWait(30);
    EXPECT_FALSE(window->button_export->panel->isVisible());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
}

} // namespace
