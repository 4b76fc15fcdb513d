#include "media/cursor.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "tests/support/cursor_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

using test::CursorImageSpec;
using test::CursorSpec;

// Pixels as 0xRRGGBBAA, rows from the top.
std::vector<uint8_t> rgba(const std::vector<uint32_t>& colors) {
    std::vector<uint8_t> out;
    for (const uint32_t c : colors)
        for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(c >> shift));
    return out;
}

std::vector<uint8_t> cursorOf(const CursorImageSpec& image) { return test::buildCursor(CursorSpec{.images = {image}}); }

// The width, height and bit count of the image decoded, "none" when none is.
std::string chosen(const std::vector<uint8_t>& bytes) {
    const std::optional<CursorImage> c = decodeCursor(bytes);
    if (!c) return "none";
    return std::to_string(c->image.width) + "x" + std::to_string(c->image.height);
}

CursorImageSpec plain(int32_t width, int32_t height, uint16_t bits = 32) {
    CursorImageSpec s{.width = width, .height = height, .bitsPerPixel = bits};
    s.pixels.assign(static_cast<size_t>(width * height), bits <= 8 ? 0 : 0xFF102030);
    if (bits <= 8) s.palette.assign(size_t{1} << bits, 0x405060);
    return s;
}

constexpr uint32_t kClear = 0x00000000, kOpaqueBlack = 0x000000FF;

TEST(DecodeCursor, EachBitCountDecodesUnderItsMask) {
    struct Case {
        const char* name;
        CursorImageSpec spec;
        std::vector<uint32_t> expected;  // 0xRRGGBBAA
    };
    const std::vector<Case> cases = {
        // A 32-bit pixel of alpha 0 under a clear mask bit is transparent black, as is a
        // masked one whatever its colour.
        {"32 bits", {.width = 2, .height = 2, .pixels = {0x80FF0000, 0x0012AB34, 0xFF00FF00, 0xFF0000FF}, .mask = {0, 0, 1, 0}},
         {0xFF000080, kClear, kClear, 0x0000FFFF}},
        {"24 bits", {.width = 3, .height = 1, .bitsPerPixel = 24, .pixels = {0xFF0000, 0x00FF00, 0x0000FF}, .mask = {0, 1, 0}},
         {0xFF0000FF, kClear, 0x0000FFFF}},
        // An index beyond the palette reads its first entry.
        {"8 bits", {.width = 3, .height = 1, .bitsPerPixel = 8, .palette = {0x112233, 0x445566}, .colorsUsed = 2, .pixels = {1, 0, 9}},
         {0x445566FF, 0x112233FF, 0x112233FF}},
        // High nibble first, and rows stored bottom-up.
        {"4 bits", {.width = 3, .height = 2, .bitsPerPixel = 4, .palette = {0, 0xFF0000, 0x00FF00}, .colorsUsed = 3, .pixels = {1, 2, 0, 2, 1, 1}},
         {0xFF0000FF, 0x00FF00FF, 0x000000FF, 0x00FF00FF, 0xFF0000FF, 0xFF0000FF}},
        // Under the mask a 1-bit index 1 is opaque black, index 0 transparent.
        {"1 bit", {.width = 4, .height = 1, .bitsPerPixel = 1, .palette = {0x000000, 0xFFFFFF}, .pixels = {0, 1, 0, 1}, .mask = {0, 0, 1, 1}},
         {0x000000FF, 0xFFFFFFFF, kClear, kOpaqueBlack}},
    };
    for (const Case& c : cases) {
        const std::optional<CursorImage> cursor = decodeCursor(cursorOf(c.spec));
        ASSERT_TRUE(cursor) << c.name;
        EXPECT_EQ(cursor->image.width, c.spec.width) << c.name;
        EXPECT_EQ(cursor->image.height, c.spec.height) << c.name;
        EXPECT_EQ(cursor->image.pixels, rgba(c.expected)) << c.name;
    }
}

TEST(DecodeCursor, PaletteFollowsTheDeclaredHeaderAndColourCountFallsBackToFull) {
    CursorImageSpec wide{.width = 2, .height = 1, .bitsPerPixel = 8, .headerSize = 108, .palette = {0xABCDEF, 0x123456},
                         .colorsUsed = 2, .pixels = {1, 0}};
    EXPECT_EQ(decodeCursor(cursorOf(wide))->image.pixels, rgba({0x123456FF, 0xABCDEFFF}));
    // A count of 0 or above 2^bits means the whole palette, which the file must then hold.
    CursorImageSpec full{.width = 2, .height = 1, .bitsPerPixel = 1, .palette = {0x111111, 0x222222}, .colorsUsed = 7, .pixels = {1, 0}};
    EXPECT_EQ(decodeCursor(cursorOf(full))->image.pixels, rgba({0x222222FF, 0x111111FF}));
    CursorImageSpec shortPalette{.width = 2, .height = 1, .bitsPerPixel = 8, .palette = {0x111111, 0x222222}, .pixels = {1, 0}};
    EXPECT_EQ(test::errorText<FormatError>([&] { decodeCursor(cursorOf(shortPalette)); }), "cursor: palette past end");
}

