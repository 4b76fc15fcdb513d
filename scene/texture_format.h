// The pixel formats of textures, and what one level of each holds.
#pragma once

#include <cstdint>
#include <string>

namespace qvt {

enum class TextureFormat : uint32_t { dxt1 = 1, dxt3 = 2, dxt5 = 3, rgba8 = 4 };

bool isTextureFormat(uint32_t value);
// "DXT1", "DXT3", "DXT5", "RGBA8"; "format N" for another value.
std::string textureFormatName(TextureFormat format);
// Bytes of one level: DXT in whole 4 by 4 blocks (8 bytes each for DXT1, 16 for the
// others), RGBA8 four bytes a pixel.
uint64_t textureLevelBytes(TextureFormat format, uint64_t width, uint64_t height);

}  // namespace qvt
