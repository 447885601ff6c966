// Loading: the facade's load for every implementation, the FreeImage decoder with its colour
// profile detection, camera-raw decoding through LibRaw, and the file-type helpers.
#include "ks/image/image_load.h"

#include "ks/foundation/exception.h"
#include "ks/image/bitmap_memory.h"
#include "ks/image/camera_raw.h"
#include "ks/image/decoder_messages.h"
#include "ks/image/display_profile.h"
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_file_checks.h"
#include "ks/image/image_threaded_process.h"
#include "ks/image/image_unified.h"

#include <FreeImage.h>
#include <lcms2.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>

namespace ks {

const QStringList& raw_file_patterns()
{
    static const QStringList patterns{
        "*.3fr", "*.arw", "*.bay", "*.bmq", "*.cap", "*.cine", "*.cr2", "*.crw", "*.cs1", "*.dc2", "*.dcr",
        "*.dng", "*.drf", "*.dsc", "*.erf", "*.fff", "*.hdr", "*.ia", "*.iiq", "*.k25", "*.kc2", "*.kdc",
        "*.mdc", "*.mef", "*.mos", "*.mrw", "*.nef", "*.nrw", "*.orf", "*.pef", "*.ptx", "*.pxn", "*.qtk",
        "*.raf", "*.raw", "*.rdc", "*.rw2", "*.rwz", "*.sr2", "*.srf", "*.sti", "*.x3f"};
    return patterns;
}

int orientation_code(const QString& text)
{
    // "Mirror horizontal" comes last: both combined texts contain it.
    static const struct {
        const char* text;
        int code;
    } table[] = {
        {"Rotate 180", 3},
        {"Mirror vertical", 4},
        {"Mirror horizontal and rotate 270 CW", 5},
        {"Rotate 270 CW", 6},
        {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8},
        {"Mirror horizontal", 2},
    };
    for (const auto& row : table) {
        if (text.contains(QLatin1String(row.text)))
            return row.code;
    }
    return 0;
}

int FreeImage_get_file_type(const QString& path)
{
    const QString lower = path.toLower();
    const std::wstring wide = lower.toStdWString();
    const int ret = int(FreeImage_GetFileTypeU(wide.c_str(), 0));
    if (ret >= 0)
        return ret;
    const int dot = lower.lastIndexOf('.');
    const QString ending = dot >= 0 ? lower.mid(dot + 1) : lower;
    std::cout << "ending" << ": " << ending.toStdString() << " " << "(int)ret" << ": " << ret << " " << std::endl;
    static const struct {
        const char* endings;
        int number;
    } table[] = {
        {"bmp", 0}, {"ico", 1}, {"jpg jpeg jpe jfif", 2}, {"jng", 3}, {"koala koa", 4}, {"lbm iff", 5},
        {"mng", 6}, {"pbm pnm", 7}, {"pbmraw", 8}, {"pcd", 9}, {"pcx", 10}, {"pgm", 11}, {"pgmraw", 12},
        {"png", 13}, {"ppm", 14}, {"ppmraw", 15}, {"ras", 16}, {"tga icb vda vst", 17}, {"tiff tif", 18},
        {"wbmp", 19}, {"psd", 20}, {"cut", 21}, {"xbm bm", 22}, {"xpm pm", 23}, {"dds", 24}, {"gif", 25},
        {"hdr", 26}, {"faxg3 g3", 27}, {"sgi bw rgb rgba", 28}, {"exr", 29}, {"j2k j2c", 30},
        {"jp2 jpf jpm jpg2 jpx jpc mj2", 31}, {"pfm", 32}, {"pict pic pct", 33}, {"raw", 34}, {"webp", 35},
        {"jxr hdp wdp", 36},
    };
    for (const auto& row : table) {
        if (QString::fromLatin1(row.endings).split(' ').contains(ending))
            return row.number;
    }
    return ret;
}

QByteArray png_embedded_icc_profile(const QByteArray& png)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (png.size() < 8 || std::memcmp(png.constData(), signature, 8) != 0)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.constData());
    const int64_t size = png.size();
    int64_t pos = 8;
    while (pos + 8 <= size) {
        const int64_t length = int64_t(uint32_t(bytes[pos]) << 24 | uint32_t(bytes[pos + 1]) << 16 | uint32_t(bytes[pos + 2]) << 8 | bytes[pos + 3]);
        const QByteArray type(png.constData() + pos + 4, 4);
        const int64_t data = pos + 8;
        if (length > size - data)
            return {};
        if (type == "iCCP") {
            // Profile name (1 to 79 bytes), NUL, compression method 0, then the zlib stream.
            const auto* name_end = static_cast<const unsigned char*>(std::memchr(bytes + data, 0, size_t(std::min<int64_t>(length, 80))));
            if (!name_end || name_end == bytes + data)
                return {};
            const int64_t stream = (name_end - bytes) + 2;
            if (stream > data + length || name_end[1] != 0)
                return {};
            z_stream z{};
            if (inflateInit(&z) != Z_OK)
                return {};
            z.next_in = const_cast<Bytef*>(bytes + stream);
            z.avail_in = uInt(data + length - stream);
            // ICC profiles are small; a stream that inflates past this is not one.
            constexpr int max_profile = 64 << 20;
            QByteArray profile;
            int status = Z_OK;
            while (status == Z_OK && profile.size() < max_profile) {
                const int chunk = 64 << 10;
                const int old = profile.size();
                profile.resize(old + chunk);
                z.next_out = reinterpret_cast<Bytef*>(profile.data() + old);
                z.avail_out = uInt(chunk);
                status = inflate(&z, Z_NO_FLUSH);
                profile.resize(old + chunk - int(z.avail_out));
                if (status == Z_BUF_ERROR && z.avail_in == 0)
                    break;
            }
            inflateEnd(&z);
            return status == Z_STREAM_END && profile.size() >= 128 ? profile : QByteArray();
        }
        if (type == "IDAT" || type == "IEND")
            return {}; // iCCP must come before the image data
        pos = data + length + 4;
    }
    return {};
}

