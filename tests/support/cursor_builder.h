// Cursor and icon files (.cur / .ico) laid out from a description: any bit count the
// reader takes or refuses, header sizes, palettes, masks, and stored heights and offsets
// that lie, for tests, seeds and the demo's cursors.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/image.h"

namespace qvt::test {

struct CursorImageSpec {
    int32_t width = 0;
    int32_t height = 0;  // of the image; the header stores twice this, for the mask
    uint16_t bitsPerPixel = 32;
    uint16_t hotX = 0;
    uint16_t hotY = 0;
    uint32_t headerSize = 40;             // the rest past 40 bytes is zeros
    std::vector<uint32_t> palette = {};   // 0xRRGGBB each, written as given
    uint32_t colorsUsed = 0;              // written as given
    std::vector<uint32_t> pixels = {};    // width * height, rows from the top: an index, 0xRRGGBB or 0xAARRGGBB
    std::vector<uint8_t> mask = {};       // width * height, 1 where masked; empty: none masked
    std::optional<int32_t> storedHeight = {};  // in place of twice the height
    std::optional<uint32_t> offset = {};  // in place of where the image is written
    size_t cutRowBytes = 0;               // bytes dropped from the end of the image's rows
};

struct CursorSpec {
    uint16_t type = 2;  // 2 cursor, 1 icon
    std::vector<CursorImageSpec> images;
};

std::vector<uint8_t> buildCursor(const CursorSpec& spec);

// A 32-bit cursor of the image, its transparent pixels masked.
std::vector<uint8_t> buildCursor(const RgbaImage& image, uint16_t hotX, uint16_t hotY);

}  // namespace qvt::test
