#include "scene/xform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvt {
namespace {

constexpr float kTolerance = 1e-5f;
const float kHalfSqrt2 = std::sqrt(0.5f);

void expectNear(const Quat& a, const Quat& b) {
    EXPECT_NEAR(a.x, b.x, kTolerance);
    EXPECT_NEAR(a.y, b.y, kTolerance);
    EXPECT_NEAR(a.z, b.z, kTolerance);
    EXPECT_NEAR(a.w, b.w, kTolerance);
}

void expectNear(const simd_float3& a, const simd_float3& b) {
    EXPECT_NEAR(a.x, b.x, kTolerance);
    EXPECT_NEAR(a.y, b.y, kTolerance);
    EXPECT_NEAR(a.z, b.z, kTolerance);
}

void expectNear(const Xform& a, const Xform& b) {
    expectNear(a.rotation, b.rotation);
    expectNear(a.translation, b.translation);
}

// A quarter turn about z, and an awkward placement with every component in use.
const Quat kQuarterZ{0, 0, kHalfSqrt2, kHalfSqrt2};
const Xform kPlacement{Quat::normalize({0.3f, -0.5f, 0.2f, 0.8f}), {1.5f, -2, 0.25f}};
const Xform kOther{Quat::normalize({-0.1f, 0.7f, 0.4f, 0.2f}), {-3, 0.5f, 4}};

TEST(Xform, DefaultIsTheIdentity) {
    const Xform identity;
    EXPECT_EQ(identity.rotation, (Quat{0, 0, 0, 1}));
    EXPECT_EQ(identity.translation, (simd_float3{0, 0, 0}));
}

TEST(Quat, RotateTurnsVectors) {
    expectNear(Quat::rotate(kQuarterZ, {1, 0, 0}), {0, 1, 0});
    expectNear(Quat::rotate(kQuarterZ, {0, 1, 2}), {-1, 0, 2});
    expectNear(Quat::rotate(Quat{}, {3, 4, 5}), {3, 4, 5});
    // The product turns by its right factor first.
    expectNear(Quat::rotate(kQuarterZ * Quat{kHalfSqrt2, 0, 0, kHalfSqrt2}, {0, 1, 0}), {0, 0, 1});
    expectNear(Quat::rotate(Quat{kHalfSqrt2, 0, 0, kHalfSqrt2} * kQuarterZ, {1, 0, 0}), {0, 0, 1});
}

TEST(Quat, NormalizeGivesUnitLengthOrTheIdentity) {
    expectNear(Quat::normalize({0, 0, 2, 2}), kQuarterZ);
    EXPECT_EQ(Quat::normalize({0, 0, 0, 0}), Quat{});
}

TEST(Quat, SlerpFollowsTheShorterArc) {
    const Quat identity;
    expectNear(Quat::slerp(identity, kQuarterZ, 0), identity);
    expectNear(Quat::slerp(identity, kQuarterZ, 1), kQuarterZ);
    // Half of a quarter turn is an eighth turn.
    const float eighth = static_cast<float>(M_PI / 8);
    expectNear(Quat::slerp(identity, kQuarterZ, 0.5f), {0, 0, std::sin(eighth), std::cos(eighth)});
    // The negated quaternion is the same rotation: the path does not go the long way.
    const Quat negated{-kQuarterZ.x, -kQuarterZ.y, -kQuarterZ.z, -kQuarterZ.w};
    expectNear(Quat::slerp(identity, negated, 0.5f), {0, 0, std::sin(eighth), std::cos(eighth)});
    // A third of the way along an arc of 60 degrees is 20 degrees from the start.
    const float sixth = static_cast<float>(M_PI / 6);
    const Quat sixtyZ{0, 0, std::sin(sixth), std::cos(sixth)};
    const float tenDegrees = static_cast<float>(M_PI / 18);
    expectNear(Quat::slerp(identity, sixtyZ, 1.0f / 3), {0, 0, std::sin(tenDegrees), std::cos(tenDegrees)});

    // Closer than a cosine of 0.95: the normalised blend, which is unit length.
    const Quat near{0, 0, std::sin(0.1f), std::cos(0.1f)};
    const Quat blended = Quat::slerp(identity, near, 0.25f);
    expectNear(blended, Quat::normalize({0, 0, 0.25f * near.z, 0.75f + 0.25f * near.w}));
    EXPECT_NEAR(blended.z * blended.z + blended.w * blended.w, 1, kTolerance);
}

TEST(Xform, ComposeAppliesTheRightOneFirst) {
    const Xform turn{kQuarterZ, {10, 0, 0}};
    const Xform step{Quat{}, {1, 0, 0}};
    // Step, then turn and move: (1, 0, 0) turned to (0, 1, 0), then moved by 10 in x.
    expectNear(Xform::compose(turn, step), {kQuarterZ, {10, 1, 0}});
    expectNear(Xform::compose(step, turn), {kQuarterZ, {11, 0, 0}});

    expectNear(Xform::compose(Xform{}, kPlacement), kPlacement);
    expectNear(Xform::compose(kPlacement, Xform{}), kPlacement);
    const Xform third{kQuarterZ, {0, 0, 7}};
    expectNear(Xform::compose(Xform::compose(kPlacement, kOther), third),
               Xform::compose(kPlacement, Xform::compose(kOther, third)));
}

TEST(Xform, InverseUndoesThePlacement) {
    expectNear(Xform::compose(kPlacement, Xform::inverse(kPlacement)), Xform{});
    expectNear(Xform::compose(Xform::inverse(kPlacement), kPlacement), Xform{});
    expectNear(Xform::inverse(Xform::inverse(kPlacement)), kPlacement);
    expectNear(Xform::inverse(Xform::compose(kPlacement, kOther)),
               Xform::compose(Xform::inverse(kOther), Xform::inverse(kPlacement)));
    // The conjugate rotation, and the translation turned back and negated.
    expectNear(Xform::inverse({kQuarterZ, {0, 2, 0}}), {Quat::conjugate(kQuarterZ), {-2, 0, 0}});
}

}  // namespace
}  // namespace qvt
