/*
 * Checks the matrix helpers on column-major matrices: the order of a product, inversion with its
 * refusal of singular input, and normalising. A default simd_float4x4 is the identity here, which
 * is why the inverse checks compare against one.
 */
#include "scene/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvt {
namespace {

void expectNear(const simd_float4x4& a, const simd_float4x4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m4::at(a, r, c), m4::at(b, r, c), tolerance) << r << ", " << c;
}

// A perspective projection times a turned and moved view: nothing affine about it.
simd_float4x4 cameraMatrix() {
    simd_float4x4 projection;
    projection.columns[0] = {1.2f, 0, 0, 0};
    projection.columns[1] = {0, 1.6f, 0, 0};
    // The -1 puts -z into w, so the bottom row is not 0, 0, 0, 1 and an inverse made for affine
    // matrices alone would fail.
    projection.columns[2] = {0, 0, -1.001f, -1};
    projection.columns[3] = {0, 0, -0.1f, 0};
    return m4::multiply(projection, placementMatrix({0.2f, -0.1f, 0.3f, 0.927362f}, {-3, 5, -12}));
}

TEST(Matrix, TheProductAppliesItsRightFactorFirst) {
    const simd_float4x4 turn = placementMatrix({0, 0, 0.7071068f, 0.7071068f}, {});  // a quarter about z
    const simd_float4x4 move = placementMatrix({0, 0, 0, 1}, {1, 0, 0});
    // The point goes from (0, 0, 2) to (1, 0, 2) and then to (0, 1, 2). In the other order the
    // turn would leave it on the axis and it would end at (1, 0, 2).
    const simd_float3 p = m4::point(m4::multiply(turn, move), {0, 0, 2});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f) << "moved along x, then turned onto y";
    EXPECT_NEAR(p.z, 2, 1e-6f);
    EXPECT_EQ(m4::vector(move, {0, 0, 2}), (simd_float3{0, 0, 2})) << "a direction is not moved";
}

TEST(Matrix, TheInverseUndoesACameraAndASingularMatrixComesBackUnchanged) {
    const simd_float4x4 m = cameraMatrix();
    expectNear(m4::multiply(Mat4::inverse(m), m), simd_float4x4{}, 1e-4f);
    expectNear(m4::multiply(m, Mat4::inverse(m)), simd_float4x4{}, 1e-4f);

    simd_float4x4 flat = m;  // the third column a copy of the first
    flat.columns[2] = flat.columns[0];
    simd_float4x4 broken = m;
    broken.columns[1].y = std::numeric_limits<float>::quiet_NaN();
    for (const simd_float4x4& singular : {simd_float4x4{{{}, {}, {}, {}}}, flat, broken}) {
        // Starts as m, so that anything written before the refusal would show.
        simd_float4x4 out = m;
        EXPECT_FALSE(Mat4::invert(singular, out));
        EXPECT_EQ(out, m) << "left as it was";
        const simd_float4x4 back = Mat4::inverse(singular);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                const float want = m4::at(singular, r, c), got = m4::at(back, r, c);
                // NaN is unequal to itself, so a pair of them has to be accepted separately.
                EXPECT_TRUE(want == got || (std::isnan(want) && std::isnan(got))) << r << ", " << c;
            }
    }
}

TEST(Matrix, AUnitVectorOrTheFallbackForOneWithoutALength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        // (3, 0, 4) has length 5, hence 0.6 and 0.8; a NaN component leaves no usable length.
        simd_float3 v, want;
    } const cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 1}},
        {{nan, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(m4::normalise(c.v, {0, 0, 1}), c.want);
    EXPECT_EQ(m4::normalise({0, 0, 0}), (simd_float3{})) << "zero stays zero without a fallback";
}

}  // namespace
}  // namespace qvt
