/*
 * Checks the composition of 2D screens in software and the image helpers behind meters and bars.
 * The screen tests fill a UiScreen with flat rects and textured quads, let renderUiScreen blend
 * them in the order added over a clear value, and read single pixels back. The expected bytes pin
 * down rounding, texel choice, clipping and what happens with empty or NaN input. The helpers take
 * images and return images, so they are tested without a screen.
 */
#include "media/ui_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/files.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::pixelAt;

TEST(RenderUiScreen, SourceOverWithTheColourAsMultiplier) {
    UiScreen screen;
    screen.width = 8, screen.height = 4;
    screen.addRect({0, 0, 4, 4}, {1, 0, 0, 1});
    // The expected bytes fit a weight of 128/255 for the blue and 127/255 for what lies under it:
    // 127 red with 128 blue at x 2, 127 green with 128 blue at x 5.
    screen.addRect({2, 0, 6, 4}, {0, 0, 1, 0.5f});  // half over red, half over the clear value
    const RgbaImage image = renderUiScreen(screen, {0, 255, 0, 255});
    EXPECT_EQ(pixelAt(image, 0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 2, 0), (std::array<uint8_t, 4>{127, 0, 128, 255}));
    EXPECT_EQ(pixelAt(image, 5, 0), (std::array<uint8_t, 4>{0, 127, 128, 255}));
    EXPECT_EQ(pixelAt(image, 7, 3), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // Over a transparent clear value the source stays as it is; over half alpha, source-over.
    UiScreen clearScreen;
    clearScreen.width = 2, clearScreen.height = 1;
    clearScreen.addRect({0, 0, 2, 1}, {1, 1, 1, 0.5f});
    // The alpha becomes 128 + 128 * 127 / 255, about 191.75, stored as 192. The white below has
    // 63.75 of that, and since colour is not premultiplied the grey is 255 * 63.75 / 191.75,
    // stored as 85.
    clearScreen.addRect({1, 0, 2, 1}, {0, 0, 0, 0.5f});
    const RgbaImage over = renderUiScreen(clearScreen, {0, 0, 0, 0});
    EXPECT_EQ(pixelAt(over, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 128}));
    EXPECT_EQ(pixelAt(over, 1, 0), (std::array<uint8_t, 4>{85, 85, 85, 192}));
}

