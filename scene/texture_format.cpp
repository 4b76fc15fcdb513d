/*
 * Gives the texture formats their range check, their names and the byte size of one level.
 */
#include "scene/texture_format.h"

namespace qvt {

bool isTextureFormat(uint32_t value) { return value >= 1 && value <= 4; }

std::string textureFormatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::dxt1: return "DXT1";
        case TextureFormat::dxt3: return "DXT3";
        case TextureFormat::dxt5: return "DXT5";
        case TextureFormat::rgba8: return "RGBA8";
    }
    return "format " + std::to_string(static_cast<uint32_t>(format));
}

uint64_t textureLevelBytes(TextureFormat format, uint64_t width, uint64_t height) {
    // Each side is rounded up to whole blocks: 5 by 1 gives 2 * 1 blocks, so 16 bytes in DXT1. A 1
    // by 1 level still takes a whole block.
    const uint64_t blocks = (width + 3) / 4 * ((height + 3) / 4);
    switch (format) {
        case TextureFormat::dxt1: return blocks * 8;
        case TextureFormat::dxt3:
        case TextureFormat::dxt5: return blocks * 16;
        case TextureFormat::rgba8: return width * height * 4;
    }
    return 0;
}

}  // namespace qvt
