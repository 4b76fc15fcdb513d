/*
 * Checks reading font styles from INI text, looking them up in a font folder, and measuring and
 * drawing text. Each library test writes its own temporary folder before it builds a FontLibrary
 * on it. The drawing test takes the extent from measureText and holds the pixels that drawText
 * touches to it, so the two functions must agree on baseline and advance. Glyph checks use ranges
 * and comparisons, not exact pixel values.
 */
#include "media/font.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/error_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::fileBytes;

TEST(FontStyles, ReadFromTheIniForm) {
    // Three sections are dropped: NoSize has no size, 100000 is out of range and 12.5 is not a
    // whole number.
    const auto styles = parseFontStyles(
        "[GenBodyMedium]\nid = 0x2A1B3C4D\nsize = 14\nfaces = A.ttf, , B.mxf\n"
        "[NoSize]\nfaces = A.ttf\n"
        "[Huge]\nsize = 100000\n"
        "[Frac]\nsize = 12.5\n"
        "[Bare]\nsize = 9\n");
    ASSERT_EQ(styles.size(), 2u);
    // Bare comes last in the text but first in the result, which is ordered by name. A missing id
    // reads as 0 and missing faces as an empty list.
    EXPECT_EQ(styles[0], (FontStyle{"Bare", 0, 9, {}}));
    // The empty entry between the two commas is skipped, so B.mxf is the second face.
    EXPECT_EQ(styles[1], (FontStyle{"GenBodyMedium", 0x2A1B3C4D, 14, {"A.ttf", "B.mxf"}}));
    EXPECT_EQ(parseFontStyles(writeFontStyles(styles)), styles);
}

TEST(FontLibrary, StylesByNameInAnyCaseAndById) {
    test::TempDir dir("qvt-fonts");
    test::writeFontFolder(dir.path(), {{"GenBodyMedium", 0x2A1B3C4D, 14, {"DejaVuSans.ttf"}}});
    const FontLibrary fonts(dir.path());
    const FontStyle* style = fonts.style("genbodymedium");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->size, 14);
    // Comparing pointers shows that the lookups reach one stored style, not equal copies.
    EXPECT_EQ(fonts.style("GENBODYMEDIUM"), style);
    EXPECT_EQ(fonts.style("0x2a1b3c4d"), style);
    EXPECT_EQ(fonts.style("0x2A1B3C4D"), style);
    // Without the 0x prefix the digits are taken as a name, and no style has that name.
    EXPECT_EQ(fonts.style("2a1b3c4d"), nullptr);
    EXPECT_EQ(fonts.style("Other"), nullptr);
    // A folder that does not exist gives an empty library, not an exception.
    EXPECT_EQ(FontLibrary(dir / "missing").styles().size(), 0u);
}

TEST(FontLibrary, FontForPassesFacesThatDoNotLoad) {
    test::TempDir dir("qvt-fonts");
    test::writeFontFolder(dir.path(), {{"Body", 1, 12, {"Missing.ttf", "Broken.mxf", "DejaVuSans.ttf"}},
                                       {"Nothing", 2, 12, {"Broken.mxf"}}});
    // The junk is written before the library is built, so it is in place whenever the faces are
    // opened.
    dir.write("Broken.mxf", "not a font at all");
    const FontLibrary fonts(dir.path());
    const Font* font = fonts.fontFor(fonts.style("Body"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fonts.fontFor(*fonts.style("Body")), font);  // opened once
    // With no face that loads the answer is null, and a null style gives null too, so the result
    // of style() can be passed on unchecked.
    EXPECT_EQ(fonts.fontFor(fonts.style("Nothing")), nullptr);
    EXPECT_EQ(fonts.fontFor(nullptr), nullptr);
}

TEST(Font, BrokenBytesAreAFontError) {
    EXPECT_EQ(test::errorText<FontError>([] { Font font(std::vector<uint8_t>{}); }), "font: no data");
    // The bytes start like a TrueType file but end at once. Any FontError message passes, since
    // only the no-error text is ruled out.
    EXPECT_NE(test::errorText<FontError>([] { Font font(std::vector<uint8_t>{0, 1, 0, 0, 9, 9}); }), "(no error)");
}

class DejaVu : public ::testing::Test {
protected:
    Font font{fileBytes(test::dejaVuSansPath())};
};

TEST_F(DejaVu, MeasuresAdvancesAscentAndDescent) {
    const TextMetrics empty = measureText(font, U"", 20);
    EXPECT_EQ(empty.width, 0);
    // Empty text still reports the font's ascent and descent, so a blank line has a height.
    EXPECT_GT(empty.ascent, 14);
    EXPECT_GT(empty.descent, 2);
    EXPECT_LE(empty.ascent + empty.descent, 26);
    const int32_t one = measureText(font, U"i", 20).width, two = measureText(font, U"ii", 20).width;
    EXPECT_GT(one, 0);
    EXPECT_NEAR(two, 2 * one, 1);
    // Two glyphs have one gap, so a spacing of 3 adds 3 and not 6.
    EXPECT_EQ(measureText(font, U"ii", 20, 3).width, two + 3);  // spacing between glyphs, not after the last
    EXPECT_GT(measureText(font, U"WWW", 20).width, measureText(font, U"iii", 20).width);
    EXPECT_GT(measureText(font, U"Hello", 40).width, measureText(font, U"Hello", 20).width);
    EXPECT_GT(measureText(font, U"\U000F0000", 20).width, 0);  // the missing glyph has an advance
    // Sizes run from 1 to kMaxFontPixelSize; the values just outside both ends throw.
    EXPECT_THROW(measureText(font, U"a", 0), FontError);
    EXPECT_THROW(measureText(font, U"a", kMaxFontPixelSize + 1), FontError);
}

TEST_F(DejaVu, DrawsCoverageAsAlphaWhereMeasured) {
    RgbaImage image = test::solidImage(80, 30, {0, 0, 0, 0});
    const std::u32string text = U"Hi\uFFFF";
    const TextMetrics m = measureText(font, text, 20);
    // The text starts at x 5 and 22 is the baseline: rows down to 22 - ascent and up to 22 +
    // descent may be touched.
    drawText(image, font, text, 5, 22, 20, {255, 128, 0, 255});
    // If nothing were drawn, maxX would stay -1 and the check of the right edge below would fail.
    int32_t minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 80 + static_cast<size_t>(x)) * 4];
            if (p[3] == 0) continue;
            // On a transparent pixel the colour itself, with the coverage as alpha.
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 128);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GE(minX, 5);
    EXPECT_LE(maxX, 5 + m.width);
    EXPECT_GE(maxX, 5 + m.width - 4);  // the missing glyph (a box) is drawn too
    EXPECT_GE(minY, 22 - m.ascent);
    EXPECT_LE(maxY, 22 + m.descent);

    // Over an opaque pixel: a plain mix, alpha stays full; clipped at the edges.
    RgbaImage opaque = test::solidImage(12, 12, {0, 0, 255, 255});
    // Starting at x -6 puts part of the first block outside the image. White at alpha 128 over
    // blue gives red of about 128 and leaves blue at 255, which is what the loop looks for.
    drawText(opaque, font, U"\u2588\u2588", -6, 10, 20, {255, 255, 255, 128});
    bool mixed = false;
    for (size_t i = 0; i < opaque.pixels.size(); i += 4) {
        EXPECT_EQ(opaque.pixels[i + 3], 255);
        mixed |= opaque.pixels[i] > 100 && opaque.pixels[i] < 160 && opaque.pixels[i + 2] == 255;
    }
    EXPECT_TRUE(mixed);
}

}  // namespace
}  // namespace qvt
