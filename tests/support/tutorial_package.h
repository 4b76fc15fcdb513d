// The tutorial's fixtures for tests, seeds, benchmarks and the demo, through the project's
// writers: the step panel's UI script (every id the panel builder looks for, a frame that
// grows with the text, Next and Back in the top row, the counter at the bottom), its
// button strip, the three arrow pictures, a step picture, the counter's format text, and
// the font style the panel measures with.
#pragma once

#include <cstdint>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_script.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The step picture's UI image instance (64 by 64), and the counter format's STR# entry:
// group, instance, index ("Passo %d de %d" in the table).
inline constexpr uint32_t kTutorialStepPicture = 0x0DE40001;
inline constexpr uint32_t kTutorialStringsGroup = 0x7F0DE040;
inline constexpr uint32_t kTutorialStringsInstance = 1;

// The panel script, 300 wide and 150 high, its counter's format from `counterCaptionRes`
// when not empty (a "captionres" value).
UiScriptTree tutorialPanelScript(const std::string& counterCaptionRes = "");
// The panel script (with the counter format of the table), the strip, the arrows, the
// step picture and the table with the format `counterFormat`.
std::vector<PackageResource> tutorialUiResources(const std::string& counterFormat = "Passo %d de %d");
// "NeighborhoodBody" over DejaVu Sans.
std::vector<FontStyle> tutorialFontStyles();

}  // namespace qvt::test
