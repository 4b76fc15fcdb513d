// Image files for tests and seeds: BMP and TGA laid out from a description (any header,
// bit depth, compression and row order the decoders read), and JPEG through
// libjpeg-turbo's compressor. Pixel values are given row by row from the top, each
// packed as the file stores it, little-endian: a palette index, a grey level, a 16-bit
// 5-5-5 colour, 0xRRGGBB for 24 bits, 0xAARRGGBB for 32 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image.h"

namespace qvt::test {

struct BmpSpec {
    int32_t width = 0;
    int32_t height = 0;         // as stored: negative for top-down rows
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;   // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
    uint32_t headerSize = 40;   // 12 (OS/2), 40, 52, 56, 108 or 124
    std::vector<uint32_t> palette = {};  // 0xRRGGBB each
    uint32_t colorsUsed = 0;        // 0: the palette's size
    uint32_t masks[4] = {};         // red, green, blue, alpha; written for bit fields
    std::vector<uint32_t> pixels = {};   // width * |height| values, rows from the top
    std::vector<uint8_t> rle = {};       // the pixel data as given, for RLE
};
std::vector<uint8_t> buildBmp(const BmpSpec& spec);

struct TgaSpec {
    uint8_t imageType = 2;  // 1-3, or 9-11 for RLE (the builder encodes the runs)
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 24;
    uint8_t descriptor = 0;  // alpha bits, 0x10 right-to-left, 0x20 top-down
    std::vector<uint32_t> colorMap = {};
    uint16_t mapFirst = 0;
    uint8_t mapEntryBits = 24;
    std::vector<uint32_t> pixels = {};  // width * height values in display order, rows from the top
    std::vector<uint8_t> id = {};
};
std::vector<uint8_t> buildTga(const TgaSpec& spec);

// Quality 0-100, 4:4:4 sampling so that colours stay close to the source. `grey` keeps
// only each pixel's first byte; `cmyk` stores the four bytes as C, M, Y, K with the
// Adobe marker (so as inverted ink).
enum class JpegColor { rgb, grey, cmyk };
std::vector<uint8_t> buildJpeg(const RgbaImage& image, int quality, bool progressive, JpegColor color = JpegColor::rgb);

// A width x height image whose channels all vary (alpha too), for round trips.
RgbaImage patternImage(int32_t width, int32_t height, bool opaque = false);

}  // namespace qvt::test
