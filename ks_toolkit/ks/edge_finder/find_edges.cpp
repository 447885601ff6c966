/*
 * Finds the box of a scan's content, or its rotation angle, from the difference of two box blurs.
 * find_edges may stretch the tone curve between the clip points of a grey histogram. It blurs the
 * result with a small and a doubled radius, turns their difference into an edge image and clears
 * stains from it. It then either asks the edge image for its rotation or takes the bounding box of
 * its edge pixels. On the box path, an average-colour check may rebuild the edge image with the
 * blurs swapped, and the cluster and interval tests look at each side the box touches. The working
 * images come from a per-type kept_workspace that each call takes out and puts back;
 * release_working_images drops them.
 */
#include "ks/edge_finder/find_edges.h"

#include "ks/edge_finder/edge_box.h"
#include "ks/edge_finder/edge_pixels.h"
#include "ks/edge_finder/edge_rows.h"
#include "ks/edge_finder/edge_transform.h"
#include "ks/edge_finder/side_tests.h"
#include "ks/edge_finder/stain_remover.h"
#include "ks/filters/box_blur.h"
#include "ks/filters/filter_frame.h"
#include "ks/foundation/scope_timer.h"
#include "ks/image/image_threaded_process.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace ks::edge_finder {
namespace {

using namespace detail;

// One border pixel as the side tests take it: a grey byte for 1-byte images, otherwise a
// pixel_argb.
template <class Impl>
using side_pixel = std::conditional_t<pixel_bytes<Impl> == 1, unsigned char, pixel_argb>;

// The debug image's colours: edge pixels, the edge box and the colour the box spares.
struct debug_colours {
    // Each colour is a 32-bit word that as_pixel copies into a pixel; grey images use only its low
    // byte.
    uint32_t edge, outline, keep;
};

template <class Impl>
constexpr debug_colours debug_colours_of()
{
    // In each branch edge equals keep, so draw_rect_outline leaves painted edge pixels under the
    // box and draws the box only over other pixels.
    if constexpr (pixel_bytes<Impl> == 1)
        return {127, 255, 127};
    else if constexpr (std::is_same<Impl, image_simple<4, unsigned char>>::value)
        return {0x00FFFF00u, 0x0000FFFFu, 0x00FFFF00u};
    else
        return {0xFFFFFF00u, 0xFF00FFFFu, 0xFFFFFF00u};
}

template <class Impl>
typename Impl::pixel_type as_pixel(uint32_t value)
{
    typename Impl::pixel_type p;
    if constexpr (pixel_bytes<Impl> == 1) {
        // A grey pixel takes the low byte of value; a 4-byte pixel takes the word's bytes in
        // memory order.
        std::memset(static_cast<void*>(&p), int(value & 0xFF), 1);
    } else {
        static_assert(sizeof(p) == 4, "4-byte pixel");
        std::memcpy(static_cast<void*>(&p), &value, 4);
    }
    return p;
}

// A float count truncated to an unsigned count; negative and non-number values count 0.
inline uint64_t count_of(float value)
{
    // The negated test also catches NaN, since every comparison with NaN is false; zero and
    // negative values return 0 here too.
    if (!(value > 0.0f))
        return 0;
    // The float 2^64 is the first value beyond the range of uint64_t, and converting it would be
    // undefined, so it and larger values give the largest count.
    if (value >= 18446744073709551616.0f)
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(value);
}

template <class Impl, class Work>
void run_rows(image_unified<Impl>& image, bool multithreaded, Work work)
{
    // Unlike run_row_bands, this hands the image itself to the runner, for work that writes the
    // image's rows.
    const QRect whole(0, 0, image.width(), image.height());
    if (multithreaded)
        image_threaded_process<Impl, 0>(image, whole, work, false);
    else
        image_threaded_process<Impl, 1>(image, whole, work, false);
}

// Runs work(band) over bands of whole rows of a width x height area, cut as the image form cuts.
template <class Impl, class Work>
void run_row_bands(int width, int height, bool multithreaded, Work work)
{
    const QRect whole(0, 0, width, height);
    // An empty area returns before the runner is called.
    if (whole.isEmpty())
        return;
    if (multithreaded)
        image_threaded_process<Impl, 0>(whole, work, false);
    else
        image_threaded_process<Impl, 1>(whole, work, false);
}

// The grey histogram of the source (counted in bands: integer counts add up the same in any
// order), then the source with its tone curve stretched between the clip points, written to work.
template <class Impl>
void compress_tone_curve(const image_unified<Impl>& source, image_unified<Impl>& work, edge_finder_options& options,
    scope_timer& timer, uint64_t bytes)
{
    constexpr int n = pixel_bytes<Impl>;
    const int w = source.width(), h = source.height();
    // The histogram is counted once for each copy of the options. A caller that passes
    // histogram_valid set supplies its own counts and skips this pass.
    if (!options.histogram_valid) {
        options.histogram_valid = true;
        options.histogram.fill(0);
        // The grey level of a pixel, by the sum of its three channels: the float division by 3
        // the level has always been computed with.
        std::array<unsigned char, 766> grey_of_sum{};
        // Example: a sum of 254 gives 84.67, truncated to 84. The table covers sums 0 .. 765,
        // which is three times 255.
        for (int sum = 0; sum < 766; ++sum)
            grey_of_sum[size_t(sum)] = (unsigned char)int(float(sum) / 3.0f);
        std::mutex merge;
        std::array<uint64_t, 256>& histogram = options.histogram;
        run_row_bands<Impl>(w, h, options.multithreaded, [&source, &merge, &histogram, &grey_of_sum, w](const QRect& band) {
            // Four sets of counts, so that runs of one level do not wait on one counter.
            std::array<std::array<uint64_t, 256>, 4> counts{};
            for (int y = band.top(); y <= band.bottom(); ++y) {
                const unsigned char* p = row_bytes(source, y);
                int x = 0;
                if constexpr (n == 1) {
                    // Grey rows are counted four bytes per step, each byte into its own count set;
                    // the leftover bytes go to set 0.
                    for (; x + 4 <= w; x += 4) {
                        ++counts[0][p[x]];
                        ++counts[1][p[x + 1]];
                        ++counts[2][p[x + 2]];
                        ++counts[3][p[x + 3]];
                    }
                    for (; x < w; ++x)
                        ++counts[0][p[x]];
                } else {
                    // x & 3 sends neighbouring pixels to different count sets. Each sum of three
                    // bytes stays within 0 .. 765, the range of the table.
                    for (; x < w; ++x, p += 4)
                        ++counts[size_t(x & 3)][grey_of_sum[size_t(p[0] + p[1] + p[2])]];
                }
            }
            // Each band adds its four count sets into the shared histogram once, under the mutex.
            std::lock_guard<std::mutex> lock(merge);
            for (size_t i = 0; i < 256; ++i)
                histogram[i] += counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
        });
        timer.lap("calc histogram", bytes);
    }

    // Example: clip_percent 1.0 on a 6000 x 4000 image clips about 0.01 x 24,000,000 = 240,000
    // pixels at each end.
    const uint64_t clip = count_of(options.clip_percent / 100.0f * float(uint64_t(w) * uint64_t(h)));
    int black = 0, white = 255;
    uint64_t sum = 0;
    // black is the first level at which the running count from the dark end reaches clip. With
    // clip 0 that is level 0. If clip is never reached, black stays 0 and white 255.
    for (int i = 0; i < 256; ++i) {
        sum += options.histogram.at(size_t(i));
        if (sum >= clip) {
            black = i;
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += options.histogram.at(size_t(i));
        if (sum >= clip) {
            white = i;
            break;
        }
    }
    // Example: half the pixels at 50 and half at 200, with a clip of 60 %, give black 200 and
    // white 50, swapped to 50 and 200.
    if (black > white) {
        qWarning("Blackpoint (%d) is bigger than Whitepoint (%d). Swapping!", black, white);
        std::swap(black, white);
    }

    // Equal points make the scale infinite: every byte becomes 255 (0 × infinity included).
    const float scale = white == black ? std::numeric_limits<float>::infinity() : 255.0f / float(white - black);
    // source is read and work is written; work already has the source's size from prepare. Points
    // at least one level apart give a scale of at most 255, the bound of tone_row's vector path.
    // Example: black 10 and white 245 give 255 / 235, about 1.085.
    run_rows(work, options.multithreaded, [&source, black, scale, w](image_unified<Impl>& image, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            rows::tone_row<n>(row_bytes(source, y), row_bytes(image, y), w, black, scale);
    });
    timer.lap("tone curve compression", bytes);
}

template <class Impl>
void copy_pixels(const image_unified<Impl>& source, image_unified<Impl>& work, bool multithreaded)
{
    // Bytes per row. Example: 6000 pixels of 4 bytes give 24,000 bytes, copied with one memcpy per
    // row.
    const size_t row = size_t(source.width()) * size_t(pixel_bytes<Impl>);
    run_rows(work, multithreaded, [&source, row](image_unified<Impl>& image, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memcpy(row_bytes(image, y), row_bytes(source, y), row);
    });
}

// The working images of one call: the tone-compressed copy blurred with the small radius (a),
// with the large one (b), the edge image when a must stay, and the blurs' temporary.
template <class Impl>
struct edge_workspace {
    image_unified<Impl> a, b, edges, scratch;
};

// Workspaces up to this size are kept for the next call (a 24 MP scan of 4-byte pixels); a
// 100 MP scan gives its working images back when the work ends.
constexpr uint64_t kept_workspace_limit = uint64_t(400) << 20;

// Takes the kept workspace of Impl (or a new one) and gives it back when the call ended normally.
template <class Impl>
class kept_workspace {
public:
    // The kept workspace is moved out under the lock, so two calls of the same Impl at once never
    // share working images; the second call gets a new workspace.
    kept_workspace()
    {
        std::lock_guard<std::mutex> lock(mutex());
        workspace = std::move(slot());
        if (!workspace)
            workspace = std::make_unique<edge_workspace<Impl>>();
    }
    ~kept_workspace()
    {
        // If the call threw, finished stays false, and the workspace is destroyed with this object
        // instead of kept.
        if (!finished)
            return;
        uint64_t held = 0;
        for (const image_unified<Impl>* image : {&workspace->a, &workspace->b, &workspace->edges, &workspace->scratch})
            held += uint64_t(image->width()) * uint64_t(image->height()) * uint64_t(image->bytes_per_pixel());
        // Example: four 6000 x 4000 images of 4 bytes hold 384,000,000 bytes, under the limit of
        // 419,430,400, so they are kept.
        if (held > kept_workspace_limit)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        // A workspace already put in the slot by another call is replaced here, and freed.
        slot() = std::move(workspace);
    }
    kept_workspace(const kept_workspace&) = delete;
    kept_workspace& operator=(const kept_workspace&) = delete;

    edge_workspace<Impl>& get() { return *workspace; }
    static void release()
    {
        // dropped is declared before the lock, so it is destroyed after the unlock, and the images
        // are freed outside the mutex.
        std::unique_ptr<edge_workspace<Impl>> dropped;
        std::lock_guard<std::mutex> lock(mutex());
        dropped = std::move(slot());
    }
    // The working images are kept only after a call that ended normally.
    bool finished = false;

private:
    // A function-local static, so each Impl has one mutex, created on first use.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    // One slot per Impl, shared by every call of that type and emptied by release.
    static std::unique_ptr<edge_workspace<Impl>>& slot()
    {
        static std::unique_ptr<edge_workspace<Impl>> kept;
        return kept;
    }
    std::unique_ptr<edge_workspace<Impl>> workspace;
};

// Gives a working image the source's size. With debug images it becomes a copy of the source,
// so the saved images carry the source's tags and profile as they always did.
template <class Impl>
void prepare(image_unified<Impl>& work, const image_unified<Impl>& source, bool carry_details)
{
    // With debug images, the whole source is copied in. Otherwise only a change of size
    // reallocates, so a kept workspace of the same size is reused and its old pixels are
    // overwritten later.
    if (carry_details)
        work = source;
    else if (work.width() != source.width() || work.height() != source.height())
        filter_frame::make_temporary_in(work, source.width(), source.height());
}

template <class Impl>
std::vector<side_pixel<Impl>> border(const image_unified<Impl>& image, const char* side)
{
    constexpr int n = pixel_bytes<Impl>;
    const int w = image.width(), h = image.height();
    // side is matched by its first letter. 'l' and 'r' read a column of height pixels, and any
    // other letter reads a row. Of the rows, 't' is the top one and any other letter the bottom
    // one.
    const bool vertical = side[0] == 'l' || side[0] == 'r';
    const int length = vertical ? h : w;
    std::vector<side_pixel<Impl>> pixels;
    pixels.resize(size_t(length));
    for (int i = 0; i < length; ++i) {
        const int x = vertical ? (side[0] == 'l' ? 0 : w - 1) : i;
        const int y = vertical ? i : (side[0] == 't' ? 0 : h - 1);
        // Copies n bytes at column x of row y into one element.
        std::memcpy(static_cast<void*>(&pixels[size_t(i)]), row_bytes(image, y) + int64_t(x) * n, n);
    }
    return pixels;
}

template <class Impl>
void save_debug_image(const image_unified<Impl>& image, const QString& path)
{
    image.save(path, QString(), -1, save_libraries::FreeImage, true, true, false);
}

std::string lap_with_values(const char* format, double a, double b)
{
    // snprintf truncates longer text to 127 characters and always adds the terminator.
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

} // namespace

void release_working_images()
{
    // Each Impl has its own static slot, so all four slots are emptied, along with the stain
    // remover's masks.
    kept_workspace<image_simple<1, unsigned char>>::release();
    kept_workspace<image_simple<4, unsigned char>>::release();
    kept_workspace<image_crossbreed>::release();
    kept_workspace<image_freeimage>::release();
    release_stain_masks();
}

int small_blur_radius(int width, int height)
{
    // Example: 2000 x 1500 gives 1750 x 0.002 = 3.5, rounded up to 4. A 6000 x 4000 scan gives 10,
    // capped at 9.
    const float x = float(int64_t(width) + int64_t(height)) * 0.5f * 0.002f;
    return x > 9.0f ? 9 : int(std::ceil(x));
}

template <class Impl>
info find_edges(const image_unified<Impl>& image, edge_finder_options options, float* angle)
{
    constexpr int n = pixel_bytes<Impl>;
    require_pixel_bytes(image, "find_edges");
    const int w = image.width(), h = image.height();
    // The product is taken in 64 bits, so images of any size do not overflow the byte count that
    // the timer reports.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(n);
    scope_timer timer("find_edges", options.print_timings, bytes);

    info result;
    // A null rectangle; it stays the result on the empty path and the angle path.
    result.edge_rect = QRect(QPoint(0, 0), QPoint(-1, -1));
    if (image.empty()) {
        if (angle)
            *angle = 0.0f;
        return result;
    }

    // Example: blur_mode 1 on a 2000 x 1500 scan gives r = 4 and big_r = 8. Any other mode gives 5
    // and 10.
    const int r = options.blur_mode == 1 ? small_blur_radius(w, h) : 5;
    const int big_r = 2 * r;

    kept_workspace<Impl> kept;
    edge_workspace<Impl>& work = kept.get();
    const bool carry = !options.debug_folder.isEmpty();
    image_unified<Impl>& a = work.a;
    image_unified<Impl>& b = work.b;
    // a receives the source either tone-stretched or copied. With debug images, prepare has
    // already copied the source, so the plain copy is skipped.
    prepare(a, image, carry);
    if (options.tone_curve_compression)
        compress_tone_curve(image, a, options, timer, bytes);
    else if (!carry)
        copy_pixels(image, a, options.multithreaded);

    prepare(b, image, false);
    // b is blurred from a before a is blurred in place. In the other order, b would be blurred
    // from an already blurred a.
    blur_box_through(a, b, work.scratch, big_r);
    timer.lap("blur image b", bytes);
    blur_box_through(a, a, work.scratch, r);
    timer.lap("blur image a", bytes);

    // The angle needs neither blur afterwards: the edge image is made in a's place.
    image_unified<Impl>& edges = angle ? a : work.edges;
    // On the box path, edges is a separate image, so a and b stay intact for the swapped transform
    // of the average-colour check.
    if (!angle)
        prepare(edges, image, carry);
    // On the angle path, this is transform_into's in-place case: the target is a itself.
    transform_into(a, b, edges, options.multithreaded);
    timer.lap("transform for edge detection", bytes);

    // Example: blur_mode 1 with r = 4 gives a stain radius of 200. Other modes take stain_radius
    // from the options.
    const int stain_radius = options.blur_mode == 1 ? 50 * r : options.stain_radius;
    const QString stain_folder = options.debug_stain_remover ? options.debug_folder : QString();
    auto remove_stains_from_edges = [&](const char* label) {
        apply_stain_remover(edges, stain_radius, options.multithreaded, options.print_timings, stain_folder);
        timer.lap(std::string(label) + "(" + std::to_string(stain_radius) + ")", bytes);
    };
    if (options.stain_removal)
        remove_stains_from_edges("apply remove_stains");

    if (angle) {
        // The rotation is measured on the null rectangle. result keeps its null edge_rect and
        // false flags.
        const float found = edges.correct_rotation(QRect(QPoint(0, 0), QPoint(-1, -1)));
        if (!options.debug_folder.isEmpty()) {
            save_debug_image(edges, options.debug_folder + "edges.png");
            timer.lap("save edges debug image", 0);
        }
        // finished is set only on a path that reached its end, so the workspace is kept for the
        // next call.
        kept.finished = true;
        *angle = found;
        return result;
    }

    QRect box = calc_edges(edges, options.multithreaded);
    timer.lap("detect edges", bytes);

    if (options.average_color_check) {
        // The box is shrunk by one pixel on each side, so its own border pixels count as outside;
        // boxes under 3 pixels wide or high are used as they are. Example: 10,10 .. 99,59 gives
        // 11,11 .. 98,58.
        const QRect inner = box.width() >= 3 && box.height() >= 3 ? box.adjusted(1, 1, -1, -1) : box;
        uint64_t inside[3] = {0, 0, 0}, outside[3] = {0, 0, 0}, inside_count = 0, outside_count = 0;
        // Integer sums add up the same in any order: the bands sum their rows and merge.
        std::mutex merge;
        run_row_bands<Impl>(w, h, options.multithreaded, [&](const QRect& band) {
            uint64_t band_inside[3] = {0, 0, 0}, band_outside[3] = {0, 0, 0}, band_inside_count = 0, band_outside_count = 0;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                const unsigned char* p = row_bytes(image, y);
                for (int x = 0; x < w; ++x, p += n) {
                    // Every pixel of the source counts, either inside the inner box or outside it.
                    const bool in = x >= inner.left() && x <= inner.right() && y >= inner.top() && y <= inner.bottom();
                    uint64_t* sums = in ? band_inside : band_outside;
                    ++(in ? band_inside_count : band_outside_count);
                    // Grey images fill only sums[0]; the other two sums stay 0 and grey_average
                    // skips them.
                    for (int c = 0; c < colour_bytes<Impl>; ++c)
                        sums[c] += p[c];
                }
            }
            std::lock_guard<std::mutex> lock(merge);
            for (int c = 0; c < 3; ++c) {
                inside[c] += band_inside[c];
                outside[c] += band_outside[c];
            }
            inside_count += band_inside_count;
            outside_count += band_outside_count;
        });
        auto grey_average = [](const uint64_t* sums, uint64_t count) {
            if (count == 0)
                return 0.0f;
            float channels[3] = {0, 0, 0};
            for (int c = 0; c < colour_bytes<Impl>; ++c)
                channels[c] = std::trunc(float(sums[c]) / float(count));
            return n == 1 ? channels[0] : (channels[0] + channels[1] + channels[2]) / 3.0f;
        };
        const float sl = grey_average(inside, inside_count), bl = grey_average(outside, outside_count);
        timer.lap(lap_with_values("calc avg colors (sl=%f, bl=%f)", double(sl), double(bl)), bytes);
        // sl is the grey average inside the inner box and bl the average outside it. The swapped
        // transform gives 13 times the amount by which a exceeds b, and then the stains and the
        // box are computed again.
        if (sl > bl) {
            // The content inside is brighter than its surroundings: mark the other side of its edges.
            transform_into(b, a, edges, options.multithreaded);
            timer.lap("re-transform for edge detection", bytes);
            if (options.stain_removal)
                remove_stains_from_edges("re-apply remove_stains");
            box = calc_edges(edges, options.multithreaded);
            timer.lap("re-detect edges", bytes);
        }
    }

    // Sides are in the order left, top, right, bottom; names and lengths use the same index. A
    // side touches when the box reaches that image border.
    bool touching[4] = {box.left() == 0, box.top() == 0, box.right() == w - 1, box.bottom() == h - 1};
    const char* const names[4] = {"left", "top", "right", "bottom"};
    const int lengths[4] = {h, w, h, w};
    // The cluster test reads the border pixels of the edge image.
    if (options.use_cluster_test)
        for (int s = 0; s < 4; ++s)
            if (touching[s])
                cluster_test(options, border(edges, names[s]), touching[s], lengths[s], names[s]);
    // The interval test reads the border pixels of the source image, and one histogram array
    // serves all four sides.
    if (options.use_interval_test) {
        std::array<uint64_t, 256> histogram{};
        for (int s = 0; s < 4; ++s)
            if (touching[s])
                interval_test(options, histogram, border(image, names[s]), touching[s], lengths[s], names[s]);
    }

    if (!options.debug_folder.isEmpty()) {
        // The edge pixels are painted first, and the outline spares them because edge equals keep.
        constexpr debug_colours colours = debug_colours_of<Impl>();
        paint_non_black_pixels(edges, as_pixel<Impl>(colours.edge));
        draw_rect_outline(edges, box, as_pixel<Impl>(colours.outline), as_pixel<Impl>(colours.keep));
        save_debug_image(edges, options.debug_folder + "edges.png");
        timer.lap("save edges debug image", 0);
    }

    // Set only after every step has run, so an exception above leaves the workspace to be freed.
    kept.finished = true;
    result.edge_rect = box;
    result.touching_left = touching[0];
    result.touching_top = touching[1];
    result.touching_right = touching[2];
    result.touching_bottom = touching[3];
    return result;
}

// Explicit instantiations for the four image types, matching the workspaces that
// release_working_images empties.
template info find_edges(const image_unified<image_simple<1, unsigned char>>&, edge_finder_options, float*);
template info find_edges(const image_unified<image_simple<4, unsigned char>>&, edge_finder_options, float*);
template info find_edges(const image_unified<image_crossbreed>&, edge_finder_options, float*);
template info find_edges(const image_unified<image_freeimage>&, edge_finder_options, float*);

} // namespace ks::edge_finder
