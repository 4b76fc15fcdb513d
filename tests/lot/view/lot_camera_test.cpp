// The lot camera: its tables and defaults, the projection and the eye, zoom steps and the
// wheel, snapping the heading, bounds, edge scrolling, the eased frames, and the follow
// of a lot's levels.
#include <gtest/gtest.h>

#include <cmath>

#include "lot/view/lot_camera.h"
#include "tests/lot/view/view_fixture.h"
#include "tests/support/house_edit_lot.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::kPi;

// The demo's live camera.
CameraConfig liveConfig() {
    CameraConfig c;
    c.name = "Live";
    c.mode = "Live";
    c.defaultZoom = 1;
    c.zoomLevels = {12, 24, 48};
    std::reverse(c.zoomLevels.begin(), c.zoomLevels.end());  // farthest first
    c.fov = {40};
    c.pitchMin = {30};
    c.pitchMax = {60};
    c.clipNear = {0.5f};
    c.clipFar = {400};
    c.headings = {45, 135, 225, 315};
    c.zoomSmoothing = 4;
    c.rotationSmoothing = 4;
    return c;
}

float at(const simd_float4x4& m, int row, int column) {
    const simd_float4& c = m.columns[column];
    return row == 0 ? c.x : row == 1 ? c.y : row == 2 ? c.z : c.w;
}

TEST(LotCamera, StartsAtItsDefaultsAndProjectsByTheFourThreeRule) {
    LotCamera camera(liveConfig());
    EXPECT_FLOAT_EQ(camera.distance(), 24);
    EXPECT_FLOAT_EQ(camera.heading(), 45);
    EXPECT_FLOAT_EQ(camera.pitchFraction(), 0.15f);
    EXPECT_FLOAT_EQ(camera.pitchDegrees(), 30 + 30 * 0.15f);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), 40);

    const float c = 1 / std::tan(40 * kPi / 180 / 2);
    const simd_float4x4 wide = camera.projection(16.0f / 9);
    EXPECT_NEAR(at(wide, 0, 0), c * (4.0f / 3) / (16.0f / 9), 1e-5f);
    EXPECT_NEAR(at(wide, 1, 1), c * (4.0f / 3), 1e-5f);
    const simd_float4x4 square = camera.projection(1);
    EXPECT_NEAR(at(square, 0, 0), c, 1e-5f);
    EXPECT_NEAR(at(square, 2, 2), 400 / (0.5f - 400), 1e-6f);
    EXPECT_NEAR(at(square, 2, 3), 400 * 0.5f / (0.5f - 400), 1e-6f);
    EXPECT_FLOAT_EQ(at(square, 3, 2), -1);

    // The eye lies `distance` along the sight line, above the pivot 1.2 over the target.
    camera.setTarget({5, 5, 0, 1});
    const simd_float4 eye = camera.eyePosition();
    const float dx = eye.x - 5, dy = eye.y - 5, dz = eye.z - 1.2f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 24, 1e-3f);
    EXPECT_NEAR(std::atan2(dy, dx), kPi / 4, 1e-5f);
    EXPECT_NEAR(std::atan2(dz, std::hypot(dx, dy)) * 180 / kPi, camera.pitchDegrees(), 1e-3f);

    // The target projects to the viewport's centre; behind the eye is not visible.
    camera.viewportWidth = 1280;
    camera.viewportHeight = 720;
    const ScreenPoint centre = camera.projectToScreen({5, 5, 1.2f});
    EXPECT_TRUE(centre.visible);
    EXPECT_NEAR(centre.x, 640, 0.01f);
    EXPECT_NEAR(centre.y, 360, 0.01f);
    EXPECT_FALSE(camera.projectToScreen({eye.x + dx, eye.y + dy, eye.z + dz}).visible);
    // Higher on screen is up in the world.
    EXPECT_LT(camera.projectToScreen({5, 5, 3}).y, 360);
}

