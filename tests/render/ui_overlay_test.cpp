// A UI screen end to end: a UI package made by the project's writers (a script, an image,
// a STR#) and a DejaVu face named in a FontStyle.ini build a screen whose caption comes
// from the table, in that font; the composed image is handed to a renderer on an offscreen
// window as its overlay, and the screenshot it saves is compared with
// tests/render/ui_overlay_expected.png tile by tile. After a change meant to alter it,
// regenerate the expected image with
//     QVT_UPDATE_EXPECTED=1 build/default/tests/render/qvt_render_tests --gtest_filter='UiOverlay.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_windows.h"
#include "render/renderer.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::uiWindow;

constexpr uint32_t kTextGroup = 0x7FA7DC7C, kTextTable = 0x85, kPicture = 0x20, kPanel = 0x100;
const std::array<uint8_t, 4> kBackground{204, 214, 255, 255};

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

RgbaImage gradient(int32_t width, int32_t height) {
    RgbaImage image = test::solidImage(width, height, {0, 0, 0, 255});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            p[2] = 128;
        }
    return image;
}

TEST(UiOverlay, APanelWithItsCaptionInItsFontBecomesTheOverlay) {
    test::TempDir dir("qvt-ui-overlay");
    const std::filesystem::path data = dir / "Res";
    char picture[32];
    std::snprintf(picture, sizeof picture, "{%08x,%08x}", kUiImageGroup, kPicture);
    char caption[32];
    std::snprintf(caption, sizeof caption, "{%08x,%08x}", kTextGroup, kTextTable << 16 | 1);
    const UiScriptTree script{{uiWindow("PANEL", {{"clsid", "VXWinGen"}, {"winflag_visible", "yes"}, {"area", "(0,0,320,120)"}}, {
        uiWindow("BOX", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(204,214,255)"}, {"outline", "yes"},
                         {"colorleft", "(5,6,113)"}, {"colortop", "(5,6,113)"}, {"colorright", "(5,6,113)"},
                         {"colorbottom", "(5,6,113)"}, {"area", "(0,0,320,120)"}}),
        uiWindow("PICTURE", {{"clsid", "VXWinBMP"}, {"winflag_visible", "yes"}, {"image", picture}, {"area", "(8,8,72,72)"}}),
        uiWindow("CAPTION", {{"clsid", "VXWinText"}, {"winflag_visible", "yes"}, {"font", "GenBodyMedium"}, {"caption", "unused"},
                             {"captionres", caption}, {"forecolor", "(5,6,113)"}, {"area", "(80,8,312,40)"}}),
        uiWindow("HIDDEN", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "no"}, {"fillcolor", "(255,0,0)"}, {"area", "(0,0,320,120)"}}),
    })}};
    test::writePackage(data / "UI" / "ui.package",
                       {test::uiScriptResource(kUiScriptGroup, kPanel, script),
                        test::uiImageResource(kUiImageGroup, kPicture, gradient(32, 32)),
                        test::uiStringsResource(kTextGroup, kTextTable, {"first", "Olá, quolvet!"})});
    test::writeFontFolder(data / "UI" / "Fonts", {{"GenBodyMedium", 0x00C0FFEE, 20, {"DejaVuSans.ttf"}}});

    const UiResources resources(nullptr, data, "Brazilian Portuguese");
    const FontLibrary fonts(data / "UI" / "Fonts");
    const auto tree = resources.script(kUiScriptGroup, kPanel);
    ASSERT_TRUE(tree);
    UiScreen screen;
    screen.width = 320, screen.height = 120;
    buildUiWindows(tree->elements[0], 0, 0, resources, fonts, screen, nullptr);
    EXPECT_EQ(screen.windows, 4u);
    EXPECT_EQ(screen.textImages, 1u);

    // An empty scene under the overlay: the screenshot shows the panel alone.
    const std::unique_ptr<Renderer> renderer = test::offscreenRenderer(320, 120);
    renderer->setOverlayImage(renderUiScreen(screen, {0, 0, 0, 0}), 0, 0, 320, 120);
    const std::filesystem::path shot = dir / "overlay.png";
    ASSERT_TRUE(renderer->saveScreenshot(shot, simd_float4x4{}));
    std::string shotError;
    const std::optional<RgbaImage> saved = decodeImage(fileBytes(shot), &shotError);
    ASSERT_TRUE(saved) << shotError;
    const RgbaImage& overlay = *saved;
    ASSERT_EQ(overlay.width, 320);
    ASSERT_EQ(overlay.height, 120);

    // The caption's glyphs lie where measureText puts them, and nowhere else in its window.
    const Font* font = fonts.fontFor(fonts.style("genbodymedium"));
    ASSERT_NE(font, nullptr);
    const TextMetrics m = measureText(*font, utf8ToUtf32("Olá, quolvet!"), 20);
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &overlay.pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    int inked = 0;
    for (int32_t y = 8; y < 40; ++y)
        for (int32_t x = 80; x < 312; ++x) {
            const bool ink = at(x, y) != kBackground;
            const bool inside = x < 80 + m.width + 1 && y < 8 + m.ascent + m.descent;
            if (ink && inside) ++inked;
            EXPECT_FALSE(ink && !inside) << x << "," << y;
        }
    EXPECT_GT(inked, 80);
    EXPECT_EQ(at(9, 9), (std::array<uint8_t, 4>{0, 0, 128, 255}));  // the picture's first texel, stretched
    EXPECT_EQ(at(0, 60), (std::array<uint8_t, 4>{5, 6, 113, 255}));
    EXPECT_EQ(at(200, 100), kBackground);

    const std::filesystem::path expectedPath = std::filesystem::path(QVT_SOURCE_DIR) / "tests/render/ui_overlay_expected.png";
    if (std::getenv("QVT_UPDATE_EXPECTED")) writePngFile(expectedPath, overlay);
    std::string error;
    const auto expected = decodeImage(fileBytes(expectedPath), &error);
    ASSERT_TRUE(expected) << expectedPath << ": " << error;
    ASSERT_EQ(expected->width, overlay.width);
    ASSERT_EQ(expected->height, overlay.height);
    // Tile by tile: the mean difference stays small, so that a FreeType release that
    // shades edges a little differently passes and a moved or missing part does not.
    constexpr int32_t kTile = 20;
    for (int32_t ty = 0; ty < 120; ty += kTile)
        for (int32_t tx = 0; tx < 320; tx += kTile) {
            int64_t sum = 0;
            for (int32_t y = ty; y < ty + kTile; ++y)
                for (int32_t x = tx; x < tx + kTile; ++x)
                    for (int c = 0; c < 4; ++c) {
                        const size_t i = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c);
                        sum += std::abs(int{overlay.pixels[i]} - int{expected->pixels[i]});
                    }
            EXPECT_LE(static_cast<double>(sum) / (kTile * kTile * 4), 3.0) << "tile at " << tx << "," << ty;
        }
}


