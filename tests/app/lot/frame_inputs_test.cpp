#include "app/lot/frame_inputs.h"

#include <gtest/gtest.h>

namespace qvt {
namespace {

TEST(TaviShadow, TheClosestFloorsLevelAndTheSunOnlyOutdoors) {
    const simd_float3 sun{0.5f, 0, -0.8f};
    const simd_float3 colour{0.3f, 0.3f, 0.4f};
    LotSceneModels scene;  // floors at level × 3
    struct Case {
        const char* what;
        float z;
        int level;
    } const cases[] = {
        {"on the ground floor", 3.2f, 1},
        {"on the second", 6.1f, 2},
        {"halfway: the lower level", 4.5f, 1},
        {"below everything", -10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shadowLevel(scene, 1, 3, {2, 2, c.z}), c.level) << c.what;
        const ShadowDraw s = taviShadow(scene, 1, 3, 7, {2, 2, c.z}, 0.5f, sun, colour);
        EXPECT_TRUE(s.outside) << "room 0 is outdoors";
        EXPECT_EQ(s.lightDirection, sun);
        EXPECT_EQ(s.instance, 7);
        EXPECT_EQ(s.colour, colour);
    }
}

TEST(LotSoundListener, TargetSideAxisAndZoom) {
    const SoundListener l = lotSoundListener({4, 5, 0.5f, 1}, {1, 1, 10, 1}, 7.5f);
    EXPECT_EQ(l.x, 4);
    EXPECT_EQ(l.y, 5);
    EXPECT_EQ(l.z, 0) << "never below the ground";
    EXPECT_EQ(l.dx, 4);
    EXPECT_EQ(l.dy, -3);
    EXPECT_EQ(l.zoom, 1) << "clamped";
    EXPECT_EQ(lotSoundListener({0, 0, 3, 1}, {}, 2.5f).zoom, 0.5f);
    EXPECT_EQ(lotSoundListener({0, 0, 3, 1}, {}, 2.5f).z, 2);
}

}  // namespace
}  // namespace qvt
