#pragma once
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
    } catch (const std::exception& e) {
        qCritical("%s: %s", where, e.what());
    } catch (const std::string& text) {
        qCritical("%s: %s", where, text.c_str());
    } catch (...) {
        qCritical("%s: unknown exception", where);
    }
}

} // namespace ks
