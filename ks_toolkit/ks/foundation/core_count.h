#pragma once

namespace ks {

// The number of hardware threads; 1 when the standard library cannot tell (it reports 0).
int hardware_thread_count();

// The number of bands and workers for parallel image work: the registry value
// "custom_core_count", by default the hardware thread count. A value below 1 counts as 1.
int custom_core_count();

} // namespace ks