namespace {

// Camera-raw files never reach FreeImage's decoder (camera_raw develops them), so JPEG is the
// one format with flags of its own.
int load_flags(FREE_IMAGE_FORMAT format)
{
    return format == FIF_JPEG ? JPEG_ACCURATE : 0;
}

bool is_raw_suffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return !suffix.isEmpty() && raw_file_patterns().contains("*." + suffix);
}

uint64_t working_bytes_per_pixel(FREE_IMAGE_TYPE type, unsigned bpp)
{
    switch (type) {
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_RGBF:
    case FIT_RGBAF:
        return 8;
    case FIT_BITMAP:
    case FIT_UINT16:
    case FIT_UINT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
        return 4;
    default:
        return std::max(1u, bpp / 8);
    }
}

// Refuses, with a message and a reason, an image whose working copy would pass the limit.
bool size_acceptable(uint64_t width, uint64_t height, uint64_t bytes_per_pixel, const QString& what, QString* reason = nullptr)
{
    // Saturating: a header may claim sizes whose product does not fit in 64 bits.
    const bool fits = width == 0 || height == 0 || (width <= UINT64_MAX / height && width * height <= UINT64_MAX / bytes_per_pixel);
    const uint64_t bytes = fits ? width * height * bytes_per_pixel : UINT64_MAX;
    if (bytes <= max_working_image_bytes)
        return true;
    std::cerr << "Can't load " << what.toStdString() << ". The image has " << width << " x " << height
              << " pixels; its working copy would need " << (bytes >> 20) << " MiB, more than the "
              << (max_working_image_bytes >> 20) << " MiB loading accepts." << std::endl;
    if (reason)
        *reason = QCoreApplication::translate("ks::image_load", "Can't load %1. The image has %2 x %3 pixels; its working copy would need %4 MiB, more than the %5 MiB loading accepts.")
                      .arg(what).arg(width).arg(height).arg(bytes >> 20).arg(max_working_image_bytes >> 20);
    return false;
}

// A bottom-up 48-bit bitmap, as FreeImage's raw loader returns it.
FIBITMAP* decode_raw(camera_raw& raw)
{
    std::vector<uint16_t> rgb;
    int width = 0, height = 0;
    QByteArray icc;
    if (!raw.develop(rgb, width, height, icc))
        return nullptr;
    FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGB16, width, height);
    if (!bitmap)
        return nullptr;
    const size_t row_bytes = size_t(width) * 6;
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap, height - 1 - y), rgb.data() + size_t(y) * size_t(width) * 3, row_bytes);
    if (!icc.isEmpty())
        FreeImage_CreateICCProfile(bitmap, icc.data(), long(icc.size()));
    return bitmap;
}

