/*
 * Scans the leading number of a text into 32 bits, whatever the width of long. One shared scanner
 * skips blanks, takes a sign, settles the base and tells success from missing digits and overflow.
 * The two public functions differ in the base they ask for and in turning a failure into 0 or into
 * an exception.
 */
#include "modes/hood_world/numbers.h"

#include <stdexcept>

namespace qvt::hood {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Above every base used here, so any other character ends parse's digit loop.
    return 99;
}

enum class Parsed { ok, noDigits, outOfRange };

// The leading number in the base (0: by its prefix), its sign applied modulo 2^32.
Parsed parse(std::string_view text, int base, uint32_t& out) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 0) {
        base = 10;
        if (i < text.size() && text[i] == '0') {
            base = 8;
            // Without a hex digit after the x the prefix is not taken: "0xg" stays octal, yields 0
            // from its first digit and stops at the x.
            if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16) {
                base = 16;
                i += 2;
            }
        }
    }
    uint64_t value = 0;
    bool overflow = false;
    const size_t first = i;
    for (; i < text.size() && digitValue(text[i]) < base; ++i) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(text[i]));
        if (value > UINT32_MAX) {
            overflow = true;
            // Held at the maximum so that further digits cannot wrap the 64-bit product; the flag
            // still fails the parse.
            value = UINT32_MAX;
        }
    }
    if (i == first) return Parsed::noDigits;
    if (overflow) return Parsed::outOfRange;
    // Unsigned negation wraps, so "-1" gives 4294967295.
    out = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return Parsed::ok;
}

}  // namespace

uint32_t unsignedOr0(std::string_view text) {
    uint32_t value = 0;
    return parse(text, 0, value) == Parsed::ok ? value : 0;
}

uint32_t decimalU32(std::string_view text) {
    uint32_t value = 0;
    switch (parse(text, 10, value)) {
        case Parsed::ok: return value;
        case Parsed::noDigits: throw std::invalid_argument("invalid stoul argument");
        case Parsed::outOfRange: break;
    }
    throw std::out_of_range("stoul argument out of range");
}

}  // namespace qvt::hood
