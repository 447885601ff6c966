/*
 * Holds at most one user-initiated and one background activity, keeping each one's token in a
 * private record where 0 means none is held. Every start and stop goes through two helpers, so a
 * second start keeps the first activity and a stop with nothing held does nothing. When no service
 * is handed in, the system's own service is used.
 */
#include "ks/foundation/app_nap_manager.h"

#include "ks/platform/process_activity.h"

namespace ks {

struct app_nap_manager::record {
    platform::process_activity_service* service;
    platform::activity_token user = 0;
    platform::activity_token background = 0;
};

namespace {

void start(platform::process_activity_service& service, platform::activity_token& token, uint64_t options,
           const QString& reason)
{
    if (token == 0)
        token = service.begin_activity(options, reason);
}

void stop(platform::process_activity_service& service, platform::activity_token& token)
{
    if (token == 0)
        return;
    service.end_activity(token);
    // Resetting the token makes the activity read as inactive and lets a later start begin a new
    // one.
    token = 0;
}

} // namespace

app_nap_manager::app_nap_manager(platform::process_activity_service* service)
    : d(new record{service ? service : &platform::process_activity_service::system()})
{
}

app_nap_manager::~app_nap_manager() = default;

void app_nap_manager::start_user(const QString& reason)
{
    start(*d->service, d->user, platform::ActivityUserInitiatedAllowingIdleSystemSleep, reason);
}

void app_nap_manager::stop_user()
{
    stop(*d->service, d->user);
}

void app_nap_manager::start_background(const QString& reason)
{
    start(*d->service, d->background, platform::ActivityBackground, reason);
}

void app_nap_manager::stop_background()
{
    stop(*d->service, d->background);
}

bool app_nap_manager::user_active() const
{
    return d->user != 0;
}

bool app_nap_manager::background_active() const
{
    return d->background != 0;
}

} // namespace ks
