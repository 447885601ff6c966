// .icc LUT profile writer of ks::lut_rgba_variable: an input profile whose A2B0 grid holds
// the table, built with Little CMS.
#include "lut_icc_writer.h"

#include "ks/lut/lut_rgba_variable.h"
#include "lut_file_output.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>

namespace ks {

bool set_profile_text_tag(cmsHPROFILE profile, cmsTagSignature signature, const QString& text)
{
    // The MLU is freed below on every path after allocation, whether or not the tag was written.
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    if (!mlu)
        return false;
    bool ok = true;
    if (!cmsMLUsetASCII(mlu, "en", "US", qUtf8Printable(text))) {
        qWarning("CMS check: 'cmsMLUsetASCII(mlu, lang, country, qUtf8Printable(text))' failed.");
        ok = false;
    } else if (!cmsWriteTag(profile, signature, mlu)) {
        qWarning("CMS check: 'cmsWriteTag(profile, signature, mlu)' failed.");
        ok = false;
    }
    cmsMLUfree(mlu);
    return ok;
}

} // namespace ks

cmsInt32Number sample_ks_lut_rgba_variable(const cmsUInt16Number In[], cmsUInt16Number Out[], void* context)
{
    auto* ctx = static_cast<lut_icc_sampler_context*>(context);
    // Grid inputs 0..65535 become unit floats; e.g. 32768 gives about 0.5.
    float r = float(double(In[0]) / 65535.0), g = float(double(In[1]) / 65535.0), b = float(double(In[2]) / 65535.0);
    ks::lut_rgba_variable::entry e = ctx->lut->sample_unit(r, g, b);
    // Kept within 0..65535: a value outside the unit range must not wrap round.
    auto to_16bit = [](float v) -> cmsUInt16Number {
        // E.g. 1.2 gives 65535, -0.1 and NaN give 0, and 0.5 gives 32767.
        float scaled = v * 65535.0f;
        if (!(scaled > 0.0f))
            return 0;
        return scaled >= 65535.0f ? 65535 : cmsUInt16Number(scaled);
    };
    // Entries store blue first, so red comes from e[2] and blue from e[0]; the sRGB-to-XYZ
    // transform then turns the three values into XYZ in place.
    Out[0] = to_16bit(e[2]);
    Out[1] = to_16bit(e[1]);
    Out[2] = to_16bit(e[0]);
    cmsDoTransform(ctx->rgb_to_xyz, Out, Out, 1);
    // Returning TRUE lets the sampling go on to the next grid point.
    return TRUE;
}

