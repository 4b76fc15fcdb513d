// The lamps of a lot's objects as both lot lightings collect them: one LotLamp a light of a
// drawn lamp, window or door, the light-map sources and signature made from them, the
// light level a baked map gives a point, and the lighting state of an hour.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/lightmap/light_map.h"
#include "scene/model_lights.h"
#include "scene/xform.h"

namespace qvt {

struct LotLamp {
    int16_t objectId = 0;
    std::string name;  // the model light's
    simd_float3 position{};
    simd_float3 color{};  // the light's colour × its intensity
    float falloff = 0;
    uint8_t spot = 0;
    float cone = 0, penumbra = 0;
    simd_float3 direction{0, 0, -1};
    int32_t level = 0;  // switch level, 0 to 100
    uint16_t room = 0;
    int32_t floor = 0;  // the object's VM level - 1
    simd_float3 diffusionColor{};  // × the diffusion intensity
    float diffusionFalloff = 1, floorIntensityScale = 1, wallIntensityScale = 1, interfloorFalloff = 0.5f;
    uint8_t diffusionDirectional = 0;
    float directionalFalloff = 0;
    uint8_t windowOrDoor = 0;
    uint8_t portal = 0;  // windowOrDoor and a portal object
    uint8_t door = 0;    // windowOrDoor and named "door…"
};

// The model light placed in the world by the placement, switched to the level (clamped to
// 0..100); its room is left 0 for the caller.
LotLamp lightingApplyHelper(int16_t objectId, const ModelLight& light, const Xform& placement, int32_t level,
                            int32_t floor, bool windowOrDoor, bool portal, bool door);

// The light-map sources of the lamp lights that are switched on, each colour × level / 100;
// the signature is the state name, then "|id:light:level" for each of them in order.
std::vector<LotLightSource> lightingSetHelper(const std::vector<LotLamp>& lamps, const std::string& stateName,
                                              std::string& signature);

// The light of a baked map at a point of a VM level (1 the ground): none without a map; 0
// off the layout's levels and tiles and for a point that is not finite; else 2 × (0.3 R +
// 0.59 G + 0.11 B) of the tile's first texel, the second map (the map itself without one)
// blended in by 1 - blend.
std::optional<float> sampleLotLightMap(const LotLightMapLayout& layout, const LotLightMap* second,
                                       const LotLightMap* map, float blend, int32_t level, float x, float y);

// "day" for the hours 7 to 18, else "night".
const char* dayOrNight(int32_t hour);

}  // namespace qvt
