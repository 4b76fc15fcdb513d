/*
 * Turns a rotation and a position into a column-major matrix, and inverts a matrix by reducing a
 * double-precision copy of it.
 */
#include "scene/matrix.h"

#include <cmath>
#include <utility>

namespace qvt {

simd_float4x4 placementMatrix(const Quat& q, const simd_float3& t) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    simd_float4x4 m;
    // A quarter turn about z has z = w = 0.7071, so zz and wz are 0.5 and this column is (0, 1, 0,
    // 0): x turns to y.
    m.columns[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0};
    m.columns[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0};
    m.columns[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0};
    m.columns[3] = {t.x, t.y, t.z, 1};
    return m;
}

bool Mat4::invert(const simd_float4x4& m, simd_float4x4& out) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m4::at(m, r, c) : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        int best = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
        // Not a number fails here too.
        if (!(std::fabs(a[best][c]) > 1e-12)) return false;
        // Whole rows of eight swap, so the right half follows and needs no reordering at the end.
        std::swap(a[c], a[best]);
        // A copy, because the division below changes a[c][c] itself.
        const double p = a[c][c];
        for (double& value : a[c]) value /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    // Nothing is written before this point, so out may be the same matrix as m.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m4::at(out, r, c) = static_cast<float>(a[r][c + 4]);
    return true;
}

simd_float4x4 Mat4::inverse(const simd_float4x4& m) {
    simd_float4x4 out;
    return invert(m, out) ? out : m;
}

}  // namespace qvt
