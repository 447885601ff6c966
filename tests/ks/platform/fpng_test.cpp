/*
 * Tests the fpng encoder and decoder. It covers round trips over sizes, channel counts and flags,
 * FreeImage reading the encoded output, relative output sizes of the three encode settings,
 * refusal of bad arguments and malformed input, and writing to a file. Pixels come from a fixed
 * linear congruential sequence with a pure red first pixel and a coloured pixel under zero alpha.
 * append_chunk and header_only_png build PNGs with a valid header and no image data, so the
 * decoder's later checks can be reached. Output vectors start non-empty in several tests, which
 * shows that each call replaces or clears them.
 */
#include "ks/platform/fpng.h"

#include "support/test_support.h"

#include <FreeImage.h>
#include <QFile>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Pixels that catch swapped channels, flipped rows and lost colour under zero alpha.
std::vector<uint8_t> make_pixels(uint32_t w, uint32_t h, uint32_t channels)
{
    std::vector<uint8_t> pixels(size_t(w) * h * channels);
    uint32_t state = 12345;
    for (auto& byte : pixels) {
        // Linear congruential step with the fixed seed 12345, so every run gets the same bytes.
        // Taking bits 16 to 23 avoids the short cycles of the low bits.
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    // Pixel 1 gets colour 200, 100, 50 under alpha 0, so any encoder or decoder that drops colour
    // where alpha is zero changes these bytes. The size check ensures there are at least two RGBA
    // pixels.
    if (channels == 4 && pixels.size() >= 8) {
        const uint8_t hidden_colour[4] = {200, 100, 50, 0};
        std::copy(hidden_colour, hidden_colour + 4, pixels.begin() + 4);
    }
    // This is set after the random fill, so the first pixel is pure red for both three and four
    // channels and shows swapped channels or flipped rows.
    pixels[0] = 255; // red of the top-left pixel
    pixels[1] = 0;
    pixels[2] = 0;
    return pixels;
}

struct round_trip_case {
    const char* name;
    // flags is passed unchanged as the encoder's last argument.
    uint32_t w, h, channels, flags;
};

class fpng_round_trip : public testing::TestWithParam<round_trip_case> {};

// Chunk layout: a 4-byte big-endian length of the data alone, the 4-byte type, the data, then a
// CRC-32 over type and data. start marks where the type begins, so the length stays out of the
// CRC.
void append_chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    auto be32 = [&png](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            png.push_back(static_cast<uint8_t>(v >> s));
    };
    be32(static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // crc32 with a starting value of 0 gives the standard CRC-32 that PNG uses.
    be32(static_cast<uint32_t>(crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG signature and IHDR (8-bit RGBA) with a valid CRC, and no image data.
std::vector<uint8_t> header_only_png(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(static_cast<uint8_t>(v >> s));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0, for 13
    // bytes of IHDR data. The result is 8 signature bytes plus 25 chunk bytes, 33 in all.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    append_chunk(png, "IHDR", ihdr);
    return png;
}

} // namespace

TEST_P(fpng_round_trip, decodes_to_the_same_bytes)
{
    const auto& c = GetParam();
    std::vector<uint8_t> pixels = make_pixels(c.w, c.h, c.channels);
    // The output starts with stray bytes. Decoding the whole vector below would fail if the
    // encoder appended rather than replaced.
    std::vector<uint8_t> png = {1, 2, 3};
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), c.w, c.h, c.channels, png, c.flags));
    ASSERT_GT(png.size(), 8u);

    std::vector<uint8_t> decoded;
    uint32_t w = 0, h = 0, channels = 0;
    // Asks for the same channel count the file was encoded with, so the bytes must match exactly.
    ASSERT_EQ(fpng::fpng_decode_memory(png.data(), static_cast<uint32_t>(png.size()), decoded, w, h, channels, c.channels),
              fpng::FPNG_DECODE_SUCCESS);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(decoded, pixels);

    // Asked for four channels, a three-channel file comes back opaque; asked for three, a
    // four-channel file loses only its alpha.
    uint32_t other = c.channels == 3 ? 4 : 3;
    ASSERT_EQ(fpng::fpng_decode_memory(png.data(), static_cast<uint32_t>(png.size()), decoded, w, h, channels, other),
              fpng::FPNG_DECODE_SUCCESS);
    // The output size follows the desired count, not the file's.
    ASSERT_EQ(decoded.size(), size_t(c.w) * c.h * other);
    for (size_t i = 0; i < size_t(c.w) * c.h; ++i) {
        for (uint32_t ch = 0; ch < 3; ++ch)
            ASSERT_EQ(decoded[i * other + ch], pixels[i * c.channels + ch]) << "pixel " << i;
        if (other == 4) {
            ASSERT_EQ(decoded[i * 4 + 3], 255) << "pixel " << i;
        }
    }
}

