/*
 * Wraps a FreeImage bitmap together with a Little CMS profile and a pair of transforms between
 * that profile and sRGB, and converts the bitmap between pixel depths. The default and sized
 * constructors call init, which starts FreeImage and installs the error handlers once per process
 * through a function-local static. Depth changes go through replace_bitmap, which can carry the
 * embedded ICC bytes across and swaps in the new bitmap only after the conversion succeeded.
 * Setting a profile re-embeds its bytes in the bitmap, reopens them as icc_profile and rebuilds
 * the transforms, whose pixel format is read from the bitmap's depth at that moment. The
 * fixed-point helpers at the end read and write the numbers stored in ICC headers.
 */
#include "ks/image/image_freeimage.h"

#include "ks/foundation/exception.h"
#include "ks/image/decoder_messages.h"
#include "ks/image/bitmap_memory.h"
#include "ks/image/image_threaded_process.h"
#include "ks/image/image_unified.h"

#include <lcms2.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

// Prints the message with the format's name to standard error and also hands the text to
// decoder_messages; a null message is recorded as an empty string rather than dropped.
void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    std::cerr << std::endl;
    std::cerr << "FreeImage Error (fif=" << int(fif) << ", format=";
    if (fif == FIF_UNKNOWN) {
        std::cerr << "Unknown";
    } else {
        const char* name = FreeImage_GetFormatFromFIF(fif);
        std::cerr << (name ? name : "Unknown");
    }
    std::cerr << " Format): '" << (message ? message : "") << "'" << std::endl;
    ks::decoder_messages::record(message ? message : "");
}

// Only prints: unlike FreeImage's messages, these are not recorded in decoder_messages.
void LCMS2ErrorHandler(_cmsContext_struct*, unsigned error_code, const char* text)
{
    std::cerr << "LCMS2 Error (" << error_code << "): " << (text ? text : "") << std::endl;
}

namespace ks {

bool image_freeimage::ignore_non_d50_profile = false;
int image_freeimage::non_d50_profile_fallback = 0;

namespace {

// Lives as a function-local static in init, so FreeImage is initialised and both handlers
// installed on the first call only, and FreeImage is deinitialised when static objects are
// destroyed at program exit.
struct libraries {
    libraries()
    {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(FreeImageErrorHandler);
        cmsSetLogErrorHandler(reinterpret_cast<cmsLogErrorHandlerFunction>(LCMS2ErrorHandler));
    }
    ~libraries() { FreeImage_DeInitialise(); }
};

// Little CMS pixel format of a bitmap. 64-bit FreeImage pixels are red, green, blue, alpha
// words on every platform, unlike the blue-first order of the 8-bit layouts.
cmsUInt32Number lcms_format(FIBITMAP* bitmap)
{
    // A null bitmap counts as 32 bits. Example: 8 bpp falls to the default and, being at most 32,
    // maps to TYPE_BGRA_8; 96 or 128 bpp float pixels map to TYPE_RGBA_16.
    const unsigned bpp = bitmap ? FreeImage_GetBPP(bitmap) : 32;
    switch (bpp) {
    case 24:
        return TYPE_BGR_8;
    case 48:
        return TYPE_RGB_16;
    case 64:
        return TYPE_RGBA_16;
    default:
        return bpp <= 32 ? TYPE_BGRA_8 : TYPE_RGBA_16;
    }
}

// Copies of the ICC bytes, so the bitmap's own record may be handed in.
QByteArray icc_bytes(const FIICCPROFILE* record)
{
    // Missing data or a non-positive size gives an empty array, which embed_icc takes as removing
    // the profile.
    if (!record || !record->data || record->size <= 0)
        return {};
    return QByteArray(static_cast<const char*>(record->data), int(record->size));
}

// Takes the bytes by value, so a copy made from the bitmap's own record stays valid while that
// record is destroyed or replaced. An empty array removes the profile.
void embed_icc(FIBITMAP* bitmap, QByteArray bytes)
{
    if (!bitmap)
        return;
    if (bytes.isEmpty())
        FreeImage_DestroyICCProfile(bitmap);
    else
        FreeImage_CreateICCProfile(bitmap, bytes.data(), long(bytes.size()));
}

// Writes the same `bytes`-long value into every pixel, row by row, leaving row padding untouched;
// a null bitmap does nothing. Example: 4 bytes on a 3 by 2 bitmap makes six copies.
void fill_rows(FIBITMAP* bitmap, const void* value, int bytes)
{
    if (!bitmap)
        return;
    const int w = int(FreeImage_GetWidth(bitmap));
    const int h = int(FreeImage_GetHeight(bitmap));
    for (int y = 0; y < h; ++y) {
        unsigned char* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < w; ++x)
            std::memcpy(row + int64_t(x) * bytes, value, size_t(bytes));
    }
}

} // namespace