TEST(LotCamera, PitchFallsBackOnTheSlope) {
    for (const auto& [slope, degrees] : {std::pair{0.0f, 45.0f}, {2.0f, 63.434948f}, {-1.0f, 45.0f}}) {
        CameraConfig config;
        config.slope = slope;
        const LotCamera camera(config);
        EXPECT_NEAR(camera.pitchDegrees(), degrees, 1e-4f) << slope;
        EXPECT_FLOAT_EQ(camera.distance(), 40);
        EXPECT_FLOAT_EQ(camera.heading(), 45);
    }
}

TEST(LotCamera, ZoomStepsLandOnTheTableAndTheWheelsLevelFirst) {
    LotCamera camera(liveConfig());
    camera.zoomBy(1);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    camera.zoomBy(5);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    camera.zoomBy(-1);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 24);
    camera.zoomBy(0);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 24);
    camera.zoomBy(-7);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 48);

    // The wheel eases between the levels and notes the next one nearer: one step then lands
    // there, so a step never skips a level.
    camera.resetZoom();
    camera.jumpToGoal();
    camera.wheelZoom(-5);  // out, from 24
    EXPECT_NEAR(camera.distanceGoal(), 24 + 5 * 34.0f / 50, 1e-4f);
    EXPECT_EQ(camera.pendingZoomIndex(), 1);
    camera.zoomBy(1);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 24);
    EXPECT_EQ(camera.pendingZoomIndex(), -1);
    camera.wheelZoom(-5);
    camera.zoomBy(2);  // the noted level, then one more
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    camera.wheelZoom(5);  // in, past 12: clamped to the table
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    EXPECT_EQ(camera.pendingZoomIndex(), 2);
    camera.wheelZoom(-100);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 48);
    EXPECT_EQ(camera.pendingZoomIndex(), 0);
}

TEST(LotCamera, SnapsToTheHeadingTable) {
    LotCamera camera(liveConfig());
    struct Case {
        float fromGoal;
        int steps;
        float turn;
    };
    for (const Case& c : {Case{50, 0, -5}, Case{50, 1, 85}, Case{50, -1, -95}, Case{50, 6, 175}, Case{350, 0, -35},
                          Case{350, -9, -125}}) {
        camera.lookAt({{}, 24, c.fromGoal * kPi / 180, 0.5f});
        camera.snapRotation(c.steps);
        EXPECT_NEAR(camera.headingGoal() * 180 / kPi - c.fromGoal, c.turn, 1e-3f) << c.fromGoal << " " << c.steps;
    }
    CameraConfig bare = liveConfig();
    bare.headings.clear();
    LotCamera free(bare);
    const float before = free.headingGoal();
    free.snapRotation(1);
    EXPECT_NEAR(free.headingGoal() - before, kPi / 2, 1e-5f);
}

TEST(LotCamera, HeadingEasesTheShorterWay) {
    LotCamera camera(liveConfig());
    camera.lookAt({{}, 24, 10 * kPi / 180, 0.5f});
    camera.saveView(3);
    camera.lookAt({{}, 24, 350 * kPi / 180, 0.5f});
    ASSERT_TRUE(camera.restoreView(3, true));
    for (int i = 0; i < 60; ++i) {
        camera.update(1.0 / 30);
        const float now = std::remainder(camera.heading(), 360.0f);
        EXPECT_GE(now, -10.001f) << i;
        EXPECT_LE(now, 10.001f) << i;
    }
    EXPECT_NEAR(std::remainder(camera.heading(), 360.0f), 10, 0.01f);
    EXPECT_FALSE(camera.restoreView(6, false));
    EXPECT_FALSE(camera.restoreView(4, false));
}

