#pragma once
#include "ks/foundation/exception.h"

#include <QtGlobal>

#include <exception>
#include <string>

namespace ks {

// Runs an owner's hook from an event handler or slot, where no exception may escape into Qt's
// event loop: a failure is reported as a critical message naming `where` and the reason.
template <class F>
void guarded_call(const char* where, F&& hook) noexcept
{
    try {
        hook();
    } catch (...) {
        std::string text = failure_text(std::current_exception());
        // The assertion text ends with a line feed; the message handler adds its own.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        qCritical("%s: %s", where, text.c_str());
    }
}

} // namespace ks
