#include "ks/image/bitmap_memory.h"
#include "ks/image/image_crossbreed.h"
#include "ks/image/image_freeimage.h"
#include "ks/image/image_unified.h"
#include "support/test_support.h"

#include <FreeImage.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;

struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

// Fills every byte of the bitmap's lines (not the padding) with a pattern of its position.
void fill_pattern(FIBITMAP* bitmap, unsigned seed)
{
    const unsigned line = FreeImage_GetLine(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned i = 0; i < line; ++i)
            row[i] = BYTE((i * 31u + y * 17u + seed) ^ (i >> 3));
    }
}

// Same shape and the same bytes in every line.
void expect_same_bitmap(FIBITMAP* a, FIBITMAP* b, const std::string& name)
{
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(FreeImage_GetImageType(a), FreeImage_GetImageType(b)) << name;
    EXPECT_EQ(FreeImage_GetBPP(a), FreeImage_GetBPP(b)) << name;
    EXPECT_EQ(FreeImage_GetPitch(a), FreeImage_GetPitch(b)) << name;
    EXPECT_EQ(FreeImage_GetRedMask(a), FreeImage_GetRedMask(b)) << name;
    EXPECT_EQ(FreeImage_GetGreenMask(a), FreeImage_GetGreenMask(b)) << name;
    EXPECT_EQ(FreeImage_GetBlueMask(a), FreeImage_GetBlueMask(b)) << name;
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(a), FreeImage_GetDotsPerMeterX(b)) << name;
    ASSERT_EQ(FreeImage_GetWidth(a), FreeImage_GetWidth(b)) << name;
    ASSERT_EQ(FreeImage_GetHeight(a), FreeImage_GetHeight(b)) << name;
    int differing_rows = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        differing_rows += std::memcmp(FreeImage_GetScanLine(a, int(y)), FreeImage_GetScanLine(b, int(y)), FreeImage_GetLine(a)) != 0;
    EXPECT_EQ(differing_rows, 0) << name;
}

struct shape {
    const char* name;
    FREE_IMAGE_TYPE type;
    int width, height, bpp;
    bool own_memory;
};

// Big bitmaps get memory of their own, small ones and other types stay FreeImage's; either
// way the bitmap is the one FreeImage_AllocateT makes, every pixel 0.
TEST(bitmap_memory, bitmaps_are_shaped_as_freeimage_makes_them)
{
    ks::image_freeimage::init();
    const shape shapes[] = {
        {"small 32-bit", FIT_BITMAP, 31, 7, 32, false},
        {"big 32-bit", FIT_BITMAP, 1501, 800, 32, true},
        {"big 24-bit, padded lines", FIT_BITMAP, 1501, 1000, 24, true},
        {"big grey", FIT_BITMAP, 2049, 2100, 8, true},
        {"big 48-bit", FIT_RGB16, 1001, 700, 48, true},
        {"big 64-bit", FIT_RGBA16, 1001, 600, 64, true},
        {"big float, left to FreeImage", FIT_RGBF, 1001, 600, 96, false},
    };
    for (const shape& s : shapes) {
        const unsigned masks[3] = {s.bpp == 32 ? FI_RGBA_RED_MASK : 0u, s.bpp == 32 ? FI_RGBA_GREEN_MASK : 0u,
                                   s.bpp == 32 ? FI_RGBA_BLUE_MASK : 0u};
        FIBITMAP* ours = ks::allocate_bitmap(s.type, s.width, s.height, s.bpp, masks[0], masks[1], masks[2]);
        FIBITMAP* theirs = FreeImage_AllocateT(s.type, s.width, s.height, s.bpp, masks[0], masks[1], masks[2]);
        EXPECT_EQ(ks::bitmap_has_own_memory(ours), s.own_memory) << s.name;
        expect_same_bitmap(ours, theirs, s.name);
        fill_pattern(ours, 1); // every line writable
        ks::unload_bitmap(ours);
        EXPECT_FALSE(ks::bitmap_has_own_memory(ours)) << s.name;
        ks::unload_bitmap(theirs);
    }
    ks::unload_bitmap(nullptr);
}

