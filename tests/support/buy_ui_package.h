// Buy mode's UI scripts as buy mode reads them, for tests, seeds, benchmarks and the demo:
// the catalog window (the two tabs, the function categories with their subsort panels,
// the rooms with their subsorts, the item grid in both sizes with its page and expand
// buttons, the tools, undo and redo), the tooltip and the design panel, and the game's
// message tables they show. Captions are in Portuguese; the button strips are the live
// UI's (tests/support/live_ui_package.h), which the same UI package holds.
#pragma once

#include <cstdint>
#include <vector>

#include "media/ui_script.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

UiScriptTree buyCatalogScript();
UiScriptTree buyTooltipScript();
UiScriptTree designPanelScript();

std::vector<PackageResource> buyUiResources();

}  // namespace qvt::test
