// Xform: a placement of seven floats, a rotation quaternion (x, y, z, w) then a
// translation (x, y, z), as the game's model and lot files store it; and the quaternion
// and placement arithmetic the scene and the animation share.
#pragma once

#include "scene/vector_types.h"

namespace qvt {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;

    // The vector turned by the unit quaternion q.
    static simd_float3 rotate(const Quat& q, const simd_float3& v);
    // q scaled to unit length; the identity when q has no length.
    static Quat normalize(const Quat& q);
    // From a (t = 0) to b (t = 1) along the shorter arc; within a cosine of 0.95 of each
    // other a normalised linear blend, which is stable where the arc is short.
    static Quat slerp(const Quat& a, const Quat& b, float t);
    static Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
};

// The Hamilton product: the rotation b, then a.
Quat operator*(const Quat& a, const Quat& b);

struct Xform {
    Quat rotation;
    simd_float3 translation;
    friend bool operator==(const Xform&, const Xform&) = default;

    // b, then a: rotation a.rotation * b.rotation, translation a.translation plus
    // b.translation turned by a.rotation.
    static Xform compose(const Xform& a, const Xform& b);
    // The conjugate rotation, and the translation turned back by it and negated.
    static Xform inverse(const Xform& x);
};

}  // namespace qvt
