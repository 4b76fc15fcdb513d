#include "app/lot/camera_input.h"

#include <gtest/gtest.h>

#include "lot/view/lot_camera.h"

namespace qvt {
namespace {

TEST(CameraInput, ShiftDoublesThePanOnly) {
    struct Case {
        bool shift;
        simd_float2 pan;
    } const cases[] = {{false, {1, -1}}, {true, {2, -2}}};
    for (const Case& c : cases) {
        LotCamera camera(CameraPreset{}, 0, 0);
        EdgeScroll mouse;
        HeldKeys held{};
        held[1] = held[2] = held[4] = held[7] = true;  // right, back, zoom in, turn
        applyCameraInput(camera, held, c.shift, mouse, true, 0.02f);
        EXPECT_EQ(camera.panned(), c.pan) << c.shift;
        EXPECT_EQ(camera.keyboardZoomInput(), 1);
        EXPECT_EQ(camera.keyboardRotateInput(), 1);
        EXPECT_EQ(camera.viewportWidth, 1280);
        EXPECT_EQ(camera.lastStep(), 0.02f);
    }
}

TEST(CameraInput, ADragMovesEveryFrameWhileThePointerRestsAway) {
    LotCamera camera(CameraPreset{}, 1280, 720);
    EdgeScroll mouse;
    mouse.mouseInWindow = true;
    mouse.dragging = true;
    mouse.dragOriginX = mouse.dragOriginY = 100;
    mouse.mouseX = 120;
    mouse.mouseY = 96;
    for (int frame = 0; frame < 3; ++frame) applyCameraInput(camera, {}, false, mouse, true, 0.01f);
    EXPECT_EQ(camera.dragged(), (simd_float2{15, -3}));
    EXPECT_EQ(camera.updates(), 3u);
}

}  // namespace
}  // namespace qvt