void image_freeimage::init()
{
    // Constructed on the first call only, and C++ makes that hold even when several threads reach
    // it at once.
    static libraries started;
    (void)started;
}

// Returns a new standard bitmap that the caller must unload, or null for any other type; the
// source stays as it was. Scalar and complex types are scaled to 8 bits, 16-bit RGB becomes 32
// bits, and float RGB is tone-mapped with the Drago operator using its default gamma and exposure
// (the two zeros).
FIBITMAP* convert_to_standard_bitmap(FIBITMAP* source)
{
    if (!source)
        return nullptr;
    switch (FreeImage_GetImageType(source)) {
    case FIT_BITMAP:
        return FreeImage_Clone(source);
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
    case FIT_COMPLEX:
        return FreeImage_ConvertToStandardType(source, TRUE);
    case FIT_RGB16:
    case FIT_RGBA16:
        return FreeImage_ConvertTo32Bits(source);
    case FIT_RGBF:
    case FIT_RGBAF:
        return FreeImage_ToneMapping(source, FITMO_DRAGO03, 0, 0);
    default:
        return nullptr;
    }
}

image_freeimage::image_freeimage()
{
    init();
}

// The bool is ignored. The masks give a 32-bit bitmap with red in the high byte of each colour; a
// zero or negative size allocates nothing.
image_freeimage::image_freeimage(int width, int height, bool)
{
    init();
    if (width > 0 && height > 0)
        bitmap = allocate_bitmap(FIT_BITMAP, width, height, 32, 0xff0000, 0x00ff00, 0x0000ff);
}

// An 8-bit single-channel bitmap filled with the one byte of value; zero or negative sizes
// allocate nothing, and fill_rows then does nothing.
image_freeimage::image_freeimage(int width, int height, pixel_w value)
{
    init();
    if (width > 0 && height > 0)
        bitmap = FreeImage_Allocate(width, height, 8);
    fill_rows(bitmap, &value.value, 1);
}

image_freeimage::image_freeimage(int width, int height, pixel<1, unsigned char> value)
    : image_freeimage(width, height, pixel_w { value[0] })
{
}

// The four bytes of value are copied into each 32-bit pixel in the order they lie in memory.
image_freeimage::image_freeimage(int width, int height, const pixel_argb& value)
{
    init();
    if (width > 0 && height > 0)
        bitmap = FreeImage_Allocate(width, height, 32, 0xff0000, 0x00ff00, 0x0000ff);
    fill_rows(bitmap, &value.value, 4);
}

// The profile is opened from the clone's ICC record, not shared with other.icc_profile, so the new
// image owns its own Little CMS handle and transforms. A source without a bitmap gives an empty
// copy.
image_freeimage::image_freeimage(const image_freeimage& other)
{
    if (!other.bitmap)
        return;
    bitmap = FreeImage_Clone(other.bitmap);
    if (!bitmap)
        throw ks::exception("ERROR: FreeImage could not copy the image.");
    FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (record && record->data && record->size > 0) {
        icc_profile = cmsOpenProfileFromMem(record->data, cmsUInt32Number(record->size));
        build_transforms_to_srgb();
    }
}

image_freeimage::image_freeimage(image_freeimage&& other) noexcept
    : bitmap(std::exchange(other.bitmap, nullptr))
    , icc_profile_transform(std::exchange(other.icc_profile_transform, nullptr))
    , icc_profile_transform_reverse(std::exchange(other.icc_profile_transform_reverse, nullptr))
    , icc_profile(std::exchange(other.icc_profile, nullptr))
{
}

