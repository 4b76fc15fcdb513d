/*
 * Checks that decodeImage turns BMP, TGA, PNG and JPEG bytes into RGBA rows from the top, and that
 * bad bytes give an exact reason. Most inputs are built in memory by the test builders, then cut
 * or patched at fixed header offsets to make the broken ones. Lossless formats must match pixel
 * for pixel, while JPEG gets a small tolerance. The last part covers encodePng and writePngFile,
 * where a failed write must name the target and leave an earlier file as it was.
 */
#include "media/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "media/jpeg.h"
#include "platform/file_faults.h"
#include "tests/support/error_text.h"
#include "tests/support/files.h"
#include "tests/support/image_builders.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::BmpSpec;
using test::TgaSpec;

// Pixels as 0xRRGGBBAA, rows from the top.
RgbaImage imageOf(int32_t width, int32_t height, const std::vector<uint32_t>& rgba) {
    // Nothing compares the number of colours with width times height, so the caller must list
    // exactly that many.
    RgbaImage image{width, height, {}};
    for (const uint32_t c : rgba) {
        // The highest byte goes first: 0x11223344 is stored as 11, 22, 33, 44, that is red, green,
        // blue, alpha.
        for (const int shift : {24, 16, 8, 0}) image.pixels.push_back(static_cast<uint8_t>(c >> shift));
    }
    return image;
}

// Both placeholder texts differ from the reasons the tests expect: a decode that succeeds, or one
// that fails without setting a reason, shows up as a mismatch.
std::string decodeError(const std::vector<uint8_t>& bytes) {
    std::string error = "(none)";
    const std::optional<RgbaImage> image = decodeImage(bytes, &error);
    return image ? "(decoded)" : error;
}

// One input with the exact picture it must give; the name is printed when the case fails.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    RgbaImage expected;
};

void expectDecodes(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        std::string error;
        const std::optional<RgbaImage> image = decodeImage(c.bytes, &error);
        // The assertion guards the dereference below. It leaves only this helper, so the remaining
        // cases of the list are skipped while the calling test goes on.
        ASSERT_TRUE(image) << c.name << ": " << error;
        EXPECT_EQ(*image, c.expected) << c.name;
    }
}

// In the RRGGBBAA order that imageOf takes. The builders' pixels put alpha in the top byte
// instead, so these constants fit only the expected side.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF,
                   kBlack = 0x000000FF, kClearPixel = 0x00000000;

