/*
 * Tests that a negative loaded from the command line or the load action is developed into the
 * display image, both histograms and the automatic points, and that a file which fails to load
 * from any source leaves the shown image and its settings untouched. nonzero_bins and
 * developed_pixels turn being developed into counts, expect_developed checks a window against
 * them, and shown_state snapshots what a failed load must not change for expect_same to compare.
 * Message boxes are caught by a QTimer that polls the active modal widget every 20 ms, records it
 * and closes it so the test can go on. A failed load_image_file call is checked through the log.
 */
#include "main_window_fixture.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include "ks/foundation/languages.h"

#include <FreeImage.h>

#include <QFile>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

namespace {

using namespace main_window_test;

int nonzero_bins(const float* bins)
{
    // Counts the bins above zero out of 256; the caller's array must hold at least that many.
    int n = 0;
    for (int i = 0; i < 256; ++i)
        n += bins[i] > 0.0f;
    return n;
}

// Pixels of the display image that are not transparent.
int developed_pixels(const ks::widget_image_area& area)
{
    // Samples one pixel in 16, every fourth row and column, and reads each row as QRgb, so the
    // display image must use 32 bits per pixel; a pixel counts when its alpha is not zero.
    const QImage& display = area.image_display.impl;
    int n = 0;
    for (int y = 0; y < display.height(); y += 4) {
        const QRgb* row = reinterpret_cast<const QRgb*>(display.constScanLine(y));
        for (int x = 0; x < display.width(); x += 4)
            n += qAlpha(row[x]) != 0;
    }
    return n;
}

void expect_developed(MainWindow& window, const QString& path)
{
    EXPECT_EQ(window.widget_image_area->current_file, path);
    EXPECT_EQ(window.pipeline.image_rotated_cropped.width(), 320);
    EXPECT_EQ(window.pipeline.image_rotated_cropped.height(), 200);
    EXPECT_GT(developed_pixels(*window.widget_image_area), 100);
    EXPECT_GT(nonzero_bins(window.pipeline.histogram_input.brightness), 20);
    EXPECT_GT(nonzero_bins(window.pipeline.histogram_output.brightness), 20);
    // The automatic points come from the negative, not from their start values.
    EXPECT_NE(window.pipeline.first_point_one_percent_low, 0);
    EXPECT_NE(window.pipeline.first_point_one_percent_high, 255);
    // A successful load leaves the file's path in the loaded_image setting.
    EXPECT_EQ(QSettings().value("loaded_image").toString(), path);
}

class loading : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        folder = test_support::scratch_dir("loading");
        negative = folder + "/negative.tif";
        // Each test gets a fresh 320 by 200 negative in the loading scratch folder.
        ASSERT_TRUE(test_support::make_negative_tiff(negative, 320, 200, {280, 0.0}));
    }

    QString folder;
    QString negative;
};

TEST_F(loading, a_negative_named_on_the_command_line_is_developed)
{
    auto window = make_window({negative});
    window->resize(1050, 897);
    window->show();
    settle();
    window->update_image();
    expect_developed(*window, negative);
}

TEST_F(loading, the_load_action_develops_the_chosen_file)
{
    auto window = make_window();
    window->resize(1050, 897);
    window->show();
    QStringList asked;
    // Stands in for the file dialog: it records the caption and returns the negative plus a second
    // path that is never written, and the checks show the negative is the one developed.
    window->dialogs.open_files = [&](QWidget*, const QString& caption, const QString&, const QString&) {
        asked << caption;
        return QStringList{negative, folder + "/second.tif"};
    };
    window->button_load_file->click();
    settle();
    EXPECT_EQ(asked, QStringList{"Open Photos"});
    expect_developed(*window, negative);
    // path_images keeps the full path of the chosen file, not just its folder.
    EXPECT_EQ(QSettings().value("path_images").toString(), negative);
}

// What a failed load must leave alone.
struct shown_state {
    QString current_file;
    QString loaded_image;
    int width, height;
    double rotation;
    QRect crop;
    float cached_angle;
    int point_low;
    QImage display;