image_freeimage& image_freeimage::operator=(const image_freeimage& other) &
{
    if (this == &other)
        return *this;
    // When type, depth and size all match, the existing buffer is reused and only the rows are
    // copied, each copy bounded by the smaller pitch. Otherwise the clone is made first, so a
    // failing clone throws while this image is still intact.
    const bool same_shape = bitmap && other.bitmap && FreeImage_GetImageType(bitmap) == FreeImage_GetImageType(other.bitmap)
        && FreeImage_GetBPP(bitmap) == FreeImage_GetBPP(other.bitmap) && width() == other.width() && height() == other.height();
    if (same_shape) {
        const size_t row_bytes = std::min<size_t>(FreeImage_GetLine(bitmap), FreeImage_GetLine(other.bitmap));
        for (int y = 0; y < height(); ++y)
            std::memcpy(data_row(y), other.data_row(y), row_bytes);
    } else {
        FIBITMAP* clone = other.bitmap ? FreeImage_Clone(other.bitmap) : nullptr;
        if (other.bitmap && !clone)
            throw ks::exception("ERROR: FreeImage could not copy the image.");
        unload_bitmap(bitmap);
        bitmap = clone;
    }
    // Reads other's embedded record; a source without a profile clears this one.
    set_icc_profile(other.get_icc_profile());
    // Without a profile the old transforms would belong to a colour space this image no longer has.
    if (!icc_profile)
        destroy_transforms();
    return *this;
}

image_freeimage& image_freeimage::operator=(image_freeimage&& other) noexcept
{
    if (this == &other)
        return *this;
    // Frees this image's bitmap, profile and transforms before taking other's; other is left with
    // all four handles null.
    release();
    bitmap = std::exchange(other.bitmap, nullptr);
    icc_profile_transform = std::exchange(other.icc_profile_transform, nullptr);
    icc_profile_transform_reverse = std::exchange(other.icc_profile_transform_reverse, nullptr);
    icc_profile = std::exchange(other.icc_profile, nullptr);
    return *this;
}

image_freeimage::~image_freeimage()
{
    release();
}

// The pointers are reset after freeing, so a later release, as from the destructor after a move,
// frees nothing twice.
void image_freeimage::release() noexcept
{
    unload_bitmap(bitmap);
    if (icc_profile)
        cmsCloseProfile(icc_profile);
    destroy_transforms();
    bitmap = nullptr;
    icc_profile = nullptr;
}

int image_freeimage::width() const
{
    return bitmap ? int(FreeImage_GetWidth(bitmap)) : 0;
}

int image_freeimage::height() const
{
    return bitmap ? int(FreeImage_GetHeight(bitmap)) : 0;
}

// Counts whole bytes only, so a 1- or 4-bit bitmap gives 0.
int image_freeimage::bytes_per_pixel() const
{
    return bitmap ? int(FreeImage_GetBPP(bitmap) / 8) : 0;
}

int64_t image_freeimage::bytes_per_line() const
{
    // The pitch includes the padding FreeImage adds to each row, so it can exceed width times
    // bytes_per_pixel.
    return bitmap ? int64_t(FreeImage_GetPitch(bitmap)) : 0;
}

int image_freeimage::number_of_bitplanes() const
{
    const BITMAPINFOHEADER* header = bitmap ? FreeImage_GetInfoHeader(bitmap) : nullptr;
    return header ? header->biPlanes : 0;
}

// Counts unpadded pixel bytes: 100 by 50 at 4 bytes gives 20000, whatever the pitch.
int64_t image_freeimage::size() const
{
    return int64_t(width()) * height() * bytes_per_pixel();
}

unsigned char* image_freeimage::data() const
{
    // FreeImage stores rows bottom-up, so this first row in memory is the bottom row of the
    // picture.
    return bitmap ? FreeImage_GetScanLine(bitmap, 0) : nullptr;
}

unsigned char* image_freeimage::data_row(int y) const
{
    return bitmap ? FreeImage_GetScanLine(bitmap, y) : nullptr;
}

