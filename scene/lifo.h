// LIFO, one texture level kept apart from its TXTR. The layout is the engine's own:
// u32 byte count, then the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qvt {

// Throws FormatError "LIFO: ..." when the count is past the data or bytes are left.
std::vector<uint8_t> parseLifo(std::span<const uint8_t> bytes);
std::vector<uint8_t> writeLifo(std::span<const uint8_t> levelBytes);

}  // namespace qvt
