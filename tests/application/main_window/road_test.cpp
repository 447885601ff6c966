#include "main_window_fixture.h"

#include <FreeImage.h>
#include <QTimer>

#include <algorithm>
#include <sstream>

namespace {

using namespace main_window_test;

// Every diagnostic of the process while it lives: Qt's messages and standard error.
struct diagnostics_capture {
    diagnostics_capture()
    {
        captured() = &text;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            *captured() += message.toStdString() + "\n";
        });
        old_cerr = std::cerr.rdbuf(err.rdbuf());
    }
    ~diagnostics_capture()
    {
        std::cerr.rdbuf(old_cerr);
        qInstallMessageHandler(previous);
        captured() = nullptr;
    }
    std::string all() const { return text + err.str(); }
    static std::string*& captured()
    {
        static std::string* target = nullptr;
        return target;
    }
    std::string text;
    std::ostringstream err;
    std::streambuf* old_cerr;
    QtMessageHandler previous;
};

using pixel_test = std::function<bool(QRgb)>;

// Per row of the middle three quarters, the first column from the left where the frame's edge region
// begins; the spread of these columns tells how straight the edge is.
int edge_spread(const QImage& image, const pixel_test& in_edge)
{
    int lowest = image.width(), highest = -1;
    for (int y = image.height() / 8; y < image.height() * 7 / 8; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = image.width() / 2; x < image.width() - 6; ++x) {
            bool run = true;
            for (int k = 0; k < 6 && run; ++k)
                run = in_edge(row[x + k]);
            if (run) {
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
                break;
            }
        }
    }
    return highest < 0 ? 1000 : highest - lowest;
}

TEST(road_of_a_48_bit_scan, rotated_cropped_developed_and_saved_straight)
{
    quiet_output quiet;
    QSettings().clear();
    const QString folder = test_support::scratch_dir("road");
    const QString scan = folder + "/scan48.tif";
    // The scan was laid in askew: the frame's border leans by 1.5 degrees.
    ASSERT_TRUE(test_support::make_negative_tiff(scan, 600, 400, {450, 1.5}));

    diagnostics_capture diagnostics;
    auto window = std::make_unique<MainWindow>(nullptr, QStringList{"halvaro"});
    static_cast<ks::application<MainWindow>*>(qApp)->set_window(window.get());
    window->resize(1050, 897);
    window->show();
    QApplication::processEvents();
    window->dialogs.open_files = [&](QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{scan};
    };
    window->button_load_file->click();
    QApplication::processEvents();
    ASSERT_EQ(window->widget_image_area->current_file, scan);

    const pixel_test bright = [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; };
    const development_pipeline& pipeline = window->pipeline;
    EXPECT_GT(edge_spread(pipeline.image_rotated_cropped.impl, bright), 6); // askew as scanned
    const QImage display_before = window->widget_image_area->image_display.impl.copy();
    const std::vector<float> input_before(pipeline.histogram_input.brightness,
                                          pipeline.histogram_input.brightness + 256);

    window->spinbox_rotation->setValue(1.5);
    EXPECT_LE(edge_spread(pipeline.image_rotated_cropped.impl, bright), 2);
    EXPECT_FALSE(window->widget_image_area->image_display.impl == display_before);
    EXPECT_NE(std::vector<float>(pipeline.histogram_input.brightness, pipeline.histogram_input.brightness + 256),
              input_before);

    // Crop mode shows the whole turned image; leaving it crops again, still turned.
    window->button_crop->click();
    EXPECT_TRUE(pipeline.button_crop_mode);
    EXPECT_EQ(pipeline.cached_angle, 1.5f);
    window->button_crop->click();
    EXPECT_FALSE(pipeline.button_crop_mode);
    EXPECT_LE(edge_spread(pipeline.image_rotated_cropped.impl, bright), 2);

    // The full-resolution file carries the turned picture.
    const QString saved = folder + "/developed.png";
    window->dialogs.save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return saved; };
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && qobject_cast<QMessageBox*>(modal)) {
            ++boxes;
            modal->close();
        }
    });
    closer.start(20);
    window->button_save_image->click();
    closer.stop();
    EXPECT_EQ(boxes, 0);
    QImage written(saved);
    ASSERT_FALSE(written.isNull());
    written = written.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(written.size(), pipeline.image_rotated_cropped.impl.size());
    // Developed, the clear film beyond the frame is one flat colour: that of a pixel well inside it.
    const QRgb edge_colour = written.pixel(written.width() - 30, written.height() / 2);
    const pixel_test like_edge = [edge_colour](QRgb p) {
        return std::abs(qRed(p) - qRed(edge_colour)) <= 6 && std::abs(qGreen(p) - qGreen(edge_colour)) <= 6 &&
               std::abs(qBlue(p) - qBlue(edge_colour)) <= 6;
    };
    EXPECT_LE(edge_spread(written, like_edge), 2);

    EXPECT_EQ(diagnostics.all().find("bytes per pixel"), std::string::npos) << diagnostics.all();
}

} // namespace
