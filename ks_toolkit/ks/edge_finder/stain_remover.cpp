#include "ks/edge_finder/stain_remover.h"

#include "ks/edge_finder/edge_pixels.h"
#include "ks/foundation/scope_timer.h"
#include "ks/foundation/thread.h"
#include "ks/image/image_threaded_process.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace ks::edge_finder {
namespace {

// Work values of a search's target image.
constexpr unsigned char unvisited = 129;
constexpr unsigned char filling = 128;
constexpr unsigned char decided = 127;

// One search: the dark one follows groups of pixels below 255 (barrier 255), the bright one
// groups above 0 (barrier 0). A barrier pixel is exactly a pixel that is no region pixel.
class stain_search {
public:
    stain_search(const mask_image& mask, mask_image& target, const QRect& area, bool dark, int limit)
        : m(mask.impl.data()), t(target.impl.data()), w(mask.width()), h(mask.height()), area(area), dark(dark),
          limit(limit), stain_label(dark ? stain_fill : stain_clear), barrier_value(dark ? 255 : 0)
    {
    }

    void run()
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            scan_row(y);
    }

private:
    bool barrier(unsigned char v) const { return v == barrier_value; }

    void scan_row(int y)
    {
        const unsigned char* mrow = m + int64_t(y) * w;
        unsigned char* trow = t + int64_t(y) * w;
        const __m128i barrier16 = _mm_set1_epi8(char(barrier_value));
        const __m128i unvisited16 = _mm_set1_epi8(char(unvisited));
        const __m128i decided16 = _mm_set1_epi8(char(decided));
        int x = area.left();
        const int right = area.right();
        while (x <= right) {
            // Runs of barrier pixels are classified 16 at a time, as the pixel loop would.
            if (right - x + 1 >= 16) {
                const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow + x));
                const unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(mv, barrier16)));
                if (bits == 0xFFFFu) {
                    __m128i* tp = reinterpret_cast<__m128i*>(trow + x);
                    const __m128i tv = _mm_loadu_si128(tp);
                    const __m128i fresh = _mm_cmpeq_epi8(tv, unvisited16);
                    _mm_storeu_si128(tp, _mm_or_si128(_mm_and_si128(fresh, decided16), _mm_andnot_si128(fresh, tv)));
                    x += 16;
                    continue;
                }
                const int leading = __builtin_ctz(~bits);
                for (int end = x + leading; x < end; ++x)
                    if (trow[x] == unvisited)
                        trow[x] = decided;
            }
            if (trow[x] == unvisited) {
                if (barrier(mrow[x]))
                    trow[x] = decided;
                else
                    fill(x, y);
            }
            ++x;
        }
    }

    void push(int x, int y) { seeds.push_back(uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32); }

    // One span of the seed's row from cx in direction step; the flags make one seed per run of
    // region pixels above and below.
    void span(int cx, int sy, int step)
    {
        bool above = false, below = false;
        unsigned char* trow = t + int64_t(sy) * w;
        const unsigned char* mrow = m + int64_t(sy) * w;
        for (; cx >= 0 && cx < w; cx += step) {
            if (trow[cx] != unvisited)
                break;
            if (barrier(mrow[cx])) {
                trow[cx] = decided;
                break;
            }
            if (sy > 0 && trow[cx - w] == unvisited) {
                const bool b = barrier(mrow[cx - w]);
                if (above && b)
                    above = false;
                else if (!above && !b) {
                    push(cx, sy - 1);
                    above = true;
                }
            }
            if (sy + 1 < h && trow[cx + w] == unvisited) {
                const bool b = barrier(mrow[cx + w]);
                if (below && b)
                    below = false;
                else if (!below && !b) {
                    push(cx, sy + 1);
                    below = true;
                }
            }
            trow[cx] = filling;
            ++size;
            first_column = std::min(first_column, cx);
            last_column = std::max(last_column, cx);
        }
    }

    void fill(int x, int y)
    {
        seeds.clear();
        push(x, y);
        size = 0;
        int first_row = h, last_row = 0;
        first_column = w;
        last_column = 0;
        for (size_t next = 0; next < seeds.size(); ++next) {
            const int sx = int(uint32_t(seeds[next]));
            const int sy = int(uint32_t(seeds[next] >> 32));
            first_row = std::min(first_row, sy);
            last_row = std::max(last_row, sy);
            span(sx, sy, 1);
            span(sx - 1, sy, -1);
        }
        const unsigned char label = size < int64_t(limit) ? stain_label : decided;
        // Only this group holds "filling" now, and it lies inside the rows and columns its spans covered.
        for (int y2 = first_row; y2 <= last_row; ++y2) {
            unsigned char* trow = t + int64_t(y2) * w;
            for (int x2 = first_column; x2 <= last_column; ++x2)
                if (trow[x2] == filling)
                    trow[x2] = label;
        }
    }

    const unsigned char* m;
    unsigned char* t;
    int w, h;
    QRect area;
    bool dark;
    int limit;
    unsigned char stain_label;
    unsigned char barrier_value;
    // Used first in, first out; kept for every group of the search, grows without a cap.
    std::vector<uint64_t> seeds;
    int64_t size = 0;
    int first_column = 0, last_column = 0;
};

