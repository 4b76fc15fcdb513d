#include "scene/xform.h"

#include <gtest/gtest.h>

namespace qvt {
namespace {

TEST(Xform, DefaultIsTheIdentity) {
    const Xform identity;
    EXPECT_EQ(identity.rotation, (Quat{0, 0, 0, 1}));
    EXPECT_EQ(identity.translation, (simd_float3{0, 0, 0}));
}

}  // namespace
}  // namespace qvt