TEST(LotCamera, KeepsTheTargetInsideItsBounds) {
    CameraConfig config = liveConfig();
    config.params["constraintwidth"] = 2;
    LotCamera camera(config);
    camera.setBounds({0, 0}, {10, 3});
    camera.setTarget({-5, 20, 0, 1});
    EXPECT_FLOAT_EQ(camera.target().x, 2);
    EXPECT_FLOAT_EQ(camera.target().y, 1.5f);  // narrower than twice the width: the middle
    camera.queueMove({50, -1, 0, 1});
    EXPECT_EQ(camera.moveCount(), 1);
    EXPECT_FLOAT_EQ(camera.goalTargetPoint().x, 8);
    for (int i = 0; i < 200; ++i) camera.update(1.0 / 30);
    EXPECT_FLOAT_EQ(camera.target().x, 8);
    EXPECT_FLOAT_EQ(camera.target().y, 1.5f);
}

TEST(LotCamera, EdgeScrollingAcceleratesAndStops) {
    LotCamera camera(liveConfig());
    camera.setTarget({10, 10, 0, 1});
    for (int i = 1; i <= 3; ++i) {
        camera.scrollForward(1.25f);
        EXPECT_FLOAT_EQ(camera.scrollAcceleration(), 1 + i);
    }
    // Forward is away from the eye, which the heading points to.
    const simd_float4 goal = camera.goalTargetPoint();
    EXPECT_LT(goal.x, 10);
    EXPECT_LT(goal.y, 10);
    const float step = std::sqrt(40 * kPi / 180 * 30) * (1.25f * 24 * 0.0032f) * 4;
    EXPECT_NEAR(std::hypot(goal.x - 10, goal.y - 10), step, 1e-4f);
    camera.scrollForward(0);
    EXPECT_FLOAT_EQ(camera.scrollAcceleration(), 1);
    EXPECT_EQ(camera.moveCount(), 4);
    camera.setTarget({10, 10, 0, 1});
    camera.scrollSideways(1.25f);
    const simd_float4 side = camera.goalTargetPoint();
    // Sideways is across the view: the move is at right angles to the heading.
    EXPECT_NEAR((side.x - 10) * std::cos(kPi / 4) + (side.y - 10) * std::sin(kPi / 4), 0, 1e-5f);
}

TEST(LotCamera, DragPansAlongTheGround) {
    LotCamera camera(liveConfig());
    camera.viewportWidth = 1280;
    camera.viewportHeight = 720;
    camera.setTarget({10, 10, 0, 1});
    camera.dragPan(0, -40);  // the pointer above where the drag began: forward
    const simd_float3 v = camera.dragVelocity();
    EXPECT_LT(v.x, 0);
    EXPECT_NEAR(v.x, v.y, 1e-5f);
    EXPECT_FLOAT_EQ(v.z, 0);
    camera.update(1.0 / 30);
    EXPECT_LT(camera.goalTargetPoint().x, 10);
    camera.dragPan(0, 0);
    EXPECT_FLOAT_EQ(camera.dragVelocity().x, 0);
    EXPECT_EQ(camera.moveCount(), 2);
}

TEST(LotCamera, TiltMovesThePitchBetweenItsTables) {
    LotCamera camera(liveConfig());
    camera.tilt(15);  // half the 30-degree span
    EXPECT_FLOAT_EQ(camera.pitchFraction(), 0.65f);
    camera.tilt(100);
    EXPECT_FLOAT_EQ(camera.pitchFraction(), 1);
    CameraConfig flat = liveConfig();
    flat.pitchMax = {30};
    LotCamera level(flat);
    level.tilt(15);
    EXPECT_FLOAT_EQ(level.pitchFraction(), 0.15f);
}

TEST(LotCamera, LiftsTheEyeOverRisingGround) {
    LotCamera camera(liveConfig());
    camera.setTarget({10, 10, 0, 1});
    camera.setHeightFunction([](float x, float y) { return x + y > 30 ? 40.0f : 0.0f; });
    camera.update(1.0 / 30);
    const simd_float4 eye = camera.eyePosition();
    EXPECT_GT(camera.lift(), 0);
    EXPECT_NEAR(eye.z, 40.5f, 1e-3f);
}

