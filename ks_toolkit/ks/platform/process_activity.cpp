/*
 * Supplies the process-wide activity service as a function-local static that neither naps nor
 * blocks sleep: begin_activity hands out increasing tokens starting at 1, and end_activity ignores
 * them.
 */
#include "ks/platform/process_activity.h"

#include <atomic>

namespace ks::platform {

namespace {

class no_nap_service : public process_activity_service {
public:
    activity_token begin_activity(uint64_t, const QString&) override { return ++last_token; }
    void end_activity(activity_token) override {}

private:
    std::atomic<activity_token> last_token{0};
};

} // namespace

process_activity_service::~process_activity_service() = default;

process_activity_service& process_activity_service::system()
{
    static no_nap_service service;
    return service;
}

} // namespace ks::platform