// Each case is named by its name field, so a failure names the size and flag set.
INSTANTIATE_TEST_SUITE_P(
    sizes_and_flags, fpng_round_trip,
    testing::Values(round_trip_case{"rgb_1x1", 1, 1, 3, 0}, round_trip_case{"rgba_2x2", 2, 2, 4, 0},
                    round_trip_case{"rgb_odd_width", 7, 5, 3, 0}, round_trip_case{"rgba_odd_width", 7, 5, 4, 0},
                    round_trip_case{"rgb_slower", 33, 17, 3, fpng::FPNG_ENCODE_SLOWER},
                    round_trip_case{"rgba_slower", 33, 17, 4, fpng::FPNG_ENCODE_SLOWER},
                    round_trip_case{"rgba_uncompressed", 33, 17, 4, fpng::FPNG_FORCE_UNCOMPRESSED},
                    round_trip_case{"rgb_one_row", 301, 1, 3, 0}, round_trip_case{"rgba_one_column", 1, 301, 4, 0}),
    [](const testing::TestParamInfo<round_trip_case>& info) { return std::string(info.param.name); });

TEST(fpng_encode, channels_reach_another_reader_in_rgba_order)
{
    // Top row: red, then green; bottom row: blue, then half-transparent white.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::vector<uint8_t> png;
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels, 2, 2, 4, png));
    FIMEMORY* stream = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_PNG, stream, 0);
    FreeImage_CloseMemory(stream);
    ASSERT_TRUE(bitmap);
    // 32 bits per pixel shows that FreeImage kept the alpha channel.
    ASSERT_EQ(FreeImage_GetBPP(bitmap), 32u);
    const struct {
        unsigned x, y;
        int r, g, b, a;
    } expected[] = {{0, 0, 255, 0, 0, 255}, {1, 0, 0, 255, 0, 255}, {0, 1, 0, 0, 255, 255}, {1, 1, 255, 255, 255, 128}};
    for (const auto& e : expected) {
        // FreeImage keeps rows bottom-up.
        const BYTE* p = FreeImage_GetScanLine(bitmap, static_cast<int>(1 - e.y)) + 4 * e.x;
        EXPECT_EQ(p[FI_RGBA_RED], e.r) << e.x << "," << e.y;
        EXPECT_EQ(p[FI_RGBA_GREEN], e.g) << e.x << "," << e.y;
        EXPECT_EQ(p[FI_RGBA_BLUE], e.b) << e.x << "," << e.y;
        EXPECT_EQ(p[FI_RGBA_ALPHA], e.a) << e.x << "," << e.y;
    }
    FreeImage_Unload(bitmap);
}

TEST(fpng_encode, flags_trade_size_for_speed)
{
    // A smooth gradient compresses well, so the three settings differ clearly.
    const uint32_t w = 256, h = 64;
    // 256 x 64 x 3 = 49152 raw bytes. Each channel changes slowly along a row, and (x * y) >> 6
    // peaks at 251.
    std::vector<uint8_t> pixels(w * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(y * w + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>((x * y) >> 6);
        }
    std::vector<uint8_t> fast, slower, stored;
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), w, h, 3, fast, 0));
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), w, h, 3, slower, fpng::FPNG_ENCODE_SLOWER));
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), w, h, 3, stored, fpng::FPNG_FORCE_UNCOMPRESSED));
    // SLOWER may tie with the default but must not be larger. Stored data exceeds the raw size
    // because of per-row filter bytes, block headers and PNG framing.
    EXPECT_LE(slower.size(), fast.size());
    EXPECT_LT(fast.size(), pixels.size());
    EXPECT_GT(stored.size(), pixels.size());
}

