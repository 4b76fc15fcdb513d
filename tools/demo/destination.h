// The demo's destination object, head marker and fence models. The destination (GUID
// 0x000007C4) is what a floor click makes under the pointer: its one interaction, "Ir
// até aqui", walks the Tavi that runs it onto the destination, which then removes itself. The
// head marker "plumbob" is a green diamond 0.36 high, its base at 0. The house's fence is
// drawn by a rail a tile long, a diagonal rail and a post.
#pragma once

#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr uint32_t kDestinationGuid = 0x000007C4;
inline constexpr uint32_t kDestinationGroup = 0x7F0DE0D0;
inline constexpr const char* kGoHere = "Ir at\xC3\xA9 aqui";
inline constexpr const char* kMarkerModel = "plumbob";
inline constexpr float kMarkerHeight = 0.36f;

// Objects/DemoDestination.package: the destination's definition, trees and interaction,
// and the marker's model.
std::vector<test::PackageResource> destinationPackage();
// Catalog/DemoFences.package: "fence_demo_rail", "fence_demo_diag" and "fence_demo_post".
std::vector<test::PackageResource> fencePackage();

}  // namespace qvt::demo
