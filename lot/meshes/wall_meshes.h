// The wall meshes: every wall a slab with mitred corners, its two faces ("wall:" +
// material, "#mask" + index for a face with a window or door hole), the caps of free ends,
// its top and the caps of junctions of three or more walls ("walltop:wall_top 2x"). Walls
// are lowered for the cutaway and walls-down views, each face is a chart of the light-map
// layout, and fence segments of fences the catalog lacks are counted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lot/meshes/lot_mesh_map.h"
#include "lot/meshes/lot_scene_cache.h"

namespace qvt {

class ResourceIndex;
struct BuildCatalog;
struct Lot;
struct LotLightMapLayout;
struct LotViewOptions;
struct LotWall;
struct RoofMesh;

inline constexpr const char* kWallTopMaterial = "wall_top 2x";

// A wall's slab by its type: kind 0 a wall, 1 a thin wall of type 16 or 24, 2 a wall of
// type 3 cut to the roofs, 3 a half-wall fence, 5 a half-wall fence on a deck.
struct WallProfile {
    int kind = 0;
    float thickness = 0.15f;
    float zOffset = -0.01f;
    int topMode = 1;  // 0 1.025 above the floor, 1 the ceiling, 2 the roofs, 4 below the ceiling
    bool vFromFullTop = true;
    bool lowerable = true;
};

// The profile of a wall that the meshes draw: not type 4, a wall type or a half-wall fence,
// of some length, beside the lot, with a material on a side, with usable coordinates.
std::optional<WallProfile> drawnWallProfile(const Lot& lot, const BuildCatalog& catalog,
                                            const std::map<uint16_t, std::string>& materials, const LotWall& wall);
// The wall patterns' materials by id.
std::map<uint16_t, std::string> wallMaterials(const Lot& lot, const BuildCatalog& catalog);
// The full height of the profile's wall over (x, y) of its level (x and y clamped to the lot).
float wallFullTop(const Lot& lot, const RoofMesh& roofs, const WallProfile& profile, int32_t level, float x, float y);

// `lowered` (when given) receives the walls lowered at both ends or hidden between floors;
// mask images found are appended to maskImages, their meshes' names mapped to their index
// in maskIndices.
void buildWallMeshes(const Lot& lot, const BuildCatalog& catalog, const RoofMesh& roofs, const LotViewOptions& options,
                     bool roofsDrawn, const std::vector<WallMaskItem>& wallMasks, LotLightMapLayout& layout,
                     LotMeshMap& meshes, std::vector<std::string>& warnings, std::vector<LoweredWall>* lowered,
                     const ResourceIndex& resources, LotSceneCache* maskCache, std::vector<MaskImage>& maskImages,
                     std::map<std::string, int>& maskIndices);

}  // namespace qvt
