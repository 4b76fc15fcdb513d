// Textures as pictures: a TXTR's levels with those kept in LIFO resources fetched, and a
// level's pixels decoded to RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/image.h"
#include "res/resource_key.h"
#include "scene/texture_format.h"

namespace qvt {

class ResourceIndex;

struct TextureLevel {
    TextureFormat format = TextureFormat::rgba8;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes = {};
};

struct TextureMips {
    TextureFormat format = TextureFormat::rgba8;
    std::vector<TextureLevel> levels = {};  // largest first
};

// The levels of a TXTR. A level held in a LIFO is looked up by name in the index;
// without an index, or when the index has no such LIFO, FormatError.
TextureMips loadTextureMips(std::span<const uint8_t> bytes, const ResourceIndex* index);

// One level as RGBA. DXT by the BC1 to BC3 definitions: DXT1 in three-colour mode (c0 <=
// c1) has transparent black for index 3, DXT3 and DXT5 colours are always four-colour,
// DXT5 alpha has its eight- and six-value modes. 5-6-5 colours widen by repeating their
// top bits; blends round to nearest: (2 c0 + c1 + 1) / 3, (c0 + c1 + 1) / 2, and for
// alpha ((7 - k) a0 + k a1 + 3) / 7 and ((5 - k) a0 + k a1 + 2) / 5. Sizes not a multiple
// of 4 use whole blocks and drop what lies outside. Bytes past the level's are ignored;
// too few throw FormatError "<format> <w>x<h>: expected N bytes, got M".
RgbaImage decodeTexturePixels(TextureFormat format, int32_t width, int32_t height, std::span<const uint8_t> bytes);

// The largest level of a TXTR, decoded.
RgbaImage loadTextureImage(std::span<const uint8_t> bytes, const ResourceIndex* index);
// The TXTR of that key in the index; FormatError "TXTR not found" when it has none.
RgbaImage loadTextureImage(const ResourceIndex& index, const ResourceKey& key);

}  // namespace qvt
