// BMP by hand: the Windows and OS/2 headers, 1 to 32 bits a pixel, palettes, bit fields
// and RLE, rows stored bottom-up or top-down.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "media/image_decoders.h"
#include "res/byte_reader.h"

namespace qvt::image_internal {
namespace {

// The values are those stored in the header's compression field, so they must not be renumbered.
enum Compression : uint32_t { rgb = 0, rle8 = 1, rle4 = 2, bitFields = 3, alphaBitFields = 6 };

using Color = std::array<uint8_t, 4>;
// Stands in for a pixel whose index lies beyond the palette.
constexpr Color kOpaqueBlack{0, 0, 0, 255};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    // The mask 0x7C00 gives shift 10 and maximum 31. A zero mask means the channel is absent and
    // leaves maximum at 0, so the call operator has to return before it divides.
    uint32_t mask = 0;
    int shift = 0;
    uint64_t maximum = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        maximum = m >> shift;
    }
    uint8_t operator()(uint32_t pixel, uint8_t absent) const {
        if (mask == 0) return absent;
        const uint64_t value = (pixel & mask) >> shift;
        // Rounds to the nearest value: 16 of 31 becomes (4080 + 15) / 31 = 132, and 31 becomes
        // 255. The 64-bit type matters for wide masks, where value * 255 no longer fits 32 bits.
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

// The header forms reduced to one set of fields. Sizes are 64-bit so that the lowest 32-bit height
// can be negated without overflow.
struct Header {
    int64_t width = 0;
    int64_t height = 0;  // negative: rows top-down
    uint32_t bitsPerPixel = 0;
    uint32_t compression = rgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    bool coreHeader = false;  // the OS/2 form: 16-bit sizes, 3-byte palette entries
};

// Reads the file and info headers and leaves the reader at the palette. Whatever it returns has a
// known bit depth, a compression that fits that depth, a positive width and a nonzero height; the
// decoders rely on this and do not test again.
Header readHeader(ByteReader& r) {
    r.skip(14);
    const uint64_t infoStart = r.offset;
    const uint32_t infoSize = r.readU32();
    Header h;
    if (infoSize == 12) {
        h.coreHeader = true;
        h.width = r.readU16();
        h.height = r.readU16();
        r.skip(2);  // planes
        h.bitsPerPixel = r.readU16();
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108 || infoSize == 124) {
        h.width = r.readI32();
        h.height = r.readI32();
        r.skip(2);  // planes
        h.bitsPerPixel = r.readU16();
        h.compression = r.readU32();
        r.skip(12);  // image size, resolution
        h.colorsUsed = r.readU32();
        r.skip(4);  // important colours
        // The OS/2 header of 64 bytes numbers its compressions otherwise.
        if (infoSize == 64 && h.compression > rle4) throw FormatError("unsupported BMP compression");
        // In the 64-byte form these words are not masks, but its compression is at most rle4 here,
        // and the masks are used for bit fields alone.
        if (infoSize >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = r.readU32();
            if (infoSize >= 56) h.masks[3] = r.readU32();
        }
    } else {
        throw FormatError("bad BMP header size " + std::to_string(infoSize));
    }
    // Goes by the declared size, so trailing fields that were not read, as in the 108 and 124 byte
    // forms, are not taken for palette entries.
    r.seek(infoStart + infoSize);
    // With the 40-byte header the masks come after it instead of inside it. Reading them here also
    // moves the reader on to where a palette would start.
    if (infoSize == 40 && (h.compression == bitFields || h.compression == alphaBitFields)) {
        for (int i = 0; i < 3; ++i) h.masks[i] = r.readU32();
        if (h.compression == alphaBitFields) h.masks[3] = r.readU32();
    }

    switch (h.bitsPerPixel) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: throw FormatError("unsupported BMP bit depth " + std::to_string(h.bitsPerPixel));
    }
    // RLE is tied to its own depth and bit fields to 16 or 32 bits; plain rows go with every depth
    // accepted above.
    const bool fits = h.compression == rgb || (h.compression == rle8 && h.bitsPerPixel == 8) ||
                      (h.compression == rle4 && h.bitsPerPixel == 4) ||
                      ((h.compression == bitFields || h.compression == alphaBitFields) &&
                       (h.bitsPerPixel == 16 || h.bitsPerPixel == 32));
    if (!fits) {
        throw FormatError("unsupported BMP compression " + std::to_string(h.compression) + " at " +
                          std::to_string(h.bitsPerPixel) + " bits");
    }
    if (h.width <= 0 || h.height == 0) throw FormatError("bad BMP size");
    return h;
}

// Writers disagree on how many entries a palette has; it never reaches into the pixels.
std::vector<Color> readPalette(ByteReader& r, const Header& h, uint32_t pixelOffset) {
    std::vector<Color> palette;
    if (h.bitsPerPixel > 8) return palette;
    const uint32_t most = 1u << h.bitsPerPixel;
    const uint32_t entrySize = h.coreHeader ? 3 : 4;
    // Zero means a full palette. A larger count than the depth can index is cut: 300 at 8 bits
    // becomes 256.
    uint64_t count = h.colorsUsed == 0 ? most : std::min(h.colorsUsed, most);
    // With the reader at 54, pixels at 118 and 4-byte entries, at most 16 entries remain. The
    // comparison first keeps the unsigned subtraction from wrapping; when the pixels are said to
    // start earlier, the count is left as it is.
    if (pixelOffset >= r.offset) count = std::min<uint64_t>(count, (pixelOffset - r.offset) / entrySize);
    r.require(count * entrySize);
    palette.resize(count);
    for (Color& c : palette) {
        // The file order is blue, green, red. Separate declarators are evaluated left to right, so
        // the three reads happen in that order.
        const uint8_t b = r.readU8(), g = r.readU8(), red = r.readU8();
        if (!h.coreHeader) r.skip(1);
        c = {red, g, b, 255};
    }
    return palette;
}

// Turns a row number in file order into its place in the image, so the decoders can count upwards
// for both layouts. In a bottom-up image 4 rows high, file row 0 lands on row 3. The row must lie
// within the image, as nothing is checked here, and the image must outlive this object.
class Rows {
public:
    Rows(RgbaImage& image, bool topDown) : image_(image), topDown_(topDown) {}
    uint8_t* row(int64_t fileRow) {
        const int64_t y = topDown_ ? fileRow : image_.height - 1 - fileRow;
        return image_.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image_.width) * 4;
    }

private:
    RgbaImage& image_;
    bool topDown_;
};

