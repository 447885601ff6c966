#include "ks/foundation/core_count.h"

#include "ks/foundation/global_storage.h"

#include <algorithm>
#include <string>
#include <thread>

namespace ks {

int hardware_thread_count()
{
    // Asked once: the standard library reads a system file for it on every call.
    static const int count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return count;
}

int custom_core_count()
{
    // Every band runner call asks: the key is built once, not per call.
    static const std::string key = "custom_core_count";
    return std::max(1, global_storage<std::string, int>::get(key, hardware_thread_count()));
}

} // namespace ks
