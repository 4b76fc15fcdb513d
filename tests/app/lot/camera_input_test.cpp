/*
 * Drives applyCameraInput frame by frame at 1/30 s against a real LotCamera and measures how far
 * its target or heading has moved. Held keys, the shift flag and the pointer state in EdgeScroll
 * are the inputs. The camera carries its motion from one call to the next, so each shift setting
 * gets a fresh camera and the two runs can be compared.
 */
#include "app/lot/camera_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/view/lot_camera.h"

namespace qvt {
namespace {

CameraConfig panningConfig() {
    CameraConfig config;
    config.zoomLevels = {40, 20};
    config.params["keyboardtranslationspeed"] = 10;
    return config;
}

float travelled(const LotCamera& camera, simd_float4 from) {
    return std::hypot(camera.target().x - from.x, camera.target().y - from.y);
}

TEST(CameraInput, ShiftDoublesThePanOnly) {
    float moved[2] = {};
    for (const bool shift : {false, true}) {
        LotCamera camera(panningConfig());
        camera.setTarget({50, 50, 0, 1});
        EdgeScroll mouse;
        HeldKeys held{};
        held[1] = true;  // right
        for (int frame = 0; frame < 60; ++frame) applyCameraInput(camera, held, shift, mouse, true, 1.0f / 30);
        EXPECT_EQ(camera.viewportWidth, 1280);
        moved[shift] = travelled(camera, {50, 50, 0, 1});
    }
    // A camera that never moved would make the ratio below 0 / 0, so the plain pan is checked
    // first.
    EXPECT_GT(moved[0], 0.1f);
    EXPECT_NEAR(moved[1] / moved[0], 2, 0.2f);

    // Zoom and turning keys are not doubled.
    float turned[2] = {};
    for (const bool shift : {false, true}) {
        LotCamera camera(panningConfig());
        EdgeScroll mouse;
        HeldKeys held{};
        held[7] = true;  // turn
        const float before = camera.heading();
        for (int frame = 0; frame < 10; ++frame) applyCameraInput(camera, held, shift, mouse, true, 1.0f / 30);
        turned[shift] = camera.heading() - before;
    }
    // Two headings that never changed would also be equal, so the turn itself is checked before
    // the comparison.
    EXPECT_NE(turned[0], 0);
    EXPECT_FLOAT_EQ(turned[0], turned[1]);
}

TEST(CameraInput, ADragMovesEveryFrameWhileThePointerRestsAwayAndStopsWithIt) {
    LotCamera camera(panningConfig());
    camera.setTarget({50, 50, 0, 1});
    EdgeScroll mouse;
    mouse.mouseInWindow = true;
    mouse.dragging = true;
    // The pointer rests at (20, -4) from the drag's origin and is not moved again, so the growth
    // in each frame comes from that standing offset and not from new motion.
    mouse.dragOriginX = mouse.dragOriginY = 100;
    mouse.mouseX = 120;
    mouse.mouseY = 96;
    float last = 0;
    for (int frame = 0; frame < 5; ++frame) {
        applyCameraInput(camera, {}, false, mouse, true, 1.0f / 30);
        const float now = travelled(camera, {50, 50, 0, 1});
        EXPECT_GT(now, last) << frame;
        last = now;
    }
    mouse.dragging = false;
    // The pan may glide on after the release; 60 frames, two seconds, let it run out before one
    // more frame is compared.
    for (int frame = 0; frame < 60; ++frame) applyCameraInput(camera, {}, false, mouse, true, 1.0f / 30);
    const simd_float4 settled = camera.target();
    applyCameraInput(camera, {}, false, mouse, true, 1.0f / 30);
    EXPECT_FLOAT_EQ(camera.target().x, settled.x);
    EXPECT_FLOAT_EQ(camera.target().y, settled.y);
}

}  // namespace
}  // namespace qvt
