#pragma once
#include <functional>
#include <string>

namespace ks {

// A second consumer of every message, called on the calling thread (outside the output lock)
// with the type prefix, the raw message text and a line feed, UTF-8. Empty in the application.
extern std::function<void(const std::string&)> log_message_hook;

// Installs the toolkit's Qt message handler (install false restores Qt's own handling).
// verbose adds the source location to every message, not only to fatal ones.
// The handler drops "libpng warning: iCCP: known incorrect sRGB profile", formats the rest with
// the message pattern and writes debug, info and warning lines to standard output, critical
// and fatal lines to standard error, each under one process-wide lock; a fatal message on the
// application's thread also shows the "Fatal error" dialog.
void install_qt_message_handler(bool install, bool verbose);

// Kept for start-up's order of calls; there is nothing to redirect on this platform.
void install_qsettings_global_redirect();

} // namespace ks
