#include "res/hex_string.h"

namespace qvt {

std::string hexString(uint32_t value) {
    // By hand: a neighborhood labels every one of its thousands of records.
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string text = "0x";
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

}  // namespace qvt
