#include "lut_sampling.h"

#include "development_kernel.h"
#include "development_state.h"
#include "lut_export.h"

#include <QImage>

namespace ks {

lut_rgba_variable calc_lut(development_state& state)
{
    state.image_calc_offset = calc_offset {0.0f, 0.0f};
    state.image_calc_z = 1.0f;
    state.image_calc_visible_image_rect = QRect(QPoint(0, 0), QPoint(1023, 31));
    development_kernel kernel;
    kernel.prepare(state, true, true, 1024);
    return calc_lut([&kernel](QImage& lattice) {
        auto* pixels = reinterpret_cast<uint32_t*>(lattice.bits());
        // The lattice is its own source: the mapping is one to one, so each pixel is read
        // before it is written.
        development_source source {pixels, lattice.width(), lattice.height()};
        kernel.run(source, pixels, 0, size_t(lattice.width()) * size_t(lattice.height()));
    });
}

} // namespace ks