// Parameters and eased values past int, or no numbers at all, saturate where they become
// step counts, rather than converting out of range.
TEST(LotCamera, HugeAndNonNumericParametersStayDefined) {
    CameraConfig config = liveConfig();
    config.params = {{"subjectheightlerpsteps", 1e30f},
                     {"keyboardrotationlerpsteps", NAN},
                     {"keyboardrotationlerpminchange", 0},
                     {"keyboardrotationspeed", 1e30f},
                     {"keyboardzoomspeed", -1e30f}};
    LotCamera camera(config);
    camera.keyboardRotate(1);
    camera.keyboardZoom(1);
    for (int i = 0; i < 5; ++i) camera.update(1.0 / 30);
    EXPECT_TRUE(std::isfinite(camera.target().x));
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 48) << "zoomed out as far as the table goes";
}

// The demo's camera, set up as the lot scene does, eased frame by frame: its eye is pinned.
TEST(LotCamera, HundredFramesGivePinnedEyePoints) {
    LotCamera camera(liveConfig());
    camera.viewportWidth = 1280;
    camera.viewportHeight = 720;
    camera.setBounds({0, 0}, {12, 12});
    camera.setTarget({5.5f, 5.5f, 0, 1});
    camera.jumpToGoal();
    camera.zoomBy(1);
    camera.snapRotation(1);
    camera.queueMove({2.5f, 1.5f, 0, 1});
    camera.keyboardZoom(-1);
    const struct {
        int frame;
        simd_float4 eye;
    } pinned[] = {
        {1, {14.2797f, 20.8208f, 13.6609f, 0}},
        {10, {-2.4863f, 13.3220f, 9.4540f, 0}},
        {50, {-24.3347f, 28.3347f, 27.2823f, 0}},
        {100, {-25.3604f, 29.3604f, 28.2792f, 0}},
    };
    int frame = 0;
    for (const auto& p : pinned) {
        while (frame < p.frame) {
            if (frame == 20) camera.keyboardZoom(0);
            camera.update(1.0 / 30);
            ++frame;
        }
        const simd_float4 eye = camera.eyePosition();
        EXPECT_NEAR(eye.x, p.eye.x, 1e-3f) << frame;
        EXPECT_NEAR(eye.y, p.eye.y, 1e-3f) << frame;
        EXPECT_NEAR(eye.z, p.eye.z, 1e-3f) << frame;
    }
}

TEST(LotCameraFollow, KeepsTheViewLevelWithTheSelectedTavi) {
    // Levels -1 to 2.
    Lot lot = test::editLot(10, 10, 4, -1);
    LotCamera camera(liveConfig());
    LotCameraFollow follow(camera, lot);
    EXPECT_EQ(follow.firstLevel(), -1);
    EXPECT_EQ(follow.topLevel(), 2);
    EXPECT_EQ(follow.viewLevel(), 0);  // no object on the lot: the ground

    vm::Object tavi;
    tavi.x = 3.5f;
    tavi.y = 3.5f;
    tavi.level = 1;
    follow.updateLevel(tavi, 7, false);
    EXPECT_EQ(follow.viewLevel(), 0);
    tavi.level = 0;  // basement numbering: held at the floor value
    follow.updateLevel(tavi, 7, false);
    EXPECT_EQ(follow.viewLevel(), 0);
    tavi.level = 3;  // upstairs: at once
    follow.updateLevel(tavi, 7, false);
    EXPECT_EQ(follow.viewLevel(), 2);
    tavi.level = 2;  // down again: only with data word 29
    follow.updateLevel(tavi, 7, false);
    EXPECT_EQ(follow.viewLevel(), 2);
    tavi.data[vm::data::RoomNumber] = 1;
    follow.updateLevel(tavi, 7, true);
    EXPECT_EQ(follow.viewLevel(), 1);

    EXPECT_TRUE(follow.setViewLevel(-1));
    EXPECT_FALSE(follow.setViewLevel(3));
    // The camera's ground is the view level's floor, clamped to the lot.
    follow.setViewLevel(2);
    camera.setTarget({50, 5, 0, 1});
    EXPECT_FLOAT_EQ(camera.target().x, 10);
    EXPECT_FLOAT_EQ(camera.target().z, 6);
    follow.setViewLevel(7);  // not a level: the ground
    camera.setTarget({5, 5, 0, 1});
    EXPECT_FLOAT_EQ(camera.target().z, 0);
}

