/*
 * Clears small groups of edge pixels from an edge image. apply_stain_remover turns the image into
 * a 0/255 mask, has stain_search label each 4-connected group of non-zero mask pixels that is
 * smaller than a pixel count, and blacks out those pixels in the image. remove_stains_into can run
 * a dark and a bright search on separate threads and merge their two targets. A single
 * process-wide slot keeps the three masks between calls: kept_stain_masks takes them under a mutex
 * on construction and hands them back on destruction unless they are too large.
 */
#include "ks/edge_finder/stain_remover.h"

#include "ks/edge_finder/edge_pixels.h"
#include "ks/foundation/scope_timer.h"
#include "ks/foundation/thread.h"
#include "ks/image/image_threaded_process.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace ks::edge_finder {
namespace {

// Work values of a search's target image.
constexpr unsigned char unvisited = 129;
// decided is 127 because the merge in remove_stains_into adds two targets and subtracts 127, so a
// pixel decided in one target takes the other target's value unchanged. filling marks the group
// being followed until fill relabels it.
constexpr unsigned char filling = 128;
constexpr unsigned char decided = 127;

// One search: the dark one follows groups of pixels below 255 (barrier 255), the bright one
// groups above 0 (barrier 0). A barrier pixel is exactly a pixel that is no region pixel.
class stain_search {
public:
    // Both images are read as w*h bytes with rows back to back, as the pointer arithmetic below
    // assumes; the target must have the mask's size.
    stain_search(const mask_image& mask, mask_image& target, const QRect& area, bool dark, int limit)
        : m(mask.impl.data()), t(target.impl.data()), w(mask.width()), h(mask.height()), area(area), dark(dark),
          limit(limit), stain_label(dark ? stain_fill : stain_clear), barrier_value(dark ? 255 : 0)
    {
    }

