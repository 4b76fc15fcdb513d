// QFS (RefPack) compression of whole buffers: literal runs and back-references into the
// already decoded output, behind a 9-byte header. Failures throw QfsError.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvt {

class QfsError : public std::runtime_error {
public:
    explicit QfsError(const std::string& message) : std::runtime_error(message) {}
};

// True for a buffer longer than 8 bytes whose bytes 4 and 5 are 0x10 0xFB.
bool qfsIsStream(std::span<const uint8_t> bytes);
// The declared uncompressed size; "not a QFS stream" when qfsIsStream is false.
uint32_t qfsUncompressedSize(std::span<const uint8_t> bytes);
std::vector<uint8_t> qfsDecompress(std::span<const uint8_t> bytes);
// The whole stream, header included; "input too large for QFS" past 16777215 bytes.
std::vector<uint8_t> qfsCompress(std::span<const uint8_t> bytes);

}  // namespace qvt
