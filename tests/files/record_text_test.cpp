/*
 * Pins the hexadecimal form of numbers in texts: 0x, upper-case digits, no padding, and a single 0
 * for zero.
 */
#include "files/record_text.h"

#include <gtest/gtest.h>

namespace qvt::hood {
namespace {

TEST(HexText, UpperCaseWithoutLeadingZeros) {
    EXPECT_EQ(hexText(0), "0x0");
    EXPECT_EQ(hexText(0x1F), "0x1F");
    EXPECT_EQ(hexText(0x800C), "0x800C");
    EXPECT_EQ(hexText(0xFFFFFFFF), "0xFFFFFFFF");
}

}  // namespace
}  // namespace qvt::hood
