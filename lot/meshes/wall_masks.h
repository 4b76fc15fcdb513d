// Where walls get window and door holes, which walls the cutaway view lowers, and where
// fence rails, fence posts and fence arches stand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lot/meshes/lot_scene_cache.h"
#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;
struct BuildCatalog;
struct Lot;
struct LotViewOptions;

// The placed objects of the lot, in order, that cut wall holes: those with a header text,
// not persons, not at (0, 0), whose name has a mask texture for one of its four probe
// names. Each name is probed once.
std::vector<WallMaskItem> collectWallMaskItems(const Lot& lot, const ResourceIndex& resources);

// The mask texture's suffix for a wall side whose first and last points lie at (a1, b1)
// and (a2, b2) in the item's frame, `storey` storeys above it: "_<H>_<G>_<storey>_<dir>
// _wallmask".
std::string wallMaskSuffix(float a1, float b1, float a2, float b2, int32_t storey);

// The mask of the texture name: its TXMT's base texture's alpha, mirrored by the
// material's "dvMirrorWallMask"; none when anything is missing or unreadable (reported
// once under "wall mask"). Kept in the cache by name, none included.
std::optional<WallMaskTexture> findWallMask(const ResourceIndex& resources, const std::string& name,
                                            LotSceneCache* cache);

// A unit step between two lattice corners, the smaller end first.
struct CutSegment {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend auto operator<=>(const CutSegment&, const CutSegment&) = default;
};

// One bit a wall of the lot: the walls the cutaway view cuts. None without wall mode 1.
std::vector<bool> selectCutawayWalls(const Lot& lot, const LotViewOptions& options);
// The tile edges and diagonals along the sight lines from the points toward the eye,
// sorted.
std::vector<CutSegment> buildCutSegments(const Lot& lot, const std::vector<simd_float3>& points,
                                         const simd_float3& eye);

// One fence model instance: rows 0 to 2 the model's axes, row 3 its position (1 last).
struct PlacedModel {
    std::string modelName;
    std::array<std::array<float, 4>, 4> rows{};
    int32_t level = 0;
    bool halfWall = false;
    friend bool operator==(const PlacedModel&, const PlacedModel&) = default;
};

// Rails of the fence walls, posts, then the arches of the first fence arch. Unknown fences
// fall back to the default fence; posts of unknown fences are counted in the warning
// "<N> fence posts of unknown fences (drawn as the default fence)" when warnings are given.
std::vector<PlacedModel> placeFenceModels(const Lot& lot, const BuildCatalog& catalog,
                                          std::vector<std::string>* warnings);

}  // namespace qvt
