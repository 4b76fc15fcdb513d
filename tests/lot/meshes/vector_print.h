// Readable failures for the float vectors of the mesh tests.
#pragma once

#include <ostream>

#include "scene/vector_types.h"

namespace qvt {

inline void PrintTo(const simd_float2& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const simd_float3& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

}  // namespace qvt
