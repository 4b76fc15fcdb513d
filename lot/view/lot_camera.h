// LotCamera: the orbit camera of the lot, the neighborhood and the character-creation
// studio, made from one camera section (CameraConfig). Input sets goals; update eases the
// target, distance, heading and pitch toward them a frame at a time. Lengths are world
// units, angles inside radians, angles of the configuration degrees; z is up and the
// heading points from the target to the eye, from +x toward +y.
//
// LotCameraFollow ties the camera to a lot: the target kept on the lot, the ground height
// of the level in view, that level kept in step with the selected Tavi, and moves to a
// Tavi on request.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "res/camera_config.h"
#include "scene/vector_types.h"

namespace qvt {

struct Lot;
namespace vm {
class Object;
class VM;
}  // namespace vm

// A value eased toward its goal: each frame a share of the way (ms / 50 / steps), at least
// minChange, landing on the goal rather than passing it.
struct CameraLerp {
    float current = 0;
    float goal = 0;
    int steps = 1;
    float minChange = 0;

    // An angle eases the shorter way round.
    void step(float ms, bool angular);
};

struct CameraView {
    simd_float4 target{};
    float distance = 0;
    float heading = 0;  // radians
    float pitch = 0;    // 0..1 between the pitch tables
};

// A pose set from outside (the character-creation studio's flights): the camera then looks
// from `eye` at `target` with this field of view, whatever its orbit says.
struct FixedView {
    simd_float4 eye{};
    simd_float4 target{};
    simd_float4 up{0, 0, 1, 0};
    float fov = 30;  // degrees, the vertical angle
};

struct ScreenPoint {
    float x = 0, y = 0;
    bool visible = false;
};

class LotCamera {
public:
    explicit LotCamera(CameraConfig config);

    // One frame of easing, dt in seconds.
    void update(double dt);

    simd_float4 eyePosition() const;
    simd_float4x4 viewMatrix() const;
    simd_float4x4 projection(float aspect) const;
    // Pixels of the viewport (y down); not visible behind the eye.
    ScreenPoint projectToScreen(const simd_float3& point) const;

    // Input. Keyboard pan, zoom and turn take key differences (-1..1, doubled with Shift for
    // the pan); edge scrolling an amount along the view; a drag its pixels from where it
    // began; the wheel its vertical amount.
    void pan(float dx, float dy);
    void keyboardZoom(int direction);
    void keyboardRotate(int direction);
    void scrollForward(float amount);
    void scrollSideways(float amount);
    void dragPan(float dx, float dy);
    void wheelZoom(float amount);
    void zoomSmooth(float amount, float scale);
    void rotateInput(float dx, float dy);
    void rotateDrag(float dx, float dy);

    // Placement.
    void setTarget(const simd_float4& point);
    void queueMove(const simd_float4& point);  // counts as the player's move
    void setGoalTarget(const simd_float4& point);
    void lookAt(const CameraView& view);
    void placeEye(const simd_float4& eye, const simd_float4& direction);
    void setBounds(const simd_float2& min, const simd_float2& max);
    void setConfig(CameraConfig config);
    void setHeightFunction(std::function<float(float x, float y)> heightAt);

    // Zoom and angles. Positive zoomBy steps go nearer; snapRotation turns to the heading
    // table's entry n steps from the nearest one.
    void zoomBy(int levels);
    // The distance goal eased to the zoom table's level (clamped into it).
    void zoomToLevel(int level);
    void resetZoom();
    // Back to the configuration's default pitch, eased, leaving zoom and heading.
    void resetPitch();
    // Adds the angle (degrees) to the heading and its goal.
    void turnBy(float degrees);
    void snapRotation(int steps);
    void tilt(float degrees);
    void jumpToGoal();
    float heading() const;  // degrees
    float zoomPosition() const;
    float pitchDegrees() const;
    float fieldOfView() const;

    // Fixed view: while set, eyePosition, viewMatrix and projection follow the pose.
    void setFixedView(const FixedView& view);
    void clearFixedView();
    bool hasFixedView() const { return hasFixedView_; }
    const FixedView& fixedView() const { return fixedView_; }

    // Six view slots (0 to 5), kept per configuration across setConfig.
    void saveView(int slot);
    bool restoreView(int slot, bool animate);

    const simd_float4& target() const { return target_; }
    const simd_float4& goalTargetPoint() const { return goalTarget_; }
    const CameraConfig& config() const { return config_; }
    int moveCount() const { return moveCount_; }
    float distance() const { return distance_.current; }
    float distanceGoal() const { return distance_.goal; }
    float headingGoal() const { return heading_.goal; }  // radians
    float pitchFraction() const { return pitch_.current; }
    float pitchGoal() const { return pitch_.goal; }
    float lift() const { return lift_; }
    float scrollAcceleration() const { return scrollAcceleration_; }
    int pendingZoomIndex() const { return pendingZoomIndex_; }
    const simd_float3& dragVelocity() const { return dragVelocity_; }

    float viewportWidth = 1024;
    float viewportHeight = 768;
    bool invertRotation = false;

private:
    struct ViewSlot {
        CameraView view;
        bool saved = false;
    };
    using ViewSlots = std::array<ViewSlot, 6>;

    float tableAt(const std::vector<float>& table, float fallback) const;
    float clampDistance(float d) const;
    simd_float4 clampTarget(simd_float4 p) const;
    float groundHeight(float x, float y, float fallback) const;
    void readLerpParams(const char* stepsKey, const char* minKey, int& steps, float& minChange) const;
    simd_float4 pivot() const;
    void readParameters();

    CameraConfig config_;
    float pivotHeight_ = 0;
    float defaultMinChange_ = 0.02f;
    simd_float2 boundsMin_{}, boundsMax_{};
    bool hasBounds_ = false;
    std::function<float(float, float)> heightAt_;
    simd_float4 target_{0, 0, 0, 1};
    simd_float4 goalTarget_{0, 0, 0, 1};
    int moveCount_ = 0;
    simd_float3 dragVelocity_{};
    float scrollAcceleration_ = 1;
    simd_float4 keyTranslation_{}, keyTranslationGoal_{};
    CameraLerp keyRotation_, keyZoom_;
    int zoomAccumulator_ = 0;
    int pendingZoomIndex_ = -1;
    float lift_ = 0;
    CameraLerp distance_, heading_, pitch_;
    ViewSlots views_{};
    bool hasFixedView_ = false;
    FixedView fixedView_;
    std::map<std::string, ViewSlots> viewsByConfig_;
};

class LotCameraFollow {
public:
    // Bounds the camera to the lot and gives it the ground of the level in view.
    LotCameraFollow(LotCamera& camera, const Lot& lot);

    // The frame's step with the selected Tavi (0 for none): the view level follows it.
    void update(const vm::VM& vm, int16_t id);
    // Moves the camera to the object (a move of the player's); false when it is not in
    // the world.
    bool followSubject(const vm::VM& vm, int16_t id);
    // Raises the view level to the object's at once, lowers it only for an object whose
    // data word 29 is set.
    void updateLevel(const vm::Object& object, int16_t id, bool force);
    std::optional<simd_float3> subjectPosition(const vm::VM& vm, int16_t id) const;
    bool setViewLevel(int level);
    int viewLevel() const { return *viewLevel_; }
    int firstLevel() const;
    int topLevel() const;

private:
    LotCamera& camera_;
    std::shared_ptr<const Lot> lot_;
    std::shared_ptr<int> viewLevel_;
    int16_t lastObject_ = 0;
    int lastLevel_ = -1000;
};

}  // namespace qvt
