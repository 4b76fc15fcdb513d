/*
 * Paints the dialog's two images pixel by pixel, lists the font styles, and turns plain numbers
 * into the text attributes a script window holds. The images go out under the ids and group that
 * the header names.
 */
#include "tests/support/dialog_fixtures.h"

#include <cstdio>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "tests/support/ui_package.h"

namespace qvt::test {

std::vector<PackageResource> dialogImages() {
    RgbaImage background = solidImage(32, 32, kDialogBackgroundColour);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // Skips the inner 28 by 28, so just pixels with x or y in 0, 1, 30 or 31 turn dark
            // blue; their alpha stays as solidImage set it.
            if (x >= 2 && y >= 2 && x < 30 && y < 30) continue;
            uint8_t* p = &background.pixels[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
            p[0] = 5, p[1] = 6, p[2] = 113;
        }
    RgbaImage strip = solidImage(4 * kDialogButtonFrameWidth, 34, {0, 0, 0, 255});
    for (int32_t y = 0; y < strip.height; ++y)
        for (int32_t x = 0; x < strip.width; ++x)
            for (size_t c = 0; c < 4; ++c)
                strip.pixels[(static_cast<size_t>(y) * static_cast<size_t>(strip.width) + static_cast<size_t>(x)) * 4 + c] =
                    kDialogButtonColours[static_cast<size_t>(x / kDialogButtonFrameWidth)][c];
    return {uiImageResource(kUiImageGroup, kDialogBackground, background),
            uiImageResource(kUiImageGroup, kDialogButtonStrip, strip)};
}

std::vector<FontStyle> dialogFontStyles() {
    return {{"GenHeader", 0x0DA10001, 16, {"DejaVuSans.ttf"}},
            {"GenDialogBody", 0x0DA10002, 14, {"DejaVuSans.ttf"}},
            {"GenButton", 0x0DA10003, 13, {"DejaVuSans.ttf"}}};
}

UiScriptElement dialogWindow(const char* clsid, uint32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             std::vector<UiScriptElement> children) {
    // "0x", eight digits and the terminator take 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return uiWindow("LEGACY",
                    {{"clsid", clsid}, {"id", text}, {"area", formatAreaString(x0, y0, x1, y1)}, {"winflag_visible", "yes"}},
                    std::move(children));
}

}  // namespace qvt::test
