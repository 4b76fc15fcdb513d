// The live-mode UI's scripts as the live UI reads them, for tests, seeds, benchmarks and
// the demo: the control puck, the live panel, the needs panel with its need-bar template,
// the relationships, career, personality and hints panels with the relationship and
// memory entry templates, the portrait template, the description pop-ups, the game menu,
// the constants table, the pie menu's settings, the images they show (button strips, bars,
// meters, icon strips, the mood gradient) and the UI strings they name.
// Every window id is the one the live UI looks for.
#pragma once

#include <filesystem>
#include <vector>

#include "media/font.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

inline constexpr uint32_t kPieSettingsInstance = 0x090617B7;
// The description pop-ups of a memory and of a relationship.
inline constexpr uint32_t kMemoryDescription = 0x4906500C, kRelationshipDescription = 0x4906502B;

std::vector<PackageResource> liveUiResources();

// The font styles of the live UI and the pie menu, over DejaVu Sans.
std::vector<FontStyle> liveUiFontStyles();

}  // namespace qvt::test
