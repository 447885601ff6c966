/*
 * Tests saving the developed image and the LUT through the window's buttons, with the window's
 * save dialog replaced by a lambda that records the caption, proposed path and filter of each call
 * and returns the prepared answer. Each test opens a window on a generated 96 x 64 negative, shows
 * and settles it, then clicks a save button while a box_closer closes message boxes and keeps
 * their titles and texts. The throw_from_dialog hook runs inside the dialog call. A test can use
 * it either to fail deep inside an action or to schedule a look at the application while the save
 * is still running. Checks cover the written files and their sizes, the remembered settings and
 * the boxes shown.
 */
#include "main_window_fixture.h"

#include "ks/foundation/exception.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <new>

namespace {

using namespace main_window_test;

// Closes every modal box that opens while it lives and remembers titles and texts.
struct box_closer {
    // The timer fires only while events are processed, so boxes close inside a modal box's own
    // loop or during settle(), never while plain code runs.
    box_closer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    titles << box->windowTitle();
                    texts << box->text();
                    box->close();
                }
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList titles;
    QStringList texts;
};

class saving : public window_test {
protected:
    // The negative given on the command line is loaded by the window; update_image() is called
    // after settling so every test starts from a shown, updated image.
    void SetUp() override
    {
        window_test::SetUp();
        folder = test_support::scratch_dir("saving");
        negative = folder + "/scan_01.tif";
        ASSERT_TRUE(test_support::make_negative_tiff(negative, 96, 64, {80, 0.0}));
        window = make_window({negative});
        window->resize(1050, 897);
        window->show();
        settle();
        window->update_image();
        // Every call is recorded before the hook runs. An exception thrown by the hook leaves the
        // action at the point where the dialog would have returned its answer.
        window->dialogs.save_file = [this](QWidget*, const QString& caption, const QString& proposed,
                                           const QString& filter) {
            captions << caption;
            proposals << proposed;
            filters << filter;
            if (throw_from_dialog)
                throw_from_dialog();
            return answer;
        };
    }

    QString folder;
    QString negative;
    std::unique_ptr<MainWindow> window;
    QString answer;
    // Empty unless a test sets it; one test uses it only to post a timer, not to throw.
    std::function<void()> throw_from_dialog;
    QStringList captions, proposals, filters;
};