uint16_t float_to_word(float v)
{
    // HDR files hold samples above 1 and below 0: clamp before scaling (NaN counts as 0).
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 65535;
    return uint16_t(v * 65535.0f);
}

FIBITMAP* float_to_rgba16(FIBITMAP* source, int channels)
{
    const unsigned w = FreeImage_GetWidth(source), h = FreeImage_GetHeight(source);
    FIBITMAP* result = FreeImage_AllocateT(FIT_RGBA16, int(w), int(h));
    if (!result)
        return nullptr;
    for (unsigned y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(source, int(y)));
        auto* out = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(result, int(y)));
        for (unsigned x = 0; x < w; ++x, in += channels) {
            out[x].red = float_to_word(in[0]);
            out[x].green = float_to_word(in[1]);
            out[x].blue = float_to_word(in[2]);
            out[x].alpha = channels == 4 ? float_to_word(in[3]) : 65535;
        }
    }
    return result;
}

// The bitmap in the working format (32-bit standard or 64-bit RGBA), or null when it stays.
FIBITMAP* to_working_format(FIBITMAP* bitmap)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
        return FreeImage_GetBPP(bitmap) == 32 ? nullptr : FreeImage_ConvertTo32Bits(bitmap);
    case FIT_UINT16:
    case FIT_UINT32:
    case FIT_FLOAT:
    case FIT_DOUBLE: {
        FIBITMAP* standard = FreeImage_ConvertToStandardType(bitmap, TRUE);
        if (!standard)
            return nullptr;
        FIBITMAP* result = FreeImage_ConvertTo32Bits(standard);
        FreeImage_Unload(standard);
        return result;
    }
    case FIT_RGB16:
        return FreeImage_ConvertToRGBA16(bitmap);
    case FIT_RGBF:
        return float_to_rgba16(bitmap, 3);
    case FIT_RGBAF:
        return float_to_rgba16(bitmap, 4);
    default:
        return nullptr;
    }
}

// The common decoder outputs (24-bit and 48-bit RGB) are converted while their bottom-up rows
// are turned top-down, which saves a whole pass over the decoded picture.
bool converts_while_flipping(FIBITMAP* bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    return (type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 24) || type == FIT_RGB16;
}

FIBITMAP* flip_and_convert(FIBITMAP* source)
{
    const int w = int(FreeImage_GetWidth(source)), h = int(FreeImage_GetHeight(source));
    const bool wide = FreeImage_GetImageType(source) == FIT_RGB16;
    FIBITMAP* result = wide ? allocate_bitmap(FIT_RGBA16, w, h, 64)
                            : allocate_bitmap(FIT_BITMAP, w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!result)
        return nullptr;
    // Bands of target rows; each reads its mirrored source rows.
    image_threaded_process<0>(QRect(0, 0, w, h), [source, result, wide, w, h](const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const BYTE* in = FreeImage_GetScanLine(source, h - 1 - y);
            BYTE* out = FreeImage_GetScanLine(result, y);
            if (wide) {
                const auto* rgb = reinterpret_cast<const FIRGB16*>(in);
                auto* rgba = reinterpret_cast<FIRGBA16*>(out);
                for (int x = 0; x < w; ++x)
                    rgba[x] = FIRGBA16{rgb[x].red, rgb[x].green, rgb[x].blue, 65535};
            } else {
                for (int x = 0; x < w; ++x, in += 3, out += 4) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                }
            }
        }
    }, false);
    FreeImage_CloneMetadata(result, source);
    return result;
}

bool is_rgb_working_format(FIBITMAP* bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    return (type == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32) || type == FIT_RGBA16;
}

QByteArray serialise(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

void embed(FIBITMAP* bitmap, QByteArray bytes)
{
    FreeImage_DestroyICCProfile(bitmap);
    if (!bytes.isEmpty())
        FreeImage_CreateICCProfile(bitmap, bytes.data(), long(bytes.size()));
}

// Grey pixels (spread over R, G and B by the conversion to RGB) through a grey profile into
// sRGB, in place; alpha stays.
void grey_pixels_to_srgb(FIBITMAP* bitmap, cmsHPROFILE grey)
{
    const bool wide = FreeImage_GetImageType(bitmap) == FIT_RGBA16;
    const cmsUInt32Number in_format = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(wide ? 2 : 1) | EXTRA_SH(3);
    const cmsUInt32Number out_format = wide ? TYPE_RGBA_16 : TYPE_BGRA_8;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(grey, in_format, srgb, out_format, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    if (!transform)
        return;
    const cmsUInt32Number pitch = FreeImage_GetPitch(bitmap);
    unsigned char* bits = FreeImage_GetBits(bitmap);
    cmsDoTransformLineStride(transform, bits, bits, FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), pitch, pitch, 0, 0);
    cmsDeleteTransform(transform);
}

const char* colour_space_name(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigGrayData:
        return "Gray";
    case cmsSigCmykData:
        return "CMYK";
    default:
        return "non-RGB";
    }
}