TEST(DecodeImage, BmpVariantsDecodeExactly) {
    // Plain RRGGBB entries: index 0 is red, 1 green, 2 blue and 3 white in the cases below.
    const std::vector<uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // The middle pixel, 0x0400, has green 32 of 63. Scaled, 32 * 255 / 63 is 129.5, which rounds
    // to 130, the 0x82 in the expected colour.
    BmpSpec fields565{.width = 3, .height = 1, .bitsPerPixel = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F, 0},
                      .pixels = {0xF800, 0x0400, 0x001F}};
    // Here the masks name an alpha channel, so the second pixel's alpha of 0 is kept and it stays
    // transparent green.
    BmpSpec v5{.width = 2, .height = 1, .bitsPerPixel = 32, .compression = 3, .headerSize = 124,
               .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .pixels = {0x80FF0000, 0x0000FF00}};
    // Alpha in the low byte, red in the high one.
    BmpSpec alphaFields{.width = 1, .height = 2, .bitsPerPixel = 32, .compression = 6,
                        .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, .pixels = {0x11223344, 0xFF0000FF}};
    // Rows of a 4x3 RLE8 image from the bottom: three of 1 then end of line; a move of
    // (1, 1) skips row 1; three literal pixels, padded, then end of bitmap.
    BmpSpec rle8{.width = 4, .height = 3, .bitsPerPixel = 8, .compression = 1, .palette = palette,
                 .rle = {3, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 3, 2, 0, 0, 1}};
    // A run of 3 with 0x12 alternates its two halves: 1, 2, 1. The literal run of 4 then reads 3,
    // 0, 1, 2 from two bytes, an even count that needs no padding, and 0, 1 ends the bitmap.
    BmpSpec rle4{.width = 7, .height = 1, .bitsPerPixel = 4, .compression = 2, .palette = palette,
                 .rle = {3, 0x12, 0, 4, 0x30, 0x12, 0, 1}};

    // Five-bit channels are scaled with rounding: 0x4210 holds 16 in each, and 16 * 255 / 31 is
    // 131.6, so 132 or 0x84. Without masks, fourth bytes count as alpha as soon as one of them is
    // not 0; if all are 0 the image is opaque. Pixels that no RLE code writes, such as those a
    // move skips, stay fully transparent, unlike an index past the palette, which gives opaque
    // black.
    expectDecodes({
        {"1 bit, padded rows", test::buildBmp({.width = 3, .height = 2, .bitsPerPixel = 1, .palette = {0x000000, 0xFFFFFF},
                                               .pixels = {1, 0, 1, 0, 1, 1}}),
         imageOf(3, 2, {kWhite, kBlack, kWhite, kBlack, kWhite, kWhite})},
        {"2 bits", test::buildBmp({.width = 3, .height = 2, .bitsPerPixel = 2, .palette = palette, .pixels = {0, 1, 2, 3, 2, 1}}),
         imageOf(3, 2, {kRed, kGreen, kBlue, kWhite, kBlue, kGreen})},
        {"4 bits, an index past the palette is opaque black",
         test::buildBmp({.width = 3, .height = 1, .bitsPerPixel = 4, .palette = palette, .pixels = {3, 9, 0}}),
         imageOf(3, 1, {kWhite, kBlack, kRed})},
        {"8 bits, rows top-down",
         test::buildBmp({.width = 2, .height = -2, .bitsPerPixel = 8, .palette = palette, .pixels = {0, 1, 2, 3}}),
         imageOf(2, 2, {kRed, kGreen, kBlue, kWhite})},
        {"16 bits 5-5-5", test::buildBmp({.width = 3, .height = 1, .bitsPerPixel = 16, .pixels = {0x7C00, 0x4210, 0x001F}}),
         imageOf(3, 1, {kRed, 0x848484FF, kBlue})},
        {"16 bits 5-6-5 fields", test::buildBmp(fields565), imageOf(3, 1, {kRed, 0x008200FF, kBlue})},
        {"24 bits, padded rows bottom-up",
         test::buildBmp({.width = 3, .height = 2, .pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090}}),
         imageOf(3, 2, {kRed, kGreen, kBlue, 0x102030FF, 0x405060FF, 0x708090FF})},
        {"24 bits, OS/2 header", test::buildBmp({.width = 2, .height = 1, .headerSize = 12, .pixels = {0x123456, 0xABCDEF}}),
         imageOf(2, 1, {0x123456FF, 0xABCDEFFF})},
        {"8 bits, OS/2 palette", test::buildBmp({.width = 2, .height = 1, .bitsPerPixel = 8, .headerSize = 12,
                                                 .palette = palette, .pixels = {3, 1}}),
         imageOf(2, 1, {kWhite, kGreen})},
        {"32 bits with alpha", test::buildBmp({.width = 2, .height = 1, .bitsPerPixel = 32, .pixels = {0x80FF0000, 0x00123456}}),
         imageOf(2, 1, {0xFF000080, 0x12345600})},
        {"32 bits whose fourth bytes are all 0 is opaque",
         test::buildBmp({.width = 2, .height = 1, .bitsPerPixel = 32, .pixels = {0x00FF0000, 0x00123456}}),
         imageOf(2, 1, {kRed, 0x123456FF})},
        {"32 bits, fields with alpha, version 5 header", test::buildBmp(v5), imageOf(2, 1, {0xFF000080, 0x00FF0000})},
        {"32 bits, alpha fields after a 40-byte header", test::buildBmp(alphaFields), imageOf(1, 2, {0x11223344, 0xFF0000FF})},
        {"RLE8 with end of line, move and literal run", test::buildBmp(rle8),
         imageOf(4, 3, {kClearPixel, kBlue, kWhite, kBlue, kClearPixel, kClearPixel, kClearPixel, kClearPixel, kGreen, kGreen, kGreen, kClearPixel})},
        {"RLE4 run and literal run", test::buildBmp(rle4), imageOf(7, 1, {kGreen, kBlue, kGreen, kWhite, kRed, kGreen, kBlue})},
    });
}

