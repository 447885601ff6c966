/*
 * Checks rotate_crop_reduce against the older chain: turn the image, convert it to a display
 * image, then crop_copy. The sources are 37 x 29, in both 32-bit and 64-bit RGBA16 form. Each case
 * gives an angle and a crop, including crops beyond the edges, fully outside the image, and empty.
 * The sse41 rotation kernel, and the avx2 kernel where the CPU has it, are forced in turn, and the
 * choice returns to automatic afterwards. A second test checks that a reused target keeps its
 * buffer, that a copy sharing its pixels is not written through, and that an empty source gives an
 * empty result.
 */
#include "development/development_pipeline.h"
#include "development/working_image_pass.h"
#include "pipeline_fixtures.h"

#include "ks/foundation/simd_availability.h"
#include "ks/geometry/rotate_kernels.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace pipeline_fixtures;

// A 64-bit RGBA16 image whose high bytes give noise(x, y) and whose low bytes vary on their own.
loaded_image make_wide(int width, int height)
{
    // Sets the bitmap directly to get 8 bytes per pixel, which the test asserts.
    loaded_image image;
    image.impl.bitmap = FreeImage_AllocateT(FIT_RGBA16, width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<FIRGBA16*>(image.impl.data_row(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t c = noise(x, y), low = noise(y + 7, x + 3);
            // Puts the byte of c at shift into the high 8 bits and a byte of low into the low 8
            // bits; with 0x12 and 0x34 the word is 0x1234.
            auto word = [&](int shift, int low_shift) { return uint16_t(((c >> shift) & 0xff) << 8 | ((low >> low_shift) & 0xff)); };
            // Red, green, blue and alpha take bits 16, 8, 0 and 24 of c, the ARGB order of a
            // 32-bit pixel, so the high bytes follow the noise pattern.
            row[x] = FIRGBA16{word(16, 0), word(8, 8), word(0, 16), word(24, 24)};
        }
    }
    return image;
}

// The chain the working image was built with before: turn the loaded image, convert it for
// display, cut the crop. A 64-bit image cannot be turned as it is, so it is converted first.
working_image old_chain(const loaded_image& loaded, float angle, const QRect& crop)
{
    working_image turned = loaded.bytes_per_pixel() == 4 ? loaded.rotated(angle, true).to_crossbreed()
                                                          : loaded.to_crossbreed().rotated(angle, true);
    // Parts of the crop outside the turned image are filled with opaque black.
    return crop_copy(turned, crop.left(), crop.top(), crop.width(), crop.height(), ks::pixel_argb(0xFF000000u));
}

std::vector<uint32_t> pixels(const working_image& image)
{
    // Copies only width pixels per row, so images with different scan-line padding compare equal
    // when their pixels do.
    std::vector<uint32_t> out;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.impl.constScanLine(y));
        out.insert(out.end(), row, row + image.width());
    }
    return out;
}

// One case: an angle in degrees and a crop. The empty case has corners giving a width of 1 - 2 + 1
// = 0 and a height of 0.
struct pass_case {
    const char* name;
    float angle;
    QRect crop;
};

// 37 x 29 sources: odd sizes, so no row is a whole number of vector steps.
const pass_case cases[] = {
    {"unturned_whole", 0.0f, QRect(0, 0, 37, 29)},
    {"unturned_inner", 0.0f, QRect(3, 5, 20, 11)},
    {"unturned_beyond_every_edge", 0.0f, QRect(-4, -3, 50, 40)},
    {"unturned_outside", 0.0f, QRect(40, 30, 5, 5)},
    {"unturned_empty_size_stands_for_the_image", 0.0f, QRect(QPoint(2, 1), QPoint(1, 0))},
    {"small_angle_whole", 3.7f, QRect(0, 0, 37, 29)},
    {"small_angle_inner", -2.25f, QRect(6, 2, 25, 24)},
    {"steep_angle_beyond_right_and_bottom", 33.0f, QRect(10, 8, 40, 30)},
    {"quarter_turn_from_left_of_the_image", 90.0f, QRect(-5, 0, 20, 29)},
    {"half_turn_and_a_bit_whole", 180.5f, QRect(0, 0, 37, 29)},
};

TEST(working_image_pass, equals_the_old_chain_on_narrow_and_wide_sources)
{
    quiet_output quiet;
    const loaded_image narrow = make_loaded(37, 29, noise);
    const loaded_image wide = make_wide(37, 29);
    ASSERT_EQ(wide.bytes_per_pixel(), 8);
    // The sse41 kernel is always tested; avx2 only where the CPU offers it.
    std::vector<ks::rotation::kernel_choice> choices{ks::rotation::kernel_choice::sse41};
    if (simd_availability::instance().avx2)
        choices.push_back(ks::rotation::kernel_choice::avx2);
    for (auto choice : choices) {
        // The kernel choice is global, which is why it is set back to automatic at the end.
        ks::rotation::force_kernel_for_tests(choice);
        for (const pass_case& c : cases) {
            for (const loaded_image* source : {&narrow, &wide}) {
                const working_image want = old_chain(*source, c.angle, c.crop);
                working_image got;
                rotate_crop_reduce(*source, c.angle, c.crop, got);
                const char* kind = source == &narrow ? "32-bit" : "64-bit";
                // A size mismatch stops the test before the pixel lists are compared.
                ASSERT_EQ(got.width(), want.width()) << c.name << " " << kind;
                ASSERT_EQ(got.height(), want.height()) << c.name << " " << kind;
                EXPECT_EQ(pixels(got), pixels(want)) << c.name << " " << kind << " kernel " << int(choice);
            }
        }
    }
    ks::rotation::force_kernel_for_tests(ks::rotation::kernel_choice::automatic);
}

TEST(working_image_pass, keeps_its_own_pixels_and_leaves_shared_ones_alone)
{
    quiet_output quiet;
    const loaded_image loaded = make_loaded(37, 29, noise);
    working_image target;
    rotate_crop_reduce(loaded, 3.7f, QRect(0, 0, 37, 29), target);
    // Records the buffer address to show that the second call of the same size writes in place.
    const uchar* kept = target.impl.constBits();
    rotate_crop_reduce(loaded, -3.7f, QRect(0, 0, 37, 29), target);
    EXPECT_EQ(target.impl.constBits(), kept);
    EXPECT_EQ(pixels(target), pixels(old_chain(loaded, -3.7f, QRect(0, 0, 37, 29))));

    // A copy held elsewhere (the view's) keeps what it showed.
    working_image shown;
    // The copy shares the target's pixels, so the next call must detach the target before writing.
    shown = target;
    const std::vector<uint32_t> before = pixels(shown);
    rotate_crop_reduce(loaded, 10.0f, QRect(0, 0, 37, 29), target);
    EXPECT_EQ(pixels(shown), before);
    EXPECT_EQ(pixels(target), pixels(old_chain(loaded, 10.0f, QRect(0, 0, 37, 29))));

    // An empty source must empty the target rather than leave the old result.
    rotate_crop_reduce(loaded_image(), 10.0f, QRect(0, 0, 37, 29), target);
    EXPECT_TRUE(target.empty());
}

} // namespace