TEST(DecodeCursor, ChoosesTheDeepestThenTheLargestValidImage) {
    const auto file = [](std::vector<CursorImageSpec> images) { return test::buildCursor(CursorSpec{.images = std::move(images)}); };
    EXPECT_EQ(chosen(file({plain(4, 4, 8), plain(2, 2, 32), plain(3, 3, 24)})), "2x2");
    EXPECT_EQ(chosen(file({plain(2, 2), plain(5, 3), plain(3, 5)})), "5x3");
    // A later image that is not valid never replaces a valid one.
    CursorImageSpec tooTall = plain(4, 4);
    tooTall.storedHeight = 514;
    EXPECT_EQ(chosen(file({plain(2, 2, 8), tooTall})), "2x2");
    // A stored height of 513 is the tallest image, 256 rows; 514 is refused.
    CursorImageSpec tallest = plain(1, 256);
    tallest.storedHeight = 513;
    EXPECT_EQ(chosen(file({tallest})), "1x256");
    EXPECT_EQ(chosen(file({tooTall})), "none");
    // The choice comes first: a deeper image of a bit count no one reads leaves none.
    EXPECT_EQ(chosen(file({plain(2, 2, 16)})), "none");
    EXPECT_EQ(chosen(file({plain(2, 2, 8), plain(2, 2, 16)})), "none");
}

TEST(DecodeCursor, HotSpotIsClampedIntoTheImage) {
    CursorImageSpec s = plain(8, 4);
    s.hotX = 3;
    s.hotY = 2;
    const std::optional<CursorImage> inside = decodeCursor(cursorOf(s));
    EXPECT_EQ(inside->hotX, 3);
    EXPECT_EQ(inside->hotY, 2);
    s.hotX = 40;
    s.hotY = 9;
    const std::optional<CursorImage> outside = decodeCursor(cursorOf(s));
    EXPECT_EQ(outside->hotX, 7);
    EXPECT_EQ(outside->hotY, 3);
}

TEST(DecodeCursor, WhatIsNoCursorGivesNone) {
    const std::vector<uint8_t> valid = cursorOf(plain(2, 2));
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = valid;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
        return out;
    };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"five bytes", {0, 0, 2, 0, 1}},
        {"header only", {0, 0, 2, 0, 1, 0}},
        {"reserved word", patched(0, {1, 0})},
        {"type 3", patched(2, {3, 0})},
        {"no images", patched(4, {0, 0})},
        {"entry cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 21)},
        {"offset past the end", patched(18, {0xF0, 0xFF, 0xFF, 0xFF})},
        {"bitmap header cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 22 + 39)},
        {"header size 39", patched(22, {39, 0, 0, 0})},
        // A declared size past the data, which 32-bit sums would wrap back inside it.
        {"header size wraps", patched(22, {0xF0, 0xFF, 0xFF, 0xFF})},
        {"width 0", patched(26, {0, 0, 0, 0})},
        {"width 257", patched(26, {1, 1, 0, 0})},
        {"negative width", patched(26, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"stored height 1", patched(30, {1, 0, 0, 0})},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(decodeCursor(bytes)) << name;
    // An icon decodes as a cursor does, and a count above the entries present reads those present.
    EXPECT_EQ(chosen(patched(2, {1, 0})), "2x2");
    EXPECT_EQ(chosen(patched(4, {9, 0})), "2x2");
}

TEST(DecodeCursor, RowsPastTheDataAreRefused) {
    CursorImageSpec colour = plain(4, 2, 24);
    colour.cutRowBytes = 8 + 1;  // the mask rows and a byte of the colour rows
    EXPECT_EQ(test::errorText<FormatError>([&] { decodeCursor(cursorOf(colour)); }), "cursor: colour rows past end");
    CursorImageSpec mask = plain(4, 2, 1);
    mask.cutRowBytes = 1;
    EXPECT_EQ(test::errorText<FormatError>([&] { decodeCursor(cursorOf(mask)); }), "cursor: mask rows past end");
}

}  // namespace
}  // namespace qvt
