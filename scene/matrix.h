// 4 by 4 matrices of the float vector types, column-major like the matrices the renderer is
// handed, and the vectors' small arithmetic: the one copy every layer above the formats uses.
#pragma once

#include <cmath>

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

// The rotation of the unit quaternion, then the translation.
simd_float4x4 placementMatrix(const Quat& rotation, const simd_float3& translation);

struct Mat4 {
    // Gauss-Jordan elimination with partial pivoting, in double precision; false, with out
    // untouched, for a singular matrix.
    static bool invert(const simd_float4x4& m, simd_float4x4& out);
    // The inverse; a singular matrix comes back unchanged.
    static simd_float4x4 inverse(const simd_float4x4& m);
};

namespace m4 {

inline float& at(simd_float4x4& m, int row, int column) { return (&m.columns[column].x)[row]; }
inline float at(const simd_float4x4& m, int row, int column) { return (&m.columns[column].x)[row]; }

inline simd_float4 apply(const simd_float4x4& m, const simd_float4& v) {
    const simd_float4* c = m.columns;
    return {c[0].x * v.x + c[1].x * v.y + c[2].x * v.z + c[3].x * v.w,
            c[0].y * v.x + c[1].y * v.y + c[2].y * v.z + c[3].y * v.w,
            c[0].z * v.x + c[1].z * v.y + c[2].z * v.z + c[3].z * v.w,
            c[0].w * v.x + c[1].w * v.y + c[2].w * v.z + c[3].w * v.w};
}

// a × b: b's transformation first.
inline simd_float4x4 multiply(const simd_float4x4& a, const simd_float4x4& b) {
    simd_float4x4 m;
    for (int c = 0; c < 4; ++c) m.columns[c] = apply(a, b.columns[c]);
    return m;
}

// The point (w 1) and the direction (w 0) through the matrix.
inline simd_float3 point(const simd_float4x4& m, const simd_float3& p) {
    const simd_float4 r = apply(m, {p.x, p.y, p.z, 1});
    return {r.x, r.y, r.z};
}

inline simd_float3 vector(const simd_float4x4& m, const simd_float3& v) {
    const simd_float4 r = apply(m, {v.x, v.y, v.z, 0});
    return {r.x, r.y, r.z};
}

inline float dot(const simd_float3& a, const simd_float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline simd_float3 cross(const simd_float3& a, const simd_float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const simd_float3& v) { return std::sqrt(dot(v, v)); }
inline simd_float3 scale(const simd_float3& v, float k) { return {v.x * k, v.y * k, v.z * k}; }
inline simd_float3 add(const simd_float3& a, const simd_float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline simd_float3 sub(const simd_float3& a, const simd_float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Component by component (colours).
inline simd_float3 times(const simd_float3& a, const simd_float3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// The unit vector; the fallback for one without a length (zero, or not a number).
inline simd_float3 normalise(const simd_float3& v, const simd_float3& fallback = {}) {
    const float l = length(v);
    if (!(l > 0)) return fallback;
    return {v.x / l, v.y / l, v.z / l};
}
inline simd_float3 xyz(const simd_float4& v) { return {v.x, v.y, v.z}; }

// The same arithmetic as operators, for formulas that read better so (`using namespace m4`).
inline simd_float3 operator+(const simd_float3& a, const simd_float3& b) { return add(a, b); }
inline simd_float3 operator-(const simd_float3& a, const simd_float3& b) { return sub(a, b); }
inline simd_float3 operator*(const simd_float3& v, float k) { return scale(v, k); }
inline simd_float3 operator*(float k, const simd_float3& v) { return scale(v, k); }

// The right-handed look-at of the eye along the unit direction f, world up (0, 0, 1).
inline simd_float4x4 lookAlong(const simd_float3& eye, const simd_float3& f) {
    const simd_float3 s = normalise(cross(f, {0, 0, 1}), {1, 0, 0});
    const simd_float3 u = cross(s, f);
    simd_float4x4 m;
    const simd_float3 rows[3] = {s, u, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r) {
        at(m, r, 0) = rows[r].x;
        at(m, r, 1) = rows[r].y;
        at(m, r, 2) = rows[r].z;
    }
    at(m, 0, 3) = -dot(s, eye);
    at(m, 1, 3) = -dot(u, eye);
    at(m, 2, 3) = dot(f, eye);
    return m;
}

// A square perspective of the vertical field of view (radians), depth mapped to 0..1.
inline simd_float4x4 squarePerspective(float fieldOfView, float near, float far) {
    const float c = 1 / std::tan(fieldOfView / 2);
    simd_float4x4 m;
    m.columns[0] = {c, 0, 0, 0};
    m.columns[1] = {0, c, 0, 0};
    m.columns[2] = {0, 0, far / (near - far), -1};
    m.columns[3] = {0, 0, near * far / (near - far), 0};
    return m;
}

}  // namespace m4
}  // namespace qvt
