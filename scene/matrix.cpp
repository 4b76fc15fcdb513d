#include "scene/matrix.h"

namespace qvt {

simd_float4x4 placementMatrix(const Quat& q, const simd_float3& t) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    simd_float4x4 m;
    m.columns[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0};
    m.columns[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0};
    m.columns[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0};
    m.columns[3] = {t.x, t.y, t.z, 1};
    return m;
}

}  // namespace qvt
