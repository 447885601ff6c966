/*
 * Pins down the exact text assert_condition throws, what KS_ASSERT passes it, and that building a
 * ks::exception echoes its message to standard error.
 */
#include "ks/foundation/exception.h"

#include <gtest/gtest.h>

TEST(assert_condition, holding_condition_does_nothing)
{
    EXPECT_NO_THROW(ks::assert_condition(true, "a.cpp", 351, "f()", "bd"));
}

TEST(assert_condition, failed_condition_throws_exact_text)
{
    try {
        ks::assert_condition(false, "a.cpp", 351, "f()", "bd");
        FAIL() << "no throw";
    } catch (const std::string& text) {
        // The thrown object is a plain std::string holding the quoted condition, then file:line,
        // "in" and the function, ending with a newline.
        EXPECT_EQ(text, "assert \"bd\" failed at a.cpp:351 in f()\n");
    }
}

TEST(assert_condition, macro_passes_source_text_location_and_signature)
{
    int bpp_ = 3;
    try {
        KS_ASSERT(bpp_ == 4);
        FAIL() << "no throw";
    } catch (const std::string& text) {
        // rfind from position 0 is a prefix test: the text must start with the stringized
        // condition.
        EXPECT_EQ(text.rfind("assert \"bpp_ == 4\" failed at ", 0), 0u) << text;
        EXPECT_NE(text.find("exception_test.cpp:"), std::string::npos) << text;
        // The function part is the compiler's full signature of the enclosing gtest body, not a
        // bare name.
        EXPECT_NE(text.find(" in virtual void assert_condition_macro_passes_source_text_location_and_signature_Test::TestBody()\n"), std::string::npos) << text;
    }
}

TEST(exception, writes_message_to_stderr_at_construction)
{
    testing::internal::CaptureStderr();
    ks::exception e("ERROR: box blur currently only available for a bpp of 1 or 4.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: box blur currently only available for a bpp of 1 or 4.\n");
    EXPECT_STREQ(e.what(), "ERROR: box blur currently only available for a bpp of 1 or 4.");

    testing::internal::CaptureStderr();
    ks::exception empty("");
    // Even an empty message writes a newline, while what() never includes it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
    EXPECT_STREQ(empty.what(), "");
}
