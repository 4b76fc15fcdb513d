/*
 * Implements quaternion and placement arithmetic. Placements are composed and inverted through
 * Quat::rotate() and the product, which expect unit rotations; normalize() restores unit length,
 * and slerp() calls it on its short-arc path.
 */
#include "scene/xform.h"

#include <cmath>

#include "scene/matrix.h"

namespace qvt {
namespace {

using m4::cross;

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat blend(const Quat& a, float wa, const Quat& b, float wb) {
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// About 18 degrees between the quaternions, which is a turn of about 36 degrees.
constexpr float kLinearBlendCosine = 0.95f;

}  // namespace

Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

simd_float3 Quat::rotate(const Quat& q, const simd_float3& v) {
    // v + 2w (u x v) + 2 u x (u x v), u the vector part: no matrix needed.
    const simd_float3 u{q.x, q.y, q.z};
    // A quarter turn about z, q = (0, 0, 0.707, 0.707), takes (1, 0, 0) to (0, 1, 0): t2 is (0,
    // 1.414, 0) and c is (-1, 0, 0).
    const simd_float3 t = cross(u, v);
    const simd_float3 t2{2 * t.x, 2 * t.y, 2 * t.z};
    const simd_float3 c = cross(u, t2);
    return {v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z};
}

Quat Quat::normalize(const Quat& q) {
    const float length = std::sqrt(dot(q, q));
    // Written as a negated comparison so that a NaN length also yields the identity.
    if (!(length > 1e-20f) || !std::isfinite(length)) return {};
    return blend(q, 1 / length, q, 0);
}

Quat Quat::slerp(const Quat& a, const Quat& b, float t) {
    float cosine = dot(a, b);
    // q and -q are the same rotation, so a negative cosine is met by flipping b, which gives the
    // shorter arc.
    const float sign = cosine < 0 ? -1.0f : 1.0f;
    cosine *= sign;
    // Handling near-equal rotations here keeps the sine divided by below at about 0.31 or more.
    if (cosine > kLinearBlendCosine) return normalize(blend(a, 1 - t, b, sign * t));
    const float angle = std::acos(std::fmin(cosine, 1.0f));
    const float sine = std::sin(angle);
    return blend(a, std::sin((1 - t) * angle) / sine, b, sign * std::sin(t * angle) / sine);
}

Xform Xform::compose(const Xform& a, const Xform& b) {
    const simd_float3 moved = Quat::rotate(a.rotation, b.translation);
    return {a.rotation * b.rotation,
            {a.translation.x + moved.x, a.translation.y + moved.y, a.translation.z + moved.z}};
}

Xform Xform::inverse(const Xform& x) {
    const Quat back = Quat::conjugate(x.rotation);
    const simd_float3 moved = Quat::rotate(back, x.translation);
    // x takes p to R p + t, so its inverse takes p to R' p - R' t, with R' the conjugate.
    return {back, {-moved.x, -moved.y, -moved.z}};
}

}  // namespace qvt
