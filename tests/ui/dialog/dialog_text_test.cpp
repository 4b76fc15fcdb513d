#include <gtest/gtest.h>

#include "media/ui_text.h"
#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Lines = std::vector<std::string>;

TEST(DialogText, WithoutFontsEveryCharacterIsSevenPixels) {
    test::DialogRig rig({}, {.fonts = false});
    EXPECT_EQ(rig->textWidth("GenDialogBody", "abc"), 21);
    EXPECT_EQ(rig->textWidth("GenDialogBody", "\xC3\xA3"), 7);
    EXPECT_EQ(rig->textWidth("GenDialogBody", "a\xFF" "b"), 21);  // the bad byte is one U+FFFD
    EXPECT_EQ(rig->lineHeight("GenDialogBody"), 16);
}

TEST(DialogText, WidthsAreTheFontsAtTheStylesSize) {
    test::DialogRig rig;
    const Font* font = rig.fonts->fontFor(rig.fonts->style("GenDialogBody"));
    ASSERT_NE(font, nullptr);
    const TextMetrics metrics = measureText(*font, utf8ToUtf32("Ol\xC3\xA1 mundo"), 14);
    EXPECT_EQ(rig->textWidth("GenDialogBody", "Ol\xC3\xA1 mundo"), static_cast<float>(metrics.width));
    EXPECT_EQ(rig->textWidth("0x0DA10002", "Ol\xC3\xA1 mundo"), static_cast<float>(metrics.width));  // by its id
    EXPECT_EQ(rig->lineHeight("GenDialogBody"), static_cast<float>(metrics.ascent + metrics.descent));
    EXPECT_EQ(rig->textWidth("NoSuchStyle", "abcd"), 28);
}

TEST(DialogText, TrimBlanksTakesSpacesAndTabsOnly) {
    EXPECT_EQ(trimBlanks(" \ta b \t"), "a b");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks(""), "");
    EXPECT_EQ(trimBlanks("\na\r"), "\na\r");
}

TEST(DialogText, Wrapping) {
    test::DialogRig rig({}, {.fonts = false});  // 7 pixels a character
    const struct {
        const char* text;
        float width;
        Lines lines;
    } cases[] = {
        {"one\n\n", 100, {"one"}},                 // trailing empty lines go
        {"\r\n", 100, {}},
        {"", 100, {}},
        {"aa bb cc", 35, {"aa bb", "cc"}},         // "aa bb" is 35, not wider
        {"aa bb cc", 34, {"aa", "bb", "cc"}},
        {"abcdefghij kl", 35, {"abcdefghij", "kl"}},  // a word wider than the line stands alone
        {"a\r\nb", 100, {"a", "b"}},
        {"a\n\nb", 100, {"a", "", "b"}},            // an empty paragraph inside stays
        {"a  b", 100, {"a  b"}},                   // two spaces make an empty word
        {"aaaa  b", 28, {"aaaa", "b"}},            // the empty word starts a line the next word takes
    };
    for (const auto& c : cases) EXPECT_EQ(rig->wrapText("x", c.text, c.width), c.lines) << c.text;
}

TEST(DialogText, LineStarts) {
    test::DialogRig rig({}, {.fonts = false});
    EXPECT_EQ(rig->lineStartOffset("x", "aa bb cc", 34, 0), 0u);
    EXPECT_EQ(rig->lineStartOffset("x", "aa bb cc", 34, 1), 3u);
    EXPECT_EQ(rig->lineStartOffset("x", "aa bb cc", 34, 2), 6u);
    EXPECT_EQ(rig->lineStartOffset("x", "aa bb cc", 34, 9), 8u);
    EXPECT_EQ(rig->lineStartOffset("x", "a\nb", 100, 1), 2u);
    // "\r" is dropped, but offsets count in the text as given.
    EXPECT_EQ(rig->lineStartOffset("x", "a\r\r bb", 14, 1), 4u);
    EXPECT_EQ(rig->lineStartOffset("x", "a\n", 100, 1), 2u);
    EXPECT_EQ(rig->lineStartOffset("x", "aaaa  b", 28, 1), 5u);
}

TEST(DialogText, Shortening) {
    test::DialogRig rig({}, {.fonts = false});
    EXPECT_EQ(rig->ellipsize("x", "abc", 21), "abc");
    EXPECT_EQ(rig->ellipsize("x", "abcdef", 35), "ab...");
    EXPECT_EQ(rig->ellipsize("x", "ab  cdef", 42), "ab...");  // the spaces before the cut go
    EXPECT_EQ(rig->ellipsize("x", "\xC3\xA3\xC3\xA3\xC3\xA3\xC3\xA3\xC3\xA3", 34), "\xC3\xA3...");  // whole characters
    EXPECT_EQ(rig->ellipsize("x", "abcdef", 10), "...");
}

}  // namespace
}  // namespace qvt
