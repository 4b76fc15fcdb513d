// Numbers in the game's texts, read as the game reads them.
#pragma once

#include <cstdint>
#include <string_view>

namespace qvt::hood {

// As strtoul with base 0 on a 32-bit long: decimal, "0x" hexadecimal or leading-zero
// octal after blanks and a sign; 0 when the text holds none or it is out of range.
uint32_t unsignedOr0(std::string_view text);

// As stoul in base 10 on a 32-bit long: std::invalid_argument "invalid stoul argument"
// without digits, std::out_of_range "stoul argument out of range" above 32 bits.
uint32_t decimalU32(std::string_view text);

}  // namespace qvt::hood
