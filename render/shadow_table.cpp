/*
 * Builds an orthographic view of one caster along its light, and the record that maps world
 * positions into the same atlas cell. Matrix and record share the axes a and b and the extents, so
 * a point looked up through the record meets the texel the matrix drew it to; a change to one must
 * be made in the other. shadowReaches applies the same record to a mesh's box to tell whether the
 * shadow can matter to it.
 */
#include "render/shadow_table.h"

#include <algorithm>
#include <cmath>

#include "scene/matrix.h"

namespace qvt {

RecordTable emptyShadowTable() {
    RecordTable table{};
    for (size_t i = 0; i < kLightRecords; ++i)
        for (size_t k = 16; k < 20; ++k) table[i * kRecordFloats + k] = 1;
    return table;
}

std::optional<ShadowView> shadowView(const ShadowDraw& caster, int cell) {
    using namespace m4;
    simd_float3 L = caster.lightDirection;
    const float lightLength = length(L);
    // A light too short to have a direction is taken as pointing along -z, which also avoids a
    // division by zero.
    L = lightLength < 1e-4f ? simd_float3{0, 0, -1} : scale(L, 1 / lightLength);
    const float c = std::cos(caster.heading), s = std::sin(caster.heading);
    simd_float3 a = cross(L, {-s, c, 0});
    // The first cross product vanishes when the light runs along the caster's side axis. With
    // heading 0 and light (0, 1, 0), the other axis (1, 0, 0) gives a = (0, 0, -1).
    if (length(a) < 0.001f) a = cross(L, {c, s, 0});
    if (length(a) < 1e-6f) return std::nullopt;
    a = scale(a, 1 / length(a));
    const simd_float3 b = cross(a, L);

    float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f, minL = 1e30f, maxL = -1e30f;
    // Measures a box 1.4 wide and 3 high, turned by the heading, relative to the caster; its
    // position enters later through the dot products with P.
    for (const float u : {-0.7f, 0.7f})
        for (const float v : {-0.7f, 0.7f})
            for (const float h : {-1.0f, 2.0f}) {
                const simd_float3 p{u * c - v * s, u * s + v * c, h};
                minA = std::min(minA, dot(p, a)), maxA = std::max(maxA, dot(p, a));
                minB = std::min(minB, dot(p, b)), maxB = std::max(maxB, dot(p, b));
                minL = std::min(minL, dot(p, L)), maxL = std::max(maxL, dot(p, L));
            }
    const float filled = caster.outside ? 124.0f : 122.0f;
    // The box fills 122 or 124 of the cell's 128 texels, leaving a border of 3 or 2 on each side.
    // An extent of 1.4 at 122 widens to about 1.469.
    const float margin = 128.0f / filled - 1;
    const simd_float3& P = caster.position;
    const float extentA = maxA - minA, gapA = margin * extentA * 0.5f;
    const float aq = extentA + 2 * gapA, bj = dot(P, a) + minA - gapA;
    const float extentB = maxB - minB, gapB = margin * extentB * 0.5f;
    const float at = extentB + 2 * gapB, bz = dot(P, b) + minB - gapB;
    // One unit is added at each end of the depth. For a light straight down, depths -2 to 1 give
    // near -3 and range 5, so the box lands between 0.2 and 0.8.
    const float nearL = minL - 1, range = std::max(0.001f, maxL - minL + 2);

    ShadowView view;
    // Cells fill rows of eight: cell 10 is column 2, row 1.
    view.column = cell % 8;
    view.row = cell / 8;
    simd_float4x4& m = view.matrix;
    const float pl = dot(P, L);
    // x = 2 (a·W - bj) / aq - 1, y = 2 (b·W - bz) / at - 1, z = (L·W - P·L - near) / range.
    const simd_float3 rows[3] = {scale(a, 2 / aq), scale(b, 2 / at), scale(L, 1 / range)};
    const float offsets[3] = {-2 * bj / aq - 1, -2 * bz / at - 1, (-pl - nearL) / range};
    for (int r = 0; r < 3; ++r) {
        m4::at(m, r, 0) = rows[r].x;
        m4::at(m, r, 1) = rows[r].y;
        m4::at(m, r, 2) = rows[r].z;
        m4::at(m, r, 3) = offsets[r];
    }
    m4::at(m, 3, 0) = m4::at(m, 3, 1) = m4::at(m, 3, 2) = 0;
    m4::at(m, 3, 3) = 1;

    const float col = static_cast<float>(view.column), row = static_cast<float>(view.row);
    const float ks = 0.125f / aq, kt = 0.125f / at;
    float* r = view.record.data();
    r[0] = a.x * ks, r[1] = a.y * ks, r[2] = a.z * ks, r[3] = col * 0.125f - bj * ks;
    // The b row is negated because clip y grows upward while v grows downward, so the smallest b
    // lies at the cell's lower edge, (row + 1) / 8.
    r[4] = -b.x * kt, r[5] = -b.y * kt, r[6] = -b.z * kt, r[7] = (row + 1) * 0.125f + bz * kt;
    // Half a texel of the atlas: the bounds sit on the centres of the outermost texels, so a
    // bilinear sample there takes nothing from the next cell.
    const float half = 1.0f / 2048;
    r[8] = col / 8 + half, r[9] = row / 8 + half, r[10] = (col + 1) / 8 - half, r[11] = (row + 1) / 8 - half;
    r[12] = caster.outside ? 2.0f / 1024 : 3.0f / 1024, r[13] = caster.outside ? 1.0f : 0.0f, r[14] = P.z, r[15] = 0;
    r[16] = caster.colour.x, r[17] = caster.colour.y, r[18] = caster.colour.z, r[19] = 1;
    return view;
}

bool shadowReaches(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box) {
    if (box.empty()) return false;
    // u and v are linear in the position, so over the box they range between corners.
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose max over min for x, y and z; corner 5 is max x, min y, max z.
        const simd_float3 p = m4::point(worldFromModel, {corner & 1 ? box.max.x : box.min.x,
                                                         corner & 2 ? box.max.y : box.min.y,
                                                         corner & 4 ? box.max.z : box.min.z});
        const float u = record[0] * p.x + record[1] * p.y + record[2] * p.z + record[3];
        const float v = record[4] * p.x + record[5] * p.y + record[6] * p.z + record[7];
        minU = std::min(minU, u), maxU = std::max(maxU, u);
        minV = std::min(minV, v), maxV = std::max(maxV, v);
    }
    // A tenth of a texel of slack for the rasteriser's rounding.
    constexpr float kSlack = 1e-4f;
    return maxU >= record[8] - kSlack && minU <= record[10] + kSlack && maxV >= record[9] - kSlack &&
           minV <= record[11] + kSlack;
}

}  // namespace qvt
