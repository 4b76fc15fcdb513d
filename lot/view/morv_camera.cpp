/*
 * Eases a camera between two stored ends, from and to, with progress_ running from 0 to 1; at 1
 * the camera rests. setPose starts a flight or jumps, update advances it, and pose and eyeAt blend
 * the two ends for drawing. The wheel and keys move zoomGoal_, which update lets zoom_ follow once
 * the flight is over. Each later setPose begins from the blended state, so a flight can be
 * redirected halfway.
 */
#include "lot/view/morv_camera.h"

#include <algorithm>
#include <cmath>

#include "lot/view/lot_camera.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

constexpr float kDegrees = 0.017453292f;

float smooth(float t) { return (3 - 2 * t) * t * t; }
float mix(float a, float b, float t) { return a + (b - a) * t; }
simd_float4 mix(const simd_float4& a, const simd_float4& b, float t) {
    return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t), mix(a.w, b.w, t)};
}

// Along the shorter arc; a normalised linear blend when the two are this close.
Quat blend(const Quat& a, Quat b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so flipping one end picks the shorter
    // way round.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    // Near 1 the angle is close to zero, and so is the sine divided by below.
    if (dot > 0.9995f)
        return Quat::normalize({mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t), mix(a.w, b.w, t)});
    const float theta = std::acos(std::min(dot, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

using m4::normalise;

float first(const std::vector<float>& table, float fallback) { return table.empty() ? fallback : table.front(); }

}  // namespace

MorvCameraSettings MorvCamera::settingsFrom(const LotCamera& camera) {
    const CameraConfig& c = camera.config();
    MorvCameraSettings s;
    s.fov = first(c.fov, 30);
    s.near = first(c.clipNear, 0.2f);
    s.far = first(c.clipFar, 2000);
    s.minZoom = c.param("minzoom", 0);
    s.maxZoom = c.param("maxzoom", 0);
    s.zoomHeading = c.param("zoomheading", 0) * kDegrees;
    // Degrees become radians with the sign turned: 10 gives about -0.1745.
    s.zoomElevation = c.param("zoomelevation", 0) * -kDegrees;
    s.speedTo = c.param("interpolatespeedto", 0.1f);
    s.speedFrom = c.param("interpolatespeedfrom", 0.1f);
    s.keyboardZoomSpeed = c.param("keyboardzoomspeed", 0.05f);
    s.wheelSensitivity = c.param("mousewheelsensitivity", 1.0f);
    return s;
}

float MorvCamera::clampZoom(float z) const {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(z, settings_.minZoom, std::max(settings_.minZoom, settings_.maxZoom));
}

void MorvCamera::setPose(const MorvCameraSettings& settings, const simd_float4& eye, const Quat& orientation,
                         bool instant) {
    if (!ready_ || instant) {
        fromEye_ = toEye_ = eye;
        fromOrientation_ = toOrientation_ = orientation;
        fromFov_ = toFov_ = settings.fov;
        fromHeading_ = toHeading_ = settings.zoomHeading;
        fromElevation_ = toElevation_ = settings.zoomElevation;
        fromZoom_ = toZoom_ = 0;
        progress_ = 1;
        zoomGoal_ = zoom_ = settings.minZoom;
    } else {
        const float a = smooth(progress_);
        // Read before fromZoom_ and progress_ change below, because currentZoom blends from them.
        const float zoom = currentZoom();
        fromEye_ = mix(fromEye_, toEye_, a);
        fromOrientation_ = blend(fromOrientation_, toOrientation_, a);
        fromFov_ = mix(fromFov_, toFov_, a);
        fromHeading_ = mix(fromHeading_, toHeading_, a);
        fromElevation_ = mix(fromElevation_, toElevation_, a);
        fromZoom_ = zoom;
        // Taken while settings_ still holds the pose being left; settings_ is replaced only at the
        // end.
        flightSpeed_ = settings_.speedFrom;
        toEye_ = eye;
        toOrientation_ = orientation;
        toFov_ = settings.fov;
        toZoom_ = 0;
        toHeading_ = settings.zoomHeading;
        toElevation_ = settings.zoomElevation;
        // Minus one marks the path as unmeasured; the next flying update measures it.
        pathLength_ = -1;
        progress_ = 0;
        zoomGoal_ = zoom_ = fromZoom_;
    }
    settings_ = settings;
    ready_ = true;
    zoomInput = 0;
}

simd_float4 MorvCamera::eyeAt(float t) const {
    const float a = smooth(t);
    const Quat q = blend(fromOrientation_, toOrientation_, a);
    simd_float3 d = Quat::rotate(q, {0, 1, 0});
    const float elevation = mix(fromElevation_, toElevation_, a), heading = mix(fromHeading_, toHeading_, a);
    d = Quat::rotate({std::sin(elevation / 2), 0, 0, std::cos(elevation / 2)}, d);
    d = Quat::rotate({0, 0, std::sin(heading / 2), std::cos(heading / 2)}, d);
    // At rest the live zoom counts, so wheel and key zooming moves the eye; in flight the two ends
    // are blended.
    const float z = t >= 1 ? zoom_ : mix(fromZoom_, toZoom_, a);
    const simd_float3 u = normalise(d);
    const simd_float4 eye = mix(fromEye_, toEye_, a);
    return {eye.x + u.x * z, eye.y + u.y * z, eye.z + u.z * z, eye.w};
}

void MorvCamera::update(float dtMs) {
    if (!ready_ || !(dtMs > 0)) return;
    if (progress_ < 1) {
        if (flightSpeed_ != 0 && settings_.speedTo != 0) {
            if (pathLength_ == -1) {
                // Measured to 0.99, since at 1 eyeAt switches to zoom_, which setPose left at the
                // starting zoom.
                const simd_float4 a = eyeAt(0), b = eyeAt(0.99f);
                const float length = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
                pathLength_ = length < 0.001f ? 1 : length;
            }
            const float speed = mix(flightSpeed_, settings_.speedTo, progress_);
            // Speed is distance per 50 ms. With a path of 2 and a speed of 0.1, 50 ms adds 0.05,
            // so about twenty such updates finish. The floor of 0.001 keeps a slow flight from
            // standing still.
            progress_ += std::max(0.001f, speed / pathLength_) * dtMs / 50;
            if (progress_ < 1) return;
        }
        zoomGoal_ = zoom_ = toZoom_;
        progress_ = 1;
        return;
    }
    if (zoomInput != 0)
        zoomGoal_ = clampZoom(zoomGoal_ + static_cast<float>(zoomInput) * settings_.keyboardZoomSpeed * 50 / dtMs);
    // Closes the gap in proportion to time: 50 ms covers a tenth of it, and 500 ms or more lands
    // on the goal through the test below.
    const float step = dtMs * (zoomGoal_ - zoom_) / 500;
    if (std::fabs(step) >= std::fabs(zoomGoal_ - zoom_))
        zoom_ = zoomGoal_;
    else
        zoom_ += step;
}

void MorvCamera::finish() {
    // Ending a flight takes the pose's own zoom; at rest this just skips the easing toward the
    // goal.
    if (progress_ < 1) {
        zoomGoal_ = toZoom_;
        progress_ = 1;
    }
    zoom_ = zoomGoal_;
}

void MorvCamera::setZoom(float z) { zoom_ = zoomGoal_ = clampZoom(z); }

void MorvCamera::zoomByWheel(float amount) {
    // A flight sets the goal itself when it lands, so input during it is dropped.
    if (progress_ < 1) return;
    zoomGoal_ = clampZoom(zoomGoal_ + amount * settings_.wheelSensitivity);
}

void MorvCamera::zoomByKey(int direction) {
    if (progress_ < 1) return;
    zoomGoal_ = clampZoom(zoomGoal_ + static_cast<float>(direction) * settings_.keyboardZoomSpeed);
}

float MorvCamera::currentZoom() const { return progress_ >= 1 ? zoom_ : mix(fromZoom_, toZoom_, smooth(progress_)); }

MorvPose MorvCamera::pose() const {
    MorvPose p;
    p.eye = eyeAt(progress_);
    const float a = smooth(progress_);
    const Quat q = blend(fromOrientation_, toOrientation_, a);
    const simd_float3 f = normalise(Quat::rotate(q, {0, 1, 0})), u = normalise(Quat::rotate(q, {0, 0, 1}));
    p.forward = {f.x, f.y, f.z, 0};
    p.up = {u.x, u.y, u.z, 0};
    p.fov = mix(fromFov_, toFov_, a);
    p.near = settings_.near;
    p.far = settings_.far;
    return p;
}

}  // namespace qvt
