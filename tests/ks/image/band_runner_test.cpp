/*
 * Tests ks::image_threaded_process, which cuts a rectangle or an image's pixels into bands and
 * runs a callback on each. The bands run on a worker pool sized by the "custom_core_count" entry
 * in global storage. core_count sets that entry for one test and removes it on destruction, and
 * recorded gathers bands from any thread so they can be compared in a fixed order. Every global
 * operator new and delete is replaced so that one test can count allocations made during calls.
 * The other tests check band shapes, that a call returns only after all its own bands, how
 * failures are handed over, nesting, concurrent callers and copy-on-write of shared QImage pixels.
 */
#include "ks/foundation/global_storage.h"
#include "ks/image/image_threaded_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

// Counts every allocation made through operator new in this test program, so a test can
// tell whether a band runner call allocates. Every form is replaced, so each block is
// allocated and freed by the same pair (the sanitizers check that).
namespace {
// Relaxed order is enough: only the total is read, between calls, and nothing else is ordered by
// it.
std::atomic<long> allocations { 0 };

// Alignment 0 comes from the unaligned forms. Up to max_align_t, malloc suffices, and larger
// alignments use posix_memalign, whose failure also yields null. Size 0 asks for one byte, so each
// call returns a distinct block. throwing chooses between bad_alloc and the nothrow forms' null.
void* counted(std::size_t size, std::size_t alignment, bool throwing)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size ? size : 1);
    else if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        p = nullptr;
    if (!p && throwing)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t n) { return counted(n, 0, true); }
void* operator new[](std::size_t n) { return counted(n, 0, true); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0, false); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0, false); }
void* operator new(std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a), true); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a), true); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return counted(n, std::size_t(a), false); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return counted(n, std::size_t(a), false); }
// Every delete form calls free, which releases blocks from both malloc and posix_memalign.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using cb_image = ks::image_unified<ks::image_crossbreed>;
using simple4 = ks::image_unified<ks::image_simple<4, unsigned char>>;

struct core_count {
    // The core count stays set while this object lives; the destructor removes the entry so it
    // does not carry into later tests.
    explicit core_count(int n) { ks::global_storage<std::string, int>::set("custom_core_count", n); }
    ~core_count() { ks::global_storage<std::string, int>::remove("custom_core_count"); }
};

struct recorded {
    std::mutex mutex;
    std::vector<QRect> bands;
    void add(const QRect& r)
    {
        // Bands arrive from worker threads, so each push is locked.
        std::lock_guard<std::mutex> guard(mutex);
        bands.push_back(r);
    }
    // Works on a copy and sorts by top, then left, since bands finish in any thread order. It
    // takes no lock, so call it only after the run has returned.
    std::vector<QRect> sorted()
    {
        auto out = bands;
        std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& b) { return std::make_pair(a.top(), a.left()) < std::make_pair(b.top(), b.left()); });
        return out;
    }
};