// False without a bitmap and for bitmaps under 8 bits per pixel, such as 1- and 4-bit palette
// images.
image_freeimage::operator bool() const
{
    return bitmap && FreeImage_GetBPP(bitmap) > 7;
}

pixel_argb& image_freeimage::get(int x, int y) const
{
    const int bpp_ = bytes_per_pixel();
    KS_ASSERT(bpp_==4);
    // Out-of-range coordinates are clamped to the edge: x = -5 reads column 0, and x = width + 3
    // reads the last column.
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return reinterpret_cast<pixel_argb*>(data_row(y))[x];
}

unsigned char* image_freeimage::get_byte(int x, int y)
{
    // Clamped like get. The offset is x bytes into the row, so it addresses a whole pixel only in
    // 8-bit bitmaps.
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return data_row(y) + x;
}

image_access_argb32 image_freeimage::to_image_access_argb32()
{
    if (width() == 0 || height() == 0)
        return {};
    KS_ASSERT(bytes_per_pixel()==4);
    image_access_argb32 view;
    view.data = reinterpret_cast<pixel_argb*>(data());
    // With the asserted 4 bytes per pixel, this is simply the width.
    view.width = width() * bytes_per_pixel() / 4;
    view.height = height();
    view.extra = 0;
    return view;
}

// Points into the bitmap's own record, which is valid only until the bitmap or its profile is
// replaced.
FIICCPROFILE* image_freeimage::get_icc_profile() const
{
    return bitmap ? FreeImage_GetICCProfile(bitmap) : nullptr;
}

// On a null result it throws before anything is freed, so the image keeps its old bitmap. The ICC
// bytes are copied out of the old bitmap first, because unloading it frees its record.
void image_freeimage::replace_bitmap(FIBITMAP* converted, const char* what, bool keep_icc)
{
    if (!converted)
        throw ks::exception(std::string("ERROR: FreeImage could not convert the image ") + what + ".");
    if (keep_icc)
        embed_icc(converted, icc_bytes(get_icc_profile()));
    unload_bitmap(bitmap);
    bitmap = converted;
}

namespace {

// FreeImage's standard conversions accept standard bitmaps and the 16-bit RGB types; signed,
// complex and one-channel types go through the standard type first.
FIBITMAP* convert_via_standard(FIBITMAP* source, FIBITMAP* (*convert)(FIBITMAP*))
{
    // Example: a FIT_FLOAT bitmap is first scaled to an 8-bit standard bitmap and then converted.
    // The temporary is unloaded, and null comes back if either step fails.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16)
        return convert(source);
    FIBITMAP* standard = convert_to_standard_bitmap(source);
    if (!standard)
        return nullptr;
    FIBITMAP* result = convert(standard);
    FreeImage_Unload(standard);
    return result;
}

} // namespace

FIBITMAP* words_to_32_bits(FIBITMAP* source)
{
    // Any type other than the two 16-bit RGB ones gives null, and so does a failed allocation.
    const FREE_IMAGE_TYPE type = source ? FreeImage_GetImageType(source) : FIT_UNKNOWN;
    if (type != FIT_RGBA16 && type != FIT_RGB16)
        return nullptr;
    const int w = int(FreeImage_GetWidth(source)), h = int(FreeImage_GetHeight(source));
    FIBITMAP* result = allocate_bitmap(FIT_BITMAP, w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!result)
        return nullptr;
    // Keeps the source's metadata on the new bitmap.
    FreeImage_CloneMetadata(result, source);
    // The high byte of every word, alpha 255 without an alpha word, as FreeImage_ConvertTo32Bits.
    const int step = type == FIT_RGBA16 ? 4 : 3;
    // Each band reads and writes only its own rows, so bands share no output and can run side by
    // side.
    image_threaded_process<0>(QRect(0, 0, w, h), [source, result, step, w](const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const auto* in = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(source, y));
            BYTE* out = FreeImage_GetScanLine(result, y);
            for (int x = 0; x < w; ++x, in += step, out += 4) {
                out[FI_RGBA_RED] = BYTE(in[0] >> 8);
                out[FI_RGBA_GREEN] = BYTE(in[1] >> 8);
                out[FI_RGBA_BLUE] = BYTE(in[2] >> 8);
                out[FI_RGBA_ALPHA] = step == 4 ? BYTE(in[3] >> 8) : BYTE(0xFF);
            }
        }
    }, false);
    return result;
}

