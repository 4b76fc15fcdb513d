// Image seeds: BMP and TGA of each kind from the test builders, PNG from the project's
// encoder, baseline, progressive and greyscale JPEG from the test compressor.
#include "media/image.h"
#include "tests/support/image_builders.h"
#include "tools/seeds/seeds.h"

using namespace qvt;
using namespace qvt::test;

// Draws a few small pictures and encodes them in many variants of BMP, TGA, PNG and JPEG, so that
// a decoder meets different depths, row orders, palettes and compressions. The BMP and TGA seeds
// share the same small index and color lists, while PNG and JPEG take the pattern image.
QVT_FUZZ_SEEDS(image) {
    // Neither 9 nor 5 is a multiple of 8, so the JPEG seeds have partly filled blocks at the right
    // and bottom edges.
    const RgbaImage picture = patternImage(9, 5);
    const std::vector<uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<uint32_t> indices, colors;
    // Twelve values fill a picture of 4 by 3. The indices stay within the four palette entries,
    // and the top byte of a color grows in steps of 20: the last one is 0xDC0B1621.
    for (uint32_t i = 0; i < 12; ++i) {
        indices.push_back(i % 4);
        colors.push_back(0x01000000 * (i * 20) + 0x010203 * i);
    }
    // A negative BMP height means rows from the top down. In the 8-bit run-length data, 3, 1 is a
    // run, 0, 0 ends the line, 0, 2 is a jump, 0, 3 starts three literal pixels with a padding
    // byte, and 0, 1 ends the picture. The 4-bit data gives a run of 3 and 4 literals, just the
    // width of 7.
    qvt::seeds::Seeds seeds{
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 1, .palette = {0, 0xFFFFFF}, .pixels = std::vector<uint32_t>{1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0}}),
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 4, .palette = palette, .pixels = indices}),
        buildBmp({.width = 4, .height = -3, .bitsPerPixel = 8, .palette = palette, .pixels = indices}),
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 16, .pixels = colors}),
        buildBmp({.width = 4, .height = 3, .pixels = colors}),
        buildBmp({.width = 4, .height = 3, .headerSize = 12, .pixels = colors}),
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 32, .pixels = colors}),
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 32, .compression = 3, .headerSize = 124,
                  .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, .pixels = colors}),
        buildBmp({.width = 4, .height = 3, .bitsPerPixel = 8, .compression = 1, .palette = palette,
                  .rle = {3, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 3, 2, 0, 0, 1}}),
        buildBmp({.width = 7, .height = 1, .bitsPerPixel = 4, .compression = 2, .palette = palette, .rle = {3, 0x12, 0, 4, 0x30, 0x12, 0, 1}}),
        buildTga({.width = 4, .height = 3, .pixels = colors}),
        buildTga({.width = 4, .height = 3, .pixelBits = 32, .descriptor = 0x28, .pixels = colors}),
        buildTga({.width = 4, .height = 3, .pixelBits = 16, .descriptor = 1, .pixels = colors}),
        buildTga({.imageType = 1, .width = 4, .height = 3, .pixelBits = 8, .colorMap = palette, .pixels = indices}),
        buildTga({.imageType = 3, .width = 4, .height = 3, .pixelBits = 8, .pixels = indices}),
        buildTga({.imageType = 9, .width = 4, .height = 3, .pixelBits = 8, .colorMap = palette, .pixels = indices}),
        buildTga({.imageType = 10, .width = 4, .height = 3, .pixelBits = 32, .descriptor = 0x38, .pixels = colors}),
        buildTga({.imageType = 11, .width = 4, .height = 3, .pixelBits = 8, .pixels = indices}),
        encodePng(picture),
        buildJpeg(picture, 75, false),
        buildJpeg(picture, 75, true),
        buildJpeg(picture, 75, false, JpegColor::grey),
        buildJpeg(picture, 75, false, JpegColor::cmyk),
    };
    return seeds;
}