    void run()
    {
        // Only pixels inside area start groups, but a group is followed over the whole mask, so
        // pixels outside area can be labelled too.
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
                // One bit per byte, with the lowest bit for the lowest address; 0xFFFF means all
                // sixteen pixels are barrier pixels.
                const unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(mv, barrier16)));
                if (bits == 0xFFFFu) {
                    __m128i* tp = reinterpret_cast<__m128i*>(trow + x);
                    const __m128i tv = _mm_loadu_si128(tp);
                    const __m128i fresh = _mm_cmpeq_epi8(tv, unvisited16);
                    // Blends per byte: unvisited bytes become decided, while filling or labelled
                    // bytes keep their value.
                    _mm_storeu_si128(tp, _mm_or_si128(_mm_and_si128(fresh, decided16), _mm_andnot_si128(fresh, tv)));
                    x += 16;
                    continue;
                }
                // Counts the leading barrier pixels, e.g. bits 0x0007 give 3; bits is below 0xFFFF
                // here, so ~bits has a set bit within the low sixteen. After the loop, x stands on
                // the first region pixel, which the check below handles.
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
            // Stops at pixels of this or an earlier group, so a walk never covers a pixel twice.
            if (trow[cx] != unvisited)
                break;
            if (barrier(mrow[cx])) {
                trow[cx] = decided;
                break;
            }
            // Above and below are checked here, and left and right are covered by the walk itself,
            // so groups are 4-connected. A neighbour that is already visited neither starts nor
            // ends a run.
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
        // seeds is read in order through next rather than popped, so it grows by every seed of the
        // group. A seed whose pixel was filled after it was pushed ends both spans at once.
        for (size_t next = 0; next < seeds.size(); ++next) {
            const int sx = int(uint32_t(seeds[next]));
            const int sy = int(uint32_t(seeds[next] >> 32));
            first_row = std::min(first_row, sy);
            last_row = std::max(last_row, sy);
            span(sx, sy, 1);
            // Starts left of the seed because the first span already took the seed pixel; with sx
            // 0 it starts at -1 and does nothing.
            span(sx - 1, sy, -1);
        }
        // Strict test: with limit 50, a group of 49 pixels gets the stain label and one of 50 is
        // decided; a limit of 0 or less labels no group.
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

using grey = image_simple<1, unsigned char>;

// Runs work(image, band) over bands of whole rows, on all cores or on the calling thread's one.
template <class Impl, class Work>
void in_row_bands(image_unified<Impl>& image, bool parallel, Work work)
{
    const QRect whole(0, 0, image.width(), image.height());
    if (whole.isEmpty())
        return;
    if (parallel)
        image_threaded_process<Impl, 0>(image, whole, work, false);
    else
        image_threaded_process<Impl, 1>(image, whole, work, false);
}

void fill_bytes(mask_image& image, unsigned char value, bool parallel)
{
    const int w = image.width();
    in_row_bands(image, parallel, [value, w](mask_image& out, const QRect& band) {
        // A band's rows are set with one memset, which holds only because the mask's rows lie back
        // to back with no padding.
        std::memset(out.impl.data_row(band.top()), value, size_t(w) * size_t(band.height()));
    });
}

void ensure_size(mask_image& image, int w, int h)
{
    // Reallocates only on a size change, so a kept mask keeps its old contents; the callers here
    // write every pixel before reading it.
    if (image.width() != w || image.height() != h)
        image = mask_image(w, h);
}

// The three masks of the stain remover, kept for the next image of the same size up to a size:
// a 100 MP scan gives them back when the work ends.
struct stain_masks {
    mask_image mask, change, other;
};

// 48 << 20 is 50,331,648; a mask whose count is larger is not handed back to the slot.
constexpr uint64_t kept_masks_limit = uint64_t(48) << 20;

class kept_stain_masks {
public:
    // Takes the kept set out of the slot, so a second holder alive at the same time gets a fresh,
    // empty set instead of sharing one.
    kept_stain_masks()
    {
        std::lock_guard<std::mutex> lock(mutex());
        masks = std::move(slot());
        if (!masks)
            masks = std::make_unique<stain_masks>();
    }
    // Runs on normal return and during unwinding alike. When two holders end, the later one's set
    // replaces the earlier one in the slot, and the earlier set is freed.
    ~kept_stain_masks()
    {
        if (uint64_t(masks->mask.impl.count()) > kept_masks_limit)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        slot() = std::move(masks);
    }
    kept_stain_masks(const kept_stain_masks&) = delete;
    kept_stain_masks& operator=(const kept_stain_masks&) = delete;
    stain_masks& get() { return *masks; }
    static void release()
    {
        // Declared before the lock, so the masks are freed after the mutex is unlocked.
        std::unique_ptr<stain_masks> dropped;
        std::lock_guard<std::mutex> lock(mutex());
        dropped = std::move(slot());
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::unique_ptr<stain_masks>& slot()
    {
        static std::unique_ptr<stain_masks> kept;
        return kept;
    }
    std::unique_ptr<stain_masks> masks;
};

// remove_stains into change, with other as the second search's target; both are sized here.
void remove_stains_into(const mask_image& mask, QRect search, int dark_limit, int bright_limit, bool parallel,
                        bool print_timings, mask_image& change, mask_image& other)
{
    const int w = mask.width(), h = mask.height();
    ensure_size(change, w, h);
    scope_timer timer("remove_stains", print_timings);
    if (search.width() <= 0 || search.height() <= 0)
        search = QRect(0, 0, w, h);
    search = search.intersected(QRect(0, 0, w, h));
    // A search over the whole mask with a limit of 0 or less finds nothing and marks every
    // pixel decided; merged with the other search's target that leaves the other one as it
    // is. Such a search is skipped and the other one writes into change directly.
    const bool whole = search == QRect(0, 0, w, h);
    const bool dark = !(whole && dark_limit <= 0);
    const bool bright = !(whole && bright_limit <= 0);
    const bool both = dark && bright;
    // When both searches are skipped, change is left all decided (127) and nothing else runs.
    fill_bytes(change, dark || bright ? unvisited : decided, parallel);
    if (both) {
        ensure_size(other, w, h);
        fill_bytes(other, unvisited, parallel);
    }
    timer.lap("init", 0);

    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    std::exception_ptr dark_failure, bright_failure;
    // Each worker catches and stores its own exception, since it cannot cross the thread; both are
    // rethrown below after the joins, the dark one first.
    auto dark_work = [&](thread&) {
        try {
            if (dark)
                stain_search(mask, change, search, true, dark_limit).run();
        } catch (...) {
            dark_failure = std::current_exception();
        }
    };
    auto bright_work = [&](thread&) {
        try {
            if (bright)
                stain_search(mask, both ? other : change, search, false, bright_limit).run();
        } catch (...) {
            bright_failure = std::current_exception();
        }
    };
    // The two searches write different targets and only read mask, so they can run at once; a
    // single search runs on the calling thread.
    if (parallel && both) {
        thread dark_thread(dark_work);
        thread bright_thread(bright_work);
        dark_thread.join();
        bright_thread.join();
        timer.lap("searching for stains in both areas in parallel", 2 * pixels);
    } else {
        thread idle;
        dark_work(idle);
        bright_work(idle);
        timer.lap(parallel ? "searching for stains in both areas in parallel" : "searching for stains in both areas in sequence",
                  2 * pixels);
    }
    if (dark_failure)
        std::rethrow_exception(dark_failure);
    if (bright_failure)
        std::rethrow_exception(bright_failure);

    if (!both || change.empty())
        return;
    in_row_bands(change, parallel, [&other, w](mask_image& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            unsigned char* c = out.impl.data_row(y);
            const unsigned char* b = other.impl.data_row(y);
            for (int x = 0; x < w; ++x)
                c[x] = (unsigned char)std::clamp(int(c[x]) + int(b[x]) - 127, 0, 255);
        }
    });
}

} // namespace

