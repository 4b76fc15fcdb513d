// Cursor seeds from the cursor writer: each bit count, a larger header, several images in
// one file, an icon.
#include "tests/support/cursor_builder.h"
#include "tests/support/image_builders.h"
#include "tools/seeds/seeds.h"

using namespace qvt::test;

// The specs differ from a shared 5 by 3 base only in what a seed is meant to vary, and the 24-bit
// one is used twice: alone and as the last image of the icon.
QVT_FUZZ_SEEDS(cursor) {
    const auto indexed = [](uint16_t bits, std::vector<uint32_t> palette) {
        // The palette is copied, not moved, since its size is still read for colorsUsed and in the
        // loop.
        CursorImageSpec s{.width = 5, .height = 3, .bitsPerPixel = bits, .hotX = 2, .hotY = 1, .palette = palette,
                          .colorsUsed = static_cast<uint32_t>(palette.size())};
        for (uint32_t i = 0; i < 15; ++i) {
            // Without a palette the pixels are colours, up to 14 * 0x102030 + 0x0A0B0C = 0xEBCDAC,
            // which fits 24 bits. With one they are indices: pixel 4 of a three-colour palette
            // gets 1. The test also keeps the modulo from dividing by zero.
            s.pixels.push_back(palette.empty() ? i * 0x102030 + 0x0A0B0C : i % palette.size());
            s.mask.push_back(i % 4 == 0 ? 1 : 0);
        }
        return s;
    };
    const CursorImageSpec deep = indexed(24, {});
    CursorImageSpec wide = indexed(8, {0x102030, 0x405060, 0x708090});
    // Only the header size sets this one apart from the plain 8-bit seed.
    wide.headerSize = 108;
    qvt::seeds::Seeds seeds{
        buildCursor(patternImage(9, 7), 4, 3),
        buildCursor(CursorSpec{.images = {deep}}),
        buildCursor(CursorSpec{.images = {indexed(8, {0x102030, 0x405060, 0x708090})}}),
        buildCursor(CursorSpec{.images = {indexed(4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})}}),
        buildCursor(CursorSpec{.images = {indexed(1, {0x000000, 0xFFFFFF})}}),
        buildCursor(CursorSpec{.images = {wide}}),
        buildCursor(CursorSpec{.type = 1, .images = {indexed(1, {0x000000, 0xFFFFFF}), indexed(4, {0, 0xFFFFFF}), deep}}),
    };
    return seeds;
}
