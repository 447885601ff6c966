#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct development_state;

// The pixels the kernel reads: 32-bit pixels (bytes blue, green, red, alpha), row after row
// without padding.
struct development_source {
    const uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
};

// The development kernel, prepared once per development: every per-pixel step that is
// defined on bytes or on a small domain is tabulated here (inversion, grey-balance tables and
// level stretch fold into one table per channel; gamma, tint and chroma scaling into tables
// over the channel sum or the channel spread), so a band only looks up and runs the two
// colour-model round trips. The results are those of develop_pixel_reference, pixel for pixel.
class development_kernel {
public:
    // Reads the controls, points, tables and source mapping of the state; output_width is
    // the width of the image the bands will write.
    void prepare(const development_state& state, bool final_output, bool develop, int output_width);

    // Prepares a plain read of the source through the state's mapping: every channel as it
    // is (no inversion, no tables), outside the bounds transparent black.
    void prepare_reading(const development_state& state, int output_width);

    // Whether every pixel of an output of output_height rows lies inside the bounds.
    bool reads_inside(int output_height) const;

    // Develops the output pixels with indices first ... end - 1 of an image of output_width
    // columns whose first pixel is at image.
    void run(const development_source& source, uint32_t* image, size_t first, size_t end) const;

    // Takes pixels that went through the channel tables through the colour-model steps
    // (gamma, tint, chroma), in place; alpha is kept. Used by run and by the LUT sampling.
    void develop_colours(uint32_t* pixels, size_t count) const;

    // Whole development of independent colours (source and destination may be the same):
    // channel tables and colour steps, no hatching, no geometry.
    void develop_pixels(const uint32_t* from, uint32_t* to, size_t count) const;

    bool developing() const { return developing_; }

    // The colour steps run eight (AVX2) or sixteen (AVX-512) pixels at a time where the
    // processor has them; the tests and benches pin the widest path allowed.
    enum class vector_path { plain, avx2, avx512 };
    static void set_widest_vector_path(vector_path widest);
    static vector_path active_vector_path();

    // Tables of the colour steps, public for the lane sets.
    struct colour_tables {
        int32_t lightness_gamma[512]; // by largest + smallest channel
        int32_t lightness[512];       // by largest + smallest channel
        int32_t chroma[256];          // by largest - smallest channel
        int32_t chroma_scaled[256];   // by largest - smallest channel
        int32_t tint_red[512];        // tint target by largest + smallest channel
        int32_t tint_green[512];
        int32_t tint_blue[512];
        int32_t tint_mix[512];        // lroundf(delta * f) by delta + 255
        float chroma_scale = 1.0f;
        float tint_strength = 0.0f;
        bool tint = false;
    };

    // Inversion, grey-balance tables and level stretch per channel, in two forms.
    struct channel_tables {
        uint8_t bytes[3][256]; // blue, green, red
        int32_t wide[3][256];  // red, green, blue, for gathers
    };

private:
    void develop_colours_plain(uint32_t* pixels, size_t count) const;
    void row(const uint32_t* source_row, uint32_t* out, int x_begin, int x_end, int y) const;

    bool hatch_ = false;
    bool developing_ = false;
    int output_width_ = 0;
    float offset_y_ = 0.0f;
    float z_ = 1.0f;
    float y0_ = 0.0f, y1_ = 0.0f;
    channel_tables channels_;
    colour_tables colour_;
    std::vector<int32_t> source_column_; // -1: outside the bounds
    int inside_begin_ = 0;               // the run of columns inside the bounds
    int inside_end_ = 0;
};

// One output pixel exactly as the development defines it, step by step through the colour
// model functions: the reference the fast paths are held to. x, y are output coordinates.
uint32_t develop_pixel_reference(const development_state& state, bool final_output, bool develop,
                                 const development_source& source, int x, int y);
