/*
 * Turns a lighting state into directional lights, packs a light set into the fixed float table,
 * and tests packed lamp records against a box. makeLightSet fills the ambient and the directional
 * lights and leaves the lamps empty. The two lamp tests read the float positions that
 * packLightTable writes, so a change of the record's layout has to be made in all three.
 */
#include "render/light_sets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "res/text_config.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

void put(float* record, size_t at, float a, float b, float c, float d) {
    record[at] = a;
    record[at + 1] = b;
    record[at + 2] = c;
    record[at + 3] = d;
}

void putEmpty(float* record) {
    std::fill(record, record + kRecordFloats, 0.0f);
    // Floats 12 to 14 hold a unit direction and float 15 the outer cone cosine, here -2, which is
    // below any real cosine. A directional record keeps these values, since packing writes only
    // its first eight floats.
    put(record, 12, 0, 0, -1, -2);
}

}  // namespace

LightTable emptyLightTable() {
    LightTable table;
    for (size_t i = 0; i < kLightRecords; ++i) putEmpty(&table.records[i * kRecordFloats]);
    return table;
}

LightTable packLightTable(const LightSet& set) {
    LightTable table = emptyLightTable();
    const size_t d = std::min(set.directionalLights.size(), kLightRecords);
    // d is at most 16, so the subtraction cannot wrap. With 10 directional lights and 9 lamps, l
    // is 6 and the last three lamps are dropped.
    const size_t l = std::min(kLightRecords - d, set.lampLights.size());
    table.header = {set.ambient.x, set.ambient.y, set.ambient.z, static_cast<float>(d + l)};
    for (size_t i = 0; i < d; ++i) {
        const DirectionalLight& light = set.directionalLights[i];
        float* r = &table.records[i * kRecordFloats];
        // The fourth float tells the kinds apart: 0 for a directional light, 1 for a lamp.
        put(r, 0, light.direction.x, light.direction.y, light.direction.z, 0);
        put(r, 4, light.color.x, light.color.y, light.color.z, light.specular);
    }
    for (size_t i = 0; i < l; ++i) {
        const LampLight& lamp = set.lampLights[i];
        float* r = &table.records[(d + i) * kRecordFloats];
        simd_float3 dir{lamp.direction.x, lamp.direction.y, lamp.direction.z};
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // A zero direction would divide by zero, so it becomes straight down.
        dir = length > 0 ? simd_float3{dir.x / length, dir.y / length, dir.z / length} : simd_float3{0, 0, -1};
        put(r, 0, lamp.position.x, lamp.position.y, lamp.position.z, 1);
        put(r, 4, lamp.color.x, lamp.color.y, lamp.color.z, lamp.parameters.z);
        // The range lands in float 9 and the inner cosine in 11; the outer one follows in 15.
        put(r, 8, lamp.parameters.x, lamp.parameters.y, 1, lamp.cone.y);
        put(r, 12, dir.x, dir.y, dir.z, lamp.cone.x);
        put(r, 16, lamp.plane.x, lamp.plane.y, lamp.plane.z, lamp.plane.w);
    }
    return table;
}

// Encloses the eight transformed corners in an axis-aligned world box and compares the lamp's
// distance to it with the range. For a rotated box the enclosure is larger than the box itself, so
// the answer can be true for a lamp that just misses, but the error stays on the side of keeping
// the lamp.
bool lampReaches(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box) {
    if (box.empty()) return false;
    simd_float3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    bool inFront = false;
    for (int corner = 0; corner < 8; ++corner) {
        const simd_float3 p = m4::point(worldFromModel, {corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                                         corner & 4 ? box.max.z : box.min.z});
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        // One corner in front is enough, because the plane's value is linear and peaks at a
        // corner. An all-zero plane gives 0 and passes.
        inFront = inFront || record[16] * p.x + record[17] * p.y + record[18] * p.z + record[19] >= -1e-3f;
    }
    if (!inFront) return false;
    // Distance from v to the interval, 0 inside it: v = 1 against 3 to 5 gives 2.
    const auto outside = [](float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; };
    const float dx = outside(record[0], low.x, high.x), dy = outside(record[1], low.y, high.y),
                dz = outside(record[2], low.z, high.z);
    const float range = record[9];
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= range + std::fabs(range) * 1e-4f + 1e-3f;
}

// Testing the corners covers the whole box, as both the range sphere and the half-space are
// convex. Here the slack shrinks the range, 10 becoming 9.998, where lampReaches widens it to
// 10.002.
bool lampIsPlain(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box) {
    if (box.empty()) return false;
    const float inner = record[11], outer = record[15];
    // The default cosines, outer -2 and inner -1, pass as no cone.
    if (outer < inner && inner > -1) return false;
    const bool noPlane = record[16] == 0 && record[17] == 0 && record[18] == 0 && record[19] == 0;
    const float range = record[9];
    for (int corner = 0; corner < 8; ++corner) {
        const simd_float3 p = m4::point(worldFromModel, {corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                                         corner & 4 ? box.max.z : box.min.z});
        // The negated comparison also turns a NaN into false, so such a lamp keeps the full tests.
        if (!noPlane && !(record[16] * p.x + record[17] * p.y + record[18] * p.z + record[19] >= 1e-3f)) return false;
        const float dx = p.x - record[0], dy = p.y - record[1], dz = p.z - record[2];
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= range - std::fabs(range) * 1e-4f - 1e-3f)) return false;
    }
    return true;
}

LightSet makeLightSet(const LightingState& state, bool forTavis) {
    LightSet set;
    const simd_float3 ambient{state.skyColor.x * state.skyIntensity, state.skyColor.y * state.skyIntensity,
                              state.skyColor.z * state.skyIntensity};
    set.ambient = {ambient.x, ambient.y, ambient.z, 0};
    const auto isTaviFill = [](const std::string& lower) { return lower.starts_with("tavifill"); };
    // Looked up before the loop, since a "fill1" may stand ahead of the "tavifill" light that
    // replaces it.
    const bool hasTaviFill = std::any_of(state.lights.begin(), state.lights.end(),
                                         [&](const LightingState::Light& l) { return isTaviFill(toLower(l.name)); });
    for (const LightingState::Light& light : state.lights) {
        const std::string n = toLower(light.name);
        if (isTaviFill(n)) {
            if (!forTavis) continue;
        } else if (forTavis && hasTaviFill && (n == "fill1" || n == "fill2")) {
            continue;
        }
        const simd_float3& d = light.direction;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length == 0) continue;
        DirectionalLight out;
        out.direction = {d.x / length, d.y / length, d.z / length, 0};
        // The ambient part is taken off first and clamped at 0: colour 0.8, ambient 0.3 and
        // intensity 2 give 1.0.
        out.color = {light.intensity * std::max(0.0f, light.color.x - ambient.x),
                     light.intensity * std::max(0.0f, light.color.y - ambient.y),
                     light.intensity * std::max(0.0f, light.color.z - ambient.z), 0};
        out.specular = 1;
        set.directionalLights.push_back(out);
    }
    return set;
}

}  // namespace qvt
