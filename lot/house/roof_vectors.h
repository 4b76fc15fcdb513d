// Vector arithmetic of the roof meshes.
#pragma once

#include <cmath>

#include "scene/vector_types.h"

namespace qvt::roof_vectors {

inline simd_float2 operator+(simd_float2 a, simd_float2 b) { return {a.x + b.x, a.y + b.y}; }
inline simd_float2 operator-(simd_float2 a, simd_float2 b) { return {a.x - b.x, a.y - b.y}; }
inline simd_float2 operator*(float s, simd_float2 a) { return {s * a.x, s * a.y}; }
inline float dot(simd_float2 a, simd_float2 b) { return a.x * b.x + a.y * b.y; }
inline float length(simd_float2 a) { return std::sqrt(dot(a, a)); }

inline simd_float3 operator+(simd_float3 a, simd_float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline simd_float3 operator-(simd_float3 a, simd_float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline simd_float3 operator*(float s, simd_float3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline simd_float3 cross(simd_float3 a, simd_float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(simd_float3 a, simd_float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The unit vector, or fallback for a zero vector.
inline simd_float3 normalized(simd_float3 a, simd_float3 fallback) {
    const float len = std::sqrt(dot(a, a));
    if (!(len > 0)) return fallback;
    return {a.x / len, a.y / len, a.z / len};
}

}  // namespace qvt::roof_vectors
