// The game's messages for placement and build errors: STR# 137 of group 0x7FA7DC7C.
#pragma once

#include <cstdint>

namespace qvt::placement {

inline constexpr uint32_t kErrorTextGroup = 0x7FA7DC7C;
inline constexpr uint16_t kErrorTextInstance = 137;

// The 1-based entry of the table that says what went wrong for the code (its low byte, as
// the table holds bytes); 0 for the codes the game leaves silent, 1 (the generic message)
// for any other.
int errorTextIndex(int code);

}  // namespace qvt::placement
