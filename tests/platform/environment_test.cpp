/*
 * Checks reading environment variables as text, as switches and as numbers, with scoped overrides
 * that put the former value back when they end.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qvt::env {
namespace {

TEST(Environment, OverrideSetsClearsAndRestores) {
    ::setenv("QVT_TEST_SWITCH", "outer", 1);
    EXPECT_EQ(value("QVT_TEST_SWITCH"), "outer");
    {
        // An empty value still counts as set; only the check for non-empty text tells the two
        // apart.
        ScopedOverride empty("QVT_TEST_SWITCH", "");
        EXPECT_TRUE(isSet("QVT_TEST_SWITCH"));
        EXPECT_FALSE(nonEmpty("QVT_TEST_SWITCH"));
        {
            ScopedOverride unset("QVT_TEST_SWITCH", std::nullopt);
            EXPECT_FALSE(isSet("QVT_TEST_SWITCH"));
        }
        EXPECT_EQ(value("QVT_TEST_SWITCH"), "");
    }
    EXPECT_EQ(value("QVT_TEST_SWITCH"), "outer");
    ::unsetenv("QVT_TEST_SWITCH");
}

TEST(Environment, Numbers) {
    struct Case {
        const char* text;
        std::optional<long long> n;
    };
    // A number must use up the whole text, so "4x" and "7 " give none, while a leading blank is
    // skipped. Twenty nines do not fit in a long long and give none, not the largest value.
    const Case cases[] = {{"12", 12}, {"-3", -3}, {"", std::nullopt}, {"4x", std::nullopt}, {"x", std::nullopt},
                          {" 7", 7}, {"7 ", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const Case& c : cases) {
        ScopedOverride o("QVT_TEST_NUMBER", c.text);
        EXPECT_EQ(number("QVT_TEST_NUMBER"), c.n) << c.text;
    }
    ScopedOverride unset("QVT_TEST_NUMBER", std::nullopt);
    EXPECT_EQ(number("QVT_TEST_NUMBER"), std::nullopt);
}

}  // namespace
}  // namespace qvt::env
