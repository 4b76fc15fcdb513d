// Money as buy and build mode show it: "§" and the digits grouped by three with ".", a
// leading "-" before a negative amount (1234567 is "§1.234.567", -15 is "-§15").
#pragma once

#include <cstdint>
#include <string>

namespace qvt {

std::string formatBuyMoney(int64_t amount);
// The design tool's price and funds texts: the same form.
inline std::string formatDesignCost(int64_t amount) { return formatBuyMoney(amount); }

}  // namespace qvt
