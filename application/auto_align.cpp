#include "auto_align.h"

#include "ks/edge_finder/find_edges.h"
#include "ks/foundation/scope_timer.h"

#include <iostream>
#include <new>
#include <sstream>
#include <string>

bool auto_align_angle(const ks::image_unified<ks::image_freeimage>& image, float* angle, QString* reason) noexcept
{
    QString why;
    try {
        ks::scope_timer timer("auto_align", true);
        float found = 0.0f;
        ks::edge_finder::find_edges(image, ks::edge_finder::auto_align_options(), &found);
        std::ostringstream line;
        line << "calculated_angle" << ": " << found << " \n";
        std::cout << line.str() << std::flush;
        *angle = found;
        return true;
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory");
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what()).trimmed();
    } catch (const std::string& text) {
        why = QString::fromStdString(text).trimmed();
    } catch (...) {
        why = QStringLiteral("unknown failure");
    }
    if (reason)
        *reason = why;
    return false;
}
