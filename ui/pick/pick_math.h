// The small vector arithmetic of picking.
#pragma once

#include <cmath>

#include "scene/vector_types.h"

namespace qvt::pick {

inline simd_float3 sub(const simd_float3& a, const simd_float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline simd_float3 add(const simd_float3& a, const simd_float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline simd_float3 scale(const simd_float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(const simd_float3& a, const simd_float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline simd_float3 cross(const simd_float3& a, const simd_float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const simd_float3& a) { return std::sqrt(dot(a, a)); }
// The zero vector stays zero.
inline simd_float3 normalise(const simd_float3& a) {
    const float l = length(a);
    return l > 0 ? scale(a, 1.0f / l) : simd_float3{};
}
inline simd_float3 xyz(const simd_float4& a) { return {a.x, a.y, a.z}; }
inline float component(const simd_float3& a, int axis) { return axis == 0 ? a.x : axis == 1 ? a.y : a.z; }

// The ray parameter of a triangle hit by Möller and Trumbore, with the barycentric u and v.
struct TriangleHit {
    float distance = 0, u = 0, v = 0;
};
inline bool rayTriangle(const simd_float3& origin, const simd_float3& direction, const simd_float3& a,
                        const simd_float3& b, const simd_float3& c, TriangleHit& hit) {
    const simd_float3 e1 = sub(b, a), e2 = sub(c, a);
    const simd_float3 p = cross(direction, e2);
    const float det = dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    const simd_float3 s = sub(origin, a);
    const float u = dot(s, p) / det;
    if (!(u >= 0 && u <= 1)) return false;
    const simd_float3 q = cross(s, e1);
    const float v = dot(direction, q) / det;
    if (!(v >= 0) || u + v > 1) return false;
    hit = {dot(e2, q) / det, u, v};
    return hit.distance > 0;
}

}  // namespace qvt::pick
