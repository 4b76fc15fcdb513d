/*
 * Checks reportOnce by what it writes to stderr: the fixture catches the text while a lambda runs,
 * and clears the remembered categories and keys before and after each test, since that memory
 * outlives a single test and would silence later reports.
 */
#include "res/warn_once.h"

#include <gtest/gtest.h>

#include <string>

namespace qvt {
namespace {

class WarnOnce : public ::testing::Test {
protected:
    void SetUp() override { resetReportOnceForTesting(); }
    void TearDown() override { resetReportOnceForTesting(); }

    static std::string capture(auto&& f) {
        ::testing::internal::CaptureStderr();
        f();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(WarnOnce, EachKeyPrintsOncePerCategory) {
    const std::string out = capture([] {
        reportOnce("area", "k", "first");
        reportOnce("area", "k", "again");
        reportOnce("other", "k", "elsewhere");
    });
    EXPECT_EQ(out, "quolvet: area (k): first\nquolvet: other (k): elsewhere\n");
}

TEST_F(WarnOnce, EmptyKeyUsesShortFormOnce) {
    const std::string out = capture([] {
        reportOnce("area", "", "");
        reportOnce("area", "", "twice");
    });
    EXPECT_EQ(out, "quolvet: area: \n");
}

TEST_F(WarnOnce, CategoryGoesQuietAfterTwentyKeys) {
    const std::string out = capture([] {
        // Keys 0 to 19 print, key 20 gives the closing notice in place of its message, and 21 to
        // 24 add nothing, so 25 reports make 21 lines.
        for (int i = 0; i < 25; ++i) reportOnce("area", std::to_string(i), "m");
        reportOnce("area", "0", "m");  // a known key stays silent
    });
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "quolvet: area (" + std::to_string(i) + "): m\n";
    expected += "quolvet: area: more errors like these are not shown\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace qvt
