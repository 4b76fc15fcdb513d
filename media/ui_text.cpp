/*
 * Converts between the small text forms the UI uses and the values behind them. The parsers for
 * attribute references share one path: parseCaptionRef and parseUiHexList both hand their text to
 * hexPair, which strips the braces and has hexNumber read each item, so they accept and reject the
 * same spellings. Malformed references come back as an empty optional, malformed Unicode as a
 * replacement character, and neither raises an error. The functions keep no state between calls.
 */
#include "media/ui_text.h"

#include <charconv>
#include <cstdio>

#include "res/resource_index.h"

namespace qvt {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole item has to be digits: from_chars stops at the first other character, and the check on
// its end pointer then rejects the item. A number above 32 bits fails through its error code.
std::optional<uint32_t> hexNumber(std::string_view item) {
    item = trimBlanks(item);
    // The prefix goes only when something follows it, so a bare "0x" stays whole and fails at the
    // "x".
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item.remove_prefix(2);
    if (item.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value, 16);
    if (ec != std::errc() || end != item.data() + item.size()) return std::nullopt;
    return value;
}

std::optional<std::pair<uint32_t, uint32_t>> hexPair(std::string_view value) {
    value = trimBlanks(value);
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto first = hexNumber(value.substr(0, comma));
    // The second item runs to the closing brace, so a third one makes it fail: "{1,2,3}" leaves
    // "2,3", where parsing stops at the comma.
    const auto second = hexNumber(value.substr(comma + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace

std::u32string utf8ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // The range the second byte must lie in rules out overlongs, surrogates and values
        // above U+10FFFF at the first byte they show in.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence, so
            // it is replaced alone.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        for (int k = 1; k < length; ++k, ++j) {
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (j >= n || s[j] < lo || s[j] > hi) {
                valid = false;
                break;
            }
            cp = cp << 6 | (s[j] & 0x3F);
        }
        out.push_back(valid ? cp : kReplacement);
        // After a failure j is at the byte that did not fit, which is then read as a new lead. E2
        // 82 41 gives U+FFFD and then "A", so the letter is not swallowed.
        i = j;
    }
    return out;
}

std::string utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Continuation bytes are 10xxxxxx, hence the mask. For "é", C3 A9, the loop drops A9 and the last
// line drops the lead C3.
void eraseLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

void appendTypedText(std::string& text, std::string_view typed, size_t limit) {
    // Control bytes are filtered out first, so that they neither count against the limit nor split
    // a character. Bytes from 0x80 up pass, as they belong to multi-byte characters.
    std::string kept;
    for (const char c : typed) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte != 0x7F) kept.push_back(c);
    }
    size_t i = 0;
    while (i < kept.size()) {
        size_t end = i + 1;
        while (end < kept.size() && (static_cast<uint8_t>(kept[end]) & 0xC0) == 0x80) ++end;
        // Stops at the first character that does not fit instead of skipping it; otherwise a
        // shorter one after it could slip in and the field would hold text with a gap.
        if (text.size() + (end - i) > limit) break;
        text.append(kept, i, end - i);
        i = end;
    }
}

std::string formatMoney(int64_t amount) {
    // Through the unsigned magnitude, so that the most negative amount has one too.
    uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (amount < 0) out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes where the number of digits left is a multiple of three. With the seven digits
        // of 1234567 that is at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(digits[i]);
    }
    return out;
}

std::string formatAreaString(int32_t a, int32_t b, int32_t c, int32_t d) {
    // Four numbers of at most 11 characters, three commas, two brackets and the final zero need 50
    // bytes, so nothing is cut.
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", a, b, c, d);
    return text;
}

// The results lie between 0x7F000000 and 0x7FFFFFFF; names whose hashes agree in the low 24 bits
// share an id.
uint32_t uiResourceId(std::string_view name) { return (nameInstanceId(name) & 0xFFFFFF) | 0x7F000000; }

std::optional<UiStringRef> parseCaptionRef(std::string_view value) {
    const auto pair = hexPair(value);
    if (!pair) return std::nullopt;
    // The text has the group first but the struct starts with the instance, so the order changes
    // here. "{a,70003}" gives instance 7, group 0xA, index 3.
    return UiStringRef{pair->second >> 16, pair->first, pair->second & 0xFFFF};
}

std::optional<ResourceKey> parseUiHexList(std::string_view value, uint32_t type) {
    const auto pair = hexPair(value);
    if (!pair) return std::nullopt;
    return ResourceKey{type, pair->first, pair->second, 0};
}

}  // namespace qvt
