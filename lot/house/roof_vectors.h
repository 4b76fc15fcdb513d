// Vector arithmetic of the roof meshes: on the plane their own, in space the scene's.
#pragma once

#include <cmath>

#include "scene/matrix.h"
#include "scene/vector_types.h"

namespace qvt::roof_vectors {

inline simd_float2 operator+(simd_float2 a, simd_float2 b) { return {a.x + b.x, a.y + b.y}; }
inline simd_float2 operator-(simd_float2 a, simd_float2 b) { return {a.x - b.x, a.y - b.y}; }
inline simd_float2 operator*(float s, simd_float2 a) { return {s * a.x, s * a.y}; }
inline float dot(simd_float2 a, simd_float2 b) { return a.x * b.x + a.y * b.y; }
inline float length(simd_float2 a) { return std::sqrt(dot(a, a)); }

using m4::cross;
using m4::dot;
using m4::operator+;
using m4::operator-;
using m4::operator*;
using m4::normalise;

}  // namespace qvt::roof_vectors