TEST(DecodeImage, TgaVariantsDecodeExactly) {
    const std::vector<uint32_t> rgb{0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090};
    // One expected picture serves several cases: the file's row and column order must not show in
    // the result.
    const RgbaImage rgbImage = imageOf(3, 2, {kRed, kGreen, kBlue, 0x102030FF, 0x405060FF, 0x708090FF});
    // Runs that cross the row end, and raw stretches, for the RLE types.
    const std::vector<uint32_t> runs{0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000, 0x10203040, 0x7F00FF00, 0x7F00FF00, 0x01020304};
    // The same pixels with alpha moved from the top byte to the low one: 0x10203040 becomes
    // 0x20304010.
    const RgbaImage runsImage =
        imageOf(4, 2, {0xFF000080, 0xFF000080, 0xFF000080, 0xFF000080, 0x20304010, 0x00FF007F, 0x00FF007F, 0x02030401});
    const std::vector<uint32_t> map{0xFF0000, 0x00FF00, 0x0000FF};

    // In the descriptor, 0x20 means rows from the top, 0x10 columns from the right, and the low
    // four bits count the alpha bits, so 0x28 is top-down with 8 bits of alpha. With mapFirst 2
    // and three entries, indices 2, 3 and 4 are valid and 7 is not. In the 16-bit case 0x03E0
    // lacks the alpha bit and comes out as transparent green, while the 15-bit case ignores the
    // top bit of 0x801F and stays opaque.
    expectDecodes({
        {"type 2, 24 bits from the bottom", test::buildTga({.width = 3, .height = 2, .pixels = rgb}), rgbImage},
        {"type 2, 24 bits from the top, with an id", test::buildTga({.width = 3, .height = 2, .descriptor = 0x20, .pixels = rgb, .id = {'h', 'i'}}),
         rgbImage},
        {"type 2, 24 bits from the right", test::buildTga({.width = 3, .height = 2, .descriptor = 0x10, .pixels = rgb}), rgbImage},
        {"type 2, 32 bits with alpha", test::buildTga({.width = 4, .height = 2, .pixelBits = 32, .descriptor = 0x28, .pixels = runs}),
         runsImage},
        {"type 2, 32 bits whose alpha is all 0 is opaque",
         test::buildTga({.width = 2, .height = 1, .pixelBits = 32, .pixels = {0x00FF0000, 0x000000FF}}), imageOf(2, 1, {kRed, kBlue})},
        {"type 2, 16 bits with an alpha bit",
         test::buildTga({.width = 3, .height = 1, .pixelBits = 16, .descriptor = 1, .pixels = {0xFC00, 0x03E0, 0xC210}}),
         imageOf(3, 1, {kRed, 0x00FF0000, 0x848484FF})},
        {"type 2, 15 bits", test::buildTga({.width = 2, .height = 1, .pixelBits = 15, .pixels = {0x801F, 0x7C00}}),
         imageOf(2, 1, {kBlue, kRed})},
        {"type 1, a map from entry 2; an index outside it is opaque black",
         test::buildTga({.imageType = 1, .width = 4, .height = 1, .pixelBits = 8, .colorMap = map, .mapFirst = 2, .pixels = {2, 3, 4, 7}}),
         imageOf(4, 1, {kRed, kGreen, kBlue, kBlack})},
        {"type 1, 16-bit indices into a 32-bit map",
         test::buildTga({.imageType = 1, .width = 2, .height = 1, .pixelBits = 16, .colorMap = {0x80FF0000, 0x400000FF},
                         .mapEntryBits = 32, .pixels = {1, 0}}),
         imageOf(2, 1, {0x0000FF40, 0xFF000080})},
        {"type 3, grey", test::buildTga({.imageType = 3, .width = 2, .height = 1, .pixelBits = 8, .pixels = {0x00, 0x7F}}),
         imageOf(2, 1, {kBlack, 0x7F7F7FFF})},
        {"type 3, grey and alpha", test::buildTga({.imageType = 3, .width = 1, .height = 1, .pixelBits = 16, .pixels = {0x407F}}),
         imageOf(1, 1, {0x7F7F7F40})},
        {"type 9, RLE colour-mapped",
         test::buildTga({.imageType = 9, .width = 4, .height = 2, .pixelBits = 8, .colorMap = map, .pixels = {0, 0, 0, 1, 2, 1, 1, 1}}),
         imageOf(4, 2, {kRed, kRed, kRed, kGreen, kBlue, kGreen, kGreen, kGreen})},
        {"type 10, RLE 32 bits from the top right",
         test::buildTga({.imageType = 10, .width = 4, .height = 2, .pixelBits = 32, .descriptor = 0x38, .pixels = runs}), runsImage},
        {"type 10, RLE 24 bits from the bottom", test::buildTga({.imageType = 10, .width = 3, .height = 2, .pixels = rgb}), rgbImage},
        {"type 11, RLE grey",
         test::buildTga({.imageType = 11, .width = 3, .height = 1, .pixelBits = 8, .pixels = {9, 9, 200}}),
         imageOf(3, 1, {0x090909FF, 0x090909FF, 0xC8C8C8FF})},
    });
}

