#include "ks/foundation/core_count.h"

#include "ks/foundation/global_storage.h"

#include <algorithm>
#include <string>
#include <thread>

namespace ks {

int hardware_thread_count()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int custom_core_count()
{
    return std::max(1, global_storage<std::string, int>::get("custom_core_count", hardware_thread_count()));
}

} // namespace ks