// Where the decoder's messages name the image: the path, or "Image" for bytes in memory.
struct load_source {
    QString path;
    bool from_data = false;
};

// The outcome of one decode: whether the image holds a picture, whether the decoder already
// turned it by the file's own orientation (camera raw), and otherwise why not.
struct decode_result {
    bool ok = false;
    bool oriented = false;
    QString reason;
};

// How reasons name the file: its name, which the window shows beside the picture's place.
QString reason_name(const load_source& source)
{
    return source.from_data ? QCoreApplication::translate("ks::image_load", "The image") : QFileInfo(source.path).fileName();
}

decode_result failure(QString reason)
{
    decode_result r;
    r.reason = std::move(reason);
    return r;
}

QString damaged_reason(const load_source& source, const std::string& words)
{
    return QCoreApplication::translate("ks::image_load", "%1 is damaged or incomplete (%2)").arg(reason_name(source), QString::fromStdString(words));
}

// A decoder that gave up: its words say why; a picture it cannot make from a file of its
// own format is a damaged file unless it says the kind is unsupported.
QString decoder_failure_reason(const load_source& source, const decoder_messages& messages)
{
    std::string words = messages.damage();
    if (words.empty())
        words = messages.last();
    if (words.empty())
        words = "no picture could be decoded";
    std::string lower = words;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.find("unsupported") != std::string::npos || lower.find("not supported") != std::string::npos)
        return QCoreApplication::translate("ks::image_load", "%1 uses a kind of image that cannot be read (%2)").arg(reason_name(source), QString::fromStdString(words));
    return damaged_reason(source, words);
}

// The structure checks' verdict as a reason; empty when the file may go to its decoder.
QString structure_reason(const file_structure& structure, const load_source& source, const QString& what)
{
    switch (structure.problem) {
    case file_structure::damaged:
        return damaged_reason(source, structure.detail);
    case file_structure::signed_rgb16:
        return QCoreApplication::translate("ks::image_load", "%1 uses signed 16-bit RGB samples, which cannot be read").arg(reason_name(source));
    case file_structure::too_large: {
        QString reason;
        size_acceptable(structure.width, structure.height, 8, what, &reason);
        return reason;
    }
    default:
        return {};
    }
}

// FreeImage reads the decoder's view of the file through these.
struct view_handle {
    const decoder_view* view;
    uint64_t position;
};

unsigned DLL_CALLCONV view_read(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* h = static_cast<view_handle*>(handle);
    if (size == 0)
        return 0;
    const uint64_t n = h->view->read(h->position, buffer, uint64_t(size) * count);
    h->position += n;
    return unsigned(n / size);
}

unsigned DLL_CALLCONV view_write(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}

int DLL_CALLCONV view_seek(fi_handle handle, long offset, int origin)
{
    auto* h = static_cast<view_handle*>(handle);
    int64_t target = offset;
    if (origin == SEEK_CUR)
        target += int64_t(h->position);
    else if (origin == SEEK_END)
        target += int64_t(h->view->size());
    if (target < 0)
        return -1;
    h->position = uint64_t(target);
    return 0;
}

long DLL_CALLCONV view_tell(fi_handle handle)
{
    return long(static_cast<view_handle*>(handle)->position);
}

FIBITMAP* load_from_view(FREE_IMAGE_FORMAT format, const decoder_view& view, int flags)
{
    FreeImageIO io{view_read, view_write, view_seek, view_tell};
    view_handle handle{&view, 0};
    return FreeImage_LoadFromHandle(format, &io, &handle, flags);
}

