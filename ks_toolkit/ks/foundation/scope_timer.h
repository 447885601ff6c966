#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ks {

// Measures the scope it lives in and, when enabled, prints the duration (and a rate when a
// byte count is known) with its laps to standard output as it ends.
class scope_timer {
public:
    using time_point = std::chrono::steady_clock::time_point;
    // Tests inject a clock; everyone else reads the steady clock.
    using clock_function = time_point (*)();

    struct lap_record {
        std::string label;
        time_point time;
        uint64_t value;
    };

    explicit scope_timer(std::string name, bool enabled = true, uint64_t bytes = 0,
                         clock_function clock = &std::chrono::steady_clock::now);
    ~scope_timer();
    scope_timer(const scope_timer&) = delete;
    scope_timer& operator=(const scope_timer&) = delete;

    // Records a mark labelled with its index (from 0), then a blank and the name when given;
    // value is the bytes handled since the previous mark (0: no rate).
    void lap(const std::string& name = std::string(), uint64_t value = 0);

    std::string name;
    std::vector<lap_record> laps;
    bool enabled;
    uint64_t bytes;
    time_point start;

private:
    void report();
    clock_function clock;
};

} // namespace ks