TEST(RenderUiScreen, NearestTexelsClippedToTheScreen) {
    RgbaImage texture = test::solidImage(2, 2, {0, 0, 0, 255});
    // Pixels are four bytes each, row by row, so the lower row of this 2 x 2 image starts at byte
    // 8.
    texture.pixels[4] = 255;                     // top right red
    texture.pixels[8 + 1] = 255;                 // bottom left green
    texture.pixels[12 + 2] = 255;                // bottom right blue
    UiScreen screen;
    screen.width = 6, screen.height = 6;
    // The texels meet at -2 + 4 = 2 on both axes, so pixel 1 shows the first texel and pixel 2 the
    // second.
    screen.addQuad(&texture, {-2, -2, 6, 6}, {1, 1, 1, 1});  // 4 px a texel, a quarter off screen
    screen.addQuad(&texture, {4, 4, 6, 6}, {1, 1, 1, 1}, {0.5f, 0.5f, 1, 1});  // the bottom-right texel alone
    RgbaImage empty;
    screen.addQuad(&empty, {0, 0, 6, 6});  // an empty image is skipped
    // A rect with a NaN edge draws nothing; if it did, the black expected at (1, 1) would be
    // white.
    screen.addRect({0, 0, NAN, 6}, {1, 1, 1, 1});
    const RgbaImage image = renderUiScreen(screen);
    EXPECT_EQ(pixelAt(image, 1, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 2, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 1, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(image, 3, 3), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(image, 4, 4), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // Pixel centres decide: a quad from 0.6 to 1.4 covers no pixel, 0.4 to 1.6 covers pixel 1.
    UiScreen thin;
    thin.width = 3, thin.height = 1;
    thin.addRect({0.6f, 0, 1.4f, 1}, {1, 1, 1, 1});
    EXPECT_EQ(pixelAt(renderUiScreen(thin), 1, 0)[3], 0);
    thin.addRect({0.4f, 0, 1.6f, 1}, {1, 1, 1, 1});
    EXPECT_EQ(pixelAt(renderUiScreen(thin), 1, 0)[3], 255);
    EXPECT_TRUE(renderUiScreen([] { UiScreen none; none.width = 0; return none; }()).empty());
}

TEST(UiImages, ScaleCutMeterAndBar) {
    RgbaImage two = test::solidImage(2, 1, {0, 0, 0, 255});
    two.pixels[4] = 255;
    // Pixel 1 has its centre at 1.5, which samples 1.5 * 2 / 5 = 0.6 and so the first texel.
    const RgbaImage scaled = scaleImageNearest(two, 5, 2);
    EXPECT_EQ(scaled.width, 5);
    EXPECT_EQ(pixelAt(scaled, 1, 1)[0], 0);
    EXPECT_EQ(pixelAt(scaled, 2, 0)[0], 255);  // centre 2.5 of 5 samples 1.0 of 2: the second
    EXPECT_EQ(pixelAt(scaled, 4, 0)[0], 255);
    EXPECT_TRUE(scaleImageNearest(two, 0, 3).empty());

    const RgbaImage meter = test::solidImage(20, 2, {1, 1, 1, 255});
    const auto opaqueColumns = [](const RgbaImage& image) {
        int32_t n = 0;
        for (int32_t x = 0; x < image.width; ++x) n += pixelAt(image, x, 1)[3] != 0;
        return n;
    };
    EXPECT_EQ(opaqueColumns(cutMeterImage(meter, 1000, 1000, 10)), 20);
    EXPECT_EQ(opaqueColumns(cutMeterImage(meter, 99, 1000, 10)), 0);
    // 250 of 1000 is 2.5 of 10 steps. Part steps are dropped, and 2 steps of 20 / 10 columns leave
    // 4. In the same way 99 does not reach the first step.
    EXPECT_EQ(opaqueColumns(cutMeterImage(meter, 250, 1000, 10)), 4);
    EXPECT_EQ(opaqueColumns(cutMeterImage(meter, 5000, 1000, 10)), 20);
    // With no steps or a maximum of zero there is nothing to divide by, and the image comes back
    // uncut.
    EXPECT_EQ(cutMeterImage(meter, 1, 1000, 0), meter);
    EXPECT_EQ(cutMeterImage(meter, 1, 0, 10), meter);

    const RgbaImage frame = test::solidImage(10, 4, {0, 0, 0, 255});
    const RgbaImage fill = test::solidImage(1, 1, {255, 255, 255, 255});
    const RgbaImage across = makeBarImage(fill, frame, 3, 0, 10, true);
    EXPECT_EQ(across.width, 10);
    EXPECT_EQ(pixelAt(across, 2, 0)[0], 255);
    EXPECT_EQ(pixelAt(across, 3, 0)[0], 0);
    // An upright bar fills from the bottom: 5 of 10 is 2 of the 4 rows, rows 2 and 3.
    const RgbaImage up = makeBarImage(fill, frame, 5, 0, 10, false);
    EXPECT_EQ(pixelAt(up, 0, 1)[0], 0);
    EXPECT_EQ(pixelAt(up, 0, 2)[0], 255);
    // Bounds of 10 and 10 span no range, so the frame comes back without any fill.
    EXPECT_EQ(makeBarImage(fill, frame, 5, 10, 10, true), frame);
    EXPECT_TRUE(makeBarImage(fill, RgbaImage{}, 5, 0, 10, true).empty());
}

}  // namespace
}  // namespace qvt
