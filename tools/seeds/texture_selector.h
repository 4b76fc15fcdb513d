// The first byte of a texture fuzz input: which reader takes the rest.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class TextureSelector : uint8_t {
    Txtr,    // a TXTR; its inline levels are decoded
    Lifo,    // a LIFO
    Pixels,  // a format byte, a width and a height byte, then the level's bytes
};

inline constexpr uint8_t kTextureSelectorCount = 3;

}  // namespace qvt::seeds
