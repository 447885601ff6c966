/*
 * Drives a real MainWindow whose Photoshop is a JavaScript engine, through its three Photoshop
 * actions: fetching the active document, sending the developed image and sending the LUT. The
 * fixture's open installs a host factory that stores the host in js and calls while_photoshop_runs
 * just before each script runs, while the window waits for it. Tests use this hook to inspect the
 * darkening overlay and the held IPC queue in the middle of an action. The fixture's run clicks a
 * button, closes each message box and waits until the IPC queue is released. Listings of the
 * private temporary folder taken before and after an action show whether any file was left behind.
 */
#include "application/main_window/main_window_fixture.h"
#include "js_engine_host.h"

#include "development/lut_sampling.h"
#include "photoshop/photoshop_waiting_overlay.h"
#include "photoshop/temp_files.h"
#include "support/icc_support.h"

#include <QColorSpace>
#include <QBuffer>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

using photoshop_test::js_engine_host;
using photoshop_test::latin1_bytes;
using test_support::profile_description;

// Sorted by name, so two listings compare equal only when no file was added or removed.
QStringList private_files()
{
    return QDir(ks::private_temp_folder()).entryList(QDir::Files, QDir::Name);
}

// A real window whose Photoshop is a JavaScript engine with stand-ins for Photoshop's objects.
class photoshop_window : public main_window_test::window_test {
protected:
    void TearDown() override
    {
        // The window is destroyed before the bridge variable is cleared, so no test leaves the
        // variable set for the next.
        window.reset();
        qunsetenv("HALVARO_PHOTOSHOP_BRIDGE");
    }

    // scene: Photoshop's documents; a null scene leaves the host the environment names.
    void open(const QString& scene, const QStringList& arguments = {})
    {
        // Cleared before the window is made, so a variable left over from an earlier step cannot
        // supply a bridge.
        qunsetenv("HALVARO_PHOTOSHOP_BRIDGE");
        window = make_window(arguments);
        if (!scene.isNull()) {
            // The factory runs only when the window asks for a host, so js stays null until then;
            // send_image_refuses relies on this to show that no script was prepared.
            window->photoshop_host_factory = [this, scene] {
                auto host = std::make_unique<js_engine_host>(scene);
                // The hook is looked up each time a script runs, so a test may set or clear
                // while_photoshop_runs after open.
                host->before_run = [this] {
                    if (while_photoshop_runs)
                        while_photoshop_runs();
                };
                js = host.get();
                return host;
            };
        }
        window->resize(1050, 897);
        window->show();
        // An ASSERT failure here returns only from open, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    // Clicks a Photoshop button, closes (and records) every box the action shows and waits until
    // the action has ended.
    void run(QAbstractButton* button)
    {
        // A message box runs its own event loop, so button->click() returns only once the box is
        // closed; this timer still fires inside that loop and closes the box.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->windowTitle() + " | " + box->text();
                // Recording the overlay's state at the moment the box appears tells whether the
                // box came from the work done under the overlay or from a check made before it.
                overlay_under_box << window->photoshop_overlay->isVisible();
                // Ending the box with Ok lets the action go on.
                box->done(QMessageBox::Ok);
            }
        });
        closer.start();
        button->click();
        // The action counts as finished once the IPC queue is released; the limit is 20000, and
        // the overlay must be hidden by then.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->ipc_server.is_queue_held(); }, 20000));
        settle();
        EXPECT_FALSE(window->photoshop_overlay->isVisible());
    }

    std::unique_ptr<MainWindow> window;
    js_engine_host* js = nullptr;
    std::function<void()> while_photoshop_runs;
    QStringList boxes;
    QList<bool> overlay_under_box;
};