void image_freeimage::convert_to_32_bits()
{
    // A 32-bit standard bitmap is left as it is. The two 16-bit RGB types use the high-byte copy
    // above, and everything else goes through convert_via_standard; both paths keep the ICC
    // profile.
    if (!bitmap || (FreeImage_GetBPP(bitmap) == 32 && FreeImage_GetImageType(bitmap) == FIT_BITMAP))
        return;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_RGBA16 || type == FIT_RGB16) {
        replace_bitmap(words_to_32_bits(bitmap), "to 32 bits", true);
        return;
    }
    replace_bitmap(convert_via_standard(bitmap, FreeImage_ConvertTo32Bits), "to 32 bits", true);
}

void image_freeimage::convert_to_64_bits()
{
    // Converts to 16-bit RGBA words, going through the standard type when needed, and keeps the
    // ICC profile.
    if (!bitmap || bytes_per_pixel() == 8)
        return;
    replace_bitmap(convert_via_standard(bitmap, FreeImage_ConvertToRGBA16), "to 64 bits", true);
}

void image_freeimage::set_bytes_per_pixel(int n)
{
    // Accepted sizes are 1, 2, 3, 4, 6 and 8 bytes; any other n, such as 5, returns with the image
    // unchanged. Unlike the other conversions, this one does not carry the ICC profile to the new
    // bitmap.
    if (!bitmap)
        return;
    FIBITMAP* (*convert)(FIBITMAP*) = nullptr;
    switch (n) {
    case 1:
        convert = FreeImage_ConvertTo8Bits;
        break;
    case 2:
        convert = FreeImage_ConvertToUINT16;
        break;
    case 3:
        convert = FreeImage_ConvertTo24Bits;
        break;
    case 4:
        convert = FreeImage_ConvertTo32Bits;
        break;
    case 6:
        convert = FreeImage_ConvertToRGB16;
        break;
    case 8:
        convert = FreeImage_ConvertToRGBA16;
        break;
    default:
        return;
    }
    replace_bitmap(convert_via_standard(bitmap, convert), "to another pixel size", false);
}

void image_freeimage::convert_to_8_bits()
{
    // Bitmaps under 16 bits per pixel are left as they are. The grey value is the plain mean of
    // the first three channels, without weighting.
    if (!bitmap || FreeImage_GetBPP(bitmap) < 16)
        return;
    const int bpp = bytes_per_pixel();
    KS_ASSERT(bpp==4||bpp==8);
    const int w = width();
    const int h = height();
    FIBITMAP* grey = FreeImage_Allocate(w, h, 8);
    if (!grey)
        throw ks::exception("ERROR: FreeImage could not allocate an 8-bit image.");
    for (int y = 0; y < h; ++y) {
        unsigned char* out = FreeImage_GetScanLine(grey, y);
        const unsigned char* in = data_row(y);
        if (bpp == 4) {
            // Example: bytes 30, 60 and 90 give 180 / 3 = 60.
            for (int x = 0; x < w; ++x, in += 4)
                out[x] = (unsigned char)((unsigned(in[0]) + in[1] + in[2]) / 3);
        } else {
            const auto* words = reinterpret_cast<const uint16_t*>(in);
            for (int x = 0; x < w; ++x, words += 4)
                out[x] = (unsigned char)((unsigned(words[0]) + words[1] + words[2]) / 768);
        }
    }
    // None of the old bitmap's ICC record or metadata is carried over to the grey bitmap.
    unload_bitmap(bitmap);
    bitmap = grey;
}

