// Build mode's panel as build mode reads it, for tests, seeds, benchmarks and the demo:
// the panel script 0x49060003 (the catalog container with the ten categories and their
// subsort lists, the item grid with its page buttons, the roof options, the frame pieces,
// the tool buttons with undo and redo, the anchor beside the live panel's), the tool
// pictures of the wall, room, terrain and roof-style cells, and the "Build" text tables
// of the cells' prices, names and descriptions. Captions and texts are in Portuguese; the
// button strips are the live UI's (tests/support/live_ui_package.h) and the information
// panel is buy mode's tooltip (tests/support/buy_ui_package.h), which the same UI package
// holds.
#pragma once

#include <cstdint>
#include <vector>

#include "media/ui_script.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

inline constexpr uint32_t kBuildPanelScript = 0x49060003;
// The tool pictures' type and group.
inline constexpr uint32_t kBuildPictureType = 0x856DDBAC;
inline constexpr uint32_t kBuildPictureGroup = 0x499DB772;
// The wall and room tools' prices in text table 129.
inline constexpr int kBuildWallToolPrice = 70;
inline constexpr int kBuildRoomToolPrice = 280;

UiScriptTree buildPanelScript();

// The script, the pictures and the text tables.
std::vector<PackageResource> buildUiResources();

}  // namespace qvt::test
