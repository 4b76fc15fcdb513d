// A room's irradiance (the light arriving from each of the six axis directions) turned into
// the ambient colour and the directional lights the renderer lights an object by.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

// Faces in the order +x, -x, +y, -y, +z, -z; the first four are the sides.
struct RoomIrradiance {
    std::array<simd_float3, 6> faces{};
};

struct RoomLightingParams {
    int32_t lightingType = 4;  // directional lights wanted, 0 to 8
    float overallStrength = 0.4f;
    float bounceStrength = 0.25f;
    float bounceCrossover = 1;
    float sideStrength = 1.2f;
    float sideCrossover = 1;
    float sideSlope = 0.75f;
    float specular = 0.8f;
    float directionalBoost = 1;
};

struct RoomLight {
    simd_float3 direction{};  // unit length
    simd_float3 color{};      // may be negative: a face darker than the average
    float specular = 0;
};

struct RoomLights {
    simd_float3 ambient{};
    std::vector<RoomLight> lights;
};

// The faces scaled, their mean the ambient, then the strongest residuals (largest absolute
// component, the lower face on ties) as lights towards their faces, side lights lowered by
// sideSlope; vertical faces only for three lights or more.
RoomLights roomLightsFromIrradiance(const RoomIrradiance& irradiance, const RoomLightingParams& params);

}  // namespace qvt
