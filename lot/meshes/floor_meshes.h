// The floor meshes: every level's floor quarters as triangles, one mesh a floor material
// ("floor:" + material, with light-map coordinates), and the rim of the open edges of the
// upper floors ("floorthickness:FloorThickness"). Each quarter also names its light set in
// the layout, shown or not.
#pragma once

#include <string>
#include <vector>

#include "lot/meshes/lot_mesh_map.h"

namespace qvt {

struct BuildCatalog;
struct Lot;
struct LotLightMapLayout;

inline constexpr const char* kFloorThicknessMesh = "floorthickness:FloorThickness";

// visibleLevel and upperLevelLimit as LotViewOptions' level and upperLevel: floors above
// the visible level, and on it the tiles of standard height when the limit lies below it,
// are built but not kept. A pattern without a material warns once: "floor pattern <name>
// has no material".
void buildFloorMeshes(const Lot& lot, const BuildCatalog& catalog, LotLightMapLayout& layout, LotMeshMap& meshes,
                      std::vector<std::string>& warnings, int visibleLevel, int upperLevelLimit);

}  // namespace qvt