TEST(LotCamera, FixedViewLooksFromItsPoseUntilCleared) {
    LotCamera camera(liveConfig());
    const simd_float4 orbitEye = camera.eyePosition();
    FixedView view;
    view.eye = {0, -10, 2, 1};
    view.target = {0, 0, 2, 1};
    view.up = {0, 0, 1, 0};
    view.fov = 30;
    camera.setFixedView(view);
    EXPECT_TRUE(camera.hasFixedView());
    EXPECT_FLOAT_EQ(camera.eyePosition().y, -10);
    // The target lies straight ahead: view space (0, 0, -10).
    const simd_float4x4 v = camera.viewMatrix();
    const float zTarget = at(v, 2, 0) * 0 + at(v, 2, 1) * 0 + at(v, 2, 2) * 2 + at(v, 2, 3);
    const float xTarget = at(v, 0, 0) * 0 + at(v, 0, 1) * 0 + at(v, 0, 2) * 2 + at(v, 0, 3);
    const float yAbove = at(v, 1, 0) * 0 + at(v, 1, 1) * 0 + at(v, 1, 2) * 3 + at(v, 1, 3);
    EXPECT_NEAR(zTarget, -10, 1e-4f);
    EXPECT_NEAR(xTarget, 0, 1e-4f);
    EXPECT_NEAR(yAbove, 1, 1e-4f);  // up stays up
    // The pose's angle is vertical at any aspect.
    const float c = 1 / std::tan(30 * kPi / 180 / 2);
    EXPECT_NEAR(at(camera.projection(16.0f / 9), 1, 1), c, 1e-5f);
    EXPECT_NEAR(at(camera.projection(16.0f / 9), 0, 0), c / (16.0f / 9), 1e-5f);

    // Looking along its own up falls back to another up, never a matrix of NaNs.
    view.up = {0, 1, 0, 0};
    camera.setFixedView(view);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(at(camera.viewMatrix(), r, k)));

    camera.clearFixedView();
    EXPECT_FALSE(camera.hasFixedView());
    EXPECT_FLOAT_EQ(camera.eyePosition().x, orbitEye.x);
}

TEST(LotCamera, TurnsByDegreesAndZoomsToALevelAndBackToItsPitch) {
    LotCamera camera(liveConfig());
    camera.turnBy(30);
    EXPECT_NEAR(camera.heading(), 75, 1e-4f);
    EXPECT_NEAR(camera.headingGoal(), 75 * kPi / 180, 1e-5f);
    camera.turnBy(300);  // normalised: 375 is 15
    EXPECT_NEAR(camera.heading(), 15, 1e-3f);
    camera.turnBy(std::nanf(""));
    EXPECT_NEAR(camera.heading(), 15, 1e-3f);

    camera.zoomToLevel(2);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    camera.zoomToLevel(9);  // clamped to the nearest level
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 12);
    camera.zoomToLevel(-3);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 48);

    camera.tilt(20);
    ASSERT_GT(camera.pitchGoal(), 0.15f);
    const float headingBefore = camera.headingGoal();
    camera.resetPitch();
    EXPECT_FLOAT_EQ(camera.pitchGoal(), 0.15f);
    EXPECT_FLOAT_EQ(camera.headingGoal(), headingBefore);
    EXPECT_FLOAT_EQ(camera.distanceGoal(), 48);
}

}  // namespace
}  // namespace qvt
