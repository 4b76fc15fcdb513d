// The small text forms of the UI: UTF-8 decoding, money and area texts, UI resource ids
// and the references that UI-script attributes make to images and strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "res/resource_key.h"

namespace qvt {

// The code points of UTF-8 text. Each maximal invalid part (a stray continuation byte, an
// overlong form, a surrogate, a value above U+10FFFF, a sequence cut short) becomes one
// U+FFFD.
std::u32string utf8ToUtf32(std::string_view text);
// The code point as UTF-8; U+FFFD for a surrogate or a value above U+10FFFF.
std::string utf32ToUtf8(std::u32string_view text);

// Typing into a text field of at most `limit` bytes. Backspace takes the last character
// with its continuation bytes, never past the start. Typed text is appended without its
// control bytes, a whole character at a time while it fits, so the field stays valid UTF-8
// at the limit.
void eraseLastCharacter(std::string& text);
void appendTypedText(std::string& text, std::string_view typed, size_t limit);

// Digits grouped by three with "." between the groups, "-" before a negative amount:
// -1234567 is "-1.234.567".
std::string formatMoney(int64_t amount);

// "(a,b,c,d)" in decimal, the form of an "area" attribute.
std::string formatAreaString(int32_t a, int32_t b, int32_t c, int32_t d);

// The UI's id of a name: the low 24 bits of its name hash with 0x7F000000 set.
uint32_t uiResourceId(std::string_view name);

// An entry of a STR# table: its group, its instance and the entry, counted from 0.
struct UiStringRef {
    uint32_t instance = 0;
    uint32_t group = 0;
    uint32_t index = 0;
    friend bool operator==(const UiStringRef&, const UiStringRef&) = default;
};

// A "captionres" value: "{group,n}" in hexadecimal, n holding the table instance in its
// high 16 bits and the index in its low 16. Anything else gives none.
std::optional<UiStringRef> parseCaptionRef(std::string_view value);

// "{group,instance}" in hexadecimal (blanks and an "0x" allowed around and before each
// number) as the resource key of that type; none when the braces are missing, an item is
// not a 32-bit hexadecimal number or there are not exactly two.
std::optional<ResourceKey> parseUiHexList(std::string_view value, uint32_t type);

// One word of the word wrapping the UI's texts share: it starts an empty line; otherwise
// it joins the line after a blank, unless the line with it is too wide (tooWide of the
// candidate): then close() takes the line away (leaving it empty) and the word starts the
// next one. A word wider than any line stays alone on its line.
template <class Text, class TooWide, class Close>
void addWrappedWord(Text& line, std::basic_string_view<typename Text::value_type> word, TooWide&& tooWide, Close&& close) {
    if (line.empty()) {
        line = Text(word);
        return;
    }
    Text candidate = line;
    candidate += typename Text::value_type(' ');
    candidate += word;
    if (tooWide(candidate)) {
        close();
        line = Text(word);
    } else {
        line = std::move(candidate);
    }
}

}  // namespace qvt
