/*
 * Checks the reading of text settings: loading a file whole, lower-casing and splitting a line
 * into tokens. A token is a text, from a bare word or a quoted string, or a list of floats from
 * brackets. Texts become numbers only when number() or floats() is called, so a bad number throws
 * there, while an unclosed bracket or quote already throws in tokenizeConfig.
 */
#include "res/text_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using Kind = ConfigToken::Kind;

TEST(TokenizeConfig, WordsListsAndQuotedStrings) {
    // Commas and spaces both separate list items, and the whole bracket becomes one token.
    const auto tokens = tokenizeConfig("zoom 2 (10, 20 ,30)");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].kind, Kind::Text);
    EXPECT_EQ(tokens[0].text, "zoom");
    EXPECT_EQ(tokens[1].text, "2");
    EXPECT_EQ(tokens[2].kind, Kind::List);
    EXPECT_EQ(tokens[2].numbers, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(tokens[2].text, "");

    // The # inside the quotes belongs to the text; the one after them starts a comment.
    const auto quoted = tokenizeConfig("name \"a b # c\"  # note");
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[1].kind, Kind::Text);
    EXPECT_EQ(quoted[1].text, "a b # c");
}

TEST(TokenizeConfig, TokenBoundaries) {
    struct Case {
        std::string_view line;
        std::vector<std::string> texts;  // "()" marks a list
    };
    // A closing bracket or a quote inside a word is ordinary text, while an opening bracket or a #
    // ends the word even without a space.
    const Case cases[] = {
        {"key)value", {"key)value"}},
        {"ab\"cd", {"ab\"cd"}},
        {"size(1 2)", {"size", "()"}},
        {"a#b", {"a"}},
        {"  \t\r\n", {}},
        {"# all comment", {}},
        {"x\ny", {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const auto tokens = tokenizeConfig(c.line);
        ASSERT_EQ(tokens.size(), c.texts.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind == Kind::List ? "()" : tokens[i].text, c.texts[i]);
        }
    }
}

TEST(TokenizeConfig, ListsStopAtTheFirstNonNumber) {
    const auto empty = tokenizeConfig("( )");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].numbers.empty());
    // An empty list gives 0 instead of an error.
    EXPECT_EQ(empty[0].number(), 0.0f);
    // The list ends at x, and the 2 after it is dropped without an error.
    EXPECT_EQ(tokenizeConfig("(1 x 2)")[0].numbers, (std::vector<float>{1}));
}

TEST(TokenizeConfig, UnclosedTokensThrowEvenBeforeAComment) {
    // Inside an open bracket # starts no comment, so the bracket after "later" still closes the
    // list.
    EXPECT_EQ(test::errorText([] { tokenizeConfig("zoom (1 2 # later)"); }), "(no error)");
    EXPECT_EQ(test::errorText([] { tokenizeConfig("zoom (1 2 # note"); }), "config: unterminated '('");
    EXPECT_EQ(test::errorText([] { tokenizeConfig("name \"abc # note"); }), "config: unterminated string");
}

TEST(ConfigToken, NumbersOfTextAndLists) {
    // Leading spaces are skipped and conversion stops at the x, as with std::stof.
    const ConfigToken text{Kind::Text, " 2.5xyz", {}};
    EXPECT_EQ(text.number(), 2.5f);
    EXPECT_EQ(text.floats(), (std::vector<float>{2.5f}));
    const ConfigToken list{Kind::List, "", {3, 4}};
    EXPECT_EQ(list.number(), 3.0f);
    EXPECT_EQ(list.floats(), (std::vector<float>{3, 4}));
    // Unlike an empty list, text that doesn't start with a number throws.
    for (const ConfigToken& bad : {ConfigToken{Kind::Text, "abc", {}}, ConfigToken{Kind::Text, "", {}}}) {
        EXPECT_EQ(test::errorText<std::invalid_argument>([&] { bad.number(); }), "invalid stof argument");
        EXPECT_EQ(test::errorText<std::invalid_argument>([&] { bad.floats(); }), "invalid stof argument");
    }
    // Beyond the largest float, about 3.4e38; this has its own exception type, apart from text
    // that is no number.
    const ConfigToken huge{Kind::Text, "1e99", {}};
    EXPECT_EQ(test::errorText<std::out_of_range>([&] { huge.number(); }), "stof argument out of range");
    EXPECT_EQ(test::errorText<std::out_of_range>([&] { huge.floats(); }), "stof argument out of range");
    EXPECT_TRUE(std::isnan(ConfigToken{Kind::Text, "nan", {}}.number()));
}

TEST(TextConfig, LowerCaseAndMissingFile) {
    EXPECT_EQ(toLower("MaxVersion() ABC"), "maxversion() abc");
    EXPECT_EQ(toLower("\xC9t\xE9"), "\xC9t\xE9");  // bytes above 127 stay as they are
    EXPECT_EQ(test::errorText([] { readTextFile("/nonexistent/quolvet/cameras.txt"); }),
              "cannot open /nonexistent/quolvet/cameras.txt");
}

TEST(TextConfig, ReadsFilesWholeAndRefusesFolders) {
    test::TempDir dir("qvt-text");
    // Carriage returns, the zero byte and the last line break must come back unchanged, so the
    // length is given explicitly here.
    const std::string bytes("a\r\nb\0c\n", 7);
    EXPECT_EQ(readTextFile(dir.write("t.txt", bytes)), bytes);
    EXPECT_EQ(readTextFile(dir.write("empty.txt", "")), "");
    // A folder gives the same error as a missing file, not an empty text.
    EXPECT_EQ(test::errorText([&] { readTextFile(dir.path()); }), "cannot open " + dir.path().string());
}

// A device never ends (or blocks, like a FIFO); reading it whole would not return.
TEST(TextConfig, RefusesFilesThatAreNotRegular) {
    if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
    EXPECT_EQ(test::errorText([] { readTextFile("/dev/zero"); }), "cannot open /dev/zero");
}

}  // namespace
}  // namespace qvt