// Every tag comes from ExifTool reading the file itself (see decoder_view). What FreeImage's
// readers kept of the file's metadata would reach its writers on saving: copied past the tag
// filter (XMP, comments, PNG text, a thumbnail of the unturned picture) or not writable at all
// (a TIFF's renamed GPS entry reads as the EXIF tag 34852, on which the TIFF writer crashes).
// The ICC profile, resolution and transparency are no metadata models and stay.
void drop_decoder_metadata(FIBITMAP* bitmap)
{
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        FreeImage_SetMetadata(FREE_IMAGE_MDMODEL(model), bitmap, nullptr, nullptr);
    FreeImage_SetThumbnail(bitmap, nullptr);
}

// Decodes bytes into the image (the shared part of load and loadFromData), which must be empty.
decode_result decode_into(image_freeimage& image, const QByteArray& bytes, const exif_tag_map& tags, const load_source& source)
{
    const std::string name = source.from_data ? std::string("Image") : source.path.toStdString();
    const QString what = source.from_data ? QStringLiteral("image") : source.path;
    if (bytes.isEmpty())
        return failure(QCoreApplication::translate("ks::image_load", "%1 is empty").arg(reason_name(source)));
    const QString unknown = QCoreApplication::translate("ks::image_load", "%1 is not an image format Halvaro reads").arg(reason_name(source));

    FIMEMORY* stream = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    FreeImage_CloseMemory(stream);
    if (format == FIF_UNKNOWN && !source.from_data)
        format = FreeImage_GetFIFFromFilename(source.path.toUtf8().constData());
    if (format == FIF_UNKNOWN && source.from_data)
        return failure(unknown);
    // TIFF-based raw files (DNG, NEF, CR2, ...) look like TIFFs to FreeImage, which would
    // then load their thumbnail: a camera-raw name goes to the raw decoder first.
    const bool try_raw = format == FIF_RAW || (!source.from_data && is_raw_suffix(source.path) && format != FIF_HDR);
    if (!try_raw && (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)))
        return failure(unknown);

    const QString problem = structure_reason(check_file_structure(format, bytes), source, what);
    if (!problem.isEmpty())
        return failure(problem);

    FIBITMAP* bitmap = nullptr;
    bool oriented = false;
    if (try_raw) {
        camera_raw raw;
        if (raw.open(bytes)) {
            QString reason;
            if (!size_acceptable(uint64_t(raw.width()), uint64_t(raw.height()), 8, what, &reason))
                return failure(reason);
            // LibRaw knows the file: its verdict stands (FreeImage would show the thumbnail).
            decoder_messages messages;
            bitmap = decode_raw(raw);
            if (!bitmap || !messages.damage().empty()) {
                if (bitmap)
                    FreeImage_Unload(bitmap);
                return failure(decoder_failure_reason(source, messages));
            }
            oriented = true;
        } else if (format == FIF_UNKNOWN) {
            return failure(unknown);
        } else if (format == FIF_RAW || format == FIF_TIFF) {
            // What FreeImage would find in a camera-raw TIFF is a preview or the bare mosaic.
            return failure(damaged_reason(source, "the camera-raw decoder does not recognise it"));
        }
    }
    if (!bitmap) {
        const int flags = load_flags(format);
        const decoder_view view(format, bytes);
        decoder_messages messages;
        // Header first: a tiny file may claim billions of pixels.
        if (FreeImage_FIFSupportsNoPixels(format)) {
            FIBITMAP* header = load_from_view(format, view, flags | FIF_LOAD_NOPIXELS);
            if (header) {
                QString reason;
                const bool ok = size_acceptable(FreeImage_GetWidth(header), FreeImage_GetHeight(header),
                                                working_bytes_per_pixel(FreeImage_GetImageType(header), FreeImage_GetBPP(header)), what, &reason);
                FreeImage_Unload(header);
                if (!ok)
                    return failure(reason);
            }
        }
        bitmap = load_from_view(format, view, flags);
        // A decoder that reports a cut or corrupt file fills the rest with grey or garbage.
        if (!bitmap || !messages.damage().empty()) {
            if (bitmap)
                FreeImage_Unload(bitmap);
            return failure(decoder_failure_reason(source, messages));
        }
    }
    drop_decoder_metadata(bitmap);
    QString too_large;
    if (!size_acceptable(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap),
                         working_bytes_per_pixel(FreeImage_GetImageType(bitmap), FreeImage_GetBPP(bitmap)), what, &too_large)) {
        FreeImage_Unload(bitmap);
        return failure(too_large);
    }
    bool flipped = false;
    if (format == FIF_PFM) {
        // FreeImage's PFM reader stores the file's bottom-to-top rows the other way round:
        // its bitmap is top-down already.
        flipped = true;
    } else if (!converts_while_flipping(bitmap)) {
        flip_bitmap_rows(bitmap);
        flipped = true;
    }
    image.bitmap = bitmap;

    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const unsigned bytes_per_pixel = bpp / 8;
    static const unsigned accepted[] = {1, 2, 3, 4, 6, 8, 12, 16};
    if (bpp < 8 || std::find(std::begin(accepted), std::end(accepted), bytes_per_pixel) == std::end(accepted)) {
        if (source.from_data)
            std::cerr << "Can't load image. Unsupported bits per pixel " << bytes_per_pixel * 8 << std::endl;
        else
            std::cerr << "Can't load " << name << ". Unsupported bits per pixel " << bytes_per_pixel * 8 << std::endl;
        // Below 8 bits nothing downstream can use the bitmap: do not keep it around.
        if (bpp < 8) {
            FreeImage_Unload(image.bitmap);
            image.bitmap = nullptr;
            return failure(QCoreApplication::translate("ks::image_load", "%1 has %2 bits per pixel; images below 8 bits per pixel cannot be read").arg(reason_name(source)).arg(bpp));
        }
        decode_result kept;
        kept.ok = true;
        return kept;
    }

    // FreeImage's PNG reader never hands over an embedded profile; read the iCCP chunk here
    // so a PNG with a profile is treated as a JPEG or TIFF with one.
    FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (format == FIF_PNG && (!record || !record->data || record->size <= 0)) {
        const QByteArray png_icc = png_embedded_icc_profile(bytes);
        if (!png_icc.isEmpty())
            embed(bitmap, png_icc);
        record = FreeImage_GetICCProfile(bitmap);
    }

    // Colour profile: embedded, else from the EXIF colour space, else sRGB.
    QByteArray profile_bytes;
    cmsHPROFILE profile = nullptr;
    if (record && record->data && record->size > 0) {
        profile_bytes = QByteArray(static_cast<const char*>(record->data), int(record->size));
        profile = cmsOpenProfileFromMem(profile_bytes.constData(), cmsUInt32Number(profile_bytes.size()));
        std::cout << (source.from_data ? std::string("Image") : name) << " has embedded ICC profile. Description: "
                  << monitor_profile_helper::get_profile_description(profile).toStdString() << std::endl;
    } else {
        std::cout << (source.from_data ? std::string("Image") : name) << " has no embedded ICC profile. Trying EXIF... ";
        const auto colour_space = tags.find(QStringLiteral("ColorSpace"));
        const auto interop = tags.find(QStringLiteral("InteropIndex"));
        if (colour_space == tags.end()) {
            std::cout << "EXIF profile detection failed or not available. Assuming sRGB" << std::endl;
            profile = cmsCreate_sRGBProfile();
        } else if (colour_space->second == QLatin1String("Uncalibrated") && interop != tags.end() && interop->second.left(3) == QLatin1String("R03")) {
            std::cout << "AdobeRGB profile detected" << std::endl;
            QFile resource(QStringLiteral(":/data/icc/AdobeRGB1998.icc"));
            if (!resource.open(QIODevice::ReadOnly)) {
                std::cout << "Couldn't load embedded AdobeRGB profile!" << std::endl;
                KS_ASSERT(false);
            }
            const QByteArray adobe = resource.readAll();
            profile = cmsOpenProfileFromMem(adobe.constData(), cmsUInt32Number(adobe.size()));
        } else {
            if (colour_space->second == QLatin1String("sRGB"))
                std::cout << "sRGB profile detected" << std::endl;
            else
                std::cout << "Can't figure out color profile via EXIF! Assuming sRGB" << std::endl;
            profile = cmsCreate_sRGBProfile();
        }
        KS_ASSERT(profile);
        profile_bytes = serialise(profile);
    }
    image.icc_profile = profile;

    FIBITMAP* converted = flipped ? nullptr : flip_and_convert(bitmap);
    if (!flipped && !converted)
        flip_bitmap_rows(bitmap); // no memory for the fused copy: the plain way
    if (!converted)
        converted = to_working_format(bitmap);
    if (converted) {
        unload_bitmap(bitmap);
        bitmap = converted;
        image.bitmap = bitmap;
    }
    embed(bitmap, profile_bytes);

    // A grey or CMYK profile cannot describe pixels that are RGB now.
    if (profile && cmsGetColorSpace(profile) != cmsSigRgbData && is_rgb_working_format(bitmap)) {
        const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
        if (space == cmsSigGrayData) {
            grey_pixels_to_srgb(bitmap, profile);
            std::cout << "Embedded " << colour_space_name(space) << " profile converted to sRGB." << std::endl;
        } else {
            std::cout << "Embedded " << colour_space_name(space)
                      << " profile does not describe the decoder's RGB pixels. Assuming sRGB." << std::endl;
        }
        cmsCloseProfile(profile);
        profile = cmsCreate_sRGBProfile();
        image.icc_profile = profile;
        embed(bitmap, serialise(profile));
    }

    // Pixels in a profile whose white is not D50 are moved to a D50 one.
    if (!image_freeimage::ignore_non_d50_profile && image.icc_profile && !image.profile_is_d50() && is_rgb_working_format(bitmap)) {
        std::cout << "Profile does NOT have a D50 illuminant. ";
        cmsHPROFILE target = nullptr;
        if (image_freeimage::non_d50_profile_fallback == 0) {
            target = cmsCreate_sRGBProfile();
            std::cout << "Converting to sRGB." << std::endl;
        } else if (image_freeimage::non_d50_profile_fallback == 1) {
            target = load_adobe_rgb_profile();
            std::cout << "Converting to AdobeRGB." << std::endl;
        } else {
            std::cerr << "Unknown fallback profile selected. Fallback to sRGB!!!" << std::endl;
            target = cmsCreate_sRGBProfile();
        }
        if (target) {
            image.create_transform(image.icc_profile, target, 0);
            if (image.icc_profile_transform) {
                const cmsUInt32Number pitch = FreeImage_GetPitch(bitmap);
                unsigned char* bits = FreeImage_GetScanLine(bitmap, 0);
                cmsDoTransformLineStride(image.icc_profile_transform, bits, bits, FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), pitch, pitch, 0, 0);
            }
            cmsCloseProfile(image.icc_profile);
            image.icc_profile = target;
            embed(bitmap, serialise(target));
        }
    }

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    image.create_transform(image.icc_profile, srgb, 0);
    cmsCloseProfile(srgb);
    decode_result loaded;
    loaded.ok = true;
    loaded.oriented = oriented;
    return loaded;
}