    // Reads everything when constructed; the display image is taken with copy() so the snapshot
    // keeps its pixels whatever the window later does to its own image.
    explicit shown_state(MainWindow& w)
        : current_file(w.widget_image_area->current_file)
        , loaded_image(QSettings().value("loaded_image").toString())
        , width(w.widget_image_area->image_source.width())
        , height(w.widget_image_area->image_source.height())
        , rotation(w.spinbox_rotation->value())
        , crop(w.pipeline.crop_rect)
        , cached_angle(w.pipeline.cached_angle)
        , point_low(w.pipeline.first_point_one_percent_low)
        , display(w.widget_image_area->image_display.impl.copy())
    {
    }
};

void expect_same(const shown_state& before, const shown_state& after)
{
    EXPECT_EQ(after.current_file, before.current_file);
    EXPECT_EQ(after.loaded_image, before.loaded_image);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.crop, before.crop);
    EXPECT_EQ(after.cached_angle, before.cached_angle);
    EXPECT_EQ(after.point_low, before.point_low);
    EXPECT_TRUE(after.display == before.display);
}

// The table below uses no CommandLine case; the switch lets it through without loading anything.
enum class source { CommandLine, Action, Drop, OpenFileEvent, Direct };

TEST_F(loading, a_corrupt_or_missing_file_keeps_everything_from_every_source)
{
    const QString corrupt = folder + "/corrupt.tif";
    {
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes 28 bytes with the length given explicitly, because the literal holds a NUL that
        // would otherwise end it; the file starts like a TIFF and then holds text.
        f.write("II*\0this is no image at all", 28);
    }
    const QString missing = folder + "/missing.tif";

    struct case_ {
        const char* name;
        source from;
        QString path;
        bool box; // a box for the user; a log line otherwise
    };
    // A box appears only for corrupt files the user chose, through the action, a drop or an
    // open-file event; missing files and loads started by the program itself, including an empty
    // path, give none.
    const case_ cases[] = {
        {"action, corrupt", source::Action, corrupt, true},
        {"action, missing", source::Action, missing, false},
        {"drop, corrupt", source::Drop, corrupt, true},
        {"open-file event, corrupt", source::OpenFileEvent, corrupt, true},
        {"open-file event, missing", source::OpenFileEvent, missing, false},
        {"program, corrupt", source::Direct, corrupt, false},
        {"empty path", source::Direct, QString(), false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, loaded with the negative and turned by 2 degrees, so a failed
        // load that reset the rotation, crop or display would show in expect_same.
        auto window = make_window({negative});
        window->resize(1050, 897);
        window->show();
        settle();
        window->spinbox_rotation->setValue(2.0);
        window->update_image();
        const shown_state before(*window);
        ASSERT_EQ(before.current_file, negative);

        int boxes = 0;
        QString box_text;
        QTimer closer;
        // Every 20 ms closes whatever modal widget is open and counts it, keeping the text when it
        // is a QMessageBox, so the test runs on without a user.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++boxes;
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    box_text = box->text();
                modal->close();
            }
        });
        closer.start(20);

        switch (c.from) {
        case source::Action:
            window->dialogs.open_files = [&](QWidget*, const QString&, const QString&, const QString&) {
                return QStringList{c.path};
            };
            window->button_load_file->click();
            break;
        case source::Drop: {
            QMimeData data;
            // The folder's URL comes ahead of the file's; the single box expected shows the folder
            // raises none of its own.
            data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(c.path)});
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // as a drop on the image view arrives
            window->widget_image_area->view_widget->view->on_drop(&drop);
            break;
        }
        case source::OpenFileEvent: {
            QFileOpenEvent open(c.path);
            QApplication::sendEvent(qApp, &open);
            break;
        }
        case source::Direct:
            // A direct call reports failure through its return value; with the empty path it must
            // also be false.
            EXPECT_FALSE(window->load_image_file(c.path));
            break;
        case source::CommandLine:
            break;
        }
        // Lets queued work and any box run their course before the closer stops.
        settle();
        closer.stop();
        EXPECT_EQ(boxes, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_TRUE(box_text.contains("corrupt.tif")) << box_text.toStdString();
        }
        expect_same(before, shown_state(*window));
    }
}

