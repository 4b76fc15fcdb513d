// Little-endian appenders for the writers of resource bodies, and the varstring form:
// the byte length in 7-bit groups, lowest first, bit 7 set on every byte but the last,
// then the bytes. None of them fails.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvt {

void appendU8(std::vector<uint8_t>& out, uint8_t value);
void appendU16(std::vector<uint8_t>& out, uint16_t value);
void appendU32(std::vector<uint8_t>& out, uint32_t value);
void appendF32(std::vector<uint8_t>& out, float value);
void appendBytes(std::vector<uint8_t>& out, std::string_view bytes);
// The text in a field of `width` bytes, cut to the width and padded with zero bytes.
void appendFixedString(std::vector<uint8_t>& out, std::string_view text, size_t width);

void writeVarString(std::vector<uint8_t>& out, std::string_view text);

}  // namespace qvt
