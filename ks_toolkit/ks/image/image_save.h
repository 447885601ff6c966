#pragma once
#include <QString>

#include <cstdint>

namespace ks {

// FreeImage save flags for a format and the caller's quality (JPEG: 4:2:2 subsampling and
// quality; TIFF: LZW; PNG: zlib level from quality / 10).
int freeimage_save_flags(int format, int quality);

// For tests: every file written by saving fails once it would pass this many bytes (a full
// disk halfway through a write). Negative turns it off.
void set_save_write_limit_for_testing(int64_t bytes);

} // namespace ks
