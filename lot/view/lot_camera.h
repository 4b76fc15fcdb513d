// LotCamera: the orbit camera of the lot view, made from a camera preset; LotCameraFollow:
// the camera's follow of a Tavi and the level it shows. The camera's motion is not built
// yet: both keep what they are given (target, zoom and rotation steps, tilt, keyboard,
// edge-scroll and drag input, frame steps) and the camera's matrices are the identity.
#pragma once

#include <cstdint>

#include "res/camera_config.h"
#include "scene/vector_types.h"

namespace qvt {

struct Lot;
namespace vm {
class VM;
}

class LotCamera {
public:
    LotCamera(const CameraPreset& preset, float viewportWidth, float viewportHeight);

    float viewportWidth = 0;
    float viewportHeight = 0;
    simd_float4 target{0, 0, 0, 1};

    // Goals, eased toward by update.
    void setTarget(const simd_float4& point) { target = point; }
    void queueMove(const simd_float4& point) { target = point; }
    void zoomBy(int steps) { zoomSteps_ += steps; }
    void snapRotation(int steps) { rotationSteps_ += steps; }
    void setTilt(float tilt) { tilt_ = tilt; }
    void jumpToGoal() { ++jumps_; }

    // Per-frame input: keyboard pan, zoom and turn in -1..1 steps, edge scrolling along
    // the side and forward axes, a drag in pixels.
    void pan(float dx, float dy);
    void keyboardZoom(float amount) { keyboardZoom_ = amount; }
    void keyboardRotate(float amount) { keyboardRotate_ = amount; }
    void edgeScrollSideways(float amount) { edgeSideways_ = amount; }
    void edgeScrollForward(float amount) { edgeForward_ = amount; }
    void dragBy(float dx, float dy);
    // The frame's easing step in seconds.
    void update(float seconds);

    simd_float4 eyePosition() const { return {target.x, target.y, target.z, 1}; }
    simd_float4x4 viewMatrix() const { return {}; }
    simd_float4x4 projection(float) const { return {}; }
    float zoomValue() const { return 0; }

    const CameraPreset& preset() const { return preset_; }
    int zoomSteps() const { return zoomSteps_; }
    int rotationSteps() const { return rotationSteps_; }
    float tilt() const { return tilt_; }
    int jumps() const { return jumps_; }
    simd_float2 panned() const { return pan_; }
    float keyboardZoomInput() const { return keyboardZoom_; }
    float keyboardRotateInput() const { return keyboardRotate_; }
    float edgeSidewaysInput() const { return edgeSideways_; }
    float edgeForwardInput() const { return edgeForward_; }
    simd_float2 dragged() const { return drag_; }
    uint64_t updates() const { return updates_; }
    float lastStep() const { return lastStep_; }

private:
    CameraPreset preset_;
    int zoomSteps_ = 0;
    int rotationSteps_ = 0;
    float tilt_ = 0;
    int jumps_ = 0;
    simd_float2 pan_;
    float keyboardZoom_ = 0;
    float keyboardRotate_ = 0;
    float edgeSideways_ = 0;
    float edgeForward_ = 0;
    simd_float2 drag_;
    uint64_t updates_ = 0;
    float lastStep_ = 0;
};

class LotCameraFollow {
public:
    LotCameraFollow(LotCamera& camera, const Lot& lot);

    void followSubject(int16_t id) { subject_ = id; }
    // The frame's follow of the selected Tavi (0 for none).
    void update(const vm::VM& vm, int16_t selectedTavi);

    int16_t subject() const { return subject_; }
    // The level shown, from 1 for the ground floor.
    int level() const { return level_; }

private:
    int16_t subject_ = 0;
    int level_ = 1;
};

}  // namespace qvt