TEST(fpng_encode, refuses_bad_arguments_and_leaves_output_empty)
{
    const uint8_t pixels[64] = {};
    const struct {
        const char* name;
        const void* image;
        uint32_t w, h, channels;
    } cases[] = {
        {"null_image", nullptr, 2, 2, 4},
        {"zero_width", pixels, 0, 2, 4},
        {"zero_height", pixels, 2, 0, 4},
        {"one_channel", pixels, 2, 2, 1},
        {"two_channels", pixels, 2, 2, 2},
        {"five_channels", pixels, 2, 2, 5},
        {"width_above_limit", pixels, fpng::FPNG_MAX_SUPPORTED_DIM + 1, 1, 4},
        {"area_above_32_bits", pixels, 65536, 65536, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts non-empty, so each refusal is seen to clear it rather than leave it
        // alone.
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(fpng::fpng_encode_image_to_memory(c.image, c.w, c.h, c.channels, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(fpng_decode, refuses_what_is_not_a_readable_png)
{
    std::vector<uint8_t> good;
    std::vector<uint8_t> pixels = make_pixels(40, 30, 4);
    ASSERT_TRUE(fpng::fpng_encode_image_to_memory(pixels.data(), 40, 30, 4, good));
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> bad_crc = good;
    // The signature takes 8 bytes and the IHDR length and type take 8 more, so byte 20 is the top
    // byte of the height. Flipping it no longer matches the stored CRC.
    bad_crc[20] ^= 1; // a bit of the height
    std::vector<uint8_t> no_image_data = header_only_png(40, 30);
    // The header is followed directly by the end chunk, so the header is valid but there is no
    // IDAT.
    append_chunk(no_image_data, "IEND", {});
    const std::string text = "this is not a picture";
    const std::vector<uint8_t> zero_width = header_only_png(0, 5);
    const std::vector<uint8_t> huge = header_only_png(65536, 65536);

    // Size 33 is the whole of a header_only_png output, and size 8 covers the signature alone.
    const struct {
        const char* name;
        const void* data;
        uint32_t size;
        uint32_t desired;
        int result;
        uint32_t reported_w, reported_h;
    } cases[] = {
        {"null_data", nullptr, 100, 4, fpng::FPNG_DECODE_INVALID_ARG, 0, 0},
        {"no_bytes", good.data(), 0, 4, fpng::FPNG_DECODE_INVALID_ARG, 0, 0},
        {"two_desired_channels", good.data(), static_cast<uint32_t>(good.size()), 2, fpng::FPNG_DECODE_INVALID_ARG, 0, 0},
        {"text", text.data(), static_cast<uint32_t>(text.size()), 4, fpng::FPNG_DECODE_FAILED_NOT_PNG, 0, 0},
        {"signature_only", good.data(), 8, 4, fpng::FPNG_DECODE_FAILED_CHUNK_PARSING, 0, 0},
        {"header_crc", bad_crc.data(), static_cast<uint32_t>(bad_crc.size()), 4, fpng::FPNG_DECODE_FAILED_HEADER_CRC32, 0, 0},
        {"zero_width", zero_width.data(), 33, 4, fpng::FPNG_DECODE_FAILED_INVALID_DIMENSIONS, 0, 0},
        {"area_above_32_bits", huge.data(), 33, 4, fpng::FPNG_DECODE_FAILED_DIMENSIONS_TOO_LARGE, 0, 0},
        {"truncated", truncated.data(), static_cast<uint32_t>(truncated.size()), 4, fpng::FPNG_DECODE_FAILED_INVALID_IDAT, 40, 30},
        {"no_image_data", no_image_data.data(), static_cast<uint32_t>(no_image_data.size()), 3, fpng::FPNG_DECODE_FAILED_INVALID_IDAT, 40, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out = {9, 9};
        // Seeded with 7, so the checks see what the decoder writes: 0 when it fails before the
        // header, and the stated size when it fails after.
        uint32_t w = 7, h = 7, channels = 7;
        EXPECT_EQ(fpng::fpng_decode_memory(c.data, c.size, out, w, h, channels, c.desired), c.result);
        EXPECT_TRUE(out.empty());
        // The size is reported once the header has been read, so a caller can size its image.
        EXPECT_EQ(w, c.reported_w);
        EXPECT_EQ(h, c.reported_h);
    }
}

TEST(fpng_encode, to_file_replaces_only_after_a_complete_write)
{
    QString dir = test_support::scratch_dir("fpng_file");
    // A non-ASCII file name in UTF-8, which the file writer must accept.
    QByteArray path = (dir + "/b\u00e4nd.png").toUtf8();
    std::vector<uint8_t> pixels = make_pixels(5, 4, 4);
    ASSERT_TRUE(fpng::fpng_encode_image_to_file(path.constData(), pixels.data(), 5, 4, 4, 1));

    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray written = file.readAll();
    file.close();
    std::vector<uint8_t> decoded;
    uint32_t w, h, channels;
    ASSERT_EQ(fpng::fpng_decode_memory(written.constData(), static_cast<uint32_t>(written.size()), decoded, w, h, channels, 4),
              fpng::FPNG_DECODE_SUCCESS);
    EXPECT_EQ(decoded, pixels);

    // A refused encode leaves the existing file as it was.
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(path.constData(), pixels.data(), 5, 4, 2, 0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
    file.close();

    // A path through folders that do not exist must fail, as must a null or empty path.
    QByteArray missing_folder = (dir + "/no/such/folder/x.png").toUtf8();
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(missing_folder.constData(), pixels.data(), 5, 4, 4, 0));
    EXPECT_FALSE(fpng::fpng_encode_image_to_file(nullptr, pixels.data(), 5, 4, 4, 0));
    EXPECT_FALSE(fpng::fpng_encode_image_to_file("", pixels.data(), 5, 4, 4, 0));
}
