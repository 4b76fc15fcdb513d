#include "modes/buy/money_text.h"

namespace qvt {

std::string formatBuyMoney(int64_t amount) {
    // In 64 bits the magnitude of the smallest 32-bit amount still fits.
    const bool negative = amount < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const std::string digits = std::to_string(magnitude);
    std::string out = negative ? "-\xC2\xA7" : "\xC2\xA7";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace qvt
