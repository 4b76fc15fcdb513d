/*
 * Picks one image out of a cursor or icon file and turns its colour rows and one-bit mask into
 * RGBA. The directory is scanned with readEntry(), which drops entries with an unusable header,
 * and the best of the rest is chosen before its pixel data is looked at. The palette, colour rows
 * and mask rows are then located one after another with requireRange(), so the pixel loop can read
 * through plain pointers. A file of another kind gives no result, while a chosen image with
 * cut-off data throws.
 */
#include "media/cursor.h"

#include <algorithm>
#include <string>

#include "res/byte_reader.h"

namespace qvt {
namespace {

constexpr uint64_t kHeaderBytes = 6;
constexpr uint64_t kEntryBytes = 16;
constexpr uint64_t kMinBitmapHeader = 40;

struct Entry {
    uint64_t header = 0;      // offset of the bitmap header
    uint64_t headerSize = 0;  // as declared: the palette follows it
    int64_t width = 0;
    int64_t height = 0;  // of the image: half the stored height, which counts the mask too
    int32_t hotX = 0;
    int32_t hotY = 0;
    uint32_t bits = 0;
    uint32_t colorsUsed = 0;
};

// The sign matters: a negative stored size has to fail the lower limits in readEntry() instead of
// passing as a huge number.
int32_t loadI32(const uint8_t* p) { return static_cast<int32_t>(loadU32(p)); }

// Sizes and offsets come from the file as 32-bit values; every sum is taken in 64 bits,
// so no range can wrap around into the data.
std::optional<Entry> readEntry(std::span<const uint8_t> bytes, uint64_t at) {
    const uint8_t* entry = bytes.data() + at;
    Entry e;
    e.header = loadU32(entry + 12);
    // The offset is compared first, since the unsigned subtraction would wrap if it lay beyond the
    // data.
    if (e.header > bytes.size() || bytes.size() - e.header < kMinBitmapHeader) return std::nullopt;
    const uint8_t* header = bytes.data() + e.header;
    e.headerSize = loadU32(header);
    if (e.headerSize < kMinBitmapHeader || e.headerSize > bytes.size() - e.header) return std::nullopt;
    e.width = loadI32(header + 4);
    const int64_t stored = loadI32(header + 8);
    // The stored height covers image and mask, so 64 means 32 rows. The limit 513 halves to 256,
    // as an odd count loses its last row.
    if (e.width < 1 || e.width > 256 || stored < 2 || stored > 513) return std::nullopt;
    e.height = stored / 2;
    e.hotX = loadU16(entry + 4);
    e.hotY = loadU16(entry + 6);
    e.bits = loadU16(header + 14);
    e.colorsUsed = loadU32(header + 32);
    return e;
}

// One-bit rows of 32 pixels take 4 bytes, rows of 33 pixels take 8.
uint64_t rowBytes(uint64_t bits, uint64_t width) { return (bits * width + 31) / 32 * 4; }

// The end of a block of `length` bytes at `start`; FormatError when it runs past the data.
uint64_t requireRange(std::span<const uint8_t> bytes, uint64_t start, uint64_t length, const char* what) {
    if (start > bytes.size() || length > bytes.size() - start) throw FormatError(std::string("cursor: ") + what + " past end");
    return start + length;
}

}  // namespace

std::optional<CursorImage> decodeCursor(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const uint16_t reserved = loadU16(bytes.data());
    const uint16_t type = loadU16(bytes.data() + 2);
    const uint16_t count = loadU16(bytes.data() + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;

    std::optional<Entry> chosen;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = kHeaderBytes + i * kEntryBytes;
        // Later entries lie further on still, so a directory that claims too many entries just
        // ends here and the ones before it count.
        if (at + kEntryBytes > bytes.size()) break;
        const std::optional<Entry> e = readEntry(bytes, at);
        if (!e) continue;
        // Depth goes before size: 32 x 32 at 32 bits beats 256 x 256 at 8 bits. Both comparisons
        // are strict, so the first of equal entries stays.
        if (!chosen || e->bits > chosen->bits ||
            (e->bits == chosen->bits && e->width * e->height > chosen->width * chosen->height))
            chosen = e;
    }
    if (!chosen) return std::nullopt;
    const Entry& e = *chosen;
    // Tested after the choice, so an unsupported depth that wins gives no image even if a lower
    // one could have been decoded.
    if (e.bits != 1 && e.bits != 4 && e.bits != 8 && e.bits != 24 && e.bits != 32) return std::nullopt;

    uint64_t paletteSize = 0;
    if (e.bits <= 8) {
        const uint64_t full = uint64_t{1} << e.bits;
        // The result is at least 1, which makes entry 0 a valid fallback for indices beyond the
        // palette.
        paletteSize = e.colorsUsed == 0 || e.colorsUsed > full ? full : e.colorsUsed;
    }
    const uint64_t palette = e.header + e.headerSize;
    const uint64_t colorStride = rowBytes(e.bits, static_cast<uint64_t>(e.width));
    const uint64_t maskStride = rowBytes(1, static_cast<uint64_t>(e.width));
    const auto height = static_cast<uint64_t>(e.height);
    // Each call returns the end of its block, which is the start of the next. A 32 x 32 image at 4
    // bits has 64 palette bytes, 512 of colour and 128 of mask.
    const uint64_t colors = requireRange(bytes, palette, paletteSize * 4, "palette");
    const uint64_t mask = requireRange(bytes, colors, colorStride * height, "colour rows");
    requireRange(bytes, mask, maskStride * height, "mask rows");

    CursorImage out;
    out.image.width = static_cast<int32_t>(e.width);
    out.image.height = static_cast<int32_t>(e.height);
    // Starts as transparent black, so pixels skipped below need no writing.
    out.image.pixels.assign(static_cast<size_t>(e.width * e.height) * 4, 0);
    for (uint64_t j = 0; j < height; ++j) {
        const uint64_t stored = height - 1 - j;
        const uint8_t* colorRow = bytes.data() + colors + stored * colorStride;
        const uint8_t* maskRow = bytes.data() + mask + stored * maskStride;
        uint8_t* pixel = out.image.pixels.data() + j * static_cast<uint64_t>(e.width) * 4;
        for (uint64_t x = 0; x < static_cast<uint64_t>(e.width); ++x, pixel += 4) {
            // A set mask bit means the screen shows through. The highest bit of a byte is the
            // leftmost pixel.
            const bool masked = (maskRow[x / 8] >> (7 - x % 8) & 1) != 0;
            if (e.bits >= 24) {
                if (masked) continue;
                const uint8_t* c = colorRow + x * (e.bits / 8);
                const uint8_t alpha = e.bits == 32 ? c[3] : 255;
                if (alpha == 0) continue;
                pixel[0] = c[2];
                pixel[1] = c[1];
                pixel[2] = c[0];
                pixel[3] = alpha;
                continue;
            }
            uint64_t index = 0;
            if (e.bits == 8) index = colorRow[x];
            else if (e.bits == 4) index = colorRow[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF;
            else index = colorRow[x / 8] >> (7 - x % 8) & 1;
            if (masked) {
                // In a two-colour image, mask 1 with colour 1 stands for inverting the screen. It
                // becomes opaque black here; other masked pixels stay transparent.
                if (e.bits == 1 && index == 1) pixel[3] = 255;
                continue;
            }
            const uint8_t* c = bytes.data() + palette + (index < paletteSize ? index : 0) * 4;
            pixel[0] = c[2];
            pixel[1] = c[1];
            pixel[2] = c[0];
            pixel[3] = 255;
        }
    }
    // Keeps the hot spot on a pixel of the image even when the file places it outside.
    out.hotX = std::clamp(e.hotX, 0, out.image.width - 1);
    out.hotY = std::clamp(e.hotY, 0, out.image.height - 1);
    return out;
}

}  // namespace qvt