TEST_F(saving, the_developed_image_is_written_in_every_format_at_the_working_size)
{
    // Quality 40 is set first so the size of this JPEG can be compared with a quality-98 save at
    // the end.
    QSettings().setValue("settings_jpeg_quality", 40);
    const char* suffixes[] = {"jpg", "png", "tif", "bmp", "tga"};
    qint64 jpeg_size_low = 0;
    for (const char* suffix : suffixes) {
        SCOPED_TRACE(suffix);
        QDir().mkpath(folder + "/out");
        answer = folder + "/out/developed." + suffix;
        box_closer boxes;
        window->button_save_image->click();
        settle();
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.texts.join("; ").toStdString();
        // The type is read from the file's contents first, falling back to its suffix when the
        // contents do not identify it.
        FREE_IMAGE_FORMAT format = FreeImage_GetFileType(answer.toLocal8Bit().constData(), 0);
        if (format == FIF_UNKNOWN)
            format = FreeImage_GetFIFFromFilename(answer.toLocal8Bit().constData());
        FIBITMAP* saved = FreeImage_Load(format, answer.toLocal8Bit().constData(), 0);
        ASSERT_NE(saved, nullptr);
        // Whatever the format, the saved picture has the size of pipeline.image_rotated_cropped.
        EXPECT_EQ(int(FreeImage_GetWidth(saved)), window->pipeline.image_rotated_cropped.width());
        EXPECT_EQ(int(FreeImage_GetHeight(saved)), window->pipeline.image_rotated_cropped.height());
        FreeImage_Unload(saved);
        if (QString(suffix) == "jpg")
            jpeg_size_low = QFileInfo(answer).size();
    }
    // The first call came before any save, with no dir_save yet, so the proposal is the Pictures
    // folder plus the loaded file's name without its suffix.
    EXPECT_EQ(captions.first(), "Save Image");
    EXPECT_EQ(proposals.first(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                                     QDir::separator() + "scan_01");
    EXPECT_EQ(filters.first(), "JPEG(*.jpg *.jpeg);;PNG(*.png);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;Tagra(*.tga *.tagra)");
    EXPECT_EQ(QSettings().value("dir_save").toString(), folder + "/out");
    // Later calls propose the folder of the last save, remembered as dir_save.
    EXPECT_EQ(proposals.last(), folder + "/out" + QDir::separator() + "scan_01");

    // The quality comes from the settings: a better one makes a larger file.
    QSettings().setValue("settings_jpeg_quality", 98);
    answer = folder + "/out/developed.jpg";
    window->button_save_image->click();
    // The 1000-byte margin keeps the comparison from passing on a trivial difference between two
    // encodings.
    EXPECT_GT(QFileInfo(answer).size(), jpeg_size_low + 1000);
}

TEST_F(saving, the_saving_notice_is_the_modal_widget_while_the_save_runs)
{
    answer = folder + "/modal.png";
    // The save lets pending events through once its notice is up, before anything is written:
    // this looks then.
    bool looked = false;
    QString modal_class, modal_title;
    bool written_then = true;
    // The hook only posts a zero-delay timer. The timer runs when the save processes events after
    // showing its notice, and it records the modal widget and whether the file already exists.
    throw_from_dialog = [&] {
        QTimer::singleShot(0, [&] {
            looked = true;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal_class = modal->metaObject()->className();
                modal_title = modal->windowTitle();
            }
            written_then = QFile::exists(answer);
        });
    };
    box_closer boxes;
    window->button_save_image->click();
    // If the save never let events through, the timer would not have run before click() returned.
    ASSERT_TRUE(looked);
    EXPECT_EQ(modal_class, "dialog_saving");
    EXPECT_EQ(modal_title, "Saving...");
    EXPECT_FALSE(written_then);
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.texts.join("; ").toStdString();
    // Closed and gone when the save returns: the window takes input again.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(saving, cancelling_writes_nothing_and_a_missing_folder_is_reported)
{
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // An empty answer acts as a cancelled dialog: nothing is written, dir_save is not stored and
    // no box appears.
    answer.clear();
    box_closer boxes;
    window->save_image();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_FALSE(QSettings().contains("dir_save"));
    EXPECT_TRUE(boxes.titles.isEmpty());

    // A path inside a folder that does not exist makes the write fail; exactly one box naming the
    // file is expected.
    answer = folder + "/no such folder/developed.png";
    window->save_image();
    settle();
    EXPECT_FALSE(QFile::exists(answer));
    ASSERT_EQ(boxes.titles, QStringList{"Could not save the image"});
    EXPECT_TRUE(boxes.texts.first().contains("developed.png")) << boxes.texts.first().toStdString();
    // The saving notice is gone.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == "Saving...");
}

TEST_F(saving, the_lut_is_written_in_each_format_and_a_wrong_type_is_reported)
{
    struct case_ {
        const char* suffix;
        bool written;
    };
    // Four LUT formats must be written; the unknown suffix txt must give a box that names it.
    const case_ cases[] = {{"cube", true}, {"3dl", true}, {"mga", true}, {"icc", true}, {"txt", false}};
    for (const case_& c : cases) {
        SCOPED_TRACE(c.suffix);
        answer = folder + "/look." + c.suffix;
        box_closer boxes;
        window->button_save_lut->click();
        settle();
        EXPECT_EQ(QFile::exists(answer), c.written);
        if (c.written) {
            // The size bound rejects an empty or near-empty file.
            EXPECT_GT(QFileInfo(answer).size(), 1000);
            EXPECT_TRUE(boxes.titles.isEmpty());
            // The chosen suffix is remembered as last_lut_export_type.
            EXPECT_EQ(QSettings().value("last_lut_export_type").toString(), c.suffix);
        } else {
            EXPECT_EQ(boxes.titles, QStringList{"Could not export as a LUT"});
            EXPECT_TRUE(boxes.texts.value(0).contains("txt"));
        }
    }
    // The proposal is the loaded file's name with blanks for underscores.
    EXPECT_TRUE(proposals.first().endsWith("scan 01")) << proposals.first().toStdString();
}

TEST_F(saving, a_failure_deep_inside_an_action_shows_one_box_and_keeps_the_window)
{
    struct case_ {
        const char* name;
        std::function<void()> fail;
        const char* reason; // part of the box's text
    };
    // Three kinds of failure are thrown from the dialog call: a bad_alloc, the toolkit's exception
    // and a std::string shaped like an assertion message. Each box must contain the reason text
    // given here.
    const case_ cases[] = {
        {"allocation", [] { throw std::bad_alloc(); }, "memory"},
        {"toolkit exception", [] { throw ks::exception("ERROR: the writer gave up"); }, "the writer gave up"},
        {"assertion", [] { throw std::string("assert \"bd\" failed at x.cpp:1 in f\n"); }, "assert \"bd\" failed"},
    };
    const QImage display = window->widget_image_area->image_display.impl.copy();
    for (const case_& c : cases) {
        for (const char* action : {"save image", "save LUT"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + action);
            throw_from_dialog = c.fail;
            answer = folder + "/never.png";
            box_closer boxes;
            if (std::string(action) == "save image")
                window->button_save_image->click();
            else
                window->button_save_lut->click();
            settle();
            // The failure is reported exactly once for each action.
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.first().contains(c.reason)) << boxes.texts.first().toStdString();
            EXPECT_FALSE(QFile::exists(answer));
            // The displayed image is unchanged, so a failed action leaves the window as it was.
            EXPECT_TRUE(window->widget_image_area->image_display.impl == display);
        }
    }
}

} // namespace
