/*
 * Checks the 0x prefix, upper-case digits and missing padding, with zero still printing one digit.
 */
#include "res/hex_string.h"

#include <gtest/gtest.h>

namespace qvt {
namespace {

TEST(HexString, UpperCaseWithoutLeadingZeros) {
    EXPECT_EQ(hexString(0), "0x0");
    EXPECT_EQ(hexString(0x1F), "0x1F");
    EXPECT_EQ(hexString(0x800C), "0x800C");
    EXPECT_EQ(hexString(0xFFFFFFFF), "0xFFFFFFFF");
}

}  // namespace
}  // namespace qvt
