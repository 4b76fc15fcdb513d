/*
 * Turns the bytes of a TXTR into mip levels, and one level into RGBA pixels. loadTextureMips
 * parses the container and fills each level from its own bytes or from a LIFO found through the
 * index. loadTextureImage then hands the first level to decodeTexturePixels, which copies rgba8
 * unchanged and sends the DXT formats to decodeBlocks, where the palette and alpha helpers unpack
 * one 4x4 block at a time. No state is kept between calls.
 */
#include "scene/texture.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "scene/lifo.h"
#include "scene/txtr.h"

namespace qvt {
namespace {

using Color = std::array<uint8_t, 4>;

// Repeating the top bits makes full intensity reach 255: red 31 gives 248 | 7 = 255, and red 16
// gives 128 | 4 = 132.
Color widen565(uint16_t v) {
    const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4), static_cast<uint8_t>(b << 3 | b >> 2), 255};
}

// The first argument weighs double, so order matters: third(255, 0) is 170 and third(0, 255) is
// 85.
uint8_t third(uint32_t a, uint32_t b) { return static_cast<uint8_t>((2 * a + b + 1) / 3); }

// The four colours of a colour block; three-colour mode only where DXT1 allows it.
std::array<Color, 4> colorPalette(const uint8_t* block, bool threeColorMode) {
    const uint16_t c0 = loadU16(block), c1 = loadU16(block + 2);
    const Color a = widen565(c0), b = widen565(c1);
    std::array<Color, 4> colors{a, b, {}, {}};
    // The raw 16-bit values are compared, not the widened colours; equal endpoints in DXT1
    // therefore select the three-colour mode.
    if (!threeColorMode || c0 > c1) {
        for (int c = 0; c < 3; ++c) {
            colors[2][c] = third(a[c], b[c]);
            colors[3][c] = third(b[c], a[c]);
        }
        colors[2][3] = colors[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c) colors[2][c] = static_cast<uint8_t>((a[c] + b[c] + 1) / 2);
        colors[2][3] = 255;
        colors[3] = {0, 0, 0, 0};
    }
    return colors;
}

