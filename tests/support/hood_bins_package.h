// The neighborhood bins' UI scripts for tests, seeds, benchmarks and the demo, through
// the project's writers: the Family Bin, Lots & Houses, the bin item, the message dialog,
// the options menu, the decorations panel and the lot-name dialog, every window under
// the id the bins look for (the family details are the lot tooltip's family page,
// tests/support/hood_ui_package.h).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::test {

// The seven scripts of group 0xA99D8A11.
std::vector<PackageResource> hoodBinsResources();

}  // namespace qvt::test
