// The game's message tables of group 0x7FA7DC7C that the demo's UI package holds, in
// Portuguese: the refusals of placement and building (STR# 137, each entry the one its
// error codes lead to; buy mode's UI resources hold it), the dialogs' buttons (STR# 142)
// and the lot's questions before leaving it (STR# 153).
#pragma once

#include <string>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::test {

// STR# 137, entry i for the 1-based message index i + 1; entries no code leads to are empty.
std::vector<std::string> placementErrorTexts();
// STR# 142 and 153.
std::vector<std::string> dialogButtonTexts();
std::vector<std::string> leaveLotTexts();

// STR# 142 and 153 as resources.
std::vector<PackageResource> dialogTextResources();

}  // namespace qvt::test
