#pragma once
// Moving model images in and out of the toolkit's image kinds, and scoped settings for the
// band count and the kernel family.
#include "filter_reference.h"
#include "ks/filters/kernel_choice.h"
#include "ks/foundation/global_storage.h"
#include "ks/image/image_unified.h"

#include <cstring>
#include <string>

namespace filter_reference {

using simple1 = ks::image_unified<ks::image_simple<1, unsigned char>>;
using simple3 = ks::image_unified<ks::image_simple<3, unsigned char>>;
using simple4 = ks::image_unified<ks::image_simple<4, unsigned char>>;
using crossbreed = ks::image_unified<ks::image_crossbreed>;
using freeimage = ks::image_unified<ks::image_freeimage>;

template <class Impl>
unsigned char* row_of(ks::image_unified<Impl>& img, int y)
{
    return reinterpret_cast<unsigned char*>(img.impl.data_row(y));
}

template <class Image>
void put(Image& img, const image& model)
{
    for (int y = 0; y < model.height; ++y)
        std::memcpy(row_of(img, y), model.bytes.data() + size_t(y) * model.width * model.bpp, size_t(model.width) * model.bpp);
}

template <class Image>
image take(Image& img, int bpp)
{
    image model(img.width(), img.height(), bpp);
    for (int y = 0; y < model.height; ++y)
        std::memcpy(model.bytes.data() + size_t(y) * model.width * bpp, row_of(img, y), size_t(model.width) * bpp);
    return model;
}

template <class Image>
Image make(const image& model);

template <>
inline simple1 make<simple1>(const image& model)
{
    simple1 img(model.width, model.height);
    put(img, model);
    return img;
}

template <>
inline simple4 make<simple4>(const image& model)
{
    simple4 img(model.width, model.height, false);
    put(img, model);
    return img;
}

template <>
inline crossbreed make<crossbreed>(const image& model)
{
    crossbreed img(model.width, model.height, false);
    put(img, model);
    return img;
}

// 32-bit for four-byte models, 8-bit (rows padded to 4 bytes) for one-byte models.
template <>
inline freeimage make<freeimage>(const image& model)
{
    freeimage img;
    img.impl = model.bpp == 4 ? ks::image_freeimage(model.width, model.height, false)
                              : ks::image_freeimage(model.width, model.height, ks::pixel_w{0});
    put(img, model);
    return img;
}

// Sets "custom_core_count" for the life of the object.
class core_count {
public:
    explicit core_count(int n) { ks::global_storage<std::string, int>::set("custom_core_count", n); }
    ~core_count() { ks::global_storage<std::string, int>::remove("custom_core_count"); }
};

// Forces a kernel family for the life of the object.
class kernels {
public:
    explicit kernels(family f) { ks::force_filter_kernels(f == family::sse2 ? ks::filter_kernels::sse2 : ks::filter_kernels::avx2); }
    ~kernels() { ks::force_filter_kernels(ks::filter_kernels::automatic); }
};

} // namespace filter_reference
