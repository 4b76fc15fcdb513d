// TXTR, a texture: its format, size and levels. The layout is the engine's own:
//   u32 format (TextureFormat); u32 width; u32 height; u32 level count;
//   then each level, largest first: u8 0 and u32 byte count and the bytes (held here),
//   or u8 1 and the varstring name of the LIFO resource that holds them.
// Level i is max(1, width >> i) by max(1, height >> i), all in the texture's format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scene/texture_format.h"

namespace qvt {

struct TxtrLevel {
    std::vector<uint8_t> bytes = {};
    std::string lifo = {};  // when not empty, the level's bytes are in the LIFO of this name

    friend bool operator==(const TxtrLevel&, const TxtrLevel&) = default;
};

struct Txtr {
    TextureFormat format = TextureFormat::rgba8;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<TxtrLevel> levels = {};

    friend bool operator==(const Txtr&, const Txtr&) = default;
};

// Sides above this are refused.
inline constexpr uint32_t kMaxTextureSide = 16384;

// Throws FormatError "TXTR: ..." for an unknown format, a size of 0 or above the limit,
// no levels or more than the size has, a bad level, or trailing bytes.
Txtr parseTxtr(std::span<const uint8_t> bytes);
std::vector<uint8_t> writeTxtr(const Txtr& texture);

}  // namespace qvt
