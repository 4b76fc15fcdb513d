// LotLightMap: a lot's baked light map (the atlas in 8-bit RGBA, the average light of every
// room, the lights of its windows and doors, the sun's shadow heights over the ground),
// and computeLotLightMap, which bakes it from the layout, one lighting state, the lot's
// lamps, windows and doors, and the tuning. Immutable once made and shared as a pointer to
// const by the lot lighting, the headless lighting and the renderer. Light values are
// linear (1.0 full light); texel bytes are clamp(nearbyint(256 v), 0, 255) in the floor
// and wall passes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/lighting_state.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/light_map_layout.h"
#include "scene/vector_types.h"

namespace qvt {

// A room's average light on its walls facing +x, -x, +y, -y, its floor and its ceiling.
struct LightMapRoom {
    std::array<simd_float3, 6> faces{};
};

// The light of one window or door (or of its spill) into the room it lights.
struct PortalLight {
    int64_t source = 0;  // index in the source list
    int32_t objectId = -1;
    std::string name;
    int32_t level = 0;
    uint16_t room = 0;
    uint8_t spill = 0;
    simd_float3 colour{};
    float modifier = 1.0f;  // the third number of the portal's lighting modifier
    float spillX = 0, spillY = 0;
    float reserved1 = 0;
    float normalX = 0, normalY = 0;  // into the lit room
    float reserved2 = 0;
};

struct LotLightMap {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA rows, A always 255
    std::map<std::pair<int32_t, uint16_t>, LightMapRoom> rooms;  // by (level, room)
    std::vector<PortalLight> portalLights;
    std::vector<float> sunShadowHeights;  // a ground texel each; empty: no sun shadow
    int32_t sunShadowWidth = 0;

    // 1 in the sun, down to 0 below the shadow height by transitionZone a unit; 1 without
    // shadow heights and on the ground grid's border.
    float sunVisibility(float x, float y, float z, float transitionZone) const;
};

// One light of the lot as the bake is handed it: a lamp light (colour already scaled by
// its switch level), a window or a door.
struct LotLightSource {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    float falloff = 0;
    float floorIntensityScale = 1, wallIntensityScale = 1, interfloorFalloff = 0.5f;
    uint8_t isDirectional = 0;
    float directionalFalloff = 0;
    float facingX = 0, facingY = 0, facingZ = 0;
    int32_t level = 0;  // the lot level (0 the ground)
    uint8_t isPortal = 0;
    uint8_t isDoor = 0;
    int32_t objectId = -1;
    std::string name;
};

// With QVT_DEBUG_LIGHTMAP set, the sources, portals and rooms are listed on standard error.
LotLightMap computeLotLightMap(const LotLightMapLayout& layout, const LightingState& state,
                               const std::vector<LotLightSource>& sources, const LightMapConfig& config);

}  // namespace qvt
