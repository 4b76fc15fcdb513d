// MorvCamera: the character-creation studio's camera. It flies, eased, between the fixed
// poses the mode chooses (an eye point and an orientation), blending the field of view and
// a zoom along the view, and zooms by wheel and keys once it rests. Its numbers come from
// the studio's LotCamera configuration, read once into MorvCameraSettings.
#pragma once

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class LotCamera;

struct MorvCameraSettings {
    float fov = 30;
    float near = 0.2f;
    float far = 2000;
    float minZoom = 0;
    float maxZoom = 0;
    float zoomHeading = 0;    // radians
    float zoomElevation = 0;  // radians
    float speedTo = 0.1f;
    float speedFrom = 0.1f;
    float keyboardZoomSpeed = 0.05f;
    float wheelSensitivity = 1;
};

struct MorvPose {
    simd_float4 eye{};
    simd_float4 forward{0, 1, 0, 0};
    simd_float4 up{0, 0, 1, 0};
    float fov = 30;
    float near = 0.2f;
    float far = 2000;
};

class MorvCamera {
public:
    static MorvCameraSettings settingsFrom(const LotCamera& camera);

    // A new pose, flown to from where the camera is unless `instant` or before the first.
    void setPose(const MorvCameraSettings& settings, const simd_float4& eye, const Quat& orientation, bool instant);
    void update(float dtMs);
    // Ends a flight at once.
    void finish();
    void setZoom(float z);
    void zoomByWheel(float amount);
    void zoomByKey(int direction);
    float currentZoom() const;
    simd_float4 eyeAt(float t) const;
    MorvPose pose() const;

    bool ready() const { return ready_; }
    float progress() const { return progress_; }
    float zoomGoal() const { return zoomGoal_; }
    int zoomInput = 0;  // the held zoom key's direction, the mode's

private:
    float clampZoom(float z) const;

    bool ready_ = false;
    MorvCameraSettings settings_;
    float progress_ = 1;
    float pathLength_ = -1;
    float flightSpeed_ = 0;
    simd_float4 fromEye_{}, toEye_{};
    Quat fromOrientation_, toOrientation_;
    float fromFov_ = 30, toFov_ = 30;
    float fromZoom_ = 0, toZoom_ = 0;
    float fromHeading_ = 0, toHeading_ = 0;
    float fromElevation_ = 0, toElevation_ = 0;
    float zoomGoal_ = 0;
    float zoom_ = 0;
};

}  // namespace qvt