TEST(DecodeImage, PngIsLossless) {
    for (const RgbaImage& image : {test::patternImage(5, 3), test::patternImage(1, 1), test::patternImage(64, 17)}) {
        // Encoder and decoder are tested as a pair; equality covers size, colour and alpha.
        const std::optional<RgbaImage> decoded = decodeImage(encodePng(image));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, image);
    }

    // A greyscale file comes back as opaque grey.
    png_image grey{};
    // libpng's simplified API refuses a png_image whose version is not set; the other fields start
    // at zero.
    grey.version = PNG_IMAGE_VERSION;
    grey.width = 3;
    grey.height = 1;
    grey.format = PNG_FORMAT_GRAY;
    const uint8_t levels[3] = {0, 128, 255};
    png_alloc_size_t size = 0;
    // This is a macro, hence no address operators. It runs the write without a buffer and leaves
    // the number of bytes needed in size, which the real write below depends on.
    ASSERT_TRUE(png_image_write_get_memory_size(grey, size, 0, levels, 0, nullptr));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&grey, bytes.data(), &size, 0, levels, 0, nullptr));
    const std::optional<RgbaImage> decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, imageOf(3, 1, {kBlack, 0x808080FF, kWhite}));
}

// Both images must have the same size, since b is indexed by a's length; the caller asserts that
// first. The bytes are widened to int before the subtraction, so 10 - 250 gives 240 and does not
// wrap. Alpha is compared as well.
int maxDifference(const RgbaImage& a, const RgbaImage& b) {
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
    return most;
}

TEST(DecodeImage, JpegWithinTolerance) {
    // JPEG has no alpha and the comparison includes it, so the expected pictures have to be
    // opaque.
    const RgbaImage source = test::patternImage(24, 16, true);
    RgbaImage grey = source;
    // The expected grey level is the red channel, copied over green and blue.
    for (size_t i = 0; i < grey.pixels.size(); i += 4) grey.pixels[i + 1] = grey.pixels[i + 2] = grey.pixels[i];
    // Adobe CMYK is stored inverted: each channel times K.
    const RgbaImage ink = test::patternImage(24, 16);
    RgbaImage fromInk = ink;
    for (size_t i = 0; i < ink.pixels.size(); i += 4) {
        // Adding 127 before the division rounds to the nearest value: 200 * 127 is 25400, which is
        // 99.6 times 255, and the sum 25527 gives 100 where plain division would give 99.
        for (int c = 0; c < 3; ++c) fromInk.pixels[i + c] = static_cast<uint8_t>((ink.pixels[i + c] * ink.pixels[i + 3] + 127) / 255);
        // The fourth byte was K in the ink picture; in the expected RGBA it must be opaque alpha.
        fromInk.pixels[i + 3] = 255;
    }

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Refers to the local pictures above, which outlive the table.
        const RgbaImage& expected;
    } cases[] = {
        {"baseline", test::buildJpeg(source, 100, false), source},
        {"progressive", test::buildJpeg(source, 100, true), source},
        {"greyscale", test::buildJpeg(source, 100, false, test::JpegColor::grey), grey},
        {"CMYK", test::buildJpeg(ink, 100, false, test::JpegColor::cmyk), fromInk},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<RgbaImage> image = decodeImage(c.bytes, &error);
        ASSERT_TRUE(image) << c.name << ": " << error;
        ASSERT_EQ(image->width, 24);
        ASSERT_EQ(image->height, 16);
        // JPEG loses some detail even at quality 100, so a channel may be off by up to 6 levels.
        EXPECT_LE(maxDifference(*image, c.expected), 6) << c.name;
    }
}