TEST_F(photoshop_window, get_from_photoshop_darkens_the_window_and_loads_the_document)
{
    struct row {
        const char* name;
        bool full_resolution;
        QSize arrives;
    };
    // A 2400×1600 document arrives as 2000×1333 when reduced, with the long side capped at 2000
    // (1600 × 2000 / 2400 ≈ 1333), and unchanged at full resolution.
    const row rows[] = {{"reduced", false, {2000, 1333}}, {"full resolution", true, {2400, 1600}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        // Each row starts from empty settings before its own window is made.
        QSettings().clear();
        open("app.activeDocument = new Document('doc', 2400, 1600, 1);");
        window->settings.setValue("photoshop_transfer_full_res", r.full_resolution);
        // A point near the left edge at mid-height, sampled before and during the action.
        const QPoint spot(8, window->height() / 2);
        const QImage before = window->grab().toImage();

        // Counts the scripts that run; the extra click inside the hook must not add a second one.
        int runs = 0;
        while_photoshop_runs = [&] {
            ++runs;
            EXPECT_TRUE(window->photoshop_overlay->isVisible());
            EXPECT_TRUE(window->ipc_server.is_queue_held());
            const QImage during = window->grab().toImage();
            during.save(test_support::scratch_dir("photoshop_window") + "/get_from_photoshop.png");
            const QRgb was = before.pixel(spot), now = during.pixel(spot);
            // The point must be bright enough for a fall to 40 % to stand out from the tolerance
            // of 3.
            EXPECT_GT(qGray(was), 30);
            // The overlay leaves 40 % of each channel: a red of 200 must read 80 ± 3.
            EXPECT_NEAR(qRed(now), 0.4 * qRed(was), 3);
            EXPECT_NEAR(qGreen(now), 0.4 * qGreen(was), 3);
            EXPECT_NEAR(qBlue(now), 0.4 * qBlue(was), 3);
            // A further click while Photoshop works is ignored.
            window->button_get_from_photoshop->click();
            settle();
        };
        run(window->button_get_from_photoshop);
        // Cleared because the hook holds references to this row's locals.
        while_photoshop_runs = nullptr;

        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
        // The path the export script was given, as recorded by the mocks.
        const QString path = js->value("recorded.exportPath").toString();
        EXPECT_EQ(window->widget_image_area->image_source.width(), r.arrives.width());
        EXPECT_EQ(window->widget_image_area->image_source.height(), r.arrives.height());
        EXPECT_EQ(window->widget_image_area->current_file, path);
        EXPECT_EQ(window->settings.value("loaded_image").toString(), path);
        // The strip lists the private folder, not the shared temporary folder.
        EXPECT_EQ(QDir(window->current_dir).absolutePath(), QDir(ks::private_temp_folder()).absolutePath());
        // Destroyed so that the next row's open builds a fresh window.
        window.reset();
    }
}

TEST_F(photoshop_window, get_from_photoshop_without_a_document_tells_and_keeps_the_image)
{
    // An empty scene loads the mocks but opens no document.
    open("");
    // Taken so the test can show that a failed fetch leaves no temporary file.
    const QStringList files = private_files();
    run(window->button_get_from_photoshop);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Loading from Adobe Photoshop failed | Failed to load an image/layer from Adobe Photoshop.\n"
                        "Please make sure Adobe Photoshop is running and a document is open.\n\n"
                        "Please also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.");
    EXPECT_EQ(overlay_under_box, QList<bool>{true}); // the box comes from the work under the overlay
    // A width of 0 means that no image was loaded by the failed fetch.
    EXPECT_EQ(window->widget_image_area->image_source.width(), 0);
    EXPECT_EQ(private_files(), files);
}

TEST_F(photoshop_window, send_image_develops_the_whole_image_into_a_png_that_photoshop_opens)
{
    const QString folder = test_support::scratch_dir("photoshop_send_image");
    // The fixture is opened through the window's arguments, so the window starts with this 300×200
    // image.
    const test_support::tiff_fixture fixture = test_support::make_tiff(folder, 300, 200);
    open("app.activeDocument = new Document('doc', 10, 10, 1);", {fixture.path});
    // Runs the pipeline so that image_rotated_cropped holds the working image.
    window->update_image();
    const QSize working(window->pipeline.image_rotated_cropped.width(), window->pipeline.image_rotated_cropped.height());
    ASSERT_EQ(working, QSize(300, 200));

    bool overlay_shown = false;
    // Records whether the overlay is shown at the moment the script is about to run.
    while_photoshop_runs = [&] { overlay_shown = window->photoshop_overlay->isVisible(); };
    run(window->button_send_image_to_photoshop);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_TRUE(overlay_shown);
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(js->log(), QStringList{"open"});
    const QString path = js->value("recorded.openPath").toString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(ks::private_temp_folder()).absolutePath());
    EXPECT_TRUE(path.endsWith(".png"));

    // The PNG must have the full working size and carry an ICC profile with the expected
    // description.
    const QImage png(path, "PNG");
    EXPECT_EQ(png.size(), working);
    const QByteArray icc = png.colorSpace().iccProfile();
    EXPECT_EQ(profile_description(icc.constData(), size_t(icc.size())), "Scanner test RGB");
}

