/*
 * Serialises cursor specs into the bytes of a Windows cursor file: a header, a directory with one
 * entry an image, then the image bodies. imageBody joins header, palette and the rows from
 * imageRows, and buildCursor lays the bodies out behind the directory. The RGBA overload converts
 * its picture to a spec with one image and takes the same path. Optional spec fields replace
 * computed values, so a file can disagree with its own contents.
 */
#include "tests/support/cursor_builder.h"

#include <algorithm>
#include <stdexcept>

#include "res/byte_writer.h"

namespace qvt::test {
namespace {

constexpr size_t kDirectoryStart = 6;
constexpr size_t kEntryBytes = 16;

// Rows are padded to whole 4-byte units: 33 pixels of 1 bit take 8 bytes, 5 pixels of 24 bits take
// 16.
size_t stride(size_t bits, size_t width) { return (bits * width + 31) / 32 * 4; }

// The colour rows then the mask rows, each stored bottom-up.
std::vector<uint8_t> imageRows(const CursorImageSpec& s) {
    const auto width = static_cast<size_t>(s.width);
    const auto height = static_cast<size_t>(s.height);
    // An empty mask is allowed and still yields full mask rows, all zero.
    if (s.pixels.size() != width * height || (!s.mask.empty() && s.mask.size() != width * height))
        throw std::invalid_argument("buildCursor: pixel or mask count differs from the size");
    std::vector<uint8_t> out;
    for (size_t i = 0; i < height; ++i) {
        const size_t y = height - 1 - i;
        std::vector<uint8_t> row(stride(s.bitsPerPixel, width), 0);
        for (size_t x = 0; x < width; ++x) {
            const uint32_t value = s.pixels[y * width + x];
            if (s.bitsPerPixel < 8) {
                const size_t bit = x * s.bitsPerPixel;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. Values are not masked, so each must fit in bitsPerPixel or it spills
                // into its neighbour.
                row[bit / 8] |= static_cast<uint8_t>(value << (8 - s.bitsPerPixel - bit % 8));
            } else {
                // Low byte first, so a 32-bit 0xAARRGGBB is stored as blue, green, red, alpha.
                for (size_t b = 0; b < s.bitsPerPixel / 8u; ++b)
                    row[x * (s.bitsPerPixel / 8u) + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (size_t i = 0; i < height; ++i) {
        const size_t y = height - 1 - i;
        std::vector<uint8_t> row(stride(1, width), 0);
        for (size_t x = 0; x < width && !s.mask.empty(); ++x)
            if (s.mask[y * width + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    // Cuts from the end, so mask rows go before colour rows; the min keeps the size from wrapping
    // below zero.
    out.resize(out.size() - std::min(s.cutRowBytes, out.size()));
    return out;
}

std::vector<uint8_t> imageBody(const CursorImageSpec& s) {
    if (s.headerSize < 40) throw std::invalid_argument("buildCursor: header below 40 bytes");
    std::vector<uint8_t> rows = imageRows(s);
    std::vector<uint8_t> out;
    appendU32(out, s.headerSize);
    appendU32(out, static_cast<uint32_t>(s.width));
    // The format counts colour and mask rows together, so a cursor 32 high stores 64.
    appendU32(out, static_cast<uint32_t>(s.storedHeight.value_or(s.height * 2)));
    appendU16(out, 1);
    appendU16(out, s.bitsPerPixel);
    appendU32(out, 0);
    appendU32(out, static_cast<uint32_t>(rows.size()));
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, s.colorsUsed);
    appendU32(out, 0);
    // Zero-fills a header longer than the 40 bytes written so far; the check at the top keeps this
    // from cutting fields off.
    out.resize(s.headerSize, 0);
    for (uint32_t c : s.palette) {
        appendU8(out, static_cast<uint8_t>(c));
        appendU8(out, static_cast<uint8_t>(c >> 8));
        appendU8(out, static_cast<uint8_t>(c >> 16));
        appendU8(out, 0);
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace

std::vector<uint8_t> buildCursor(const CursorSpec& spec) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const CursorImageSpec& image : spec.images) bodies.push_back(imageBody(image));
    std::vector<uint8_t> out;
    appendU16(out, 0);
    appendU16(out, spec.type);
    appendU16(out, static_cast<uint16_t>(spec.images.size()));
    // Bodies start right after the directory: at byte 22 for one image, 38 for two.
    size_t at = kDirectoryStart + kEntryBytes * spec.images.size();
    for (size_t i = 0; i < spec.images.size(); ++i) {
        const CursorImageSpec& s = spec.images[i];
        appendU8(out, static_cast<uint8_t>(s.width));  // 0 for 256
        appendU8(out, static_cast<uint8_t>(s.height));
        appendU8(out, s.bitsPerPixel <= 8 ? static_cast<uint8_t>(s.palette.size()) : 0);
        appendU8(out, 0);
        appendU16(out, s.hotX);
        appendU16(out, s.hotY);
        appendU32(out, static_cast<uint32_t>(bodies[i].size()));
        // An override changes only the stored offset; the body stays where it was, and later
        // offsets still follow the real sizes.
        appendU32(out, s.offset.value_or(static_cast<uint32_t>(at)));
        at += bodies[i].size();
    }
    for (const std::vector<uint8_t>& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> buildCursor(const RgbaImage& image, uint16_t hotX, uint16_t hotY) {
    CursorImageSpec s{.width = image.width, .height = image.height, .hotX = hotX, .hotY = hotY};
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const uint8_t* p = &image.pixels[i];
        // RGBA bytes 1, 2, 3, 4 become 0x04010203. Only fully transparent pixels set the mask;
        // partly transparent ones rely on their alpha.
        s.pixels.push_back(uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        s.mask.push_back(p[3] == 0 ? 1 : 0);
    }
    return buildCursor(CursorSpec{.images = {s}});
}

}  // namespace qvt::test