// Plain images of every size live through copies, moves and their end; big ones on pages of
// their own, each with its own pixels.
TEST(bitmap_memory, big_plain_images_own_their_pixels)
{
    using grey = ks::image_simple<1, unsigned char>;
    for (int width : {7, 3001}) {
        grey image(width, 2000, (unsigned char)5);
        grey copy(image);
        copy.data_row(1999)[width - 1] = 9;
        EXPECT_EQ(image.data_row(1999)[width - 1], 5) << width;
        grey moved(std::move(copy));
        EXPECT_EQ(moved.data_row(1999)[width - 1], 9) << width;
        grey assigned;
        assigned = std::move(moved);
        assigned = image;
        EXPECT_EQ(assigned.data_row(1999)[width - 1], 5) << width;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(assigned.data()) % 16, 0u) << width;
    }
}

// QImage-backed images with unset pixels, small and big (the big one on pages of its own):
// writable at once, shared copies detach before a write, and the pixels outlive the image
// they were made for as long as a copy holds them.
TEST(bitmap_memory, unset_qimage_backed_images_keep_qimage_sharing)
{
    using cb_image = ks::image_unified<ks::image_crossbreed>;
    for (int width : {64, 3001}) {
        cb_image image(width, 2000, false);
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.impl.format(), QImage::Format_ARGB32);
        ASSERT_EQ(image.impl.bytesPerLine(), width * 4);
        image.impl.fill(0xFF102030u);
        QImage shared = image.impl;
        image.impl.get(width - 1, 1999) = ks::pixel_argb(0xFF405060u);
        EXPECT_EQ(shared.pixel(width - 1, 1999), 0xFF102030u) << width;
        EXPECT_EQ(image.impl.pixel(width - 1, 1999), 0xFF405060u) << width;
        QImage kept = image.impl;
        image = cb_image();
        EXPECT_EQ(kept.pixel(width - 1, 1999), 0xFF405060u) << width;
        EXPECT_EQ(kept.pixel(0, 0), 0xFF102030u) << width;
    }
}

// The banded reduction to 32 bits and the banded flip against FreeImage's own on the same
// bitmaps, big enough to be cut into bands and to use memory of their own.
TEST(bitmap_memory, banded_conversion_and_flip_match_freeimage)
{
    ks::image_freeimage::init();
    const shape sources[] = {
        {"64-bit to 32", FIT_RGBA16, 1203, 997, 64, true},
        {"48-bit to 32", FIT_RGB16, 1203, 998, 48, true},
    };
    for (const shape& s : sources) {
        FIBITMAP* source = FreeImage_AllocateT(s.type, s.width, s.height, s.bpp);
        fill_pattern(source, 7);
        FreeImage_SetDotsPerMeterX(source, 3937);
        FIBITMAP* ours = ks::words_to_32_bits(source);
        FIBITMAP* theirs = FreeImage_ConvertTo32Bits(source);
        EXPECT_TRUE(ks::bitmap_has_own_memory(ours)) << s.name;
        expect_same_bitmap(ours, theirs, s.name);
        ks::unload_bitmap(ours);
        ks::unload_bitmap(theirs);
        ks::unload_bitmap(source);
    }
    EXPECT_EQ(ks::words_to_32_bits(nullptr), nullptr);

    const shape flips[] = {
        {"odd height, padded lines", FIT_BITMAP, 333, 1001, 24, false},
        {"even height", FIT_RGBA16, 1000, 1000, 64, false},
        {"one row", FIT_BITMAP, 17, 1, 32, false},
    };
    for (const shape& s : flips) {
        FIBITMAP* ours = FreeImage_AllocateT(s.type, s.width, s.height, s.bpp);
        fill_pattern(ours, 3);
        FIBITMAP* theirs = FreeImage_Clone(ours);
        ks::flip_bitmap_rows(ours);
        FreeImage_FlipVertical(theirs);
        expect_same_bitmap(ours, theirs, s.name);
        ks::unload_bitmap(ours);
        ks::unload_bitmap(theirs);
    }
}

