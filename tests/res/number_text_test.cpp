/*
 * Checks number parsers that act like the standard stod family: they skip leading blanks, read the
 * numeric prefix and ignore what follows. No number at all throws invalid_argument and a value too
 * large throws out_of_range. The whole text is compared, because standard libraries word these
 * errors differently.
 */
#include "res/number_text.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"

namespace qvt {
namespace {

TEST(NumberText, ReadsThePrefixAndFailsWithTheFullStandardTexts) {
    EXPECT_EQ(parseStod(" 2.5x"), 2.5);
    EXPECT_EQ(parseStof("0.5x"), 0.5f);
    EXPECT_EQ(parseStoi(" -7 apples"), -7);
    EXPECT_EQ(parseStol("40:7"), 40);
    // This is 2^32 - 1, the largest value that fits; 4294967296 below must fail even where
    // unsigned long has 64 bits.
    EXPECT_EQ(parseStoulU32("4294967295"), 4294967295u);

    struct Case {
        std::string text;
        std::string expected;
    };
    // The texts are collected while the table is built, so the loop only compares strings. 1e39
    // fits a double but not a float, whose limit is about 3.4e38, so it tests the range of
    // parseStof itself.
    const Case cases[] = {
        {test::errorText<std::invalid_argument>([] { parseStod("abc"); }), "invalid stod argument"},
        {test::errorText<std::out_of_range>([] { parseStod("1e999"); }), "stod argument out of range"},
        {test::errorText<std::invalid_argument>([] { parseStof(""); }), "invalid stof argument"},
        {test::errorText<std::out_of_range>([] { parseStof("1e39"); }), "stof argument out of range"},
        {test::errorText<std::invalid_argument>([] { parseStoi("x"); }), "invalid stoi argument"},
        {test::errorText<std::out_of_range>([] { parseStoi("3000000000"); }), "stoi argument out of range"},
        {test::errorText<std::invalid_argument>([] { parseStol("--1"); }), "invalid stol argument"},
        {test::errorText<std::invalid_argument>([] { parseStoulU32("id"); }), "invalid stoul argument"},
        {test::errorText<std::out_of_range>([] { parseStoulU32("4294967296"); }), "stoul argument out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace qvt
