// The small vector arithmetic of picking: the scene's, and the ray's test of a triangle.
#pragma once

#include <cmath>

#include "scene/matrix.h"
#include "scene/vector_types.h"

namespace qvt::pick {

using m4::add;
using m4::cross;
using m4::dot;
using m4::length;
using m4::normalise;  // the zero vector stays zero
using m4::scale;
using m4::sub;
using m4::xyz;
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