namespace ks {

namespace {

// Builds identity curves, the sampled grid and identity curves again into the A2B0 tag.
bool add_a2b0(cmsHPROFILE profile, const lut_rgba_variable& lut)
{
// Each check logs the failing expression and clears ok; every later step is gated on ok, so the
// first failure skips the rest and goes straight to the cleanup.
#define KS_CMS_CHECK(expr)                                      \
    if (!(expr)) {                                              \
        qWarning("CMS check: '%s' failed.", #expr);             \
        ok = false;                                             \
    }
    bool ok = true;
    cmsHPROFILE srgb_profile = cmsCreate_sRGBProfile();
    cmsHPROFILE xyz_profile = cmsCreateXYZProfile();
    cmsHTRANSFORM rgb_to_xyz = nullptr;
    cmsPipeline* pipeline = nullptr;
    KS_CMS_CHECK(srgb_profile);
    if (ok)
        KS_CMS_CHECK(xyz_profile);
    if (ok) {
        // The transform converts one pixel per sampler call; the flags turn off the lcms2 cache
        // and optimisation for it.
        rgb_to_xyz = cmsCreateTransform(srgb_profile, TYPE_RGB_16, xyz_profile, TYPE_XYZ_16, 0, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        KS_CMS_CHECK(rgb_to_xyz);
    }
    if (ok) {
        pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        ok = pipeline != nullptr;
    }
    if (ok) {
        cmsStage* input_identity_stage = cmsStageAllocToneCurves(nullptr, 3, nullptr);
        KS_CMS_CHECK(input_identity_stage);
        if (ok) {
            KS_CMS_CHECK(cmsPipelineInsertStage(pipeline, cmsAT_END, input_identity_stage));
            // Once inserted, a stage belongs to the pipeline and is released by cmsPipelineFree;
            // only a stage that failed to go in is freed here.
            if (!ok)
                cmsStageFree(input_identity_stage);
        }
    }
    if (ok) {
        // The context lives on the stack, long enough for the sampling call that uses it.
        lut_icc_sampler_context ctx {&lut, rgb_to_xyz};
        // lut.edge_length points per side, three inputs and three outputs, so the grid has the
        // table's edge.
        cmsStage* lut_transform_stage = cmsStageAllocCLut16bit(nullptr, lut.edge_length, 3, 3, nullptr);
        KS_CMS_CHECK(lut_transform_stage);
        if (ok) {
            KS_CMS_CHECK(cmsStageSampleCLut16bit(lut_transform_stage, sample_ks_lut_rgba_variable, (void*)&ctx, 0));
            if (ok)
                KS_CMS_CHECK(cmsPipelineInsertStage(pipeline, cmsAT_END, lut_transform_stage));
            if (!ok)
                cmsStageFree(lut_transform_stage);
        }
    }
    if (ok) {
        cmsStage* output_identity_stage = cmsStageAllocToneCurves(nullptr, 3, nullptr);
        KS_CMS_CHECK(output_identity_stage);
        if (ok) {
            KS_CMS_CHECK(cmsPipelineInsertStage(pipeline, cmsAT_END, output_identity_stage));
            if (!ok)
                cmsStageFree(output_identity_stage);
        }
    }
    if (ok) {
        cmsTagSignature signature = cmsSigAToB0Tag;
        KS_CMS_CHECK(cmsWriteTag(profile, signature, pipeline));
    }
#undef KS_CMS_CHECK
    // Every handle is released on both the success and the failure path.
    if (pipeline)
        cmsPipelineFree(pipeline);
    if (rgb_to_xyz)
        cmsDeleteTransform(rgb_to_xyz);
    if (srgb_profile)
        cmsCloseProfile(srgb_profile);
    if (xyz_profile)
        cmsCloseProfile(xyz_profile);
    return ok;
}

} // namespace

bool lut_rgba_variable::save_as_icc(QString path, std::string, QString, std::string) const
{
    cmsHPROFILE profile = cmsCreateRGBProfile(cmsD50_xyY(), nullptr, nullptr);
    if (!profile) {
        qWarning("Failed to create empty RGB ICC profile.");
        return false;
    }
    // Closes the profile on every return below, including the failure ones.
    struct closer {
        cmsHPROFILE p;
        ~closer() { cmsCloseProfile(p); }
    } close_profile {profile};

    // An input-class RGB profile with XYZ as connection space, version 4.2.
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(profile, 0);
    cmsSetProfileVersion(profile, 4.2);
    cmsSetHeaderManufacturer(profile, 0x4B735476); // 'KsTv'

    if (!set_profile_text_tag(profile, cmsSigDeviceMfgDescTag, QStringLiteral("Kestrova"))) {
        qWarning("Failed to set cmsSigDeviceMfgDescTag text.");
        return false;
    }
    // The description is the table's title, or the file's base name when the title is empty.
    QString description = title.empty() ? QFileInfo(path).completeBaseName() : QString::fromStdString(title);
    if (!set_profile_text_tag(profile, cmsSigProfileDescriptionTag, description)) {
        qWarning("Failed to set cmsSigProfileDescriptionTag text.");
        return false;
    }
    if (!add_a2b0(profile, *this)) {
        qWarning("Failed to add cmsSigAToB0Tag to profile.");
        return false;
    }
    // The profile ID is computed before serialising, so the saved bytes carry it.
    if (!cmsMD5computeID(profile)) {
        qWarning("Failed to compute ICC profile id..");
        return false;
    }
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first call, with a null buffer, only reports the size; the second fills a buffer of that
    // size.
    bool saved = cmsSaveProfileToMem(profile, nullptr, &size) && size > 0;
    if (saved) {
        bytes = QByteArray(int(size), '\0');
        saved = cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (!saved) {
        qWarning("Failed to save ICC profile to memory buffer.");
        return false;
    }
    // The bytes go through write_file_replacing, so a failed write leaves any earlier file at the
    // path unchanged; an open failure is logged apart from write and commit failures.
    file_output_result written = write_file_replacing(path, bytes);
    if (!written.ok) {
        if (written.failed_at == file_output_result::Open)
            qWarning("Failed to open ICC profile file %s: %s (%d).", qUtf8Printable(path), qUtf8Printable(written.error_string), written.error_code);
        else
            qWarning("Failed to write to %s: %s (%d).", qUtf8Printable(path), qUtf8Printable(written.error_string), written.error_code);
        return false;
    }
    return true;
}

} // namespace ks
