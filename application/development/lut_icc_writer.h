#pragma once
#include <QString>

#include <lcms2.h>

namespace ks {

class lut_rgba_variable;

// Stores text as a multi-localised tag (language "en", country "US").
bool set_profile_text_tag(cmsHPROFILE profile, cmsTagSignature signature, const QString& text);

} // namespace ks

// The grid sampler of the .icc writer, in the form cmsStageSampleCLut16bit expects: reads the
// table at the input colour and returns it as 16-bit XYZ, the table's colour taken as sRGB.
struct lut_icc_sampler_context {
    const ks::lut_rgba_variable* lut;
    cmsHTRANSFORM rgb_to_xyz;
};
cmsInt32Number sample_ks_lut_rgba_variable(const cmsUInt16Number In[], cmsUInt16Number Out[], void* context);
