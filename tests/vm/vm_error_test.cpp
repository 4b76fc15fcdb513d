/*
 * Checks the texts of VM errors: the table from code to text, how VMError joins text and detail,
 * and the messages of the bounds-checked accessors. The accessor tests catch the VMError and
 * compare its whole message, since these texts also end up in the error log and on stderr.
 */
#include "vm/vm_error.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>
#include "tests/support/error_text.h"

namespace qvt::vm {
namespace {

// Known codes give their fixed text, and a code in a gap of the table gives a fallback that names
// the number. Codes 11 and 64 are such gaps between known codes, and 1001 lies just past the last
// one.
TEST(VMErrorText, KnownAndUnknownCodes) {
    const std::pair<uint16_t, const char*> cases[] = {
        {1, "Bad operator."},
        {17, "Bad gosub tree number."},
        {31, "Tree table not found"},
        {81, "Turn rate must be positive"},
        {149, "Attempted too many look_at requests in one simulator turn on this Tavi"},
        {1000, "Stack overflow."},
        {0, "Unrecognized error condition : 0"},
        {11, "Unrecognized error condition : 11"},
        {64, "Unrecognized error condition : 64"},
        {1001, "Unrecognized error condition : 1001"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(errorText(code), text) << code;
}

TEST(VMErrorText, EveryKnownCodeHasText) {
    const uint16_t known[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 17,  19,  20,  21,  22,  23,  26,  27,
                              28, 30, 31, 35, 41, 42, 46, 50, 51, 54, 55, 58, 60,  61,  66,  70,  81,  87,  89,  90,
                              104, 105, 106, 108, 109, 110, 111, 112, 113, 115, 116, 118, 144, 148, 149, 1000};
    // The loop below tests only what is listed, so the count catches an entry that drops out of
    // the list.
    EXPECT_EQ(std::size(known), 55u);
    for (uint16_t code : known) EXPECT_EQ(errorText(code).find("Unrecognized"), std::string::npos) << code;
}

// An empty detail leaves out the parentheses altogether. The constructor that takes only a string
// uses it as the whole message, without a code.
TEST(VMError, MessageIsTextThenDetailInParentheses) {
    EXPECT_STREQ(VMError(17, "tree 0x1234 not found").what(), "Bad gosub tree number. (tree 0x1234 not found)");
    EXPECT_STREQ(VMError(1000, "").what(), "Stack overflow.");
    EXPECT_STREQ(VMError(9, "").what(), "Illegal owner field in data reference.");
    EXPECT_STREQ(VMError("plain text").what(), "plain text");
    const VMError copy(VMError(5, "opcode 0x2A"));
    EXPECT_STREQ(copy.what(), "Primitive not supported for this type of object. (opcode 0x2A)");
}

// Digits are upper case without leading zeros, and zero still prints one digit.
TEST(VMError, HexStringHasNoPadding) {
    EXPECT_EQ(hexString(0x2A), "0x2A");
    EXPECT_EQ(hexString(0), "0x0");
    EXPECT_EQ(hexString(0x7FD46CD0), "0x7FD46CD0");
}

// Index -1 must be refused and printed as -1, not turned into a large unsigned number. Each
// accessor words its message differently: globals and params give the size in parentheses, temps
// give only the index, and attributes give index and size, as in 3 of 3. Code 64 has no text, so
// the type attribute message begins with the fallback.
TEST(CheckedAccess, OutOfRangeMessages) {
    std::array<int16_t, 54> globals{};
    std::array<int16_t, 8> temps{};
    std::vector<int16_t> params(4);
    std::vector<int16_t> attributes(3);
    std::vector<int16_t> typeAttributes(2);
    EXPECT_EQ(test::errorText<VMError>([&] { checkedElement(globals, 54, "global"); }), "global 54 out of range (54)");
    EXPECT_EQ(test::errorText<VMError>([&] { checkedElement(globals, -1, "global"); }), "global -1 out of range (54)");
    EXPECT_EQ(test::errorText<VMError>([&] { tempElement(temps, 8, "temp"); }), "Temporary reference out of range. (temp 8)");
    EXPECT_EQ(test::errorText<VMError>([&] { tempElement(temps, -1, "temp"); }), "Temporary reference out of range. (temp -1)");
    EXPECT_EQ(test::errorText<VMError>([&] { checkedVectorElement(params, 4, "param"); }), "param 4 out of range (4)");
    EXPECT_EQ(test::errorText<VMError>([&] { attributeElement(attributes, 3, "attribute"); }),
              "Attribute number out of range. (attribute 3 of 3)");
    EXPECT_EQ(test::errorText<VMError>([&] { checkedTypeAttribute(typeAttributes, 3, "type attribute"); }),
              "Unrecognized error condition : 64 (type attribute 3 of 2)");
    // The last valid index, 53 of 54, must still reach its element.
    globals[53] = 7;
    EXPECT_EQ(checkedElement(globals, 53, "global"), 7);
}

}  // namespace
}  // namespace qvt::vm
