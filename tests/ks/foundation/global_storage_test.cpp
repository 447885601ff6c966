/*
 * Checks that global_storage keeps a separate store for each key and value type, and that
 * custom_core_count reads its override from the int store with a floor of one.
 */
#include "ks/foundation/core_count.h"
#include "ks/foundation/global_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(global_storage, defaults_and_separate_instantiations)
{
    using ints = ks::global_storage<std::string, int>;
    using texts = ks::global_storage<std::string, std::string>;
    EXPECT_EQ(texts::get("image_logo", ":/images/logo.png"), ":/images/logo.png");
    EXPECT_EQ(texts::get("never_stored", ""), "");
    ints::set("shared_name", 7);
    EXPECT_EQ(ints::get("shared_name", 0), 7);
    // The string store never sees the int stored under the same key, so each instantiation has its
    // own map.
    EXPECT_EQ(texts::get("shared_name", "absent"), "absent");
    ints::remove("shared_name");
    EXPECT_EQ(ints::get("shared_name", -3), -3);
}

TEST(global_storage, custom_core_count_defaults_to_hardware_threads_and_is_at_least_one)
{
    using ints = ks::global_storage<std::string, int>;
    int hardware = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when unknown; hardware_thread_count then reports 1.
    EXPECT_EQ(ks::hardware_thread_count(), hardware > 0 ? hardware : 1);
    EXPECT_EQ(ks::custom_core_count(), ks::hardware_thread_count());

    const struct {
        int stored;
        int expected;
    } rows[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& row : rows) {
        ints::set("custom_core_count", row.stored);
        // Zero and negative overrides both come back as 1.
        EXPECT_EQ(ks::custom_core_count(), row.expected) << "stored " << row.stored;
    }
    // The store is process-wide, so the override is removed to leave later tests on the hardware
    // default.
    ints::remove("custom_core_count");
}