// Debug images are a help for development; a failed save is not worth a message.
void save_debug_mask(const mask_image& mask, const QString& path)
{
    mask.save(path, QString(), -1, save_libraries::FreeImage, true, true, false);
}

void fill_bytes(mask_image& image, unsigned char value)
{
    if (!image.empty())
        std::memset(image.impl.data(), value, size_t(image.impl.count()));
}

} // namespace

mask_image remove_stains(const mask_image& mask, QRect search, int dark_limit, int bright_limit, bool parallel, bool print_timings)
{
    const int w = mask.width(), h = mask.height();
    mask_image change(w, h);
    mask_image bright_target(w, h);
    fill_bytes(change, unvisited);
    fill_bytes(bright_target, unvisited);

    scope_timer timer("remove_stains", print_timings);
    if (search.width() <= 0 || search.height() <= 0)
        search = QRect(0, 0, w, h);
    search = search.intersected(QRect(0, 0, w, h));
    timer.lap("init", 0);

    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    std::exception_ptr dark_failure, bright_failure;
    auto dark_work = [&](thread&) {
        try {
            stain_search(mask, change, search, true, dark_limit).run();
        } catch (...) {
            dark_failure = std::current_exception();
        }
    };
    auto bright_work = [&](thread&) {
        try {
            stain_search(mask, bright_target, search, false, bright_limit).run();
        } catch (...) {
            bright_failure = std::current_exception();
        }
    };
    if (parallel) {
        thread dark_thread(dark_work);
        thread bright_thread(bright_work);
        dark_thread.join();
        bright_thread.join();
        timer.lap("searching for stains in both areas in parallel", 2 * pixels);
    } else {
        thread idle;
        dark_work(idle);
        bright_work(idle);
        timer.lap("searching for stains in both areas in sequence", 2 * pixels);
    }
    if (dark_failure)
        std::rethrow_exception(dark_failure);
    if (bright_failure)
        std::rethrow_exception(bright_failure);

    if (change.empty())
        return change;
    auto merge = [&bright_target, w](mask_image& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            unsigned char* c = out.impl.data_row(y);
            const unsigned char* b = bright_target.impl.data_row(y);
            for (int x = 0; x < w; ++x)
                c[x] = (unsigned char)std::clamp(int(c[x]) + int(b[x]) - 127, 0, 255);
        }
    };
    if (parallel)
        image_threaded_process<image_simple<1, unsigned char>, 0>(change, QRect(0, 0, w, h), merge, false);
    else
        image_threaded_process<image_simple<1, unsigned char>, 1>(change, QRect(0, 0, w, h), merge, false);
    return change;
}

template <class Impl>
void apply_stain_remover(image_unified<Impl>& image, int radius, bool multithreaded, bool print_timings, const QString& debug_folder)
{
    using namespace detail;
    constexpr int bytes = pixel_bytes<Impl>;
    require_pixel_bytes(image, "apply_stain_remover");
    scope_timer timer("apply_stain_remover", print_timings);
    const int w = image.width(), h = image.height();
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    if (image.empty())
        return;

    mask_image mask(w, h);
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = row_bytes(image, y);
        unsigned char* out = mask.impl.data_row(y);
        for (int x = 0; x < w; ++x, p += bytes)
            out[x] = is_edge<bytes>(p) ? 255 : 0;
    }
    timer.lap("Create binary edge mask", pixels);
    if (!debug_folder.isEmpty()) {
        save_debug_mask(mask, debug_folder + "stain_input_mask.png");
        timer.lap("saving", pixels);
    }

    const mask_image change = remove_stains(mask, QRect(0, 0, w, h), 0, radius, multithreaded, print_timings);
    timer.lap("remove_stains", pixels);

    if (!debug_folder.isEmpty()) {
        save_debug_mask(change, debug_folder + "stain_result_mask.png");
        // Cleared stains black, kept edge pixels white, the background grey.
        mask_image difference(mask);
        for (int y = 0; y < h; ++y) {
            unsigned char* d = difference.impl.data_row(y);
            const unsigned char* c = change.impl.data_row(y);
            for (int x = 0; x < w; ++x) {
                if (d[x] == 0)
                    d[x] = 127;
                if (c[x] == stain_clear)
                    d[x] = 0;
            }
        }
        save_debug_mask(difference, debug_folder + "stain_diff.png");
        timer.lap("saving", pixels);
    }

    make_writable(image);
    for (int y = 0; y < h; ++y) {
        unsigned char* p = row_bytes(image, y);
        const unsigned char* c = change.impl.data_row(y);
        for (int x = 0; x < w; ++x, p += bytes) {
            if (c[x] != stain_clear)
                continue;
            p[0] = 0;
            if constexpr (bytes == 4) {
                p[1] = 0;
                p[2] = 0;
            }
        }
    }
    timer.lap("mask black", pixels);
}

template void apply_stain_remover(image_unified<image_simple<1, unsigned char>>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_simple<4, unsigned char>>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_crossbreed>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_freeimage>&, int, bool, bool, const QString&);

} // namespace ks::edge_finder
