/*
 * Tests a scoped timer that reads an injected clock when built, at each lap and at the end, then
 * on destruction prints elapsed seconds, an optional GB/s rate and lap lines to stdout unless
 * disabled. report_of loads the shared reading queue, captures stdout around one timer's lifetime
 * and checks that every reading was used, so each row's clock list fixes how many times the timer
 * reads the clock.
 */
#include "ks/foundation/scope_timer.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// A clock that answers the queued microsecond readings in turn.
std::deque<int64_t> readings;

// Each call needs a queued reading left, so rows supply exactly as many readings as the timer
// takes.
ks::scope_timer::time_point fake_clock()
{
    int64_t us = readings.front();
    readings.pop_front();
    return ks::scope_timer::time_point(std::chrono::microseconds(us));
}

std::string report_of(std::deque<int64_t> clock, const std::function<void(ks::scope_timer&)>& body, std::string name,
                      bool enabled = true, uint64_t bytes = 0)
{
    readings = std::move(clock);
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the timer, which prints its report, before the capture is
        // collected.
        ks::scope_timer timer(std::move(name), enabled, bytes, &fake_clock);
        body(timer);
    }
    EXPECT_TRUE(readings.empty()) << "clock read fewer times than expected";
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(scope_timer, reports)
{
    struct row {
        const char* name;
        std::deque<int64_t> clock;
        std::function<void(ks::scope_timer&)> body;
        std::string label;
        bool enabled;
        uint64_t bytes;
        std::string expected;
    } rows[] = {
        {"plain", {0, 1500000}, [](ks::scope_timer&) {}, "rotate", true, 0, "1.5 \t<- rotate\n"},
        {"rate", {0, 500000}, [](ks::scope_timer&) {}, "scale", true, 1073741824, "0.5 \t<- scale \t2 GB/s\n"},
        {"empty name, never a rate", {0, 250000}, [](ks::scope_timer&) {}, "", true, 1073741824, "timer time: 0.25\n"},
        {"under a microsecond, no rate", {0, 0}, [](ks::scope_timer&) {}, "blur", true, 4096, "0 \t<- blur\n"},
        {"disabled, laps still recorded", {0, 1, 2}, [](ks::scope_timer& t) { t.lap("a"); t.lap(); }, "quiet", false, 0, ""},
        {"laps",
         {0, 250000, 250000, 1250000, 2000000, 2000000},
         [](ks::scope_timer& t) {
             // Rates are bytes over 2^30 per second: 1073741824 bytes in 0.25 s gives 4 GB/s, lap
             // 1 takes 0 s so no rate shows, and 536870912 bytes in 1 s gives 0.5.
             t.lap("", 1073741824);
             t.lap("a", 1073741824);
             t.lap("", 536870912);
         },
         "auto_align", true, 0,
         "2 \t<- auto_align\n"
         "  0.25 \t<- 0 \t4 GB/s\n"
         "  0 \t<- 1 a\n"
         "  1 \t<- 2 \t0.5 GB/s\n"
         "  0.75 to end\n"},
    };
    for (auto& r : rows)
        EXPECT_EQ(report_of(r.clock, r.body, r.label, r.enabled, r.bytes), r.expected) << r.name;
}

TEST(scope_timer, lap_labels_count_from_zero)
{
    ks::scope_timer timer("x", false);
    timer.lap();
    timer.lap("init");
    timer.lap();
    ASSERT_EQ(timer.laps.size(), 3u);
    EXPECT_EQ(timer.laps[0].label, "0");
    EXPECT_EQ(timer.laps[1].label, "1 init");
    EXPECT_EQ(timer.laps[2].label, "2");
}

TEST(scope_timer, truncates_to_whole_microseconds)
{
    readings.clear();
    static int64_t ns[] = {0, 2999};
    // Statics keep the lambda capture-free, like fake_clock; call is reset so each run starts at
    // the first reading.
    static int call = 0;
    call = 0;
    auto clock = []() { return ks::scope_timer::time_point(std::chrono::nanoseconds(ns[call++])); };
    testing::internal::CaptureStdout();
    { ks::scope_timer timer("t", true, 100, clock); }
    // 2999 ns is cut to 2 microseconds, not rounded to 3, and 100 bytes in 2e-06 s is 5e7 bytes
    // per second, 0.0465661 after dividing by 2^30.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2e-06 \t<- t \t0.0465661 GB/s\n");
}
