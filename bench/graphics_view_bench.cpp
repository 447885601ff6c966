#include "bench_support.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <random>

// One mouse move over the image view (the 1 x 1 colour sample and the 5 x 5 loupe grab, each
// rendering the view for its rectangle) as a ratio to one grab of the whole view.
namespace {

void graphics_view_mouse_move_1600x1000_of_24mp(benchmark::State& state)
{
    static QImage image;
    if (image.isNull()) {
        image = QImage(6000, 4000, QImage::Format_ARGB32);
        std::mt19937 random(5);
        for (int y = 0; y < image.height(); ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = random() | 0xFF000000u;
        }
    }
    ks::view_widget widget(nullptr, false);
    widget.resize(1600, 1000);
    widget.set_image(&image, false);
    widget.show();
    QApplication::processEvents();
    widget.fit_image(true);
    ks::graphics_view* view = widget.view;
    // The loupe grabs around the cursor: keep it over the image.
    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(500, 500)));
    QApplication::processEvents();

    const double full_grab = bench_support::median_seconds([&] { benchmark::DoNotOptimize(view->grab()); }, 7);
    int step = 0;
    bench_support::run_with_ratio(
        state,
        [&] {
            const QPoint at(400 + (step++ % 200), 500);
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        },
        "x_full_grab", full_grab);
    state.counters["full_grab_ms"] = full_grab * 1e3;
    state.counters["loupe_pixels"] = view->loupe_pixmap.width() * view->loupe_pixmap.height();
}

} // namespace

BENCHMARK(graphics_view_mouse_move_1600x1000_of_24mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
