#pragma once
#include <QString>

#include <cstdint>

namespace ks::platform {

// Options of a declared process activity, with macOS Foundation's values.
enum activity_options : uint64_t {
    ActivityUserInitiatedAllowingIdleSystemSleep = 0x00EFFFFFull,
    ActivityBackground = 0x000000FFull,
};

// Opaque handle of a begun activity; 0 means none.
using activity_token = uint64_t;

// The operating system's process-activity service (App Nap on macOS). Linux does not nap
// applications, so the process-wide service here only hands out tokens.
class process_activity_service {
public:
    virtual ~process_activity_service();
    virtual activity_token begin_activity(uint64_t options, const QString& reason) = 0;
    virtual void end_activity(activity_token token) = 0;

    // The process-wide service.
    static process_activity_service& system();
};

} // namespace ks::platform
