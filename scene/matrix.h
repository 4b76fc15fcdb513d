// 4 by 4 placement matrices of the float vector types.
#pragma once

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

// The rotation of the unit quaternion, then the translation.
simd_float4x4 placementMatrix(const Quat& rotation, const simd_float3& translation);

struct Mat4 {
    // The general inverse by cofactors; the zero matrix for a singular one.
    static simd_float4x4 inverse(const simd_float4x4& m);
    static simd_float4 multiply(const simd_float4x4& m, const simd_float4& v);
    // The point (w 1) and the direction (w 0) through the matrix.
    static simd_float3 transformPoint(const simd_float4x4& m, const simd_float3& p);
    static simd_float3 transformDirection(const simd_float4x4& m, const simd_float3& d);
};

}  // namespace qvt
