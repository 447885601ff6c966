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

// Wall-clock seconds of the last save of an image on this thread: the whole save, and the
// part of it that ExifTool spent rewriting the tags (0 when tags were skipped). The benchmarks
// report ExifTool's rewrite of a large file apart from the pixels.
struct save_timings {
    double total = 0;
    double tags = 0;
};
save_timings last_save_timings();

} // namespace ks
