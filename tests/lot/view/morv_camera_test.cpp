// The studio camera of character creation: its settings from the studio's configuration,
// its first pose, its eased flights and its zoom.
#include "lot/view/morv_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/view/lot_camera.h"

namespace qvt {
namespace {

// Leaves the other settings at their defaults. A speedFrom of 0 gives a flight that has no speed
// to move with.
MorvCameraSettings settings(float minZoom, float maxZoom, float speedFrom = 0.1f) {
    MorvCameraSettings s;
    s.minZoom = minZoom;
    s.maxZoom = maxZoom;
    s.speedFrom = speedFrom;
    return s;
}

// The order is x, y, z, w: w = cos(90°) = 0 and z = sin(90°) = 1, half a turn about z.
const Quat kHalfTurn{0, 0, 1, 0};

TEST(MorvCamera, SettingsComeFromTheStudiosConfiguration) {
    CameraConfig config;
    config.fov = {25, 40};
    config.params = {{"minzoom", 1}, {"zoomheading", 90}, {"zoomelevation", 10}, {"keyboardzoomspeed", 0.2f}};
    const MorvCameraSettings s = MorvCamera::settingsFrom(LotCamera(config));
    EXPECT_FLOAT_EQ(s.fov, 25);
    // The configuration gives no near plane and no wheel sensitivity, so those two keep their
    // defaults.
    EXPECT_FLOAT_EQ(s.near, 0.2f);
    EXPECT_FLOAT_EQ(s.minZoom, 1);
    EXPECT_NEAR(s.zoomHeading, 1.5707963f, 1e-6f);
    // Angles go from degrees to radians, and the elevation also changes sign: 10° becomes -0.1745.
    EXPECT_NEAR(s.zoomElevation, -0.17453292f, 1e-6f);
    EXPECT_FLOAT_EQ(s.keyboardZoomSpeed, 0.2f);
    EXPECT_FLOAT_EQ(s.wheelSensitivity, 1);
}

TEST(MorvCamera, TheFirstPoseNeverFliesAndLaterOnesDo) {
    MorvCamera camera;
    camera.update(16);  // before the first pose: nothing
    EXPECT_FALSE(camera.ready());
    // Even with false as the last argument the first pose is taken at once, as there is no earlier
    // pose to fly from.
    camera.setPose(settings(2, 5), {0, 0, 1, 1}, {}, false);
    EXPECT_FLOAT_EQ(camera.progress(), 1);
    EXPECT_FLOAT_EQ(camera.currentZoom(), 2) << "at the least zoom";
    const simd_float4 at = camera.pose().eye;
    EXPECT_NEAR(at.y, 2, 1e-5f) << "zoomed along the view (+y)";

    camera.setPose(settings(2, 5), {10, 0, 1, 1}, kHalfTurn, false);
    EXPECT_FLOAT_EQ(camera.progress(), 0);
    camera.zoomByKey(1);
    camera.zoomByWheel(3);
    EXPECT_FLOAT_EQ(camera.zoomGoal(), 2) << "no zoom during a flight";
    float last = camera.pose().eye.x;
    // The frame limit turns a flight that never ends into a failed check instead of a hang.
    for (int frame = 0; frame < 10000 && camera.progress() < 1; ++frame) {
        camera.update(16);
        EXPECT_GE(camera.pose().eye.x, last - 1e-4f);
        last = camera.pose().eye.x;
    }
    EXPECT_FLOAT_EQ(camera.progress(), 1);
    EXPECT_NEAR(camera.pose().eye.x, 10, 1e-4f);
    // The flight's end zoom lies below the least zoom of 2, so it is not cut to the limits.
    EXPECT_FLOAT_EQ(camera.currentZoom(), 0) << "a flight ends on the to-zoom";

    // A held key after the flight: direction × speed × 50 / 16 a frame.
    camera.setZoom(3);
    camera.zoomInput = 1;
    camera.update(16);
    // The default key speed is 0.05, so one frame adds 0.05 × 50 / 16 = 0.15625.
    EXPECT_NEAR(camera.zoomGoal(), 3 + 0.05f * 50 / 16, 1e-5f);
}

TEST(MorvCamera, AFlightWithoutSpeedEndsAtOnce) {
    MorvCamera camera;
    camera.setPose(settings(0, 5, 0), {}, {}, false);
    camera.setPose(settings(0, 5, 0), {4, 0, 0, 1}, {}, false);
    // At speed 0 the progress could never grow, so a single update has to finish the flight.
    camera.update(16);
    EXPECT_FLOAT_EQ(camera.progress(), 1);
    EXPECT_NEAR(camera.pose().eye.x, 4, 1e-5f);
    camera.setPose(settings(0, 5), {8, 0, 0, 1}, {}, false);
    camera.finish();
    EXPECT_FLOAT_EQ(camera.progress(), 1);
}

TEST(MorvCamera, ZoomLimits) {
    MorvCamera camera;
    camera.setPose(settings(3, 1), {}, {}, false);
    camera.setZoom(10);
    // The least limit is applied last: 10 is first cut to 1 and then raised to 3.
    EXPECT_FLOAT_EQ(camera.currentZoom(), 3) << "a greatest below the least pins it";
    camera.zoomByWheel(-5);
    EXPECT_FLOAT_EQ(camera.zoomGoal(), 3);
}

TEST(MorvCamera, OppositeSignsOfOneOrientationBlendWithoutATurn) {
    MorvCamera camera;
    const Quat q = Quat::normalize({0, 0, 0.3f, 0.95f});
    camera.setPose(settings(0, 0), {}, q, false);
    // Four negated components describe the same rotation. Blending them as they stand would pass
    // through zero, so one end has to change sign first.
    camera.setPose(settings(0, 0), {}, {-q.x, -q.y, -q.z, -q.w}, false);
    const simd_float4 start = camera.pose().forward;
    camera.update(16);
    const simd_float4 then = camera.pose().forward;
    EXPECT_NEAR(start.x, then.x, 1e-5f);
    EXPECT_NEAR(start.y, then.y, 1e-5f);
}

}  // namespace
}  // namespace qvt
