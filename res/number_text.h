// Numbers from text as the standard conversions read them (leading blanks, a sign and the
// longest valid prefix; what follows is ignored), failing with the full standard texts
// that libstdc++ shortens to the function's name: std::invalid_argument "invalid stod
// argument" and std::out_of_range "stod argument out of range", and so on for each.
#pragma once

#include <cstdint>
#include <string>

namespace qvt {

double parseStod(const std::string& text);
float parseStof(const std::string& text);
int parseStoi(const std::string& text);
long parseStol(const std::string& text);
// std::stoul in base 10, out of range also above 32 bits.
uint32_t parseStoulU32(const std::string& text);

}  // namespace qvt
