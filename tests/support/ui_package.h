// UI fixtures for tests, seeds, benchmarks and the demo: UI scripts, images and STR#
// tables as package resources, and fonts folders with DejaVu faces and a FontStyle.ini,
// all through the project's writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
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

PackageResource uiScriptResource(uint32_t group, uint32_t instance, const UiScriptTree& tree);
// The image as PNG, type 0x856DDBAC.
PackageResource uiImageResource(uint32_t group, uint32_t instance, const RgbaImage& image);
// A STR# of English texts.
PackageResource uiStringsResource(uint32_t group, uint32_t instance, const std::vector<std::string>& texts);

// A width x height image of one colour.
RgbaImage solidImage(int32_t width, int32_t height, std::array<uint8_t, 4> rgba);

// The system's DejaVu Sans (fonts-dejavu-core).
std::filesystem::path dejaVuSansPath();
// Copies DejaVu Sans into the folder as "DejaVuSans.ttf" and writes FontStyle.ini with
// the styles; returns the folder.
std::filesystem::path writeFontFolder(const std::filesystem::path& folder, const std::vector<FontStyle>& styles);

}  // namespace qvt::test