void put(uint8_t* p, const Color& c) { std::copy(c.begin(), c.end(), p); }

// A palette may be shorter than the depth allows, so the index is tested for each pixel.
Color paletteColor(const std::vector<Color>& palette, uint32_t index) {
    return index < palette.size() ? palette[index] : kOpaqueBlack;
}

// Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
// bytes.
uint64_t strideOf(const Header& h) { return (static_cast<uint64_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4; }

// The bytes of uncompressed rows; the last row may go without its padding.
uint64_t uncompressedBytes(const Header& h, int64_t height) {
    // Three such rows of 5 pixels need 2 * 16 + 15 = 47 bytes. The height must be at least 1, or
    // the subtraction would go negative before the cast.
    return strideOf(h) * static_cast<uint64_t>(height - 1) + (static_cast<uint64_t>(h.width) * h.bitsPerPixel + 7) / 8;
}

void decodeUncompressed(ByteReader& r, const Header& h, const std::vector<Color>& palette, RgbaImage& image, Rows& rows) {
    const uint64_t stride = strideOf(h);
    const int64_t height = image.height;
    // This one check covers every read below, which goes through raw pointers without moving the
    // reader.
    r.require(uncompressedBytes(h, height));

    const bool masked = h.compression == bitFields || h.compression == alphaBitFields;
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    // Plain 16-bit pixels are 5-5-5. The top bit belongs to no channel, and the zero alpha mask
    // makes them opaque.
    if (!masked && h.bitsPerPixel == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint8_t* in = r.data + r.offset + static_cast<uint64_t>(fileRow) * stride;
        uint8_t* out = rows.row(fileRow);
        for (int64_t x = 0; x < h.width; ++x, out += 4) {
            switch (h.bitsPerPixel) {
                case 1: case 2: case 4: case 8: {
                    const uint64_t bit = static_cast<uint64_t>(x) * h.bitsPerPixel;
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 starts at bit
                    // 4 and is shifted by 8 - 4 - 4 = 0, which picks the low half of the byte.
                    const uint32_t shift = 8 - h.bitsPerPixel - bit % 8;
                    const uint32_t index = (in[bit / 8] >> shift) & ((1u << h.bitsPerPixel) - 1);
                    put(out, paletteColor(palette, index));
                    break;
                }
                case 16: case 32: {
                    if (h.bitsPerPixel == 32 && !masked) {
                        const uint8_t* p = in + x * 4;
                        put(out, {p[2], p[1], p[0], p[3]});
                        break;
                    }
                    const uint32_t pixel = h.bitsPerPixel == 16 ? loadU16(in + x * 2) : loadU32(in + x * 4);
                    // A colour without a mask reads as 0, a missing alpha as 255.
                    put(out, {red(pixel, 0), green(pixel, 0), blue(pixel, 0), alpha(pixel, 255)});
                    break;
                }
                case 24: {
                    const uint8_t* p = in + x * 3;
                    put(out, {p[2], p[1], p[0], 255});
                    break;
                }
            }
        }
    }
    // The fourth byte of plain 32-bit pixels is mostly unused and 0.
    if (h.bitsPerPixel == 32 && !masked) opaqueWhenAlphaAllZero(image);
}

// RLE8 and RLE4; pixels the stream skips stay transparent black.
void decodeRle(ByteReader& r, const Header& h, const std::vector<Color>& palette, RgbaImage& image, Rows& rows) {
    const bool four = h.compression == rle4;
    const int64_t width = image.width, height = image.height;
    int64_t x = 0, y = 0;
    auto set = [&](uint32_t index) {
        // x moves on even when nothing is drawn, so a run past the right edge is cut off and does
        // not spill into the next row.
        if (x < width && y < height) put(rows.row(y) + x * 4, paletteColor(palette, index));
        ++x;
    };
    // Each round consumes at least two bytes, so the loop ends with the rows, the end code or the
    // data.
    while (y < height) {
        const uint8_t count = r.readU8();
        const uint8_t code = r.readU8();
        if (count > 0) {
            // An RLE4 run alternates the two halves of its byte, high half first: count 5 with
            // code 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) set(four ? (i % 2 ? code & 0x0F : code >> 4) : code);
            continue;
        }
        switch (code) {
            case 0: x = 0, ++y; break;      // end of line
            case 1: return;                 // end of bitmap
            case 2:                         // move right and up
                // Both offsets are relative and unsigned, so the position never goes back. A move
                // beyond the last row ends the loop.
                x += r.readU8();
                y += r.readU8();
                break;
            default: {                      // `code` literal pixels, padded to a 16-bit boundary
                // Five RLE4 pixels take 3 bytes and are padded to 4. The check includes the
                // padding, so the skip after the loop stays within the checked bytes.
                const uint32_t bytes = four ? (code + 1u) / 2 : code;
                const uint64_t start = r.require(bytes + bytes % 2);
                for (uint32_t i = 0; i < code; ++i) {
                    const uint8_t b = r.data[start + (four ? i / 2 : i)];
                    set(four ? (i % 2 ? b & 0x0F : b >> 4) : b);
                }
                r.skip(bytes + bytes % 2);
            }
        }
    }
}

}  // namespace

// Checks come before memory is taken: the size limits first, then, for plain rows, that the data
// is really there. The image is allocated after that, so a short file claiming a huge size fails
// early.
RgbaImage decodeBmp(std::span<const uint8_t> bytes) {
    ByteReader r(bytes.data(), bytes.size());
    // The pixel offset is loaded straight from the bytes, without the reader, so the 14 bytes must
    // be known to exist.
    r.require(14);
    const uint32_t pixelOffset = loadU32(bytes.data() + 10);
    const Header h = readHeader(r);
    const std::vector<Color> palette = readPalette(r, h, pixelOffset);

    const int64_t height = h.height < 0 ? -h.height : h.height;
    const bool rle = h.compression == rle8 || h.compression == rle4;
    checkImageSize(h.width, height);
    r.seek(pixelOffset);
    // RLE can skip whole rows in a few bytes, so only plain rows are known to need data.
    if (!rle) r.require(uncompressedBytes(h, height));
    RgbaImage image = allocateImage(h.width, height);
    Rows rows(image, h.height < 0);
    if (rle) {
        decodeRle(r, h, palette, image, rows);
    } else {
        decodeUncompressed(r, h, palette, image, rows);
    }
    return image;
}

}  // namespace qvt::image_internal
