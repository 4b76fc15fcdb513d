// Small operations the neighborhood's meshes share: the seeded draws of the variant map,
// printf of one number, texture names, vectors, Bezier curves and the grid's cell
// triangles.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "scene/vector_types.h"

namespace qvt::hood {

// A draw below n from the state, which it advances (a 32-bit linear congruence); 0 when n
// is 0.
inline uint32_t nextRandom(uint32_t& state, uint32_t n) {
    const uint64_t product = uint64_t{state} * 1103515245u + 12345u;
    state = static_cast<uint32_t>(product);
    if (n == 0) return 0;
    return static_cast<uint32_t>((((product >> 16) & 0xFFFFFFFFu) * n) >> 32);
}

// printf of one floating value ("%g", "%.8g"...), cut to 63 characters.
inline std::string formatNumber(const char* format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return n < 0 ? std::string() : std::string(buffer);
}

// The name without a trailing "_txtr"; a name of five characters or fewer stays whole.
inline std::string stripTextureSuffix(std::string_view name) {
    if (name.size() > 5 && name.ends_with("_txtr")) name.remove_suffix(5);
    return std::string(name);
}

inline simd_float3 add(const simd_float3& a, const simd_float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline simd_float3 sub(const simd_float3& a, const simd_float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline simd_float3 scale(const simd_float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(const simd_float3& a, const simd_float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline simd_float3 cross(const simd_float3& a, const simd_float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unit length; a vector no longer than 1e-6 (or NaN) becomes straight up.
inline simd_float3 normalize(const simd_float3& v) {
    const float length = std::sqrt(dot(v, v));
    if (!(length > 1e-6f)) return {0, 0, 1};
    return scale(v, 1 / length);
}
// Unit length for normals: the zero vector stays zero.
inline simd_float3 normalizeNormal(const simd_float3& v) {
    const float length = std::sqrt(dot(v, v));
    if (!(length > 0)) return v;
    return scale(v, 1 / length);
}

// The smallest power of two not below n, at least 1; the largest 32-bit one above it.
inline uint32_t nextPowerOfTwo(uint64_t n) {
    uint32_t p = 1;
    while (p < n && p < (1u << 31)) p <<= 1;
    return p;
}

// The cubic Bezier curve over four control points, and its derivative.
inline simd_float3 bezierPoint(const std::array<simd_float3, 4>& p, float t) {
    const float s = 1 - t;
    simd_float3 r = scale(p[0], s * s * s);
    r = add(r, scale(p[1], 3 * s * s * t));
    r = add(r, scale(p[2], 3 * s * t * t));
    return add(r, scale(p[3], t * t * t));
}
inline simd_float3 bezierTangent(const std::array<simd_float3, 4>& p, float t) {
    const float s = 1 - t;
    simd_float3 r = scale(sub(p[1], p[0]), 3 * s * s);
    r = add(r, scale(sub(p[2], p[1]), 6 * s * t));
    return add(r, scale(sub(p[3], p[2]), 3 * t * t));
}

// The two triangles of the cell whose lower-left vertex is (column, row) on a grid of
// rowLength vertices a row, split along its rising diagonal.
inline std::array<uint32_t, 6> gridQuadIndices(uint32_t rowLength, uint32_t column, uint32_t row) {
    const uint32_t v = row * rowLength + column;
    return {v, v + 1, v + rowLength + 1, v, v + rowLength + 1, v + rowLength};
}

// A float's integer part as an int64 within +-2^62; NaN is 0.
inline int64_t saturatingTrunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 4.6e18) return int64_t{1} << 62;
    if (value <= -4.6e18) return -(int64_t{1} << 62);
    return static_cast<int64_t>(value);
}

}  // namespace qvt::hood