// The sixteen alphas of a DXT5 alpha block, row by row.
std::array<uint8_t, 16> interpolatedAlpha(const uint8_t* block) {
    const uint32_t a0 = block[0], a1 = block[1];
    std::array<uint8_t, 8> values{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    // The order of the endpoints selects the mode. With 255 and 0 the blends run from 219 down to
    // 36; with 0 and 255 the first blend is 51, and fixed 0 and 255 fill the last two entries.
    if (a0 > a1) {
        for (uint32_t k = 1; k <= 6; ++k) values[k + 1] = static_cast<uint8_t>(((7 - k) * a0 + k * a1 + 3) / 7);
    } else {
        for (uint32_t k = 1; k <= 4; ++k) values[k + 1] = static_cast<uint8_t>(((5 - k) * a0 + k * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    // The 48 index bits are joined low byte first because a 3-bit index can straddle bytes: pixel
    // 2 uses bits 6 to 8.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
    std::array<uint8_t, 16> alpha{};
    for (int i = 0; i < 16; ++i) alpha[i] = values[bits >> (3 * i) & 7];
    return alpha;
}

std::array<uint8_t, 16> explicitAlpha(const uint8_t* block) {
    std::array<uint8_t, 16> alpha{};
    // The low nibble comes first, and times 17 maps 0..15 onto 0..255: byte 0xA3 gives 51, then
    // 170.
    for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>((block[i / 2] >> (i % 2 * 4) & 15) * 17);
    return alpha;
}

// Nothing here checks lengths: the input must hold every whole block and image.pixels must already
// have its full size.
void decodeBlocks(TextureFormat format, RgbaImage& image, const uint8_t* in) {
    const uint32_t blockBytes = format == TextureFormat::dxt1 ? 8 : 16;
    // In 64 bits: a side near the int32 limit beside one of 0 holds no pixels but must
    // not overflow.
    const int64_t across = (int64_t{image.width} + 3) / 4, down = (int64_t{image.height} + 3) / 4;
    for (int64_t by = 0; by < down; ++by) {
        for (int64_t bx = 0; bx < across; ++bx, in += blockBytes) {
            // DXT3 and DXT5 blocks start with 8 bytes of alpha, and the colour block follows.
            const uint8_t* colorBlock = format == TextureFormat::dxt1 ? in : in + 8;
            const std::array<Color, 4> colors = colorPalette(colorBlock, format == TextureFormat::dxt1);
            std::array<uint8_t, 16> alpha{};
            if (format == TextureFormat::dxt3) alpha = explicitAlpha(in);
            if (format == TextureFormat::dxt5) alpha = interpolatedAlpha(in);
            const uint32_t indices = loadU32(colorBlock + 4);
            for (int i = 0; i < 16; ++i) {
                const int64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // A 5x5 image takes 2x2 blocks, and the last one contributes a single pixel.
                if (x >= image.width || y >= image.height) continue;
                Color c = colors[indices >> (2 * i) & 3];
                if (format != TextureFormat::dxt1) c[3] = alpha[i];
                std::copy(c.begin(), c.end(), image.pixels.data() + static_cast<size_t>(y * image.width + x) * 4);
            }
        }
    }
}

}  // namespace

RgbaImage decodeTexturePixels(TextureFormat format, int32_t width, int32_t height, std::span<const uint8_t> bytes) {
    const std::string what = textureFormatName(format) + " " + std::to_string(width) + "x" + std::to_string(height);
    if (!isTextureFormat(static_cast<uint32_t>(format))) throw FormatError(what + ": unknown format");
    // Must precede the casts below, which would turn a negative side into a huge unsigned one.
    if (width < 0 || height < 0) throw FormatError(what + ": bad size");
    const uint64_t expected = textureLevelBytes(format, static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    if (bytes.size() < expected) {
        throw FormatError(what + ": expected " + std::to_string(expected) + " bytes, got " + std::to_string(bytes.size()));
    }
    // Allocated only after the length check, so a large size with too few bytes fails first.
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    if (format == TextureFormat::rgba8) {
        std::copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(expected), image.pixels.begin());
    } else {
        decodeBlocks(format, image, bytes.data());
    }
    return image;
}

TextureMips loadTextureMips(std::span<const uint8_t> bytes, const ResourceIndex* index) {
    Txtr texture = parseTxtr(bytes);
    TextureMips mips;
    mips.format = texture.format;
    mips.levels.reserve(texture.levels.size());
    for (size_t i = 0; i < texture.levels.size(); ++i) {
        TxtrLevel& stored = texture.levels[i];
        TextureLevel& level = mips.levels.emplace_back();
        level.format = texture.format;
        // Each level halves the sides but stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        level.width = std::max(1u, texture.width >> i);
        level.height = std::max(1u, texture.height >> i);
        if (stored.lifo.empty()) {
            level.bytes = std::move(stored.bytes);
            continue;
        }
        const std::string what = "TXTR: level " + std::to_string(i) + ": LIFO \"" + stored.lifo + "\"";
        if (!index) throw FormatError(what + " needs a resource index");
        std::optional<ResourceRef> ref;
        try {
            ref = index->findByName(stored.lifo, type::LIFO);
        } catch (const std::logic_error&) {  // a name whose group prefix does not parse
            throw FormatError(what + " is not a resource name");
        }
        if (!ref) throw FormatError(what + " not found");
        // Rethrown so that the message names the level and LIFO; other exception types pass
        // through unchanged.
        try {
            level.bytes = parseLifo(index->readEntry(*ref));
        } catch (const FormatError& e) {
            throw FormatError(what + ": " + e.what());
        }
    }
    return mips;
}

RgbaImage loadTextureImage(std::span<const uint8_t> bytes, const ResourceIndex* index) {
    // Every level is loaded although one is decoded, so a missing LIFO of a smaller level fails
    // the whole image.
    const TextureMips mips = loadTextureMips(bytes, index);
    const TextureLevel& top = mips.levels.front();
    return decodeTexturePixels(top.format, static_cast<int32_t>(top.width), static_cast<int32_t>(top.height), top.bytes);
}

RgbaImage loadTextureImage(const ResourceIndex& index, const ResourceKey& key) {
    const std::optional<std::vector<uint8_t>> bytes = index.load(key);
    if (!bytes) throw FormatError("TXTR not found");
    return loadTextureImage(*bytes, &index);
}

}  // namespace qvt
