// LotSceneCache: what later scene builds of the same lot reuse, owned by the caller: the
// objects that cut wall holes, the mask textures looked up for them, the material
// definitions read, the light sets' tints, and the walls the last build lowered. Nothing
// here is ever invalidated by the build.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "res/material_definition.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

// An object that cuts a hole into walls: its name (the block's header text), position,
// the height it stands at, and its facing on the ground plane, snapped to the axes.
struct WallMaskItem {
    std::string name;
    float x = 0, y = 0;
    float bottom = 0;
    float directionX = 0, directionY = 0;
    friend bool operator==(const WallMaskItem&, const WallMaskItem&) = default;
};

// A mask texture for one wall side: the texture's alpha, and whether it is mirrored.
struct WallMaskTexture {
    MaskImage image;
    bool mirrored = false;
    friend bool operator==(const WallMaskTexture&, const WallMaskTexture&) = default;
};

// A wall the view lowered or hid, for the lot view.
struct LoweredWall {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t level = 0;
    friend bool operator==(const LoweredWall&, const LoweredWall&) = default;
};

struct LightSetTint {
    simd_float3 tint{1, 1, 1};
    bool done = false;  // false: no texture was found, or reading it failed
};

struct LotSceneCache {
    bool valid = false;  // wallMaskItems holds the lot's
    std::vector<WallMaskItem> wallMaskItems;
    std::map<std::string, std::optional<WallMaskTexture>> wallMasks;  // by texture name; none: no mask
    std::map<std::string, MaterialDefinition> materials;
    std::map<std::string, LightSetTint> tints;
    std::vector<LoweredWall> loweredWalls;
};

}  // namespace qvt
