// The first byte of a walk_map fuzz input: what takes the rest.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class WalkMapSelector : uint8_t {
    LotPackage,     // a lot package: its walk map, portals, planner and one plan
    CatalogScript,  // the text of a catalog script file
};

inline constexpr uint8_t kWalkMapSelectorCount = 2;

}  // namespace qvt::seeds