// Takes a copy, so callers can cut the same file at several places. keep must not exceed the size,
// because resize would then append zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// A PNG whose header claims another size, its CRC made right again.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = encodePng(test::patternImage(2, 2));
    // PNG stores numbers with the highest byte first: 8193, or 0x2001, is written as 00 00 20 01.
    auto storeBig = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // After the 8-byte signature come the chunk length and the type, 4 bytes each, so the IHDR
    // width is at 16 and the height at 20.
    storeBig(16, width);
    storeBig(20, height);
    // The CRC covers the 4 type bytes and 13 data bytes from offset 12 and is stored right behind
    // them, at 29. It has to be computed after both sizes are in place, or the decoder would
    // report a CRC error before it judged the size.
    storeBig(29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
    return bytes;
}

// A JPEG whose frame header claims another size.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
    std::vector<uint8_t> bytes = test::buildJpeg(test::patternImage(8, 8, true), 90, false);
    // Starts behind the two-byte start marker; the bound keeps the last byte written, i + 8,
    // inside the file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        // FF C0 opens the frame header of a baseline JPEG, which is why the file is built
        // non-progressive.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Two length bytes and one precision byte follow the marker, then height before width,
            // high byte first. JPEG has no checksum here, so nothing else needs adjusting.
            bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    }
    // Without the marker the file would come back unchanged, so the test is marked as failed here
    // and not only by a puzzling mismatch later.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(DecodeImage, BadDataGivesItsReason) {
    const std::vector<uint8_t> bmp = test::buildBmp({.width = 3, .height = 2, .pixels = {1, 2, 3, 4, 5, 6}});
    const std::vector<uint8_t> tga = test::buildTga({.width = 3, .height = 2, .pixels = {1, 2, 3, 4, 5, 6}});
    const std::vector<uint8_t> tgaRle = test::buildTga({.imageType = 10, .width = 3, .height = 2, .pixels = {1, 1, 1, 1, 5, 6}});
    // Both rows are filled, by two runs of four, but the end-of-bitmap code 0, 1 is absent, and
    // that alone counts as truncated.
    const std::vector<uint8_t> bmpRle = test::buildBmp({.width = 4, .height = 2, .bitsPerPixel = 8, .compression = 1,
                                                        .palette = {0xFF0000}, .rle = {4, 0, 0, 0, 4, 0}});
    const std::vector<uint8_t> png = encodePng(test::patternImage(16, 16));
    const std::vector<uint8_t> jpeg = test::buildJpeg(test::patternImage(32, 32, true), 90, false);
    const std::vector<uint8_t> progressive = test::buildJpeg(test::patternImage(32, 32, true), 90, true);
    BmpSpec badDepth{.width = 1, .height = 1, .bitsPerPixel = 3, .pixels = {0}};
    BmpSpec badCompression{.width = 1, .height = 1, .compression = 1, .pixels = {0}};
    std::vector<uint8_t> badHeaderSize = bmp;
    // The info header follows the 14-byte file header and begins with its own size, low byte
    // first, so this byte turns 40 into 41.
    badHeaderSize[14] = 41;
    std::vector<uint8_t> tgaType4 = tga;
    // Byte 2 of a TGA header is the image type. TGA has no signature at its start, so an unknown
    // type means that the format is not recognised at all.
    tgaType4[2] = 4;
    std::vector<uint8_t> bmpHuge = bmp;  // 8193 x 8193 claimed by the header alone
    // Each side is below 16384, so only the area can be refused: 8193 * 8193 is 67125249, just
    // over 2^26 = 67108864. Width is stored at 18 and height at 22.
    test::storeU32(bmpHuge, 18, 8193);
    test::storeU32(bmpHuge, 22, 8193);
    std::vector<uint8_t> pngBadCrc = png;
    // Flips one byte of the stored IHDR CRC, which takes up bytes 29 to 32, and leaves the header
    // itself intact.
    pngBadCrc[30] ^= 0xFF;

    // Reasons are compared as whole texts. The BMP cut removes 5 bytes because a row of three
    // 24-bit pixels has 9 bytes plus 3 of padding: a shorter cut could take padding alone. TGA
    // rows have no padding, so one byte is enough. The oversized PNG, JPEG and second BMP hold far
    // fewer pixels than they claim, so they must be refused as too large before the data is found
    // to run out.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"nothing", {}, "unknown image format"},
        {"text", test::bytesOf("this is not an image, only some text"), "unknown image format"},
        {"a TGA header of an unknown type", tgaType4, "unknown image format"},
        {"BMP cut in the header", cut(bmp, 20), "truncated"},
        {"BMP cut in the pixels", cut(bmp, bmp.size() - 5), "truncated"},
        {"RLE8 without its end", bmpRle, "truncated"},
        {"TGA cut in the pixels", cut(tga, tga.size() - 1), "truncated"},
        {"RLE TGA cut in a packet", cut(tgaRle, tgaRle.size() - 2), "truncated"},
        {"PNG cut", cut(png, png.size() / 2), "truncated"},
        {"JPEG cut", cut(jpeg, jpeg.size() / 2), "truncated"},
        {"progressive JPEG cut", cut(progressive, progressive.size() / 2), "truncated"},
        {"JPEG cut in the header", cut(jpeg, 40), "truncated"},
        {"BMP wider than 16384", test::buildBmp({.width = 16385, .height = 1, .bitsPerPixel = 8, .palette = {0}, .pixels = std::vector<uint32_t>(16385)}),
         "too large"},
        {"BMP of more than 2^26 pixels", bmpHuge, "too large"},
        {"PNG taller than 16384", pngClaiming(1, 16385), "too large"},
        {"PNG of more than 2^26 pixels", pngClaiming(8193, 8193), "too large"},
        {"JPEG of more than 2^26 pixels", jpegClaiming(8193, 8193), "too large"},
        {"BMP header of 41 bytes", badHeaderSize, "bad BMP header size 41"},
        {"BMP of 3 bits", test::buildBmp(badDepth), "unsupported BMP bit depth 3"},
        {"RLE8 at 24 bits", test::buildBmp(badCompression), "unsupported BMP compression 1 at 24 bits"},
        {"PNG with a bad CRC", pngBadCrc, "PNG: IHDR: CRC error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeError(c.bytes), c.reason) << c.name;
    }
    EXPECT_FALSE(decodeImage(test::bytesOf("junk")));  // the error text is optional
}

