/*
 * Times a scope with the injected clock and, only when enabled, prints the total at destruction
 * followed by each lap. Laps are stored as absolute time points; durations are worked out only
 * when printing.
 */
#include "ks/foundation/scope_timer.h"

#include <iostream>

namespace ks {

namespace {

// Whole microseconds (truncated), in seconds.
double seconds_between(scope_timer::time_point from, scope_timer::time_point to)
{
    // Integer division truncates: 1,234,567 ns becomes 1234 µs, returned as 0.001234 s.
    int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<double>(nanoseconds / 1000) / 1000000.0;
}

double gigabytes_per_second(uint64_t bytes, double seconds)
{
    // Each factor is 1/1024, so this is bytes per second over 2^30: 2^30 bytes in 0.5 s yields 2.
    return static_cast<double>(bytes) / seconds * 0.0009765625 * 0.0009765625 * 0.0009765625;
}

} // namespace

// start must read the clock_ parameter: the member clock is declared after start, so it is not yet
// set when start is initialised.
scope_timer::scope_timer(std::string name_, bool enabled_, uint64_t bytes_, clock_function clock_)
    : name(std::move(name_))
    , enabled(enabled_)
    , bytes(bytes_)
    , start(clock_())
    , clock(clock_)
{
}

scope_timer::~scope_timer()
{
    if (enabled)
        report();
}

void scope_timer::lap(const std::string& lap_name, uint64_t value)
{
    std::string label = std::to_string(laps.size());
    if (!lap_name.empty()) {
        label += ' ';
        label += lap_name;
    }
    laps.push_back({std::move(label), clock(), value});
}

void scope_timer::report()
{
    std::ostream& out = std::cout;
    double total = seconds_between(start, clock());
    if (name.empty()) {
        out << "timer time: " << total;
    } else {
        out << total << " \t<- " << name;
        if (bytes != 0 && total > 0)
            out << " \t" << gigabytes_per_second(bytes, total) << " GB/s";
    }
    out << std::endl;
    if (laps.empty())
        return;
    // Each lap runs from the previous mark, the first from start; the closing line reads the clock
    // again for the tail after the last lap.
    time_point previous = start;
    for (const lap_record& record : laps) {
        double seconds = seconds_between(previous, record.time);
        out << "  " << seconds << " \t<- " << record.label;
        if (record.value != 0 && seconds > 0)
            out << " \t" << gigabytes_per_second(record.value, seconds) << " GB/s";
        out << std::endl;
        previous = record.time;
    }
    out << "  " << seconds_between(previous, clock()) << " to end" << std::endl;
}

} // namespace ks
