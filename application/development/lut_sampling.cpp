#include "lut_sampling.h"

#include "development_pipeline.h"
#include "lut_export.h"

#include <QImage>

namespace ks {

lut_rgba_variable calc_lut(development_pipeline& pipeline)
{
    return calc_lut([&pipeline](QImage& lattice) { pipeline.develop_lattice(lattice); });
}

} // namespace ks