void release_stain_masks()
{
    kept_stain_masks::release();
}

mask_image remove_stains(const mask_image& mask, QRect search, int dark_limit, int bright_limit, bool parallel, bool print_timings)
{
    mask_image change, other;
    remove_stains_into(mask, search, dark_limit, bright_limit, parallel, print_timings, change, other);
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
    // An empty image returns before the kept masks are taken, so the slot keeps what it holds.
    if (image.empty())
        return;

    kept_stain_masks kept;
    mask_image& mask = kept.get().mask;
    mask_image& change = kept.get().change;
    ensure_size(mask, w, h);
    in_row_bands(mask, multithreaded, [&image, w](mask_image& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const unsigned char* p = row_bytes(image, y);
            unsigned char* m = out.impl.data_row(y);
            int x = 0;
            if constexpr (bytes == 4) {
                // Sixteen pixels at a time: 255 where blue, green or red is not 0.
                const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
                const __m128i zero = _mm_setzero_si128();
                for (; x + 16 <= w; x += 16, p += 64) {
                    __m128i black[4];
                    for (int k = 0; k < 4; ++k) {
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                        black[k] = _mm_cmpeq_epi32(_mm_and_si128(v, colour), zero);
                    }
                    // Each 32-bit lane is all ones where blue, green and red are 0. The two
                    // saturating packs keep -1 and 0 unchanged and keep pixel order, giving one
                    // byte per pixel, and andnot flips these to 255 for coloured pixels.
                    const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(black[0], black[1]), _mm_packs_epi32(black[2], black[3]));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(m + x), _mm_andnot_si128(packed, _mm_set1_epi8(char(0xFF))));
                }
            }
            // The rest of the row, and every pixel of a 1-byte image, goes through is_edge.
            for (; x < w; ++x, p += bytes)
                m[x] = is_edge<bytes>(p) ? 255 : 0;
        }
    });
    timer.lap("Create binary edge mask", pixels);
    if (!debug_folder.isEmpty()) {
        save_debug_mask(mask, debug_folder + "stain_input_mask.png");
        timer.lap("saving", pixels);
    }

    // A dark limit of 0 over the whole mask skips the dark search, so only the bright search runs.
    // It labels stain_clear in change each 4-connected group of non-zero mask pixels with fewer
    // than radius pixels; e.g. radius 150 clears a group of 149 pixels and keeps one of 150.
    remove_stains_into(mask, QRect(0, 0, w, h), 0, radius, multithreaded, print_timings, change, kept.get().other);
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

    in_row_bands(image, multithreaded, [&change, w](image_unified<Impl>& out, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            unsigned char* p = row_bytes(out, y);
            const unsigned char* c = change.impl.data_row(y);
            for (int x = 0; x < w; ++x, p += bytes) {
                // Cleared stains are rare: sixteen mask bytes without one are passed at once.
                if ((x & 15) == 0 && x + 16 <= w) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(stain_clear)))) == 0) {
                        x += 15;
                        p += 15 * bytes;
                        continue;
                    }
                }
                if (c[x] != stain_clear)
                    continue;
                // Cleared pixels become black: the grey byte, or the first three bytes of a 4-byte
                // pixel, leaving the fourth as it was.
                p[0] = 0;
                if constexpr (bytes == 4) {
                    p[1] = 0;
                    p[2] = 0;
                }
            }
        }
    });
    timer.lap("mask black", pixels);
}

template void apply_stain_remover(image_unified<image_simple<1, unsigned char>>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_simple<4, unsigned char>>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_crossbreed>&, int, bool, bool, const QString&);
template void apply_stain_remover(image_unified<image_freeimage>&, int, bool, bool, const QString&);

} // namespace ks::edge_finder