// A scanner's 24- and 48-bit files load as FreeImage's conversion of its own decode, turned
// top-down, and the image's 32-bit form is FreeImage's 32-bit conversion of that.
TEST(bitmap_memory, loading_big_files_matches_freeimage)
{
    quiet_output quiet;
    ks::image_freeimage::init();
    const QString folder = test_support::scratch_dir("bitmap_memory_load");
    const shape files[] = {
        {"48-bit TIFF", FIT_RGB16, 1301, 811, 48, true},
        {"24-bit TIFF", FIT_BITMAP, 1301, 1811, 24, true},
    };
    for (const shape& s : files) {
        FIBITMAP* written = FreeImage_AllocateT(s.type, s.width, s.height, s.bpp);
        fill_pattern(written, 11);
        const QString path = folder + "/" + QString::number(s.bpp) + ".tif";
        ASSERT_TRUE(FreeImage_Save(FIF_TIFF, written, path.toUtf8().constData(), TIFF_NONE)) << s.name;
        FreeImage_Unload(written);

        FIBITMAP* decoded = FreeImage_Load(FIF_TIFF, path.toUtf8().constData(), 0);
        FreeImage_FlipVertical(decoded);
        FIBITMAP* theirs = s.type == FIT_RGB16 ? FreeImage_ConvertToRGBA16(decoded) : FreeImage_ConvertTo32Bits(decoded);
        fi_image loaded;
        ASSERT_TRUE(loaded.load(path, true, false, false)) << s.name;
        EXPECT_TRUE(ks::bitmap_has_own_memory(loaded.impl.bitmap)) << s.name;
        expect_same_bitmap(loaded.impl.bitmap, theirs, s.name);

        FIBITMAP* theirs32 = FreeImage_ConvertTo32Bits(theirs);
        loaded.impl.convert_to_32_bits();
        expect_same_bitmap(loaded.impl.bitmap, theirs32, s.name + std::string(", 32 bits"));

        // Written by the save (pixels on pages of their own) and read back by FreeImage.
        const QString saved = folder + "/saved" + QString::number(s.bpp) + ".tif";
        ASSERT_TRUE(loaded.save(saved, QString(), -1, ks::save_libraries::FreeImage, false, false, true)) << s.name;
        FIBITMAP* reread = FreeImage_Load(FIF_TIFF, saved.toUtf8().constData(), 0);
        FreeImage_FlipVertical(reread);
        expect_same_bitmap(reread, theirs32, s.name + std::string(", saved"));
        FreeImage_Unload(reread);
        FreeImage_Unload(theirs32);
        FreeImage_Unload(theirs);
        FreeImage_Unload(decoded);
    }
}

TEST(bitmap_memory, whole_files_are_read)
{
    const QString folder = test_support::scratch_dir("bitmap_memory_files");
    struct file_case {
        const char* name;
        int size;
    } cases[] = {{"empty", 0}, {"one byte", 1}, {"past a large page", (2 << 20) + 3}, {"many pages", (9 << 20) + 4095}};
    for (const file_case& c : cases) {
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(i * 7 + (i >> 12));
        const QString path = folder + "/" + c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ks::file_contents contents(path);
        EXPECT_EQ(contents.bytes().size(), c.size) << c.name;
        EXPECT_TRUE(contents.bytes() == bytes) << c.name;
    }
    EXPECT_TRUE(ks::file_contents(folder + "/missing").bytes().isEmpty());
    EXPECT_TRUE(ks::file_contents(folder).bytes().isEmpty()) << "a folder";
}

} // namespace