// Why a path cannot be read as a file at all; empty when it can be tried.
QString file_problem(const QString& path, QByteArray* contents)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QCoreApplication::translate("ks::image_load", "%1 does not exist").arg(path.isEmpty() ? QCoreApplication::translate("ks::image_load", "The file") : name);
    if (info.isDir())
        return QCoreApplication::translate("ks::image_load", "%1 is a folder").arg(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("ks::image_load", "%1 cannot be opened (%2)").arg(name, file.errorString());
    if (contents) {
        *contents = file.readAll();
        if (contents->isEmpty() && file.error() != QFileDevice::NoError)
            return QCoreApplication::translate("ks::image_load", "%1 cannot be read (%2)").arg(name, file.errorString());
        if (contents->isEmpty())
            return QCoreApplication::translate("ks::image_load", "%1 is empty").arg(name);
    } else if (file.size() == 0 && !path.startsWith(':')) {
        return QCoreApplication::translate("ks::image_load", "%1 is empty").arg(name);
    }
    return {};
}

decode_result decode_file(image_freeimage& image, const QString& path, const exif_tag_map& tags)
{
    const QString problem = file_problem(path, nullptr);
    if (!problem.isEmpty())
        return failure(problem);
    const file_contents contents(path);
    QByteArray bytes = contents.bytes();
    // What the fast reader does not take (a resource, a file too large for one array) is read
    // the plain way, which also says why it cannot be read.
    if (bytes.isEmpty()) {
        const QString again = file_problem(path, &bytes);
        if (!again.isEmpty())
            return failure(again);
    }
    decode_result result = decode_into(image, bytes, tags, load_source{path, false});
    // The decoders' own lines do not name the file; the log gets one that does.
    if (!result.ok && !result.reason.isEmpty() && !result.reason.startsWith(QLatin1String("Can't load")))
        std::cerr << "Can't load " << path.toStdString() << ": " << result.reason.toStdString() << std::endl;
    return result;
}

