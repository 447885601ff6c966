#pragma once
#include <cstdint>
#include <vector>

// The three calls of the fpng PNG kit that the image model makes, over Qt's PNG codec.
// Encoding writes 3- or 4-channel 8-bit pixels as given (no colour conversion, no ICC data);
// decoding accepts any PNG that Qt reads, not only files this encoder wrote.
namespace fpng {

// Encoder flags.
enum : uint32_t {
    FPNG_ENCODE_SLOWER = 1,      // smaller files, slower (zlib level 9 instead of 1)
    FPNG_FORCE_UNCOMPRESSED = 2, // stored deflate blocks
};

// Decoder results; only FPNG_DECODE_SUCCESS (0) means pixels were delivered.
enum {
    FPNG_DECODE_SUCCESS = 0,
    FPNG_DECODE_NOT_FPNG,
    FPNG_DECODE_INVALID_ARG,
    FPNG_DECODE_FAILED_NOT_PNG,
    FPNG_DECODE_FAILED_HEADER_CRC32,
    FPNG_DECODE_FAILED_INVALID_DIMENSIONS,
    FPNG_DECODE_FAILED_DIMENSIONS_TOO_LARGE,
    FPNG_DECODE_FAILED_CHUNK_PARSING,
    FPNG_DECODE_FAILED_INVALID_IDAT,
};

// Largest width or height either direction accepts; width x height must also fit 32 bits.
constexpr uint32_t FPNG_MAX_SUPPORTED_DIM = 1u << 24;

// Encodes w x h pixels of num_chans (3: R,G,B or 4: R,G,B,A) bytes, rows packed top first,
// into out_buf. Returns false and leaves out_buf empty for bad arguments or a codec failure.
bool fpng_encode_image_to_memory(const void* image, uint32_t w, uint32_t h, uint32_t num_chans,
                                 std::vector<uint8_t>& out_buf, uint32_t flags = 0);

// As above, written to the file named by filename (UTF-8). The file is replaced only when the
// whole PNG was written; otherwise an existing file stays as it was and false is returned.
bool fpng_encode_image_to_file(const char* filename, const void* image, uint32_t w, uint32_t h,
                               uint32_t num_chans, uint32_t flags = 0);

// Decodes a PNG held in memory into desired_channels (3 or 4) bytes per pixel, rows top
// first, channels in the file's order. Width, height and channels_in_file are reported as
// soon as the header is read, also when decoding fails later; out is empty unless the
// result is FPNG_DECODE_SUCCESS.
int fpng_decode_memory(const void* image, uint32_t image_size, std::vector<uint8_t>& out,
                       uint32_t& width, uint32_t& height, uint32_t& channels_in_file,
                       uint32_t desired_channels);

} // namespace fpng
