// 4 by 4 placement matrices of the float vector types.
#pragma once

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

// The rotation of the unit quaternion, then the translation.
simd_float4x4 placementMatrix(const Quat& rotation, const simd_float3& translation);

}  // namespace qvt
