// UI fixtures for tests, seeds, benchmarks and the demo: UI scripts, images and STR#
// tables as package resources, and fonts folders with DejaVu faces and a FontStyle.ini,
// all through the project's writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// A window of the script: name, attributes in order, children.
UiScriptElement uiWindow(std::string name, std::vector<std::pair<std::string, std::string>> attributes,
                         std::vector<UiScriptElement> children = {});

// A window attribute's rectangle, "(x0,y0,x1,y1)", and an image reference of the UI's image
// group, "{group,instance}".
std::string uiScriptArea(int x0, int y0, int x1, int y1);
std::string uiImageRef(uint32_t instance);
// A "LEGACY" window of the class, its id in hexadecimal, visible or not, and its area, then
// the further attributes.
UiScriptElement uiLegacyWindow(const std::string& clsid, uint32_t id, int x0, int y0, int x1, int y1,
                               std::vector<std::pair<std::string, std::string>> more = {},
                               std::vector<UiScriptElement> children = {}, bool visible = true);

PackageResource uiScriptResource(uint32_t group, uint32_t instance, const UiScriptTree& tree);
// The image as PNG, type 0x856DDBAC.
PackageResource uiImageResource(uint32_t group, uint32_t instance, const RgbaImage& image);
// A STR# of English texts.
PackageResource uiStringsResource(uint32_t group, uint32_t instance, const std::vector<std::string>& texts);

// A width x height image of one colour.
RgbaImage solidImage(int32_t width, int32_t height, std::array<uint8_t, 4> rgba);

// A button picture of rows of equal length, '#' drawn: it is painted in the colour in the
// middle of each of the strip's frames side by side, the strip being `frames` frames wide.
void drawOnEachFrame(RgbaImage& strip, int frames, const std::vector<std::string_view>& rows, std::array<uint8_t, 3> rgb);

// The system's DejaVu Sans (fonts-dejavu-core).
std::filesystem::path dejaVuSansPath();
// Copies DejaVu Sans into the folder as "DejaVuSans.ttf" and writes FontStyle.ini with
// the styles; returns the folder.
std::filesystem::path writeFontFolder(const std::filesystem::path& folder, const std::vector<FontStyle>& styles);

}  // namespace qvt::test
