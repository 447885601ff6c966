/*
 * Times two paths through the main window: a gamma fader change followed by a forced repaint of
 * the view, and loading a 16-bit TIFF until its first development. Both use one 6000 x 4000 TIFF
 * that scan_24mp::get() writes on first use into a temporary folder. The same call also points
 * XDG_CONFIG_HOME at that folder. Each benchmark builds its own window and silences standard
 * output for its lifetime.
 */
#include "bench_support.h"

#include "main_window.h"

#include "ks/widgets/fader.h"
#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"
#include "ks/widgets/widget_image_area.h"

#include <FreeImage.h>
#include <QApplication>
#include <QTemporaryDir>

#include <iostream>

// The window as the photographer meets it: a 24 MP scan in a 1600 x 1000 window.
namespace {

struct quiet_output {
    // Setting failbit makes std::cout drop every write until the destructor clears it.
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

// Settings of their own, and a 6000 x 4000 16-bit TIFF written once for the whole run.
struct scan_24mp {
    QTemporaryDir folder;
    QString path;

    scan_24mp()
    {
        // Set before the organization and application names and before any window exists, so the
        // settings created later land in the temporary folder.
        qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
        QCoreApplication::setOrganizationName("Kestrova");
        QCoreApplication::setApplicationName("Halvaro");
        path = folder.path() + "/scan24.tif";
        const int w = 6000, h = 4000;
        FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGB16, w, h);
        for (int y = 0; y < h; ++y) {
            FIRGB16* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(bitmap, y));
            for (int x = 0; x < w; ++x) {
                // The shift keeps 12 bits, and n & 1023 adds 0..1023 of grain. The channels stay
                // within uint16: red falls to at least 40000 − 23996 = 16004, green to 14004, and
                // blue rises to at most 31021.
                const uint32_t n = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 20;
                row[x].red = uint16_t(40000 - x * 4 + (n & 1023));
                row[x].green = uint16_t(30000 - y * 4 + (n & 1023));
                row[x].blue = uint16_t(20000 + (x + y) + (n & 1023));
            }
        }
        FreeImage_Save(FIF_TIFF, bitmap, path.toLocal8Bit().constData(), TIFF_DEFAULT);
        FreeImage_Unload(bitmap);
    }

    static scan_24mp& get()
    {
        // Written once per run and shared by both benchmarks.
        static scan_24mp scan;
        return scan;
    }
};

void fader_to_repainted_view_24mp_1600x1000(benchmark::State& state)
{
    scan_24mp& scan = scan_24mp::get();
    quiet_output quiet;
    MainWindow window(nullptr, QStringList{"halvaro", scan.path});
    window.resize(1600, 1000);
    window.show();
    // Lets queued start-up events, including those for the file given as an argument, run before
    // timing.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QWidget* viewport = window.widget_image_area->view_widget->view->viewport();
    const QImage& display = window.widget_image_area->image_display.impl;
    // Reference: a memcpy of the display image's bytes.
    const double floor = bench_support::memcpy_seconds(size_t(display.sizeInBytes()));
    bool high = false;
    bench_support::run_with_ratio(state, [&] {
        // Gamma alternates between 14 and 10, so every iteration is a real change.
        high = !high;
        window.slider_gamma->set_value(high ? 14.0f : 10.0f, true);
        // repaint() paints synchronously, so the paint falls inside the timed call.
        viewport->repaint();
    }, "x_memcpy_display", floor);
    state.counters["display_mpx"] = double(display.width()) * display.height() / 1e6;
}

void load_24mp_tiff_to_first_development(benchmark::State& state)
{
    scan_24mp& scan = scan_24mp::get();
    quiet_output quiet;
    // No file argument: the timed load is the only one.
    MainWindow window(nullptr, QStringList{"halvaro"});
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    const QByteArray file = scan.path.toLocal8Bit();
    // Reference: FreeImage decoding the same file on its own (median of 3).
    const double decode = bench_support::median_seconds([&] {
        FIBITMAP* bitmap = FreeImage_Load(FIF_TIFF, file.constData(), 0);
        benchmark::DoNotOptimize(bitmap);
        FreeImage_Unload(bitmap);
    }, 3);
    bench_support::run_with_ratio(state, [&] { window.load_image_file(scan.path); }, "x_freeimage_decode", decode);
    state.counters["decode_ms"] = decode * 1e3;
}

} // namespace

BENCHMARK(fader_to_repainted_view_24mp_1600x1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(load_24mp_tiff_to_first_development)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