image_unified<image_crossbreed> image_freeimage::to_crossbreed() const
{
    const int w = width();
    const int h = height();
    // An empty image or a failed allocation returns the result as it is, with no pixels copied.
    image_unified<image_crossbreed> result(w, h, false);
    if (w <= 0 || h <= 0 || result.impl.isNull())
        return result;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_RGBA16 || type == FIT_RGB16) {
        // 16-bit words red, green, blue (alpha) to 8-bit blue, green, red, alpha, keeping the
        // high byte as FreeImage's own conversion does, in bands and without a 32-bit copy.
        const int step = type == FIT_RGBA16 ? 4 : 3;
        image_threaded_process<image_crossbreed, 0>(result, QRect(0, 0, w, h), [this, step, w](image_unified<image_crossbreed>& out, const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                const auto* in = reinterpret_cast<const uint16_t*>(data_row(y));
                unsigned char* o = out.impl.data_row(y);
                for (int x = 0; x < w; ++x, in += step, o += 4) {
                    // Example: a red word of 0x1234 gives o[2] = 0x12, while o[0] takes the blue
                    // word's high byte.
                    o[0] = (unsigned char)(in[2] >> 8);
                    o[1] = (unsigned char)(in[1] >> 8);
                    o[2] = (unsigned char)(in[0] >> 8);
                    o[3] = step == 4 ? (unsigned char)(in[3] >> 8) : 255;
                }
            }
        }, false);
        return result;
    }
    const image_freeimage* source = this;
    image_freeimage converted;
    // Any other layout is converted into a temporary 32-bit bitmap held by `converted`, which
    // frees it when the function returns. The copy below then moves 4 bytes per pixel in
    // FreeImage's memory order.
    if (bytes_per_pixel() != 4 || type != FIT_BITMAP) {
        converted.bitmap = convert_via_standard(bitmap, FreeImage_ConvertTo32Bits);
        if (!converted.bitmap)
            throw ks::exception("ERROR: FreeImage could not convert the image to 32 bits for display.");
        source = &converted;
    }
    // In bands: the fresh pixels are first touched by the thread that copies them.
    image_threaded_process<image_crossbreed, 0>(result, QRect(0, 0, w, h), [source, w](image_unified<image_crossbreed>& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memcpy(out.impl.data_row(y), source->data_row(y), size_t(w) * 4);
    }, false);
    return result;
}

void image_freeimage::set_icc_profile(void* profile)
{
    // A null profile removes the embedded record and closes the handle; the transforms are left as
    // they are.
    if (!profile) {
        embed_icc(bitmap, {});
        if (icc_profile)
            cmsCloseProfile(icc_profile);
        icc_profile = nullptr;
        return;
    }
    // Serialise before closing anything: the profile handed in may be this image's own.
    cmsUInt32Number n = 0;
    // The first call, with a null buffer, only asks for the size n, and the second writes the
    // bytes. Either failure leaves the image's profile untouched.
    if (!cmsSaveProfileToMem(profile, nullptr, &n) || n == 0) {
        std::cerr << "set_icc_profile: could not serialise the profile." << std::endl;
        return;
    }
    QByteArray bytes(int(n), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &n)) {
        std::cerr << "set_icc_profile: could not serialise the profile." << std::endl;
        return;
    }
    if (icc_profile)
        cmsCloseProfile(icc_profile);
    // The image opens its own handle from the copy, so the caller still owns `profile` and must
    // close it.
    icc_profile = cmsOpenProfileFromMem(bytes.constData(), n);
    embed_icc(bitmap, bytes);
    build_transforms_to_srgb();
}

void image_freeimage::set_icc_profile(FIICCPROFILE* record)
{
    // The record may be this bitmap's own, which embedding replaces: take the bytes first.
    const QByteArray bytes = icc_bytes(record);
    if (icc_profile)
        cmsCloseProfile(icc_profile);
    icc_profile = nullptr;
    embed_icc(bitmap, bytes);
    if (bytes.isEmpty())
        return;
    // A malformed record leaves icc_profile null, in which case create_transform only prints a
    // message.
    icc_profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    build_transforms_to_srgb();
}

// Only the profile is taken from other; the pixels stay as they are.
void image_freeimage::copy_impl_details(const image_freeimage& other)
{
    set_icc_profile(other.get_icc_profile());
}