// Builds a QRect from inclusive corners: span(0, 0, 9, 4) is 10 wide and 5 high, and span(0, 0,
// -1, -1) is a null rectangle.
QRect span(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

struct rect_case {
    const char* name;
    QRect rect;
    int cores;
    bool columns;
    // The expected bands after sorting; an empty list means the callback must never run.
    std::vector<QRect> bands;
};

class band_runner_rectangles : public ::testing::TestWithParam<rect_case> {};

TEST_P(band_runner_rectangles, cut_into_exact_bands)
{
    const auto& c = GetParam();
    core_count cores(c.cores);
    recorded with_image, without_image, untyped;
    cb_image img(16, 16, true);
    // The image form hands the callback the caller's own image, checked by address. The two forms
    // below must cut the same rectangle into the same bands.
    ks::image_threaded_process<ks::image_crossbreed, 0>(img, c.rect, [&](cb_image& seen, const QRect& band) {
        EXPECT_EQ(&seen, &img);
        with_image.add(band);
    }, c.columns);
    ks::image_threaded_process<ks::image_freeimage, 0>(c.rect, [&](const QRect& band) { without_image.add(band); }, c.columns);
    ks::image_threaded_process<0>(c.rect, [&](const QRect& band) { untyped.add(band); }, c.columns);
    EXPECT_EQ(with_image.sorted(), c.bands);
    EXPECT_EQ(without_image.sorted(), c.bands);
    EXPECT_EQ(untyped.sorted(), c.bands);
}

// Rows are split evenly, with the remainder on the last band: 10 rows over 4 cores give 2, 2, 2
// and 4 rows. 5 rows over 8 cores stay one band, and 8 columns over 2 cores give two bands of 4.
// Zero cores act as one, and empty or inverted rectangles run nothing.
INSTANTIATE_TEST_SUITE_P(table, band_runner_rectangles,
    ::testing::Values(
        rect_case { "null_rectangle", span(0, 0, -1, -1), 4, false, {} },
        rect_case { "five_rows_eight_cores", span(0, 0, 9, 4), 8, false, { span(0, 0, 9, 4) } },
        rect_case { "one_core", span(2, 3, 9, 12), 1, false, { span(2, 3, 9, 12) } },
        rect_case { "zero_cores_count_as_one", span(0, 0, 3, 3), 0, false, { span(0, 0, 3, 3) } },
        rect_case { "ten_rows_four_cores", span(1, 5, 6, 14), 4, false,
            { span(1, 5, 6, 6), span(1, 7, 6, 8), span(1, 9, 6, 10), span(1, 11, 6, 14) } },
        rect_case { "columns", span(3, 7, 10, 9), 2, true, { span(3, 7, 6, 9), span(7, 7, 10, 9) } },
        rect_case { "inverted_width", span(5, 0, 2, 9), 3, false, {} }),
    [](const ::testing::TestParamInfo<rect_case>& info) { return std::string(info.param.name); });

TEST(band_runner, single_thread_form_runs_the_whole_rectangle_once)
{
    core_count cores(6);
    recorded r;
    simple4 img(8, 8, true);
    // The second template argument 1 runs the whole rectangle as a single band, even with six
    // cores set.
    ks::image_threaded_process<ks::image_simple<4, unsigned char>, 1>(img, span(0, 0, 7, 7), [&](simple4&, const QRect& band) { r.add(band); }, false);
    EXPECT_EQ(r.sorted(), std::vector<QRect> { span(0, 0, 7, 7) });
}

TEST(band_runner, pixel_ranges_cover_every_row_once_with_byte_offsets)
{
    struct row {
        int height, cores;
        std::vector<uint64_t> offsets;
        std::vector<int64_t> lengths; // pixels per band
    } rows[] = {
        { 3, 4, { 0, 0, 0, 0 }, { 0, 0, 0, 300 } },
        { 10, 2, { 0, 2000 }, { 500, 500 } },
        { 7, 3, { 0, 800, 1600 }, { 200, 200, 300 } },
    };
    // Ranges follow whole rows. 10 rows on 2 cores give two bands of 5 rows of 100 pixels, the
    // second at 5 * 100 * 4 = 2000. 3 rows on 4 cores give three empty ranges and one holding all
    // 300 pixels.
    for (const auto& r : rows) {
        core_count cores(r.cores);
        simple4 img(100, r.height, false);
        std::mutex mutex;
        std::vector<std::pair<uint64_t, int64_t>> seen;
        using it = ks::unified_pixel_iterator<ks::image_simple<4, unsigned char>>;
        ks::image_threaded_process<ks::image_simple<4, unsigned char>, 0>(img, [&](simple4&, it begin, it end, uint64_t offset) {
            int64_t n = 0;
            for (it p = begin; p != end; ++p, ++n)
                p.as<ks::pixel<4, unsigned char>>() = { { 1, 2, 3, 4 } };
            // offset must be the range's distance from impl.data(); the offsets in the table count
            // 4 per pixel.
            EXPECT_EQ(uint64_t(begin.pixel - img.impl.data()), offset);
            std::lock_guard<std::mutex> guard(mutex);
            seen.push_back({ offset, n });
        });
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), r.offsets.size()) << r.height;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, r.offsets[i]);
            EXPECT_EQ(seen[i].second, r.lengths[i]);
        }
        // Every pixel's third byte must be 3, so the ranges together cover the image with no gap.
        for (int64_t i = 0; i < img.impl.count(); ++i)
            ASSERT_EQ(img.impl.data()[i * 4 + 2], 3) << i;
    }
}

