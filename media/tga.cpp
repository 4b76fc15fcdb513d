// TGA by hand: colour-mapped, true-colour and grey images (types 1-3), their RLE forms
// (types 9-11), either origin. The format has no signature, so a file is taken as TGA
// only when its header is one this reader can decode.
#include <algorithm>
#include <array>
#include <vector>

#include "media/image_decoders.h"
#include "res/byte_reader.h"

namespace qvt::image_internal {
namespace {

// The header's fields hold the file's values unchanged. The two methods split imageType into a
// base kind in the low three bits and the run-length flag in bit 3, so type 10 (8 + 2) is true
// colour with packets.
struct Header {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    uint8_t baseType() const { return imageType & 7; }
    bool rle() const { return imageType & 8; }
};

// Reads bytes 0 to 17 without a length check, so the caller must have 18 bytes at hand;
// looksLikeTga tests that before calling. Bytes 8 to 11 are not read.
Header headerOf(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    Header h;
    h.idLength = p[0];
    h.colorMapType = p[1];
    h.imageType = p[2];
    h.mapFirst = loadU16(p + 3);
    h.mapLength = loadU16(p + 5);
    h.mapEntryBits = p[7];
    h.width = loadU16(p + 12);
    h.height = loadU16(p + 14);
    h.pixelBits = p[16];
    h.descriptor = p[17];
    return h;
}

bool colorBits(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

using Color = std::array<uint8_t, 4>;

// Copies the top bits into the low ones so the range ends meet: 31 becomes 248 | 7 = 255, 16
// becomes 128 | 4 = 132, and 0 stays 0.
uint8_t expand5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

// One colour of `bits` bits, stored little-endian as the format does (blue first).
Color readColor(const uint8_t* p, uint8_t bits, bool alphaBit) {
    switch (bits) {
        case 15: case 16: {
            const uint32_t v = loadU16(p);
            // Only a 16-bit colour whose file declares alpha takes it from the top bit; a 15-bit
            // one is opaque whatever that bit holds.
            const uint8_t a = bits == 16 && alphaBit ? ((v & 0x8000) ? 255 : 0) : 255;
            return {expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31), a};
        }
        case 24: return {p[2], p[1], p[0], 255};
        default: return {p[2], p[1], p[0], p[3]};
    }
}

}  // namespace

// Also sets the preconditions of decodeTga: a full header, a size that is not zero, and bit depths
// readColor can handle.
bool looksLikeTga(std::span<const uint8_t> bytes) {
    if (bytes.size() < 18) return false;
    const Header h = headerOf(bytes);
    if (h.colorMapType > 1 || (h.descriptor & 0xC0) != 0 || h.width == 0 || h.height == 0) return false;
    if (h.colorMapType == 1 && !colorBits(h.mapEntryBits)) return false;
    // Rejects type bytes with bits beyond the base type and the run-length flag: 18 has base type
    // 2, but is neither 2 nor 10.
    if (h.imageType != h.baseType() && h.imageType != (h.baseType() | 8)) return false;
    switch (h.baseType()) {
        // Here pixelBits is the width of an index into the map, not of a colour, hence 8 or 16
        // only.
        case 1: return h.colorMapType == 1 && h.mapLength > 0 && (h.pixelBits == 8 || h.pixelBits == 16);
        case 2: return colorBits(h.pixelBits);
        case 3: return h.pixelBits == 8 || h.pixelBits == 16;
        default: return false;
    }
}

RgbaImage decodeTga(std::span<const uint8_t> bytes) {
    const Header h = headerOf(bytes);
    ByteReader r(bytes.data(), bytes.size());
    r.skip(18 + uint64_t{h.idLength});
    // A 16-bit colour's top bit is alpha only when the descriptor says one bit of alpha.
    const bool alphaBit = (h.descriptor & 0x0F) != 0;

    std::vector<Color> map;
    // The map is read even for a true-colour or grey image that carries one, because the pixels
    // start after it.
    if (h.colorMapType == 1) {
        // Rounds up to whole bytes, so a 15-bit entry takes (15 + 7) / 8 = 2.
        const uint32_t entryBytes = (h.mapEntryBits + 7u) / 8;
        const uint64_t start = r.require(uint64_t{h.mapLength} * entryBytes);
        map.resize(h.mapLength);
        for (size_t i = 0; i < map.size(); ++i) map[i] = readColor(r.data + start + i * entryBytes, h.mapEntryBits, alphaBit);
        r.skip(uint64_t{h.mapLength} * entryBytes);
    }

    const uint32_t pixelBytes = (h.pixelBits + 7u) / 8;
    checkImageSize(h.width, h.height);
    const uint64_t total = uint64_t{h.width} * h.height;
    // Unpacked pixels have a known length, so short data is refused before the image is allocated.
    if (!h.rle()) r.require(total * pixelBytes);
    // A packet of 1 + pixelBytes bytes gives at most 128 pixels.
    if (h.rle() && total > r.remaining() / (1 + pixelBytes) * 128 + 128) throw FormatError("truncated");
    // Allocated only once the data could fill it. For packed 24-bit pixels with 400 bytes left,
    // the limit above is 400 / 4 * 128 + 128 = 12928 pixels.
    RgbaImage image = allocateImage(h.width, h.height);
    const uint8_t type = h.baseType();
    auto color = [&](const uint8_t* p) -> Color {
        switch (type) {
            case 1: {
                const uint32_t index = pixelBytes == 1 ? p[0] : loadU16(p);
                // The first test also keeps the subtraction from wrapping below zero. With
                // mapFirst 16 and four entries, index 18 picks map[2], while 15 and 20 give opaque
                // black.
                return index >= h.mapFirst && index - h.mapFirst < map.size() ? map[index - h.mapFirst]
                                                                              : Color{0, 0, 0, 255};
            }
            case 2: return readColor(p, h.pixelBits, alphaBit);
            // In a 16-bit grey pixel the second byte is the alpha; an 8-bit one is opaque.
            default: return {p[0], p[0], p[0], pixelBytes == 2 ? p[1] : uint8_t{255}};
        }
    };

    const bool topDown = h.descriptor & 0x20;
    const bool rightToLeft = h.descriptor & 0x10;
    const uint64_t width = h.width, height = h.height;
    // Takes the pixel's place in file order and turns it into a place in the top-down,
    // left-to-right image. In a 2 x 4 image stored bottom-up, i = 3 is file row 1, column 1, and
    // lands at y = 2, x = 1.
    auto store = [&](uint64_t i, const Color& c) {
        const uint64_t fileRow = i / width, fileColumn = i % width;
        const uint64_t y = topDown ? fileRow : height - 1 - fileRow;
        const uint64_t x = rightToLeft ? width - 1 - fileColumn : fileColumn;
        std::copy(c.begin(), c.end(), image.pixels.data() + (y * width + x) * 4);
    };

    if (!h.rle()) {
        const uint64_t start = r.require(total * pixelBytes);
        for (uint64_t i = 0; i < total; ++i) store(i, color(r.data + start + i * pixelBytes));
    } else {
        // Packets may run across rows; one that runs past the last pixel is cut there.
        for (uint64_t i = 0; i < total;) {
            const uint8_t packet = r.readU8();
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02 is
            // followed by 3 separate pixels.
            const uint64_t count = (packet & 0x7F) + 1u;
            if (packet & 0x80) {
                const Color c = color(r.data + r.require(pixelBytes));
                r.skip(pixelBytes);
                for (uint64_t k = 0; k < count && i < total; ++k) store(i++, c);
            } else {
                // The whole packet must be present, even when the loop below stops early at the
                // image's last pixel.
                const uint64_t start = r.require(count * pixelBytes);
                for (uint64_t k = 0; k < count && i < total; ++k) store(i++, color(r.data + start + k * pixelBytes));
                r.skip(count * pixelBytes);
            }
        }
    }
    // Many writers leave the fourth byte of 32-bit colours at 0 without meaning alpha.
    if ((type == 2 && h.pixelBits == 32) || (type == 1 && h.mapEntryBits == 32)) opaqueWhenAlphaAllZero(image);
    return image;
}

}  // namespace qvt::image_internal