template <class Impl>
constexpr bool is_freeimage = std::is_same<Impl, image_freeimage>::value;

void set_reason(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

} // namespace

// ---------------------------------------------------------------------------------------
// image_freeimage

image_freeimage::image_freeimage(const QString& path, bool, const exif_tag_map& tags)
{
    init();
    load(path, tags);
}

image_freeimage::image_freeimage(const std::string& path)
{
    init();
    load(QString::fromStdString(path), exif_tag_map());
}

image_freeimage::image_freeimage(const char* path)
{
    init();
    load(path ? QString::fromLatin1(path) : QString(), exif_tag_map());
}

// Both decode into a new image and take it only when the decode succeeded: a failed load
// keeps the picture that was there.
void image_freeimage::load(QString path, const exif_tag_map& tags, QString* error)
{
    init();
    image_freeimage decoded;
    const decode_result result = decode_file(decoded, path, tags);
    set_reason(error, result.reason);
    if (result.ok)
        *this = std::move(decoded);
}

void image_freeimage::loadFromData(const QByteArray& bytes, const exif_tag_map& tags, QString* error)
{
    init();
    image_freeimage decoded;
    const decode_result result = decode_into(decoded, bytes, tags, load_source{QString(), true});
    set_reason(error, result.reason);
    if (result.ok)
        *this = std::move(decoded);
}

