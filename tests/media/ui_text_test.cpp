/*
 * Checks the text helpers of the UI: UTF-8 decoding and encoding, typed input under a byte limit,
 * money and area formatting, and the parsers for references in braces. The decoder replaces bad
 * bytes and carries on, while the parsers give no result at all for text that is wrong in any
 * part.
 */
#include "media/ui_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "res/resource_index.h"

namespace qvt {
namespace {

TEST(Utf8ToUtf32, InvalidPartsBecomeOneReplacementEach) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // A sequence that starts well but is cut short becomes one replacement, so E2 82 gives one.
    // When the second byte is not allowed after its lead, each byte is replaced separately: E0 80
    // AF gives three. The literal "\xE2\x82" "A" is split because A would otherwise be read as
    // part of the hex escape.
    const Case cases[] = {
        {"ascii and multi-byte", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
        {"overlong two-byte", "\xC0\xAF!", U"\uFFFD\uFFFD!"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "ok\xE2\x82", U"ok\uFFFD"},
        {"cut by a new character", "\xE2\x82" "A", U"\uFFFDA"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF\xFE", U"\uFFFD\uFFFD"},
        {"empty", "", U""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf32(c.bytes), c.expected) << c.name;
    EXPECT_EQ(utf32ToUtf8(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// A field at its limit keeps whole characters: "é" is two bytes, and stray continuation
// bytes go with the byte before them; control bytes are dropped; Backspace takes a whole
// character.
TEST(TypedText, WholeCharactersWhileTheyFitAndBackspaceTakesOne) {
    // The limit counts bytes and may be reached exactly: 3 + 1 + 2 = 6 fits, 3 + 2 = 5 does not
    // fit in 4. Two stray continuation bytes count as one unit, so with a limit of 1 neither is
    // added.
    const struct {
        std::string start, typed;
        size_t limit;
        std::string expected;
    } cases[] = {
        {"ab", "c\x01\x7F" "d", 10, "abcd"},
        {"abc", "\xC3\xA9", 4, "abc"},     // é does not fit in the one byte left
        {"abc", "x\xC3\xA9", 6, "abcx\xC3\xA9"},
        {"", "\x80\x80", 1, ""},
        {"", "\x80\x80", 2, "\x80\x80"},
    };
    for (const auto& c : cases) {
        std::string text = c.start;
        appendTypedText(text, c.typed, c.limit);
        EXPECT_EQ(text, c.expected) << c.start << " + " << c.typed;
    }
    std::string text = "a\xC3\xA9";
    eraseLastCharacter(text);
    EXPECT_EQ(text, "a");
    // With no lead byte before them both bytes go in one step, and erasing from empty text does
    // nothing.
    std::string continuations = "\x80\x80";
    eraseLastCharacter(continuations);
    EXPECT_EQ(continuations, "");
    eraseLastCharacter(continuations);
    EXPECT_EQ(continuations, "");
}

// The minus sign takes no part in the grouping. The lowest int64_t is included because its
// magnitude does not fit in an int64_t, so a plain negation would overflow.
TEST(FormatMoney, GroupsOfThreeWithAMinusSign) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},        {999, "999"}, {1000, "1.000"},          {-1234567, "-1.234.567"},
        {-999, "-999"},  {100000, "100.000"},
        {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(formatMoney(amount), text) << amount;
}

TEST(UiText, AreaStringAndResourceId) {
    EXPECT_EQ(formatAreaString(0, -5, 1280, 720), "(0,-5,1280,720)");
    const uint32_t id = uiResourceId("Build");
    // The top byte is fixed at 0x7F and the lower 24 bits come from the name hash, so names whose
    // hashes differ only in the top byte share an id.
    EXPECT_EQ(id & 0xFF000000u, 0x7F000000u);
    EXPECT_EQ(id & 0xFFFFFFu, nameInstanceId("Build") & 0xFFFFFFu);
    EXPECT_EQ(uiResourceId("build"), id);  // the name hash ignores case
}

TEST(ParseUiHexList, GroupAndInstanceInBraces) {
    EXPECT_EQ(parseUiHexList("{499db772,a9500615}", 0x856DDBAC), (ResourceKey{0x856DDBAC, 0x499DB772, 0xA9500615, 0}));
    // Digits are hexadecimal even without a prefix: 15 is 0x15, or 21. The type is not in the text
    // and comes from the second argument.
    EXPECT_EQ(parseUiHexList(" { 0x499DB772 , 15 } ", 7), (ResourceKey{7, 0x499DB772, 0x15, 0}));
    for (const char* bad : {"{499db772,zz}", "{499db772}", "{1,2,3}", "499db772,a9500615", "{,1}", "{1,}",
                            "{1ffffffff,1}", "{-1,2}", ""})
        EXPECT_EQ(parseUiHexList(bad, 1), std::nullopt) << bad;
}

TEST(ParseCaptionRef, GroupThenInstanceAndIndex) {
    // The low 16 bits are the index and the high 16 the instance, so 00850003 is string 3 of
    // instance 0x85.
    EXPECT_EQ(parseCaptionRef("{7fa7dc7c,00850003}"), (UiStringRef{0x85, 0x7FA7DC7C, 3}));
    EXPECT_EQ(parseCaptionRef("{1,ffff0000}"), (UiStringRef{0xFFFF, 1, 0}));
    for (const char* bad : {"", "12", "{1,2", "{1;2}", "{x,1}"}) EXPECT_EQ(parseCaptionRef(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace qvt