// A JPEG cut off halfway, as a copy that stopped early leaves it.
void write_truncated_jpeg(const QString& path)
{
    // A 160 by 120 picture at 24 bits per pixel, each pixel set from the low three bytes of
    // test_support::noise.
    FIBITMAP* bitmap = FreeImage_Allocate(160, 120, 24);
    for (unsigned y = 0; y < 120; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned x = 0; x < 160; ++x) {
            const uint32_t n = test_support::noise(int(x), int(y));
            row[3 * x] = BYTE(n), row[3 * x + 1] = BYTE(n >> 8), row[3 * x + 2] = BYTE(n >> 16);
        }
    }
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, bitmap, path.toLocal8Bit().constData(), JPEG_QUALITYGOOD));
    FreeImage_Unload(bitmap);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Halves the saved file, cutting the JPEG data off in the middle.
    ASSERT_TRUE(file.resize(file.size() / 2));
}

TEST_F(loading, the_failure_box_says_in_one_sentence_what_is_wrong_with_which_file)
{
    const QString truncated = folder + "/trunc50.jpg";
    write_truncated_jpeg(truncated);
    auto window = make_window({negative});
    window->resize(1050, 897);
    window->show();
    settle();
    window->dialogs.open_files = [&](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{truncated};
    };
    const QString scratch = test_support::scratch_dir("loading_failure_box");

    const struct {
        const char* language;
        const char* title;
        const char* text; // the file's name, what is wrong, the decoder's own words, a full stop
    } cases[] = {
        {"en", "Could not load image", "trunc50.jpg is damaged or incomplete (Premature end of JPEG file)."},
        {"de", "Bild konnte nicht geladen werden", "trunc50.jpg ist beschädigt oder unvollständig (Premature end of JPEG file)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // English needs no translator; other languages install theirs before the click.
        if (QString(c.language) != "en")
            ks::install_translators(qApp, c.language);
        QStringList titles, texts;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                titles << box->windowTitle();
                texts << box->text();
                box->grab().save(scratch + "/failure_box_" + c.language + ".png");
                box->close();
            }
        });
        closer.start(20);
        window->button_load_file->click();
        settle();
        closer.stop();
        // Removes and deletes every translator that is a child of qApp after each case, so the
        // next case and later tests start in English again.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(titles.first(), QString::fromUtf8(c.title));
        EXPECT_EQ(texts.first(), QString::fromUtf8(c.text));
        // The failed load leaves the negative as the current file.
        EXPECT_EQ(window->widget_image_area->current_file, negative);
    }

    // A load nobody asked for writes the same sentence to the log, after the file's path.
    static QStringList lines;
    // The list is static because a QtMessageHandler is a plain function pointer, so the handler
    // lambda can capture nothing and reaches the list through static storage.
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    EXPECT_FALSE(window->load_image_file(truncated));
    qInstallMessageHandler(previous);
    // Keeps only the lines about this failure, dropping any other log output.
    lines = lines.filter("was not loaded");
    ASSERT_EQ(lines.size(), 1);
    // endsWith, since whatever the handler receives ahead of the path is not fixed here; the
    // sentence matches the English box text.
    EXPECT_TRUE(lines.first().endsWith("The image \"" + truncated +
                                       "\" was not loaded. trunc50.jpg is damaged or incomplete (Premature end of JPEG file)."))
        << lines.first().toStdString();
}

TEST_F(loading, a_corrupt_file_on_the_command_line_starts_empty_and_quiet)
{
    const QString corrupt = folder + "/corrupt.tif";
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    // The window is built but never shown; the corrupt file leaves it with an empty source, no
    // current file and no loaded_image setting.
    auto window = make_window({corrupt});
    EXPECT_EQ(window->widget_image_area->image_source.width(), 0);
    EXPECT_TRUE(window->widget_image_area->current_file.isEmpty());
    EXPECT_TRUE(QSettings().value("loaded_image").toString().isEmpty());
}

} // namespace
