/*
 * Runs the edge finder inside failure_of so that any exception becomes a reason string, and writes
 * an angle only when the search succeeded.
 */
#include "auto_align.h"
#include "action_guard.h"

#include "ks/edge_finder/find_edges.h"
#include "ks/foundation/scope_timer.h"

#include <iostream>
#include <sstream>
#include <string>

bool auto_align_angle(const ks::image_unified<ks::image_freeimage>& image, float* angle, QString* reason) noexcept
{
    float found = 0.0f;
    // found is set only inside the guarded call; *angle is written after the check, so angle must
    // be non-null while reason may be null.
    const QString why = failure_of([&] {
        ks::scope_timer timer("auto_align", true);
        ks::edge_finder::find_edges(image, ks::edge_finder::auto_align_options(), &found);
        std::ostringstream line;
        line << "calculated_angle" << ": " << found << " \n";
        std::cout << line.str() << std::flush;
    });
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return false;
    }
    *angle = found;
    return true;
}
