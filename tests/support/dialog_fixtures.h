// Dialog fixtures for tests, seeds, benchmarks and the demo: the generic dialog's images
// (its background and its four-frame button strip) and font styles, and the windows of the
// dialog scripts, all through the project's writers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/font.h"
#include "media/ui_script.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

inline constexpr uint32_t kDialogBackground = 0xA9500615;
inline constexpr uint32_t kDialogButtonStrip = 0xA9500630;
// The background's colour inside its 2-pixel dark blue edge.
inline constexpr std::array<uint8_t, 4> kDialogBackgroundColour{214, 222, 247, 255};
// The strip's frames: disabled, normal, selected, under the pointer; 24 by 34 each.
inline constexpr std::array<std::array<uint8_t, 4>, 4> kDialogButtonColours{{
    {150, 150, 150, 255}, {250, 205, 64, 255}, {120, 200, 120, 255}, {255, 240, 120, 255}}};
inline constexpr int32_t kDialogButtonFrameWidth = 24;

// The two images in group 0x499DB772.
std::vector<PackageResource> dialogImages();
// "GenHeader" 16, "GenDialogBody" 14 and "GenButton" 13 pixels, in DejaVuSans.ttf.
std::vector<FontStyle> dialogFontStyles();

// A window of a dialog script: "LEGACY" with clsid, id ("0x%08X"), area and visible.
UiScriptElement dialogWindow(const char* clsid, uint32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             std::vector<UiScriptElement> children = {});

}  // namespace qvt::test
