// The first byte of a build_mode_catalog fuzz input: which input of build mode's catalog
// the rest stands for.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class BuildModeCatalogSelector : uint8_t {
    Covering,      // one property set of each kind
    Fence,
    TerrainPaint,
    RoofPattern,
    BuildText,     // STR# 139 of "Text/Build.package"
    BrushMask,     // the first brush mask's image
    ModularStairs, // one catalog script of each kind
    FenceArches,
    Fireplaces,
    Roofs,
    UserToolProxies,
    FloorPatterns,  // "floorPatterns.txt", whose routing costs lot loading reads
};

inline constexpr uint8_t kBuildModeCatalogSelectorCount = 12;

}  // namespace qvt::seeds