// Only the parts of an overlay that show are drawn; what is drawn blends as the whole
// picture would, one texel a pixel.
TEST(UiOverlay, TransparentPartsLeaveTheSceneAndTheRestBlendsTexelForTexel) {
    test::TempDir dir("qvt-ui-overlay-parts");
    RgbaImage picture = test::solidImage(320, 120, {250, 10, 10, 0});
    const auto paint = [&](int x0, int y0, int x1, int y1, std::array<uint8_t, 4> rgba) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (size_t c = 0; c < 4; ++c)
                    picture.pixels[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4 + c] = rgba[c];
    };
    paint(3, 4, 45, 20, {10, 200, 30, 255});
    paint(100, 33, 101, 34, {255, 255, 255, 255});  // one pixel on a tile's edge
    paint(200, 60, 300, 118, {0, 0, 255, 128});
    const std::unique_ptr<Renderer> renderer = test::offscreenRenderer(320, 120);
    renderer->setOverlayImage(picture, 0, 0, 320, 120);
    const std::filesystem::path shot = dir / "overlay.png";
    ASSERT_TRUE(renderer->saveScreenshot(shot, simd_float4x4{}));
    std::string error;
    const std::optional<RgbaImage> saved = decodeImage(fileBytes(shot), &error);
    ASSERT_TRUE(saved) << error;
    ASSERT_EQ(saved->width, 320);
    ASSERT_EQ(saved->height, 120);
    const uint8_t* background = &saved->pixels[(70 * 320 + 20) * 4];
    int wrong = 0;
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        const int alpha = picture.pixels[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            const int want = (picture.pixels[i + c] * alpha + background[c] * (255 - alpha) + 127) / 255;
            if (std::abs(int{saved->pixels[i + c]} - want) > 1) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(saved->pixels[(33 * 320 + 100) * 4], 255);
}

}  // namespace
}  // namespace qvt
