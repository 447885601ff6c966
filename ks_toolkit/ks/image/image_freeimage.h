#pragma once
#include "ks/image/exif_tag_map.h"
#include "ks/image/pixel.h"

#include <FreeImage.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace ks {

class image_crossbreed;
template <class Impl>
class image_unified;

// Encoder choice of save: FreeImage, or fpng for 4-byte pixels.
enum class save_libraries : int {
    FreeImage = 1,
    Fpng = 2,
};

// The image whose pixels live in a FreeImage bitmap, kept top-down (scan line 0 is the top
// row), with its colour profile and the two Little CMS transforms to sRGB and back. It owns
// all four handles. 32-bit pixels are blue, green, red, alpha; 64-bit pixels are red, green,
// blue, alpha words.
class image_freeimage {
public:
    using pixel_type = pixel_argb;

    image_freeimage();
    // 32-bit bitmap, pixels unset; the bool is not used.
    image_freeimage(int width, int height, bool);
    // 8-bit bitmap with every pixel set to the value.
    image_freeimage(int width, int height, pixel_w value);
    image_freeimage(int width, int height, pixel<1, unsigned char> value);
    // 32-bit bitmap with every pixel set to the value.
    image_freeimage(int width, int height, const pixel_argb& value);
    // Constructors from a file: start the libraries, then load (defined with loading).
    image_freeimage(const QString& path, bool, const exif_tag_map& tags);
    explicit image_freeimage(const std::string& path);
    explicit image_freeimage(const char* path);
    image_freeimage(const image_freeimage& other);
    image_freeimage(image_freeimage&& other) noexcept;
    image_freeimage& operator=(const image_freeimage& other) &;
    image_freeimage& operator=(image_freeimage&& other) noexcept;
    ~image_freeimage();

    // Loading and saving (defined with loading and saving).
    // A failed load keeps the image as it was; `error` receives the reason (empty on success).
    void load(QString path, const exif_tag_map& tags, QString* error = nullptr);
    void loadFromData(const QByteArray& bytes, const exif_tag_map& tags, QString* error = nullptr);
    bool save(const QString& path, int quality, save_libraries library, const QString& format, QString* error = nullptr) const;
    bool save(const QString& path, const QString& format, int quality, save_libraries library, int, int, QString* error = nullptr) const;

    int width() const;
    int height() const;
    int bytes_per_pixel() const;
    int64_t bytes_per_line() const;
    int number_of_bitplanes() const;
    int64_t size() const;
    unsigned char* data() const;
    unsigned char* data_ptr() const { return data(); }
    unsigned char* data_row(int y) const;
    // True when the bitmap has at least 8 bits per pixel.
    explicit operator bool() const;
    bool empty() const { return width() == 0 || height() == 0; }

    pixel_argb& get(int x, int y) const;
    unsigned char* get_byte(int x, int y);
    image_access_argb32 to_image_access_argb32();
    FIICCPROFILE* get_icc_profile() const;
    void* get_icc_profile_transform() const { return icc_profile_transform; }
    void* get_icc_profile_transform_reverse() const { return icc_profile_transform_reverse; }
    void* get_icc_profile_handle() const { return icc_profile; }

    // Conversions replace the bitmap; a conversion FreeImage cannot make throws ks::exception
    // and leaves the image as it was.
    void convert_to_32_bits();
    void convert_to_64_bits();
    void set_bytes_per_pixel(int n);
    void convert_to_8_bits();

    image_unified<image_crossbreed> to_crossbreed() const;

    // Takes a Little CMS profile that stays the caller's (this image's own profile included).
    void set_icc_profile(void* profile);
    void set_icc_profile(FIICCPROFILE* record);
    void copy_impl_details(const image_freeimage& other);
    void create_transform(void* from_profile, void* to_profile, unsigned flags);
    void create_transform(void* to_profile);
    void create_dummy_transform();
    void destroy_transforms();
    bool profile_is_d50() const;

    // Starts FreeImage and Little CMS once per process and installs their error callbacks.
    static void init();

    // Read by loading: skip the non-D50 check; the fallback profile (0 sRGB, 1 Adobe RGB (1998)).
    static bool ignore_non_d50_profile;
    static int non_d50_profile_fallback;

    FIBITMAP* bitmap = nullptr;
    void* icc_profile_transform = nullptr;
    void* icc_profile_transform_reverse = nullptr;
    void* icc_profile = nullptr;

private:
    void release() noexcept;
    void replace_bitmap(FIBITMAP* converted, const char* what, bool keep_icc);
    void build_transforms_to_srgb();
};

// A new Little CMS handle of the compiled-in Adobe RGB (1998) profile (the caller closes it), or null.
void* load_adobe_rgb_profile();

// ICC number helpers.
unsigned cmsAdjustEndianess32(unsigned value);
double cms15Fixed16toDouble(int value);
int cmsDoubleTo15Fixed16(double value);

// A 32-bit bitmap of a 48- or 64-bit RGB(A) bitmap with the pixels and metadata that
// FreeImage_ConvertTo32Bits gives, made in parallel bands; null for other types or without
// memory. The source stays the caller's; release the result with unload_bitmap.
FIBITMAP* words_to_32_bits(FIBITMAP* source);

// FreeImage's standard bitmap of a non-standard type (signed or complex ones among them),
// or null when FreeImage has no conversion for it. The source stays the caller's.
FIBITMAP* convert_to_standard_bitmap(FIBITMAP* source);

} // namespace ks

void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message);
struct _cmsContext_struct;
void LCMS2ErrorHandler(_cmsContext_struct* context, unsigned error_code, const char* text);
