/*
 * Checks how ks::app_nap_manager pairs begin and end calls on a process activity service for its
 * user and background activities. A recording service is passed in, so each scenario's exact call
 * sequence and final active flags can be compared. The last test only runs start and stop against
 * the default service.
 */
#include "ks/foundation/app_nap_manager.h"
#include "ks/platform/process_activity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call as text and hands out tokens 1, 2, ...
class counting_service : public ks::platform::process_activity_service {
public:
    ks::platform::activity_token begin_activity(uint64_t options, const QString& reason) override
    {
        calls.push_back("begin " + std::to_string(options) + " " + reason.toStdString());
        // Tokens count from 1, so the first activity begun ends as "end 1" and the second as "end
        // 2".
        return ++last;
    }
    void end_activity(ks::platform::activity_token token) override { calls.push_back("end " + std::to_string(token)); }
    std::vector<std::string> calls;
    ks::platform::activity_token last = 0;
};

} // namespace

TEST(app_nap_manager, token_state_machine)
{
    // User and background activities begin with different option values. Only the prefix is built
    // here; the reason text is appended in each row.
    const std::string user = "begin " + std::to_string(0x00EFFFFF) + " ";
    const std::string background = "begin " + std::to_string(0xFF) + " ";
    using calls = std::vector<std::string>;
    const struct {
        const char* name;
        void (*steps)(ks::app_nap_manager&);
        calls expected;
        bool user_active, background_active;
    } rows[] = {
        {"second start_user begins nothing",
         [](ks::app_nap_manager& m) { m.start_user("Halvaro"); m.start_user("other"); },
         {user + "Halvaro"}, true, false},
        {"stop_background leaves the user activity",
         [](ks::app_nap_manager& m) { m.start_user("Halvaro"); m.stop_background(); },
         {user + "Halvaro"}, true, false},
        {"both independent, each ended with its own token",
         [](ks::app_nap_manager& m) { m.start_user("u"); m.start_background("b"); m.start_background("again"); m.stop_user(); m.stop_background(); },
         {user + "u", background + "b", "end 1", "end 2"}, false, false},
        {"stop without start does nothing, restart begins anew",
         [](ks::app_nap_manager& m) { m.stop_user(); m.start_user("a"); m.stop_user(); m.stop_user(); m.start_user("b"); },
         {user + "a", "end 1", user + "b"}, true, false},
    };
    // The last row shows that stop_user after an ended activity adds no call. The next start_user
    // then begins again, and a new begin is recorded.
    for (const auto& r : rows) {
        counting_service service;
        {
            // The manager is scoped so that its destructor runs before the call list is compared.
            ks::app_nap_manager manager(&service);
            r.steps(manager);
            EXPECT_EQ(manager.user_active(), r.user_active) << r.name;
            EXPECT_EQ(manager.background_active(), r.background_active) << r.name;
        }
        // Destroying the manager ends nothing that is still held.
        EXPECT_EQ(service.calls, r.expected) << r.name;
    }
}

TEST(app_nap_manager, system_service_accepts_start_and_stop)
{
    ks::app_nap_manager manager;
    manager.start_user("Halvaro");
    EXPECT_TRUE(manager.user_active());
    manager.stop_user();
    EXPECT_FALSE(manager.user_active());
}
