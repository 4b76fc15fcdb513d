// What one bake of computeLotLightMap shares between its point-source, portal and atlas
// steps: the state's directional lights and sky, the grid settings, the diffusion lights
// made so far and the rooms' accumulated light.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "render/lightmap/light_grids.h"
#include "render/lightmap/light_map.h"

namespace qvt::lightmap_internal {

struct StateLight {
    simd_float3 direction{};  // unit, towards the light
    simd_float3 colour{};
    float intensity = 0;
};

using Modifier = std::array<float, 4>;

// Sums and weights of a room's light: walls facing +x, -x, +y, -y, the floor, the ceiling.
struct RoomSums {
    std::array<simd_float3, 6> sums{};
    std::array<float, 6> weights{};
};
using RoomKey = std::pair<int32_t, uint16_t>;

struct Bake {
    const LotLightMapLayout& layout;
    const LightingState& state;
    const std::vector<LotLightSource>& sources;
    const LightMapConfig& config;
    bool debug = false;

    std::vector<StateLight> lights = {};  // "sun", "sky", "fill1", "fill2"
    std::optional<StateLight> sun = {};
    int sunIndex = -1;  // of the sun in lights
    simd_float3 skyAmbient{};
    float directScale = 0;
    LightGridSettings settings = {};
    std::vector<DiffusionLight> diffusion = {};
    std::map<RoomKey, RoomSums> rooms = {};

    // Σ colour × w + sky × (1 - Σ w), w = max(0, normal · direction) × intensity, the sun's
    // also × sunFactor.
    simd_float3 directionalLight(const simd_float3& normal, float sunFactor) const;
    // The modifier of that name, (1, 1, 1, 1) when the state has none.
    Modifier modifier(const char* name) const;
    // The level index of a source: the highest level whose floor lies at or below it (0.05
    // of tolerance), else its own level clamped to the layout's.
    int32_t levelIndexOf(const LotLightSource& source) const;
    // A diffusion light of the source's kind at its position on the level.
    DiffusionLight diffusionLight(const LotLightSource& source, int32_t level, const simd_float3& colour,
                                  float falloff) const;
};

void accumulateWallLight(RoomSums& room, float nx, float ny, const simd_float3& colour);

// A portal between two rooms (a window or door of the sources), as the portal step works on it.
struct PortalRecord {
    int64_t source = 0;
    int32_t level = 0;  // the lot level
    uint16_t roomFrom = 0, roomTo = 0;
    float normalX = 0, normalY = 0;  // into roomTo
    float reserved = 0;
    simd_float3 roomColour{}, directColour{}, ambientColour{};
    float directScale = 1, ambientScale = 0, suppression = 1;
    float x = 0, y = 0;
    float spillX = 0, spillY = 0;
    int32_t cellCount = 1;
    std::array<int32_t, 4> cell{};  // level, axis, line, cell along the line
};

// The records of the portal sources, with their cell counts and suppression; chart colours
// are the wall light of the charts before the portals light anything.
std::vector<PortalRecord> buildPortalRecords(const Bake& bake, const std::vector<simd_float3>& chartColours);
// Each record's two diffusion lights (appended to the bake's) and its portal light entries;
// whether a light was appended.
bool addPortalLights(Bake& bake, const std::vector<PortalRecord>& records, LotLightMap& result);
// The portal light on the walls of the rooms behind the portals.
void addPortalWallLight(Bake& bake, const std::vector<PortalRecord>& records);

}  // namespace qvt::lightmap_internal
