/*
 * Checks that one check_workers call runs every queued thumbnail completion, newest first, and
 * brings the pending counter to zero, and that a completion queued without being counted is left
 * untouched.
 */
#include "main_window_fixture.h"

namespace {

using namespace main_window_test;

class workers : public window_test {};

TEST_F(workers, one_tick_runs_every_pending_completion_newest_first)
{
    auto window = make_window();
    std::vector<int> order;
    {
        // The list is pushed to under thumbnail_results_mutex, the lock that guards it.
        std::lock_guard<std::mutex> lock(window->thumbnail_results_mutex);
        for (int i = 0; i < 5; ++i) {
            window->thumbnail_results.push_back([&order, i] { order.push_back(i); });
            ++window->thumbnail_jobs_pending;
        }
    }
    window->check_workers();
    // Pushed as 0 to 4, so the reverse order means the last one pushed runs first.
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(window->thumbnail_jobs_pending.load(), 0);
    EXPECT_TRUE(window->thumbnail_results.empty());

    // Nothing counted: the list is not even looked at.
    {
        std::lock_guard<std::mutex> lock(window->thumbnail_results_mutex);
        window->thumbnail_results.push_back([&order] { order.push_back(9); });
    }
    window->check_workers();
    // Still five entries: the completion that pushes 9 was never run.
    EXPECT_EQ(order.size(), 5u);
}

} // namespace