void image_freeimage::build_transforms_to_srgb()
{
    // This is a temporary sRGB profile. Little CMS keeps what it needs inside the transforms, so
    // the profile can be closed right after they are built.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile, srgb, 0);
    cmsCloseProfile(srgb);
}

void image_freeimage::create_transform(void* from_profile, void* to_profile, unsigned flags)
{
    // The old transforms go first, so a failure below leaves both null rather than stale. Using
    // the same pixel format on both sides lets a transform convert a buffer in place.
    destroy_transforms();
    if (!from_profile) {
        std::cerr << "create_transform" << " from_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    if (!to_profile) {
        std::cerr << "create_transform" << " to_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    const cmsUInt32Number format = lcms_format(bitmap);
    icc_profile_transform = cmsCreateTransform(from_profile, format, to_profile, format, INTENT_PERCEPTUAL, flags);
    icc_profile_transform_reverse = cmsCreateTransform(to_profile, format, from_profile, format, INTENT_PERCEPTUAL, flags);
    if (!icc_profile_transform)
        std::cerr << "create_transform" << " failed to create icc_profile_transform!" << std::endl;
    if (!icc_profile_transform_reverse)
        std::cerr << "create_transform" << " failed to create icc_profile_transform_reverse!" << std::endl;
}

void image_freeimage::create_transform(void* to_profile)
{
    create_transform(icc_profile, to_profile, 0);
}

void image_freeimage::create_dummy_transform()
{
    // Builds a transform from the profile to itself with the null-transform flag, which copies
    // pixels without changing their colour.
    create_transform(icc_profile, icc_profile, cmsFLAGS_NULLTRANSFORM);
}

void image_freeimage::destroy_transforms()
{
    if (icc_profile_transform)
        cmsDeleteTransform(icc_profile_transform);
    if (icc_profile_transform_reverse)
        cmsDeleteTransform(icc_profile_transform_reverse);
    icc_profile_transform = nullptr;
    icc_profile_transform_reverse = nullptr;
}

bool image_freeimage::profile_is_d50() const
{
    // Reads the illuminant field of the ICC header, which is three big-endian s15Fixed16 numbers
    // at bytes 68 to 79, so at least 80 bytes are needed.
    if (!icc_profile || !bitmap)
        return false;
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (!record || !record->data || record->size < 80)
        return false;
    const auto* header = static_cast<const unsigned char*>(record->data);
    const double d50[3] = { cmsD50_XYZ()->X, cmsD50_XYZ()->Y, cmsD50_XYZ()->Z };
    for (int i = 0; i < 3; ++i) {
        const unsigned char* b = header + 68 + 4 * i;
        // Example: bytes 00 01 80 00 read as 0x00018000 = 98304, which is 1.5 in 15.16 fixed
        // point.
        const int32_t value = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
        if (value != cmsDoubleTo15Fixed16(d50[i]))
            return false;
    }
    return true;
}

// Reads the profile from the Qt resource. The returned handle is new, and whoever receives it must
// close it with cmsCloseProfile. A failed open returns null, and Little CMS also returns null for
// bytes it cannot parse.
void* load_adobe_rgb_profile()
{
    QFile file(":/data/icc/AdobeRGB1998.icc");
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "Couldn't load embedded AdobeRGB profile!" << std::endl;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

unsigned cmsAdjustEndianess32(unsigned value)
{
    // Reverses the byte order: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xff00u) | ((value << 8) & 0xff0000u) | (value << 24);
}

double cms15Fixed16toDouble(int value)
{
    const double sign = value < 0 ? -1.0 : 1.0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative int has one.
    // Example: -98304 has magnitude 0x00018000, integer part 1 and fraction 0x8000 / 65536 = 0.5,
    // giving -1.5.
    const uint32_t magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    return sign * (double(magnitude >> 16) + double(magnitude & 0xffffu) / 65536.0);
}

int cmsDoubleTo15Fixed16(double value)
{
    // Rounds half up: 1.5 gives 98304, and 0.00001 gives floor(0.65536 + 0.5) = 1.
    return int(std::floor(value * 65536.0 + 0.5));
}

} // namespace ks