TEST(DecodeImage, TgaSizeLimits) {
    // All 16385 pixels are present, so the width is the only thing to refuse.
    TgaSpec wide{.imageType = 3, .width = 16385, .height = 1, .pixelBits = 8, .pixels = std::vector<uint32_t>(16385)};
    EXPECT_EQ(decodeError(test::buildTga(wide)), "too large");
    // 8193 x 8193 claimed by the header alone: refused before any pixel is needed.
    std::vector<uint8_t> huge = test::buildTga({.imageType = 3, .width = 1, .height = 1, .pixelBits = 8, .pixels = {0}});
    // Width is at bytes 12 and 13, height at 14 and 15, low byte first: 01 20 reads as 0x2001,
    // which is 8193.
    huge[12] = huge[14] = 0x01, huge[13] = huge[15] = 0x20;
    EXPECT_EQ(decodeError(huge), "too large");
}

TEST(EncodePng, RefusesImagesWhoseBytesDoNotFit) {
    EXPECT_EQ(test::errorText<FormatError>([] { encodePng(RgbaImage{}); }), "PNG: cannot encode an image of 0x0 with 0 bytes");
    // A 2x2 image needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_EQ(test::errorText<FormatError>([] { encodePng(RgbaImage{2, 2, std::vector<uint8_t>(15)}); }),
              "PNG: cannot encode an image of 2x2 with 15 bytes");
}

