/*
 * Tests the strip of thumbnails that lists the loaded file's folder: the order of its tiles, the
 * previews made on the window's thread pool, the clicks and keys that load a tile's file and frame
 * that tile, and the dropping of queued preview jobs when the window is destroyed. The fixture
 * fills a scratch folder with twenty numbered PNGs, a JPG with an uppercase suffix, a text file, a
 * hidden PNG, a directory named like a PNG and an undecodable PNG. The expected lists show which
 * of these become tiles and in what order. Helpers reach tiles through thumbnail_box->items and
 * wait for previews by polling.
 */
#include "main_window_fixture.h"
#include "thumbnail_preview.h"

#include "ks/widgets/clickable_label.h"
#include "ks/widgets/label.h"
#include "ks/widgets/widget_box_scrollable.h"
#include "ks/widgets/widget_thumbnail.h"
#include "lfgui/qt_hybrid.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

using namespace main_window_test;

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The fill colour depends on the width, so pictures of different widths differ in content as well
// as in size.
void write_picture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40 + width % 200, 90, 140));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Treats every item of the box as a widget_thumbnail; at() throws std::out_of_range for an index
// past the row.
ks::widget_thumbnail* tile(MainWindow& window, int i)
{
    return static_cast<ks::widget_thumbnail*>(window.thumbnail_box->items.at(size_t(i)));
}

QStringList captions(MainWindow& window)
{
    QStringList list;
    for (QWidget* item : window.thumbnail_box->items)
        list << static_cast<ks::widget_thumbnail*>(item)->label_caption->text();
    return list;
}

// Runs the 100 ms timer's collection until every tile has its preview.
bool previews_arrive(MainWindow& window)
{
    // qWaitFor processes events between checks, which lets finished previews be collected. It
    // returns false if the previews are not all in after 20 seconds, or if the pool still has work
    // by then.
    return QTest::qWaitFor(
        [&] {
            for (QWidget* item : window.thumbnail_box->items)
                if (static_cast<ks::widget_thumbnail*>(item)->image.isNull())
                    return false;
            return !window.thread_pool.has_work();
        },
        20000);
}

// previous is built before the constructor body runs, so it holds the default locale from before
// the change and is restored on destruction.
struct default_locale {
    explicit default_locale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~default_locale() { QLocale::setDefault(previous); }
    QLocale previous;
};

class thumbnail_strip : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        folder = test_support::scratch_dir("strip");
        for (int i = 1; i <= 20; ++i)
            write_picture(folder + QString("/img%1.png").arg(i), 60 + 10 * i, 40);
        write_picture(folder + "/photo.JPG", 40, 120);
        write_bytes(folder + "/notes.txt", "not a picture");
        write_picture(folder + "/.hidden.png", 30, 30);
        QDir(folder).mkdir("sub.png");
        // A 14-byte file that does not decode as a picture; its tile gets no_preview_image().
        write_bytes(folder + "/corrupt.png", QByteArray("\x89PNG\r\n\x1a\nbroken", 14));
    }
    QString folder;
};

TEST_F(thumbnail_strip, natural_order_previews_clicks_and_rebuilds)
{
    // Fixing the C locale keeps the expected order from depending on the machine's locale.
    default_locale c_locale(QLocale::c());
    auto window = make_window({folder + "/img2.png"});
    window->show();

    // Numbers compare by value, so img2 precedes img10. notes.txt, the hidden file and the sub.png
    // directory are left out, leaving 22 entries.
    QStringList expected{"corrupt.png"};
    for (int i = 1; i <= 20; ++i)
        expected << QString("img%1.png").arg(i);
    expected << "photo.JPG";
    EXPECT_EQ(captions(*window), expected);
    ASSERT_EQ(window->folder_files.size(), 22u);
    EXPECT_EQ(window->folder_files[0], QDir(folder).absoluteFilePath("corrupt.png"));
    // Newly built tiles are not marked.
    for (QWidget* item : window->thumbnail_box->items)
        EXPECT_TRUE(item->styleSheet().isEmpty());

    ASSERT_TRUE(previews_arrive(*window));
    EXPECT_EQ(tile(*window, 0)->image, no_preview_image());
    // preview_size(w, h) is the expected preview size of a w x h picture; img1 is 70 x 40 because
    // the fixture makes image i 60 + 10 i wide.
    EXPECT_EQ(tile(*window, 1)->image.size(), preview_size(70, 40));   // img1
    EXPECT_EQ(tile(*window, 20)->image.size(), preview_size(260, 40)); // img20
    EXPECT_EQ(tile(*window, 21)->image.size(), preview_size(40, 120)); // photo.JPG
    EXPECT_EQ(window->thumbnails.size(), 22u);

    // A click loads the tile's file and frames the tile.
    std::vector<QWidget*> row = window->thumbnail_box->items;
    QTest::mouseClick(tile(*window, 5)->label_image, Qt::LeftButton);
    EXPECT_EQ(window->widget_image_area->current_file, window->folder_files[5]);
    EXPECT_EQ(window->thumbnail_index, 5);
    EXPECT_TRUE(tile(*window, 5)->styleSheet().contains("border:2px solid white"));
    EXPECT_TRUE(tile(*window, 4)->styleSheet().contains("border:none"));
    // The grabs are saved only for inspection; the checks use the top middle pixel, where a framed
    // tile's white border lies.
    const QString grabs = test_support::scratch_dir("strip_grabs");
    window->thumbnail_strip->grab().save(grabs + "/strip.png");
    const QImage framed = tile(*window, 5)->grab().toImage();
    const QImage plain = tile(*window, 4)->grab().toImage();
    framed.save(grabs + "/framed_tile.png");
    EXPECT_EQ(QColor(framed.pixel(framed.width() / 2, 0)), QColor(Qt::white));
    EXPECT_NE(QColor(plain.pixel(plain.width() / 2, 0)), QColor(Qt::white));

    // Again with nothing changed: the same tiles, no job.
    QTest::mouseClick(tile(*window, 6)->label_image, Qt::LeftButton);
    EXPECT_EQ(window->thumbnail_box->items, row);
    EXPECT_FALSE(window->thread_pool.has_work());
    EXPECT_EQ(window->widget_image_area->current_file, window->folder_files[6]);

    // A file appears: the click rebuilds the row; the old tiles go once the click is over.
    write_picture(folder + "/img21.png", 50, 50);
    QPointer<QWidget> clicked = tile(*window, 3);
    QTest::mouseClick(tile(*window, 3)->label_image, Qt::LeftButton);
    EXPECT_EQ(window->widget_image_area->current_file, QDir(folder).absoluteFilePath("img3.png"));
    ASSERT_EQ(window->thumbnail_box->items.size(), 23u);
    EXPECT_EQ(tile(*window, 21)->label_caption->text(), "img21.png");
    EXPECT_NE(window->thumbnail_box->items[3], clicked.data());
    // The clicked tile leaves the row but is only deleted when DeferredDelete events are sent. It
    // therefore still exists while its own click is being handled.
    EXPECT_FALSE(clicked.isNull()) << "deleted while its click was handled";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());
    ASSERT_TRUE(previews_arrive(*window));
}

