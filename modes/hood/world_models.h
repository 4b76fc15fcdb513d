// The neighborhood world's meshes as the view asks for them: the painted terrain with the
// lots' covered cells left out, a ground piece under each lot whose imposter terrain hides
// the terrain, the roads and the water; the light map; the light at a point; the drawn
// imposter; the relationship arch. Until the world's mesh builders are in, these give no
// models, no light map, white light, the imposter as loaded and an empty arch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "render/lighting_state.h"
#include "scene/mesh_data.h"
#include "scene/object_model.h"

namespace qvt::hood {

struct WorldModelInput {
    const Terrain* terrain = nullptr;
    const Occupants* occupants = nullptr;
    const TerrainConfig* tunables = nullptr;
    uint32_t variantSeed = 0;
    const std::vector<uint8_t>* coveredCells = nullptr;  // cellsX * cellsY, 1 covered
    const std::vector<MeshData>* lotGrounds = nullptr;   // imposter terrains, world space
};

// Terrain, then one ground piece a lot ground, then roads, then water; notes appended.
std::vector<ObjectModel> buildWorldModels(const WorldModelInput& input, std::vector<std::string>& notes);

struct LightMapInput {
    const Terrain* terrain = nullptr;
    const LightingState* lighting = nullptr;
    const RgbaImage* image = nullptr;
    const RgbaImage* underwaterGradient = nullptr;
    float shadowStrength = 0;
    float blobHeightModifier = 0;
    float blobWidthModifier = 0;
    // A lot's world rectangle and height, one blob shadow each.
    std::vector<std::array<float, 5>> lotBlobs;
};
RgbaImage buildNeighborhoodLightMap(const LightMapInput& input);

// (1, 1, 1) where the map says nothing.
std::array<float, 3> terrainLightAt(const Terrain& terrain, const RgbaImage& lightMap, const RgbaImage& image, float x,
                                    float y);

// The lot's imposter as drawn, in place, tinted by the colour.
void buildLotImposter(ObjectModel& model, const std::string& name, const std::array<float, 3>& colour);

// One part "arch": a tube from one end to the other.
MeshData buildArchMesh(const simd_float3& from, const simd_float3& to);

}  // namespace qvt::hood
