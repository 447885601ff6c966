// Builds resources/data/icc/lut_template.icc: the device-link template whose A2B0 grid the
// Photoshop bridge replaces. Little CMS lays out the tags (desc, cprt, pseq, an 'mAB ' A2B0
// with a 17-point 16-bit identity grid); our own profile model then settles the header
// fields and the description text, so the bytes are the same on every run.
#include "ks/icc/icc_profile.h"

#include <lcms2.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "make_lut_icc_template: %s failed\n", what);
        std::exit(1);
    }
}

cmsMLU* text(const char* language, const char* country, const wchar_t* s)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    check(mlu && cmsMLUsetWide(mlu, language, country, s), "cmsMLUsetWide");
    return mlu;
}

// Identity as a parametric curve Y = (aX + b)^g with g = 1, a = 1, b = 0: stored as the
// ICC function type 1, 24 bytes per curve.
cmsStage* identity_curves()
{
    const cmsFloat64Number params[3] = {1.0, 1.0, 0.0};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 2, params);
    check(curve, "cmsBuildParametricToneCurve");
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsStage* stage = cmsStageAllocToneCurves(nullptr, 3, curves);
    cmsFreeToneCurve(curve);
    check(stage, "cmsStageAllocToneCurves");
    return stage;
}

cmsInt32Number identity_sampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_lut_icc_template <output.icc>\n");
        return 2;
    }
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    check(h, "cmsCreateProfilePlaceholder");
    cmsSetProfileVersion(h, 4.0);
    cmsSetDeviceClass(h, cmsSigLinkClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigRgbData);
    cmsSetHeaderRenderingIntent(h, 0);

    cmsMLU* desc = text("de", "DE", L"neutral.3dl");
    cmsMLU* cprt = text("en", "US", L"Copyright (c) 2020 Kestrova. Free to use.");
    check(cmsWriteTag(h, cmsSigProfileDescriptionTag, desc), "desc");
    check(cmsWriteTag(h, cmsSigCopyrightTag, cprt), "cprt");

    cmsSEQ* seq = cmsAllocProfileSequenceDescription(nullptr, 1);
    check(seq, "cmsAllocProfileSequenceDescription");
    seq->seq[0].deviceMfg = 0;
    seq->seq[0].deviceModel = 0;
    seq->seq[0].attributes = 0;
    seq->seq[0].technology = cmsTechnologySignature(0);
    seq->seq[0].Manufacturer = text("en", "US", L"Halvaro");
    seq->seq[0].Model = text("en", "US", L"neutral");
    check(cmsWriteTag(h, cmsSigProfileSequenceDescTag, seq), "pseq");

    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    check(lut, "cmsPipelineAlloc");
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    check(clut && cmsStageSampleCLut16bit(clut, identity_sampler, nullptr, 0), "CLUT");
    const cmsFloat64Number matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const cmsFloat64Number offset[3] = {0, 0, 0};
    cmsStage* m = cmsStageAllocMatrix(nullptr, 3, 3, matrix, offset);
    check(m, "matrix");
    check(cmsPipelineInsertStage(lut, cmsAT_END, identity_curves()), "A curves");
    check(cmsPipelineInsertStage(lut, cmsAT_END, clut), "clut");
    check(cmsPipelineInsertStage(lut, cmsAT_END, identity_curves()), "M curves");
    check(cmsPipelineInsertStage(lut, cmsAT_END, m), "matrix stage");
    check(cmsPipelineInsertStage(lut, cmsAT_END, identity_curves()), "B curves");
    check(cmsWriteTag(h, cmsSigAToB0Tag, lut), "A2B0");

    cmsUInt32Number size = 0;
    check(cmsSaveProfileToMem(h, nullptr, &size), "size");
    QByteArray lcms_bytes(int(size), '\0');
    check(cmsSaveProfileToMem(h, lcms_bytes.data(), &size), "save");
    cmsPipelineFree(lut);
    cmsFreeProfileSequenceDescription(seq);
    cmsMLUfree(desc);
    cmsMLUfree(cprt);
    cmsCloseProfile(h);

    ks::icc::profile p;
    p.read(lcms_bytes);
    p.header.cmm_type = ks::icc::stored_signature("ADBE");
    p.header.profile_creator = ks::icc::stored_signature("ADBE");
    p.header.profile_version = 0x04000000;
    p.header.primary_platform = 0;
    p.header.profile_flags = 0;
    p.header.device_manufacturer = 0;
    p.header.device_model = 0;
    p.header.device_attributes = 0;
    p.header.rendering_intent = 0;
    p.header.date_time = {2020, 3, 10, 11, 3, 6};
    // The description carries a closing NUL character, as the bridge's texts do.
    check(p.description && p.description->records.size() == 1, "description record");
    p.description->records[0].text = u"neutral.3dl" + std::u16string(1, u'\0');
    std::vector<unsigned char> bytes = p.write();

    // The copyright tag's table entry keeps its unpadded size (the writer stores the padded
    // one), so re-writing the template is seen to change exactly that field.
    check(p.tags.size() == 4 && p.copyright == p.tags[1], "tag order");
    const size_t cprt_size_field = 132 + 12 * 1 + 8;
    uint32_t padded = uint32_t(bytes[cprt_size_field]) << 24 | uint32_t(bytes[cprt_size_field + 1]) << 16
        | uint32_t(bytes[cprt_size_field + 2]) << 8 | bytes[cprt_size_field + 3];
    uint32_t unpadded = uint32_t(16 + 12 + 2 * p.copyright->records[0].text.size());
    check(padded == ((unpadded + 3) & ~3u) && padded != unpadded, "copyright length leaving padding");
    bytes[cprt_size_field + 2] = uint8_t(unpadded >> 8);
    bytes[cprt_size_field + 3] = uint8_t(unpadded);
    ks::icc::compute_profile_id(bytes);

    std::fprintf(stderr, "template: %zu bytes\n", bytes.size());
    check(bytes.size() == 30256, "template size of 30256 bytes");
    QFile out(QString::fromLocal8Bit(argv[1]));
    check(out.open(QIODevice::WriteOnly) && out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size()), "write");
    return 0;
}