TEST(band_runner, two_threads_on_one_instantiation_each_wait_for_their_own_bands)
{
    core_count cores(4);
    // 64 rows on 4 cores make 4 bands, so done must be 4 when each call returns. done is on the
    // caller's stack, and a call that returned before its own bands finished would leave it short.
    auto caller = [](int calls, std::atomic<int>& failures) {
        cb_image img(64, 64, true);
        for (int i = 0; i < calls; ++i) {
            std::atomic<int> done { 0 };
            ks::image_threaded_process<ks::image_crossbreed, 0>(img, span(0, 0, 63, 63), [&done](cb_image&, const QRect&) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                done.fetch_add(1);
            }, false);
            if (done.load() != 4)
                failures.fetch_add(1);
        }
    };
    std::atomic<int> failures { 0 };
    // Both callers use the same instantiation, and so the same pool, at the same time.
    std::thread other(caller, 50, std::ref(failures));
    caller(50, failures);
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

// Tiny calls back to back from several threads, as a fader drag makes them: helpers that stay
// awake between calls join and leave at high speed. Every band of every call runs once, and
// before its own call returns (the counts live on the caller's stack, reused by the next call).
TEST(band_runner, tiny_calls_back_to_back_from_several_threads_run_every_band_once)
{
    // A pool of its own, made here with four workers.
    struct tag;
    core_count cores(4);
    auto caller = [](int calls, std::atomic<int>& faults) {
        for (int i = 0; i < calls; ++i) {
            std::atomic<int> runs[4] = { { 0 }, { 0 }, { 0 }, { 0 } };
            // 64 rows in 4 bands of 16, so band.top() / 16 gives each band's slot, 0..3.
            ks::image_threaded_process<tag, 0>(QRect(0, 0, 4, 64), [&runs](const QRect& band) {
                // About as long as a tiny band: long enough for a helper to still be inside.
                for (volatile int k = 0; k < 200; ++k) {
                }
                runs[band.top() / 16].fetch_add(1);
            }, false);
            // A count of 0 means a band had not run when its call returned; 2 means it ran twice.
            for (auto& r : runs)
                if (r.load() != 1)
                    faults.fetch_add(1);
        }
    };
    std::atomic<int> faults { 0 };
    std::thread first(caller, 3000, std::ref(faults));
    std::thread second(caller, 3000, std::ref(faults));
    caller(3000, faults);
    first.join();
    second.join();
    EXPECT_EQ(faults.load(), 0);
}

// Every helper still comes once the workers have gone back to sleep, and while they are awake
// right after a call, for small and large work: each band waits until all bands have started,
// for less time than a sleeping worker takes to look again on its own.
TEST(band_runner, helpers_come_whether_the_workers_sleep_or_are_awake)
{
    struct tag;
    core_count cores(4);
    for (const QRect rect : { QRect(0, 0, 64, 64), QRect(0, 0, 1024, 1024) }) {
        // A 50 ms pause lets the workers fall back to sleep, while 0 calls again straight after
        // the previous run.
        for (int pause_ms : { 0, 50 }) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            std::atomic<int> started { 0 }, together { 0 };
            // Each band waits up to 500 ms for all four to have started. together reaches 4 only
            // if the four bands ran at the same time on separate threads.
            ks::image_threaded_process<tag, 0>(rect, [&](const QRect&) {
                started.fetch_add(1);
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                while (started.load() < 4 && std::chrono::steady_clock::now() < end)
                    std::this_thread::yield();
                if (started.load() == 4)
                    together.fetch_add(1);
            }, false);
            EXPECT_EQ(together.load(), 4) << rect.width() << " after " << pause_ms << " ms";
        }
    }
}