TEST_F(photoshop_window, send_image_refuses_without_an_image_or_a_temporary_file)
{
    // A document is open in Photoshop, but the window has no image.
    open("app.activeDocument = new Document('doc', 10, 10, 1);");
    const QStringList files = private_files();
    run(window->button_send_image_to_photoshop);
    EXPECT_EQ(boxes, QStringList{"Sending image to Adobe Photoshop failed | There is no image to send to Adobe Photoshop."});
    // The refusal comes before the overlay is shown.
    EXPECT_EQ(overlay_under_box, QList<bool>{false});
    EXPECT_EQ(js, nullptr); // no script was even prepared
    EXPECT_EQ(private_files(), files);

    // A temporary image that cannot be written: the reason is shown and Photoshop is not called.
    const QString folder = test_support::scratch_dir("photoshop_send_unsaved");
    const test_support::tiff_fixture fixture = test_support::make_tiff(folder, 40, 30);
    window.reset();
    boxes.clear();
    open("app.activeDocument = new Document('doc', 10, 10, 1);", {fixture.path});
    window->update_image();
    const QString name = QCoreApplication::applicationName();
    // The application name serves as the temporary file's prefix, so the slash points into a
    // folder that does not exist and the file cannot be made.
    QCoreApplication::setApplicationName("missing-folder/Halvaro");
    run(window->button_send_image_to_photoshop);
    // Restored at once so that later steps get the usual name.
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(boxes, QStringList{"Sending image to Adobe Photoshop failed | Failed to send the image to Adobe Photoshop.\n"
                                 "The image could not be saved: No temporary file could be made for the image."});
    // A host was made, yet no script reached it, because the failure came before Photoshop was
    // called.
    ASSERT_NE(js, nullptr);
    EXPECT_TRUE(js->scripts.isEmpty());
    EXPECT_EQ(private_files(), files);
}

TEST_F(photoshop_window, send_lut_hands_photoshop_the_correction_at_edge_17)
{
    open("app.activeDocument = new Document('doc', 10, 10, 1);");
    run(window->button_send_lut_to_photoshop);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    ASSERT_NE(js, nullptr);
    // Two steps are logged: making the colour lookup layer and setting its table.
    EXPECT_EQ(js->log().size(), 2);

    // The expected LUT is the window's correction resampled to edge 17 and written as 3DL text
    // with the three text arguments empty.
    const ks::lut_rgba_variable lut = ks::resample_lut(window->calc_lut(), 17);
    QByteArray expected;
    {
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        ks::lut_rgba_variable::write_3dl(lut, stream, QString(), QString(), QString());
    }
    // The mocks keep the text as a string with one character per byte; latin1_bytes turns it back
    // into those bytes.
    const QByteArray sent = latin1_bytes(js->value("recorded['s:LUT3DFileData']").toString());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent.count('\n'), expected.count('\n'));
    // In the 3DL format, "Mesh 4 10" gives 2^4 + 1 = 17 points per edge and 10-bit output.
    EXPECT_TRUE(sent.contains("\nMesh 4 10\n"));
}

TEST_F(photoshop_window, without_a_bridge_each_action_fails_at_once)
{
    const QString folder = test_support::scratch_dir("photoshop_no_bridge");
    const test_support::tiff_fixture fixture = test_support::make_tiff(folder, 40, 30);
    // A null scene installs no factory, and the bridge variable is unset, so the window has no
    // Photoshop at all.
    open(QString(), {fixture.path});
    window->update_image();
    const QString hint = "\n\nNo Photoshop bridge is set up (environment variable HALVARO_PHOTOSHOP_BRIDGE).";
    EXPECT_EQ(window->get_ps_extra_text(), hint);
    // Taken to show that none of the three failures leaves a file.
    const QStringList files = private_files();
    struct row {
        QAbstractButton* button;
        QString box;
    };
    // Each action's own box, and every one ends with the hint.
    const row rows[] = {
        {window->button_get_from_photoshop,
         "Loading from Adobe Photoshop failed | Failed to load an image/layer from Adobe Photoshop.\nPlease make sure "
         "Adobe Photoshop is running and a document is open."},
        {window->button_send_image_to_photoshop,
         "Sending image to Adobe Photoshop failed | Failed to send the image to Adobe Photoshop.\nPlease make sure "
         "Photoshop is running and a document is open."},
        {window->button_send_lut_to_photoshop,
         "Sending LUT to Adobe Photoshop failed | Failed to send the LUT to Adobe Photoshop.\nPlease make sure "
         "Photoshop is running and a document is open."},
    };
    for (const row& r : rows) {
        boxes.clear();
        overlay_under_box.clear();
        run(r.button);
        EXPECT_EQ(boxes, QStringList{r.box + hint});
        // Each failure is reported before the overlay is shown.
        EXPECT_EQ(overlay_under_box, QList<bool>{false});
    }
    EXPECT_EQ(private_files(), files);
    // The image the window opened with stays loaded.
    EXPECT_EQ(window->widget_image_area->current_file, fixture.path);

    // A bridge command named in the environment gets its own hint.
    window.reset();
    // The command reads and discards the script, then replies "undefined".
    qputenv("HALVARO_PHOTOSHOP_BRIDGE", "sh -c \"cat >/dev/null; echo undefined\"");
    // The window is not shown; making it is enough to get the hint.
    window = make_window();
    EXPECT_EQ(window->get_ps_extra_text(), "\n\nPlease also check the bridge command in HALVARO_PHOTOSHOP_BRIDGE.");
}

} // namespace
