/*
 * Turns six face irradiances into a mean ambient and a list of directional lights. The faces are
 * first mixed and scaled, the mean is taken out, and what remains is spent greedily: a picked face
 * becomes a light and its residual is zeroed, so the next pick sees only what is left.
 */
#include "render/lightmap/room_irradiance.h"

#include <algorithm>
#include <cmath>

#include "scene/matrix.h"

namespace qvt {
namespace {

constexpr simd_float3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

using m4::add;
using m4::scale;
float largestAbs(const simd_float3& a) { return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}); }

}  // namespace

RoomLights roomLightsFromIrradiance(const RoomIrradiance& irradiance, const RoomLightingParams& p) {
    const std::array<simd_float3, 6>& f = irradiance.faces;
    const simd_float3 sides = add(add(f[0], f[1]), add(f[2], f[3]));
    std::array<simd_float3, 6> d{};
    for (int i = 0; i < 4; ++i) d[i] = scale(add(f[i], scale(f[4], p.sideCrossover)), p.overallStrength * p.sideStrength);
    d[4] = scale(add(f[4], scale(sides, p.bounceCrossover)), p.overallStrength * p.bounceStrength);
    d[5] = scale(add(f[5], scale(sides, p.bounceCrossover)), p.overallStrength * p.bounceStrength);

    RoomLights result;
    simd_float3 sum{};
    for (const simd_float3& v : d) sum = add(sum, v);
    result.ambient = scale(sum, 1.0f / 6.0f);
    for (simd_float3& v : d) v = add(v, scale(result.ambient, -1));

    const int n = std::clamp(p.lightingType, 0, 8);
    const int candidates = n < 3 ? 4 : 6;
    // Beyond six lights every residual is spent, so face 0 is picked with a black colour and the
    // list still holds n entries.
    for (int k = 0; k < n; ++k) {
        int best = 0;
        float bestValue = -1;
        for (int i = 0; i < candidates; ++i) {
            const float value = largestAbs(d[i]);
            if (value > bestValue) {
                best = i;
                bestValue = value;
            }
        }
        simd_float3 axis = kAxes[best];
        // Face 0 with a slope of 0.75 gives the axis (1, 0, -0.75) of length 1.25, stored negated
        // as (-0.8, 0, 0.6).
        if (best < 4) axis.z -= p.sideSlope;
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        result.lights.push_back({scale(axis, -1 / length), scale(d[best], p.directionalBoost), p.specular});
        d[best] = {};
    }
    return result;
}

}  // namespace qvt