TEST_F(thumbnail_strip, keys_walk_the_tiles_and_wrap)
{
    // Every tile here loads: a file that fails would stop the walk with a message box.
    QFile::remove(folder + "/corrupt.png");
    auto window = make_window({folder + "/img1.png"});
    window->show();
    QApplication::setActiveWindow(window.get());
    // With corrupt.png removed, 21 files remain.
    const int n = int(window->folder_files.size());
    ASSERT_EQ(n, 21);
    ASSERT_EQ(int(window->thumbnail_box->items.size()), n);

    // Each case sets thumbnail_index directly before the key. Wrapping uses n = 21, so Right from
    // 20 gives 0 and Left from 0 gives 20.
    struct {
        const char* name;
        int index_before;
        Qt::Key key;
        int index_after;
    } const cases[] = {
        {"right", 3, Qt::Key_Right, 4},
        {"right wraps", 20, Qt::Key_Right, 0},
        {"left", 3, Qt::Key_Left, 2},
        {"left wraps", 0, Qt::Key_Left, 20},
        {"no current tile, left: the last", -1, Qt::Key_Left, 20},
        {"no current tile, right: the first", -1, Qt::Key_Right, 0},
        {"home", 7, Qt::Key_Home, 0},
        {"end", 7, Qt::Key_End, 20},
    };
    for (const auto& c : cases) {
        window->thumbnail_index = c.index_before;
        QTest::keyClick(window.get(), c.key);
        EXPECT_EQ(window->thumbnail_index, c.index_after) << c.name;
        EXPECT_EQ(window->widget_image_area->current_file, window->folder_files[size_t(c.index_after)]) << c.name;
        EXPECT_TRUE(tile(*window, c.index_after)->styleSheet().contains("solid white")) << c.name;
    }

    // An index without a tile loads nothing.
    window->folder_files.push_back(folder + "/zz_not_in_the_row.png");
    window->thumbnail_index = 20;
    const QString shown = window->widget_image_area->current_file;
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(window->thumbnail_index, 21);
    EXPECT_EQ(window->widget_image_area->current_file, shown);
}

TEST_F(thumbnail_strip, no_folder_lists_nothing_and_an_empty_list_ignores_the_keys)
{
    // The working directory holds pictures; a window without a file must not list them.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    auto window = make_window();
    window->show();
    QApplication::setActiveWindow(window.get());
    // Called directly with no file loaded, so the listing has no folder to start from.
    window->update_thumbnails();
    EXPECT_TRUE(window->current_dir.isEmpty());
    EXPECT_TRUE(window->folder_files.empty());
    EXPECT_TRUE(window->thumbnail_box->items.empty());
    QTest::keyClick(window.get(), Qt::Key_End);
    // End on an empty list leaves the index at -1 and queues no preview job.
    EXPECT_EQ(window->thumbnail_index, -1);
    EXPECT_FALSE(window->thread_pool.has_work());
    QDir::setCurrent(previous);
}

TEST_F(thumbnail_strip, closing_with_300_previews_queued_drops_them)
{
    // Three hundred 1600 x 1200 copies make enough preview jobs that many are still queued when
    // the window is destroyed.
    const QString big = test_support::scratch_dir("strip_300");
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(QColor(120, 80, 60));
    ASSERT_TRUE(picture.save(big + "/scan_1.png"));
    for (int i = 2; i <= 300; ++i)
        ASSERT_TRUE(QFile::copy(big + "/scan_1.png", big + QString("/scan_%1.png").arg(i)));

    auto window = make_window({big + "/scan_1.png"});
    EXPECT_EQ(window->thumbnail_box->items.size(), 300u);
    // More than 100 jobs waiting shows the pool has not caught up before the reset.
    ASSERT_GT(window->thread_pool.queue_length(), 100u);
    // Last in the queue: it runs only if the window waits for the queue instead of dropping it.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    window->thread_pool.enqueue([ran](ks::thread&) { *ran = true; });
    // The sanitizer builds watch the worker: the running preview may still hand its result back.
    window.reset();
    EXPECT_FALSE(*ran);
}

} // namespace
