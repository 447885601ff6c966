#pragma once
#include <QString>

#include <memory>

namespace ks {

namespace platform {
class process_activity_service;
}

// Keeps the application from being napped while it works: holds at most one user-initiated
// and one background activity, independently. Destruction does not end held activities;
// they last until the process ends.
class app_nap_manager {
public:
    // service: the operating system's by default; tests hand in their own.
    explicit app_nap_manager(platform::process_activity_service* service = nullptr);
    ~app_nap_manager();
    app_nap_manager(const app_nap_manager&) = delete;
    app_nap_manager& operator=(const app_nap_manager&) = delete;

    // Starting an activity that is already held keeps the first one and drops the new reason.
    void start_user(const QString& reason);
    void stop_user();
    void start_background(const QString& reason);
    void stop_background();

    bool user_active() const;
    bool background_active() const;

private:
    struct record;
    std::unique_ptr<record> d;
};

} // namespace ks
