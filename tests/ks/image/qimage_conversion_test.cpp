/*
 * Checks that building a FreeImage-backed image from a QImage gives the same ARGB values whatever
 * the QImage's storage format, and that a null QImage gives an image with no pixels. A varied
 * pattern with some half-transparent pixels is converted to each format first, so mistakes in
 * layout, premultiplication or row padding show as pixel mismatches.
 */
#include "ks/image/image_unified.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Varied colours and alphas, so that a format whose bytes differ from ARGB32 shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37 + y * 11) & 255, (x * 5 + 90) & 255, (y * 23 + 7) & 255, (x + y) % 3 ? 255 : 128));
    return image;
}

// pixelColor un-premultiplies, so it reads every format as plain ARGB.
TEST(qimage_to_freeimage, every_format_arrives_as_its_argb32_pixels)
{
    const struct {
        const char* name;
        QImage::Format format;
    } cases[] = {
        {"argb32", QImage::Format_ARGB32},
        {"rgb32", QImage::Format_RGB32},
        {"argb32_premultiplied", QImage::Format_ARGB32_Premultiplied},
        {"rgba8888", QImage::Format_RGBA8888},
        {"rgba8888_premultiplied", QImage::Format_RGBA8888_Premultiplied},
        {"rgbx8888", QImage::Format_RGBX8888},
        {"rgb888_padded_rows", QImage::Format_RGB888},
        {"grayscale8", QImage::Format_Grayscale8},
        {"rgb16", QImage::Format_RGB16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 7: three-byte rows of 21 bytes are padded to 24.
        const QImage source = pattern(7, 5).convertToFormat(c.format);
        const ks::image_unified<ks::image_freeimage> converted(source);
        ASSERT_EQ(converted.width(), 7);
        ASSERT_EQ(converted.height(), 5);
        // The expected value is the converted source's own pixelColor. Formats without alpha, or
        // with fewer bits, are therefore held to what they kept, not to the pattern.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(uint32_t(converted.impl.get(x, y)), uint32_t(source.pixelColor(x, y).rgba())) << x << "," << y;
    }
}

TEST(qimage_to_freeimage, empty_image_gives_an_image_without_pixels)
{
    const ks::image_unified<ks::image_freeimage> converted{QImage()};
    EXPECT_EQ(converted.width(), 0);
    EXPECT_FALSE(bool(converted.impl));
}

} // namespace
