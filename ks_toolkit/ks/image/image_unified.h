#pragma once
#include "ks/image/exif_tag_map.h"
#include "ks/image/image_crossbreed.h"
#include "ks/image/image_freeimage.h"
#include "ks/image/image_simple.h"
#include "ks/image/pixel.h"

#include <QImage>
#include <QString>

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace ks {

template <class Impl>
struct is_image_simple : std::false_type {};
template <int N, class T>
struct is_image_simple<image_simple<N, T>> : std::true_type {};

// The image value every part of the program passes around: the pixels (Impl), the metadata
// read at loading, and three flags about the file it came from. Every constructor but copy and
// move starts with an empty tag map and the flags false. Copies carry the map and the flags;
// moves take the map (the source's is left empty) and copy the flags.
//
// Members are declared here and defined in the file of their operation family, each with
// explicit instantiations for the implementations it supports.
template <class Impl>
class image_unified {
public:
    using implementation = Impl;
    using pixel_type = typename Impl::pixel_type;

    image_unified() = default;
    explicit image_unified(Impl&& implementation) : impl(std::move(implementation)) {}

    // Pixels unset (plain images, FreeImage and QImage-backed images alike).
    image_unified(int width, int height) : image_unified(width, height, false) {}

    // fill true: opaque black for 4-byte pixels; otherwise the pixels are unset.
    image_unified(int width, int height, bool fill)
    {
        if constexpr (is_image_simple<Impl>::value) {
            impl = Impl(width, height);
            if constexpr (Impl::channels == 4) {
                if (fill) {
                    for (int64_t i = 0; i < impl.count(); ++i) {
                        unsigned char* p = impl.data() + i * 4;
                        p[0] = 0;
                        p[1] = 0;
                        p[2] = 0;
                        p[3] = 255;
                    }
                }
            }
        } else if constexpr (std::is_same<Impl, image_freeimage>::value) {
            impl = fill ? image_freeimage(width, height, pixel_argb(0xff000000u)) : image_freeimage(width, height, false);
        } else {
            if (fill) {
                impl = image_crossbreed(width, height, pixel_argb(0xff000000u));
            } else {
                QImage q = image_crossbreed::unset_pixels(width, height);
                if (width != 0 && height != 0 && q.isNull())
                    show_out_of_memory_message(width, height);
                impl = q;
            }
        }
    }

    // FreeImage: a 32-bit bitmap holding the QImage's 32-bit pixels. QImage-backed: a deep copy.
    explicit image_unified(const QImage& source);

    // QImage-backed only: is_jpeg and is_tiff from the file's suffix, then load with the flags.
    // A file that does not load (among them one too large for loading) leaves the image empty.
    image_unified(const QString& path, bool decode_only, bool, bool apply_orientation);

    image_unified(const image_unified&) = default;
    image_unified(image_unified&&) = default;
    image_unified& operator=(const image_unified&) = default;
    image_unified& operator=(image_unified&&) = default;
    ~image_unified() = default;

    int width() const { return impl.width(); }
    int height() const { return impl.height(); }
    int bytes_per_pixel() const { return impl.bytes_per_pixel(); }
    bool empty() const { return width() <= 0 || height() <= 0; }

    // A QImage-backed 32-bit copy (plain images with 4 channels, FreeImage and QImage-backed images).
    image_unified<image_crossbreed> to_crossbreed() const { return impl.to_crossbreed(); }

    // Pixel operations (pixel_operations.cpp).
    void fill(const pixel_type& value);
    void pack(const image_unified<image_simple<1, unsigned char>>& red, const image_unified<image_simple<1, unsigned char>>& green);
    void unpack_rg(image_unified<image_simple<1, unsigned char>>& red, image_unified<image_simple<1, unsigned char>>& green) const;
    pixel_argb average_color() const;

    // In-memory PNG (png_memory.cpp).
    memory_plain<char> save_to_memory_fpng() const;
    bool load_from_memory_fpng(const memory_plain<char>& png);

    // Loading and saving (defined with loading and saving).
    // A failed load leaves the image as it was and, when `error` is given, puts there one
    // sentence that names the file and what is wrong with it (saving likewise).
    bool load(const QString& path, bool decode_only, bool, bool apply_orientation, QString* error = nullptr);
    bool save(const QString& path, const QString& format, int quality, save_libraries library, bool copy_tags, bool reset_orientation, bool skip_tags,
              QString* error = nullptr) const;

    // Geometry and drawing (ks/geometry/). Results of translation, scaling and rotation are
    // new images without tags or flags, except a returned copy of the source.
    image_unified translated(int dx, int dy, pixel_type background) const;
    image_unified scaled_fast(int width, int height) const;
    image_unified scaled_and_translated_fast(int dx, int dy, int width, int height, float scale, bool centre) const;
    image_unified scaled_bilinear(int width, int height) const;
    image_unified rotated(float angle, bool bilinear) const;
    float correct_rotation(const QRect& area) const;
    void draw_line(int x0, int y0, int x1, int y1, const pixel_type& colour);
    void draw_line(int x0, int y0, int x1, int y1, const pixel_type& colour, float radius, float hardness,
        int previous_x, int previous_y, float previous_radius, float previous_hardness);
    void draw_path(const std::vector<point_2d>& points, const pixel_type& colour, float radius, float hardness, bool closed);
    int draw_polygon(const std::vector<point_2d>& points, const pixel_type& colour, bool alpha_only);
    // Turns or mirrors the image in place by the loader's orientation code (2 to 8; others do
    // nothing). Any pixel size; tags, flags and the ICC profile stay (orientation.cpp).
    void correct_orientation(int code);

    // Filters (ks/filters/): each refuses pixel sizes it cannot handle before touching a pixel.
    void blur(int radius);
    void blur_box(int radius, bool rows, bool columns);
    void blur_transparent_adjacent(int radius);
    void shrink_from_transparent(int radius);
    void shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_shift, float mask_spread);
    // Each colour channel v (as a fraction of full scale) becomes v^exponent (gamma.cpp).
    void gamma(float exponent);
    // Stretches black and white so that `percent` % of the pixels clip at each end (auto_levels.cpp).
    void adjust_black_white(float percent);

    Impl impl;
    exif_tag_map tags;
    bool is_jpeg = false;
    bool is_tiff = false;
    bool is_camera_raw = false;
};

template <>
image_unified<image_freeimage>::image_unified(const QImage& source);
template <>
image_unified<image_crossbreed>::image_unified(const QImage& source);
template <>
image_unified<image_crossbreed>::image_unified(const QString& path, bool decode_only, bool, bool apply_orientation);

} // namespace ks