using test::fileBytes;

TEST(WritePngFile, WritesTheImageOrLeavesTheTargetAlone) {
    const test::TempDir dir;
    const RgbaImage image = test::patternImage(4, 3);
    const std::filesystem::path target = dir / "shot.png";
    writePngFile(target, image);
    EXPECT_EQ(decodeImage(fileBytes(target)), image);
    // The companion name with .saving must not be left behind after a successful write.
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.saving"));

    // A failed encoding leaves the earlier file as it was, and says why.
    const std::vector<uint8_t> before = fileBytes(target);
    // The target already exists here. The encoder's reason is kept and the path put in front of
    // it.
    EXPECT_EQ(test::errorText<FormatError>([&] { writePngFile(target, RgbaImage{1, 1, {}}); }),
              "cannot write " + target.string() + ": PNG: cannot encode an image of 1x1 with 0 bytes");
    EXPECT_EQ(fileBytes(target), before);
}

// A file that cannot be written is named with the system's reason.
TEST(WritePngFile, AFailedWriteNamesTheFileAndTheSystemsReason) {
    const test::TempDir dir;
    const RgbaImage image = test::patternImage(4, 3);
    // A folder that cannot exist: its parent is a file.
    const std::filesystem::path unwritable = dir.write("plain", "x") / "shot.png";
    // The expected text is taken from the error category, so the test does not depend on the
    // platform's wording.
    EXPECT_EQ(test::errorText<FormatError>([&] { writePngFile(unwritable, image); }),
              "cannot write " + unwritable.string() + ": " + std::generic_category().message(ENOTDIR));
    // A path below a plain file counts as not found, so exists returns false here and does not
    // throw.
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // A disk that fails the first write.
    const std::filesystem::path target = dir / "frame.png";
    // The fault is armed for the first write only around this call. The error is caught and kept
    // as text, so disarm runs before the checks and later writes are not hit.
    file_faults::arm(1, file_faults::Fault::fail);
    const std::string failed = test::errorText<FormatError>([&] { writePngFile(target, image); });
    file_faults::disarm();
    EXPECT_EQ(failed, "cannot write " + target.string() + ": " + std::generic_category().message(EIO));
    EXPECT_FALSE(std::filesystem::exists(target));

    // A read-only folder (which binds only a user that is not root).
    if (geteuid() != 0) {
        const std::filesystem::path locked = dir / "locked";
        std::filesystem::create_directory(locked);
        // Without the write permission the folder can be entered and listed, but no file can be
        // created in it, which gives EACCES.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(test::errorText<FormatError>([&] { writePngFile(locked / "frame.png", image); }),
                  "cannot write " + (locked / "frame.png").string() + ": " + std::generic_category().message(EACCES));
        // Gives the rights back before the test ends: a file that had been created there after all
        // could not be deleted while the folder is read-only.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

TEST(DecodeJpeg, ThrowsJpegError) {
    // Only the prefix is fixed; the rest of the message is left open.
    EXPECT_EQ(test::errorText<JpegError>([] { decodeJpeg(test::bytesOf("\xFF\xD8\xFF junk")); }).substr(0, 6), "JPEG: ");
    const std::vector<uint8_t> jpeg = test::buildJpeg(test::patternImage(16, 16, true), 80, false);
    // Called directly, decodeJpeg throws where decodeImage returns nothing, and a cut file is
    // reported as plain "truncated" without the prefix. The 10 missing bytes include the end
    // marker.
    EXPECT_EQ(test::errorText<JpegError>([&] { decodeJpeg(cut(jpeg, jpeg.size() - 10)); }), "truncated");
}

}  // namespace
}  // namespace qvt
