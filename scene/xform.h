// Xform: a placement of seven floats, a rotation quaternion (x, y, z, w) then a
// translation (x, y, z), as the game's model and lot files store it.
#pragma once

#include "scene/vector_types.h"

namespace qvt {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;
};

struct Xform {
    Quat rotation;
    simd_float3 translation;
    friend bool operator==(const Xform&, const Xform&) = default;
};

}  // namespace qvt
