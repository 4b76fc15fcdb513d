/*
 * Parses small INI texts and checks lookup by section and key, reading floats into preset fields,
 * and splitting comma lists. Lookups return an optional, so a missing key differs from an empty
 * value.
 */
#include "res/ini_file.h"

#include <gtest/gtest.h>

namespace qvt::hood {
namespace {

TEST(IniFile, SectionsEntriesAndComments) {
    const IniFile ini(
        "loose = 1\n"
        "[Tunables]\r\n"
        "  MaxSlope =  30.5   ; degrees\r\n"
        "Name=grass=green\n"
        "no equals here\n"
        "MaxSlope = 12\n"
        "[Other]\n"
        "Key =\n"
        "[Tunables]\n"
        "Late = 7\n");
    // Entries before the first header belong to the section with the empty name.
    EXPECT_EQ(ini.value("", "loose"), "1");
    EXPECT_EQ(ini.value("Tunables", "MaxSlope"), "30.5");  // the first of a repeated key, no comment, no blanks
    // Only the first equals sign splits a line, so the value keeps the second.
    EXPECT_EQ(ini.value("Tunables", "Name"), "grass=green");
    EXPECT_EQ(ini.value("Tunables", "Late"), "7");  // a section named twice collects both
    EXPECT_EQ(ini.value("Other", "Key"), "");
    EXPECT_EQ(ini.value("Tunables", "maxslope"), std::nullopt);  // exact case
    EXPECT_EQ(ini.value("tunables", "MaxSlope"), std::nullopt);
    EXPECT_EQ(ini.value("Missing", "Key"), std::nullopt);
    ASSERT_NE(ini.section("Tunables"), nullptr);
    // The four are both MaxSlope lines, Name and Late; the line without an equals sign is skipped.
    EXPECT_EQ(ini.section("Tunables")->size(), 4u);
}

TEST(IniFile, ReadFloatKeepsTheFieldUnlessTheValueStartsWithANumber) {
    const IniFile ini("[T]\nA = 2.5e1 trailing\nB = steep\nC = 1e99\nD = -0.25\n");
    struct Case {
        const char* key;
        float expected;
    };
    for (const Case c : {Case{"A", 25.0f}, Case{"B", 30.0f}, Case{"C", 30.0f}, Case{"D", -0.25f}, Case{"E", 30.0f}}) {
        // B is no number, C overflows a float and E is missing, so these three must leave 30 in
        // place.
        float field = 30.0f;
        ini.readFloat("T", c.key, field);
        EXPECT_EQ(field, c.expected) << c.key;
    }
}

TEST(SplitList, TrimsItemsAndDropsOnlyTrailingEmptyOnes) {
    EXPECT_EQ(splitList(" 1, grass ,0,detail"), (std::vector<std::string>{"1", "grass", "0", "detail"}));
    // The empty item between a and b stays because b follows it.
    EXPECT_EQ(splitList("a,,b, ,"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitList("").empty());
    EXPECT_TRUE(splitList(" , ").empty());
}

}  // namespace
}  // namespace qvt::hood
