/*
 * Checks the values worked out for each frame from the lot and the camera: the floor a Tavi's
 * shadow falls on with its light, and where the sound listener stands. Both are plain functions of
 * their arguments, so the cases are tables of positions and expected results.
 */
#include "app/lot/frame_inputs.h"

#include <gtest/gtest.h>

#include "lot/house/lot.h"
#include "tests/support/generated_lot.h"

namespace qvt {
namespace {

TEST(TaviShadow, TheClosestFloorsLevelAndTheSunOnlyOutdoors) {
    const simd_float3 sun{0.5f, 0, -0.8f};
    const simd_float3 colour{0.3f, 0.3f, 0.4f};
    Lot lot = test::plainLot(4, 4, 3);  // floors at 0, 3 and 6
    test::setRoom(lot, 1, 0, 0, 4, 4, 2);  // the first storey is a room
    LotSceneModels scene;
    scene.reset(lot);
    struct Case {
        const char* what;
        float z;
        int level;
        bool outside;
    } const cases[] = {
        {"on the ground", 0.2f, 0, true},
        {"on the first storey, indoors", 3.1f, 1, false},
        {"halfway: the lower level", 4.5f, 1, false},
        {"below everything", -10, 0, true},
        {"above the top", 40, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shadowLevel(scene, 0, 2, {2, 2, c.z}), c.level) << c.what;
        const ShadowDraw s = taviShadow(scene, 0, 2, 7, {2, 2, c.z}, 0.5f, sun, colour);
        EXPECT_EQ(s.outside, c.outside) << c.what;
        // Indoors the sun is replaced by a light straight down, so the shadow lies directly under
        // the body.
        EXPECT_EQ(s.lightDirection, (c.outside ? sun : simd_float3{0, 0, -1})) << c.what;
        EXPECT_EQ(s.instance, 7);
        EXPECT_EQ(s.colour, colour);
    }
}

TEST(LotSoundListener, TargetSideAxisAndZoom) {
    // From the eye (1, 1) to the target (4, 5) is (3, 4); the side axis is that turned a quarter,
    // (4, -3), and is not normalised. The listener sits 1 below the target but not under 0: 3
    // gives 2, and 0.5 gives 0. A zoom of 2.5 gives 0.5, and 7.5 stops at 1.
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
