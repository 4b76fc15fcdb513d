/*
 * Appends values to a byte vector by shifting out the lowest byte first, so the result does not
 * depend on the host's byte order. The strings written here read back through ByteReader's
 * readFixedString and readVarString.
 */
#include "res/byte_writer.h"

#include <algorithm>
#include <bit>

namespace qvt {

void appendU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void appendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendF32(std::vector<uint8_t>& out, float value) { appendU32(out, std::bit_cast<uint32_t>(value)); }

void appendBytes(std::vector<uint8_t>& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void appendFixedString(std::vector<uint8_t>& out, std::string_view text, size_t width) {
    const size_t kept = std::min(text.size(), width);
    appendBytes(out, text.substr(0, kept));
    // The cap on kept stops this subtraction from wrapping. Text that fills the field gets no
    // terminating zero.
    out.insert(out.end(), width - kept, 0);
}

void writeVarString(std::vector<uint8_t>& out, std::string_view text) {
    auto length = static_cast<uint32_t>(text.size());
    while (length >= 0x80) {
        // The cast keeps the low eight bits: 300 writes AC, then 300 >> 7 = 2 is written as the
        // last byte.
        out.push_back(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<uint8_t>(length));
    appendBytes(out, text);
}

}  // namespace qvt
