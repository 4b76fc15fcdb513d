// How the neighborhood readers print versions and instances in their messages and labels.
#pragma once

#include <cstdint>
#include <string>

namespace qvt::hood {

// "0x" and the upper-case hexadecimal digits without leading zeros: 0x1F, 0x0.
std::string hexText(uint32_t value);

}  // namespace qvt::hood