TEST(band_runner, a_failure_in_a_band_reaches_the_caller_after_all_bands)
{
    core_count cores(4);
    cb_image img(8, 8, true);
    std::atomic<int> finished { 0 };
    try {
        // 8 rows on 4 cores give bands at rows 0, 2, 4 and 6. The band at row 2 throws at once,
        // while the others sleep 5 ms first.
        ks::image_threaded_process<ks::image_crossbreed, 0>(img, span(0, 0, 7, 7), [&](cb_image&, const QRect& band) {
            if (band.top() == 2)
                throw std::runtime_error("band failed");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            finished.fetch_add(1);
        }, false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band failed");
        // finished being 3 shows that the failure reached the caller only after the other three
        // bands had ended.
        EXPECT_EQ(finished.load(), 3);
    }

    // The pool survives and the pixel-range form hands failures over too.
    using it = ks::unified_pixel_iterator<ks::image_crossbreed>;
    // The caller receives the thrown object's own type, here a std::string, not just
    // std::exception subclasses.
    EXPECT_THROW((ks::image_threaded_process<ks::image_crossbreed, 0>(img, [](cb_image&, it, it, uint64_t offset) {
        if (offset == 0)
            throw std::string("assert");
    })),
        std::string);
    std::atomic<int> calls { 0 };
    // A later call on the same pool still runs all four bands after both failures.
    ks::image_threaded_process<ks::image_crossbreed, 0>(img, span(0, 0, 7, 7), [&](cb_image&, const QRect&) { calls.fetch_add(1); }, false);
    EXPECT_EQ(calls.load(), 4);
}

TEST(band_runner, a_band_may_run_the_same_instantiation_again)
{
    core_count cores(2);
    cb_image img(4, 4, true);
    std::atomic<int> inner { 0 };
    // The single-thread form is called again from inside its own band; inner being 1 shows the
    // nested call finished within the outer band.
    ks::image_threaded_process<ks::image_crossbreed, 1>(img, span(0, 0, 3, 3), [&](cb_image& i, const QRect&) {
        ks::image_threaded_process<ks::image_crossbreed, 1>(i, span(0, 0, 3, 3), [&](cb_image&, const QRect&) { inner.fetch_add(1); }, false);
    }, false);
    EXPECT_EQ(inner.load(), 1);
}

// A call of one band runs on the calling thread; no call allocates once its pool exists, with
// one band or several, in the rectangle and the pixel-range forms.
TEST(band_runner, one_band_runs_on_the_caller_and_no_call_allocates)
{
    simple4 img(64, 64, true);
    using it = ks::unified_pixel_iterator<ks::image_simple<4, unsigned char>>;
    for (int cores : { 1, 4 }) {
        core_count count(cores);
        std::atomic<int> bands { 0 }, elsewhere { 0 };
        const std::thread::id caller = std::this_thread::get_id();
        auto rectangle_work = [&](simple4& target, const QRect& band) {
            // Rows are 64 pixels of 4 bytes, 256 bytes each, so this writes the first byte of the
            // band's first row; each band touches a different row.
            target.impl.data()[int64_t(band.top()) * 256] = 1;
            bands.fetch_add(1);
            if (std::this_thread::get_id() != caller)
                elsewhere.fetch_add(1);
        };
        auto range_work = [&](simple4&, it begin, it end, uint64_t) {
            if (begin != end)
                *begin.pixel = 2;
            bands.fetch_add(1);
        };
        // The first calls make the pools.
        ks::image_threaded_process<ks::image_simple<4, unsigned char>, 0>(img, QRect(0, 0, 64, 64), rectangle_work, false);
        ks::image_threaded_process<ks::image_simple<4, unsigned char>, 0>(img, range_work);
        // The warm-up calls' counts are dropped so that only the loop's counts are checked.
        bands = 0;
        elsewhere = 0;
        // From here on, any new on any thread adds to allocations, whether from the runner or from
        // the callbacks.
        const long before = allocations.load();
        for (int i = 0; i < 50; ++i) {
            ks::image_threaded_process<ks::image_simple<4, unsigned char>, 0>(img, QRect(0, 0, 64, 64), rectangle_work, false);
            ks::image_threaded_process<ks::image_simple<4, unsigned char>, 0>(img, range_work);
        }
        EXPECT_EQ(allocations.load() - before, 0) << cores << " cores";
        // Each call gives one band per core in both forms: 50 rounds × 2 calls × cores.
        EXPECT_EQ(bands.load(), 50 * 2 * cores);
        if (cores == 1) {
            // With one core the single band runs on the calling thread.
            EXPECT_EQ(elsewhere.load(), 0);
        }
    }
}

TEST(band_runner, writes_into_a_shared_qimage_backed_image_leave_the_other_alone)
{
    core_count cores(3);
    cb_image original(6, 6, true);
    cb_image shared;
    // Assignment shares the QImage pixels, as the ASSERT below checks.
    shared = original;
    ASSERT_EQ(shared.impl.constBits(), original.impl.constBits());
    // Bands on three threads write through img.impl.get. original's pixel staying 0xff000000 below
    // shows the shared pixels were copied before any band wrote.
    ks::image_threaded_process<ks::image_crossbreed, 0>(shared, span(0, 0, 5, 5), [](cb_image& img, const QRect& band) {
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < 6; ++x)
                img.impl.get(x, y) = 0xffffffffu;
    }, false);
    EXPECT_EQ(shared.impl.pixel(5, 5), 0xffffffffu);
    EXPECT_EQ(original.impl.pixel(5, 5), 0xff000000u);
}

} // namespace