// ---------------------------------------------------------------------------------------
// facade

template <class Impl>
bool image_unified<Impl>::load(const QString& path, bool decode_only, bool, bool apply_orientation, QString* error)
{
    // Everything is loaded into a new image; this one is replaced only when that succeeded.
    image_unified next;
    const bool full = !(path.startsWith(':') || decode_only);
    const QString problem = file_problem(path, nullptr);
    if (!problem.isEmpty()) {
        set_reason(error, problem);
        return false;
    }
    if (full) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        next.is_jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
        next.is_tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
        next.is_camera_raw = !suffix.isEmpty() && raw_file_patterns().contains("*." + suffix);
        next.tags = exiftool::read_tags(path, false, false);
    } else {
        next.tags = tags;
        next.is_jpeg = is_jpeg;
        next.is_tiff = is_tiff;
        next.is_camera_raw = is_camera_raw;
    }
    const QString orientation = full ? next.tags[QStringLiteral("Orientation")] : QString();

    bool oriented_by_decoder = false;
    bool loaded = false;
    QString reason;
    if constexpr (is_freeimage<Impl>) {
        const decode_result result = decode_file(next.impl, path, next.tags);
        oriented_by_decoder = result.oriented;
        loaded = result.ok && bool(next.impl);
        reason = result.reason;
    } else if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        // Qt's reader says why it decoded nothing (a header stating too large a picture among them).
        next.impl = image_crossbreed(path, needed_size(), &reason);
        loaded = !next.impl.isNull();
    } else {
        next.impl = Impl(path, false, next.tags);
        loaded = next.impl.count() > 0;
        if (!loaded)
            reason = QCoreApplication::translate("ks::image_load", "%1 could not be read as an image").arg(QFileInfo(path).fileName());
    }
    if (!loaded) {
        set_reason(error, reason);
        return false;
    }

    if (full) {
        // The Qt-based images leave TIFFs as decoded. LibRaw has already turned a camera-raw
        // picture by the file's own orientation: it must not be turned a second time.
        const bool turn = apply_orientation && !oriented_by_decoder && (is_freeimage<Impl> || !next.is_tiff);
        if (turn) {
            const int code = orientation_code(orientation);
            if (code != 0)
                next.correct_orientation(code);
        }
    }
    if (next.is_camera_raw) {
        next.gamma(1.0f / 2.2f);
        next.adjust_black_white(0.1f);
    }
    *this = std::move(next);
    set_reason(error, QString());
    return true;
}

template bool image_unified<image_simple<1, unsigned char>>::load(const QString&, bool, bool, bool, QString*);
template bool image_unified<image_simple<3, unsigned char>>::load(const QString&, bool, bool, bool, QString*);
template bool image_unified<image_simple<4, unsigned char>>::load(const QString&, bool, bool, bool, QString*);
template bool image_unified<image_freeimage>::load(const QString&, bool, bool, bool, QString*);
template bool image_unified<image_crossbreed>::load(const QString&, bool, bool, bool, QString*);

} // namespace ks
