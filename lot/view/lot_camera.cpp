/*
 * An orbit camera keeps a current and a goal value for its distance, heading, pitch and target;
 * input mostly moves the goals and update eases the current values toward them by the frame's
 * milliseconds. The eye, the matrices and the zoom tables are worked out from the current values,
 * with a fixed view overriding the first two while it is set. Keyboard input is eased as a speed
 * first and then fed through the same paths as drags and the wheel. The follower ties the camera
 * to a lot: it sets the bounds and the ground height function, and picks the level shown from the
 * object followed.
 */
#include "lot/view/lot_camera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lot/house/lot.h"
#include "scene/matrix.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kMaxAspect = 4.0f / 3.0f;

float radians(float degrees) { return degrees * kPi / 180.0f; }
float degrees(float radians) { return radians * 180.0f / kPi; }

using m4::apply;
using m4::at;
using m4::cross;
using m4::dot;
using m4::multiply;
using m4::normalise;
using m4::sub;
using m4::xyz;

// The count must be at least 1, or the clamp's limits cross; callers check for an empty table
// first.
int clampIndex(int index, size_t count) { return std::clamp(index, 0, static_cast<int>(count) - 1); }

// On the lot's grid: a position not a number, or infinite, is off the lot.
bool inWorld(const vm::Object& object) {
    return std::isfinite(object.x) && std::isfinite(object.y) && object.x >= 0 && object.y >= 0;
}

}  // namespace

// Covers a share of the remaining way: with 20 steps, a 50 ms frame covers a twentieth, so 10 to
// go moves 0.5. The share shrinks with the distance, so minChange sets a least move that lets the
// value arrive.
void CameraLerp::step(float ms, bool angular) {
    float b = goal - current;
    // Takes the shorter way round: from 3.0 to -3.0 the difference of -6 becomes about 0.28. The
    // current value then ends near 3.28, equal to the goal up to a full turn.
    if (angular) b = std::remainder(b, kTwoPi);
    float e = b * ms / 50.0f / static_cast<float>(std::max(steps, 1));
    if (minChange * minChange > e * e) {
        if (minChange * minChange >= b * b) {
            current += b;
            return;
        }
        e = std::copysign(minChange, b);
    }
    // A long frame can ask for more than the whole way, so it lands on the goal instead of passing
    // it.
    if (b * b < e * e)
        current += b;
    else
        current += e;
}

LotCamera::LotCamera(CameraConfig config) : config_(std::move(config)) {
    // Has to come before resetZoom, which hands defaultMinChange_ to the three lerps.
    readParameters();
    // Without zoom levels resetZoom leaves the distance goal alone, so 40 stays in force.
    const float first = config_.zoomLevels.empty() ? 40.0f : config_.zoomLevels.front();
    distance_.current = distance_.goal = first;
    resetZoom();
    heading_.current = heading_.goal;
    jumpToGoal();
}

void LotCamera::readParameters() {
    const bool raised = config_.mode == "Live" || config_.mode == "Build";
    pivotHeight_ = config_.param("pivotheightabovefloor", raised ? 1.2f : 0.0f);
    defaultMinChange_ = config_.param("defaultminchange", 0.02f);
}

// The current distance as a fractional index into the zoom levels, which run from far to near.
// With levels 40, 20, 10 a distance of 15 gives 1.5. Distances beyond either end give the first or
// last index, and equal neighbours are skipped to avoid dividing by zero.
float LotCamera::zoomPosition() const {
    const std::vector<float>& table = config_.zoomLevels;
    const float d = distance_.current;
    if (table.size() < 2 || !(d < table[0])) return 0;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        if (d >= table[i + 1] && table[i] != table[i + 1])
            return static_cast<float>(i) + (table[i] - d) / (table[i] - table[i + 1]);
    }
    return static_cast<float>(table.size() - 1);
}

// Reads a per-zoom table at that position, blending neighbours: 60, 50, 40 at 1.5 gives 45. A
// table shorter than the zoom levels holds its last entry for the nearer ones.
float LotCamera::tableAt(const std::vector<float>& table, float fallback) const {
    if (table.empty()) return fallback;
    const float position = std::clamp(zoomPosition(), 0.0f, static_cast<float>(table.size() - 1));
    const auto k = static_cast<size_t>(position);
    if (k + 1 >= table.size()) return table.back();
    return table[k] + (table[k + 1] - table[k]) * (position - static_cast<float>(k));
}

float LotCamera::clampDistance(float d) const {
    const std::vector<float>& table = config_.zoomLevels;
    if (table.empty()) return d;
    const auto [low, high] = std::minmax_element(table.begin(), table.end());
    return std::clamp(d, *low, *high);
}

// Keeps the target constraintwidth inside the bounds. For 0 to 10 and a width of 2 that is 2 to 8;
// for 0 to 3 the limits would cross, so the target is held at the middle, 1.5.
simd_float4 LotCamera::clampTarget(simd_float4 p) const {
    if (!hasBounds_) return p;
    const float w = config_.param("constraintwidth", 0);
    const auto clampAxis = [w](float v, float low, float high) {
        const float a = low + w, b = high - w;
        if (!(a <= b)) return (low + high) / 2;
        return std::clamp(v, a, b);
    };
    p.x = clampAxis(p.x, boundsMin_.x, boundsMax_.x);
    p.y = clampAxis(p.y, boundsMin_.y, boundsMax_.y);
    return p;
}

// Mixes the height at the point with the mean of four diagonal neighbours, which softens edges in
// the ground. At the default ratio a centre of 2 and corners averaging 1 give 1.5.
float LotCamera::groundHeight(float x, float y, float fallback) const {
    if (!heightAt_) return fallback;
    const float o = config_.param("cornersampleoffset", 1.0f);
    const float r = config_.param("cornersampleratio", 0.5f);
    const float centre = heightAt_(x, y);
    const float corners = heightAt_(x + o, y + o) + heightAt_(x - o, y + o) + heightAt_(x + o, y - o) +
                          heightAt_(x - o, y - o);
    return centre * (1 - r) + corners * 0.25f * r;
}

void LotCamera::readLerpParams(const char* stepsKey, const char* minKey, int& steps, float& minChange) const {
    steps = 20;
    minChange = config_.param("defaultminchange", 0.05f);
    // A pair counts only when both keys are present; one alone leaves both values at their
    // defaults.
    if (config_.params.count(stepsKey) != 0 && config_.params.count(minKey) != 0) {
        steps = truncateToInt32(config_.param(stepsKey, 20));
        minChange = config_.param(minKey, minChange);
    }
}

// pitch_ is a fraction from 0 to 1 between the two limits at the current zoom, so zooming can
// change the angle while the fraction stands still. Limits of 20 and 60 at 0.25 give 30 degrees.
// Without both tables the slope fixes the angle: 1 is 45 degrees.
float LotCamera::pitchDegrees() const {
    if (config_.pitchMin.empty() || config_.pitchMax.empty()) {
        const float slope = config_.slope > 0 ? config_.slope : 1.0f;
        return degrees(std::atan(slope));
    }
    const float low = tableAt(config_.pitchMin, 0), high = tableAt(config_.pitchMax, 0);
    return low + (high - low) * pitch_.current;
}

float LotCamera::fieldOfView() const { return tableAt(config_.fov, 60); }

float LotCamera::heading() const { return degrees(heading_.current); }

// lift_ raises the pivot, and the eye with it, so clearing the ground doesn't change the viewing
// angle.
simd_float4 LotCamera::pivot() const { return {target_.x, target_.y, target_.z + pivotHeight_ + lift_, 0}; }

simd_float4 LotCamera::eyePosition() const {
    if (hasFixedView_) return {fixedView_.eye.x, fixedView_.eye.y, fixedView_.eye.z, 0};
    const simd_float4 p = pivot();
    const float t = std::tan(radians(pitchDegrees()));
    // The horizontal share of the distance. At 45 degrees and a distance of 10 it is about 7.07,
    // and the eye stands as far above the pivot. The heading points from the pivot to the eye, so
    // the view runs against it.
    const float s = distance_.current / std::sqrt(t * t + 1);
    return {p.x + std::cos(heading_.current) * s, p.y + std::sin(heading_.current) * s, p.z + s * t, 0};
}

simd_float4x4 LotCamera::viewMatrix() const {
    const simd_float3 eye = xyz(eyePosition());
    const simd_float3 look = hasFixedView_ ? xyz(fixedView_.target) : xyz(pivot());
    simd_float3 up{0, 0, 1};
    if (hasFixedView_) {
        up = xyz(fixedView_.up);
        // A pose looking straight along its up has no side direction: fall back to z up,
        // then to y.
        const simd_float3 f0 = normalise(sub(look, eye));
        if (dot(cross(f0, up), cross(f0, up)) < 1e-12f) up = std::fabs(f0.z) < 0.999f ? simd_float3{0, 0, 1} : simd_float3{0, 1, 0};
    }
    const simd_float3 f = normalise(sub(look, eye));
    const simd_float3 s = normalise(cross(f, up));
    const simd_float3 u = cross(s, f);
    simd_float4x4 m;
    // The third row is the reversed view direction, so points in front of the eye have negative z,
    // as the projection expects.
    const simd_float3 rows[3] = {s, u, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r) {
        at(m, r, 0) = rows[r].x;
        at(m, r, 1) = rows[r].y;
        at(m, r, 2) = rows[r].z;
    }
    at(m, 0, 3) = -dot(s, eye);
    at(m, 1, 3) = -dot(u, eye);
    at(m, 2, 3) = dot(f, eye);
    return m;
}

simd_float4x4 LotCamera::projection(float aspect) const {
    const float near = tableAt(config_.clipNear, 0.1f), far = tableAt(config_.clipFar, 2000);
    if (hasFixedView_) {
        // The pose's angle is the vertical one, at every aspect.
        const float fov = std::clamp(fixedView_.fov, 1.0f, 179.0f);
        const float c = 1 / std::tan(radians(fov) / 2);
        simd_float4x4 m;
        m.columns[0] = {c / aspect, 0, 0, 0};
        m.columns[1] = {0, c, 0, 0};
        // The depth terms map the near plane to 0 and the far plane to 1, with w the distance
        // ahead of the eye.
        m.columns[2] = {0, 0, far / (near - far), -1};
        m.columns[3] = {0, 0, far * near / (near - far), 0};
        return m;
    }
    float c = 1 / std::tan(radians(fieldOfView()) / 2);
    // Up to 4:3 this cancels the division by the aspect, so the angle is the horizontal one. On
    // wider views the factor stops growing, the vertical extent holds and more shows at the sides.
    // Uncapped, the angle is vertical at every aspect.
    if (!config_.uncappedAspect) c *= std::min(aspect, kMaxAspect);
    simd_float4x4 m;
    m.columns[0] = {c / aspect, 0, 0, 0};
    m.columns[1] = {0, c, 0, 0};
    m.columns[2] = {0, 0, far / (near - far), -1};
    m.columns[3] = {0, 0, far * near / (near - far), 0};
    return m;
}

ScreenPoint LotCamera::projectToScreen(const simd_float3& point) const {
    const float width = viewportWidth, height = viewportHeight;
    const simd_float4 clip =
        apply(multiply(projection(width / std::max(1.0f, height)), viewMatrix()), {point.x, point.y, point.z, 1});
    // A point level with or behind the eye has no place on the screen and gives the default
    // result. Otherwise y is flipped, as the screen counts downward.
    if (!(clip.w > 0)) return {};
    return {(clip.x / clip.w + 1) * 0.5f * width, (1 - clip.y / clip.w) * 0.5f * height, true};
}

// The order matters: the key speeds set goals first, then the view values ease, then the target
// moves over the ground, and the lift comes last because it needs the finished eye position.
void LotCamera::update(double dt) {
    const auto ms = static_cast<float>(dt * 1000);

    keyRotation_.step(ms, false);
    // Truncating ends the rotation once the eased speed falls below 1, and a zero leaves the
    // heading goal as it is.
    rotateInput(static_cast<float>(truncateToInt32(keyRotation_.current)), 0);

    const float oldZoom = keyZoom_.current;
    keyZoom_.step(ms, false);
    // Tests the speed before this step, so the first frame of a key press just builds up speed.
    if (oldZoom != 0) {
        // Whole units alone reach the zoom: a speed of 2.6 on a total of 7 zooms by 2 and leaves
        // 9, dropping the 0.6.
        const int n = truncateToInt32(static_cast<float>(zoomAccumulator_) + keyZoom_.current);
        zoomSmooth(static_cast<float>(n) - static_cast<float>(zoomAccumulator_),
                   config_.param("keyboardzoomscale", 1.0f));
        zoomAccumulator_ = n;
    }

    {
        int steps = 20;
        float minChange = 0;
        readLerpParams("keyboardtranslationlerpsteps", "keyboardtranslationlerpminchange", steps, minChange);
        const simd_float4 before = keyTranslation_;
        const float factor = ms / 50.0f / static_cast<float>(std::max(steps, 1));
        const simd_float4 diff{keyTranslationGoal_.x - before.x, keyTranslationGoal_.y - before.y,
                               keyTranslationGoal_.z - before.z, keyTranslationGoal_.w - before.w};
        // The same easing as CameraLerp, but on the vector's length, so both axes arrive together
        // and the direction of the change is kept.
        const float length = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z + diff.w * diff.w);
        const float e = length * factor;
        if (e >= minChange) {
            keyTranslation_ = e >= length ? keyTranslationGoal_
                                          : simd_float4{before.x + diff.x * factor, before.y + diff.y * factor,
                                                        before.z + diff.z * factor, before.w + diff.w * factor};
        } else if (length <= minChange) {
            keyTranslation_ = keyTranslationGoal_;
        } else {
            const float k = minChange / length;
            keyTranslation_ = {before.x + diff.x * k, before.y + diff.y * k, before.z + diff.z * k,
                               before.w + diff.w * k};
        }
        // Tests the old speed, not the new one. On the frame the speed reaches zero dragPan still
        // runs and clears the drag velocity, without which the camera would drift on; while no key
        // pans, a mouse drag's velocity is left alone.
        if (before.x != 0 || before.y != 0 || before.z != 0 || before.w != 0)
            dragPan(keyTranslation_.x, keyTranslation_.y);
    }

    const float velocity = std::sqrt(dragVelocity_.x * dragVelocity_.x + dragVelocity_.y * dragVelocity_.y +
                                     dragVelocity_.z * dragVelocity_.z);
    if (velocity > 0.001f) {
        // Puts the goal ahead of the target by the velocity times the smoothing. With a smoothing
        // of 7, a 50 ms frame then moves the target by about one velocity, since the easing below
        // covers a seventh.
        const auto a = static_cast<float>(config_.zoomSmoothing);
        setGoalTarget({target_.x + dragVelocity_.x * a, target_.y + dragVelocity_.y * a,
                       target_.z + dragVelocity_.z * a, target_.w});
    }

    distance_.step(ms, false);
    heading_.step(ms, true);
    pitch_.step(ms, false);

    goalTarget_ = clampTarget(goalTarget_);
    goalTarget_.z = groundHeight(goalTarget_.x, goalTarget_.y, goalTarget_.z);

    const float dx = goalTarget_.x - target_.x, dy = goalTarget_.y - target_.y;
    const float v = std::sqrt(dx * dx + dy * dy);
    // The check keeps the division by v valid. A distance of 7 moves 1 in a 50 ms frame, and what
    // is left within the least move is covered at once.
    if (v > 0) {
        const float w = std::max(std::min(v, defaultMinChange_), ms * v / 50.0f / 7.0f);
        if (v <= w) {
            target_.x = goalTarget_.x;
            target_.y = goalTarget_.y;
        } else {
            target_.x += dx / v * w;
            target_.y += dy / v * w;
        }
    }

    // The height eases apart from x and y with its own settings, so steps in the ground reach the
    // view gradually.
    CameraLerp height{target_.z, goalTarget_.z,
                      truncateToInt32(config_.param("subjectheightlerpsteps", static_cast<float>(config_.zoomSmoothing))),
                      config_.param("subjectheightlerpminchange", defaultMinChange_)};
    height.step(ms, false);
    target_.z = height.current;

    if (heightAt_) {
        // The eye position includes the lift, so it must be zeroed before measuring; otherwise
        // last frame's lift would hide the need for it. An eye at 1.0 over ground at 0.8 is lifted
        // by 0.3, to half a unit above.
        lift_ = 0;
        const simd_float4 eye = eyePosition();
        lift_ = std::max(0.0f, groundHeight(eye.x, eye.y, 0) + 0.5f - eye.z);
    }
}

// Sets a speed that holds until the next call, so releasing the keys needs a call with zeros.
// Without the speed parameter the keyboard doesn't pan.
void LotCamera::pan(float dx, float dy) {
    const float speed = config_.param("keyboardtranslationspeed", 0);
    keyTranslationGoal_ = {speed * dx, -speed * dy, 0, 0};
}

void LotCamera::keyboardRotate(int direction) {
    readLerpParams("keyboardrotationlerpsteps", "keyboardrotationlerpminchange", keyRotation_.steps,
                   keyRotation_.minChange);
    // A direction of 1 at the default speed gives -5, which rotateInput turns into a heading goal
    // 0.015 radians ahead each frame. A direction of 0 eases the rotation out.
    keyRotation_.goal = config_.param("keyboardrotationspeed", 5.0f) *
                        static_cast<float>(invertRotation ? direction : -direction);
}

void LotCamera::keyboardZoom(int direction) {
    readLerpParams("keyboardzoomlerpsteps", "keyboardzoomlerpminchange", keyZoom_.steps, keyZoom_.minChange);
    // A positive direction brings the camera closer, and 0 lets the zoom run down.
    keyZoom_.goal = config_.param("keyboardzoomspeed", 5.0f) * static_cast<float>(direction);
}

namespace {

// The edge scroll's step along the view: the field of view and the distance scale it, the
// acceleration grows with every frame it goes on.
float scrollStep(float amount, float fov, float distance, float k, float acceleration) {
    // The minus sign makes a positive amount go forward, because the heading points back toward
    // the eye.
    return std::sqrt(radians(fov) * 30) * (-amount * distance * k) * acceleration;
}

}  // namespace

void LotCamera::scrollForward(float amount) {
    ++moveCount_;
    // Both scroll methods share this acceleration, so a call with zero to one of them resets it
    // for the other as well.
    scrollAcceleration_ = amount != 0 ? scrollAcceleration_ + 1 : 1;
    const float step = scrollStep(amount, fieldOfView(), distance_.current, 0.0032f, scrollAcceleration_);
    const float h = heading_.current;
    setGoalTarget({target_.x + step * std::cos(h), target_.y + step * std::sin(h), target_.z, target_.w});
}

void LotCamera::scrollSideways(float amount) {
    ++moveCount_;
    scrollAcceleration_ = amount != 0 ? scrollAcceleration_ + 1 : 1;
    const float step = scrollStep(amount, fieldOfView(), distance_.current, 0.002f, scrollAcceleration_);
    const float h = heading_.current;
    // The step runs along the view's right side, (-sin h, cos h); a positive amount gives a
    // negative step and so moves left.
    setGoalTarget({target_.x - step * std::sin(h), target_.y + step * std::cos(h), target_.z, target_.w});
}

void LotCamera::rotateInput(float dx, float dy) {
    // The larger axis wins, so a mostly sideways drag doesn't tilt; equal amounts keep both.
    if (dx != 0 && dy != 0) {
        if (std::fabs(dx) > std::fabs(dy))
            dy = 0;
        else if (std::fabs(dy) > std::fabs(dx))
            dx = 0;
    }
    // Starts from the current heading, so input doesn't pile up on an unfinished turn. The limit
    // of 3 radians stays under half a turn, beyond which the easing would take the other way
    // round.
    if (dx != 0) heading_.goal = heading_.current - std::clamp(dx * 0.003f, -3.0f, 3.0f);
    if (dy != 0) pitch_.goal = std::clamp(pitch_.current - dy * 0.005f, 0.0f, 1.0f);
}

void LotCamera::rotateDrag(float dx, float dy) { rotateInput(invertRotation ? dx : -dx, dy); }

// Finds how far the target would move in the world to shift by this many pixels on the screen, and
// keeps that as a velocity that update applies each frame.
void LotCamera::dragPan(float dx, float dy) {
    ++moveCount_;
    // Cleared before the early returns, so a zero drag or a view that can't be inverted stops the
    // pan.
    dragVelocity_ = {};
    if ((dx == 0 && dy == 0) || !(viewportWidth > 0) || !(viewportHeight > 0)) return;
    const simd_float4x4 m = multiply(projection(viewportWidth / viewportHeight), viewMatrix());
    const simd_float4 clip = apply(m, {target_.x, target_.y, target_.z, 1});
    if (!(clip.w > 0)) return;
    simd_float4x4 inverse;
    if (!Mat4::invert(m, inverse)) return;
    // Clip coordinates span 2 across the viewport, hence twice the pixels over its size. z and w
    // stay as they were, which keeps the shifted point at the target's depth.
    const simd_float4 shifted{(clip.x / clip.w + 2 * dx / viewportWidth) * clip.w,
                              (clip.y / clip.w - 2 * dy / viewportHeight) * clip.w, clip.z, clip.w};
    const simd_float4 world = apply(inverse, shifted);
    if (!(world.w != 0)) return;
    const simd_float3 d{world.x / world.w - target_.x, world.y / world.w - target_.y, world.z / world.w - target_.z};
    const simd_float3 f = normalise(sub(xyz(pivot()), xyz(eyePosition())));
    const simd_float3 r = normalise(cross(f, {0, 0, 1}));
    const simd_float3 u = cross(r, f);
    const float a = dot(d, u), b = dot(d, r), h = heading_.current;
    // Lays the screen movement on the ground: the part along the view's up becomes travel away
    // from the eye, the part along its right stays sideways.
    dragVelocity_ = {-a * std::cos(h) - b * std::sin(h), b * std::cos(h) - a * std::sin(h), 0};
}

void LotCamera::zoomSmooth(float amount, float scale) {
    const float goal = distance_.goal;
    // The step grows with the distance: an amount of 1 moves 1 at a goal of 40 but 0.4 at 10.
    // Working from the goal lets quick wheel turns add up.
    distance_.goal = clampDistance(goal - amount * scale * (goal + 10) / 50);
    distance_.steps = config_.zoomSmoothing;
    distance_.minChange = defaultMinChange_;
    const std::vector<float>& table = config_.zoomLevels;
    if (table.empty()) {
        pendingZoomIndex_ = -1;
        return;
    }
    // Remembers the first level no farther than the new goal, for zoomBy to settle on. With levels
    // 40, 20, 10 a goal of 25 gives index 1.
    pendingZoomIndex_ = static_cast<int>(table.size()) - 1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!(table[i] > distance_.goal)) {
            pendingZoomIndex_ = static_cast<int>(i);
            break;
        }
    }
}

void LotCamera::wheelZoom(float amount) { zoomSmooth(amount, config_.wheel); }

void LotCamera::zoomBy(int levels) {
    const std::vector<float>& table = config_.zoomLevels;
    if (levels == 0 || table.empty()) return;
    const auto count = static_cast<int64_t>(table.size());
    int64_t n = levels;
    // After a smooth zoom the first step inward goes to the remembered level and uses up one step:
    // from 25 it lands on 20. Zooming out just forgets the level.
    if (pendingZoomIndex_ >= 0) {
        const int pending = pendingZoomIndex_;
        pendingZoomIndex_ = -1;
        if (n > 0) {
            distance_.goal = table[static_cast<size_t>(clampIndex(pending, table.size()))];
            --n;
        }
    }
    // Finds the place to count from when the goal may lie between levels. Inward it is the entry
    // before the first nearer one, outward the one after the last farther one, so from 25 one step
    // out gives 40. The 0.001 keeps a level from counting as its own neighbour.
    const float g = distance_.goal;
    int64_t base = 0;
    if (n >= 1) {
        int64_t i = count - 1;
        for (int64_t k = 0; k < count; ++k) {
            if (table[static_cast<size_t>(k)] < g - 0.001f) {
                i = k;
                break;
            }
        }
        base = i - 1;
    } else {
        int64_t j = -1;
        for (int64_t k = count - 1; k >= 0; --k) {
            if (table[static_cast<size_t>(k)] > g + 0.001f) {
                j = k;
                break;
            }
        }
        base = j < 0 ? 0 : j + 1;
    }
    distance_.goal = table[static_cast<size_t>(std::clamp<int64_t>(base + n, 0, count - 1))];
    distance_.steps = config_.zoomSmoothing;
    distance_.minChange = defaultMinChange_;
}

void LotCamera::zoomToLevel(int level) {
    const std::vector<float>& table = config_.zoomLevels;
    if (table.empty()) return;
    pendingZoomIndex_ = -1;
    distance_.goal = table[static_cast<size_t>(clampIndex(level, table.size()))];
    distance_.steps = config_.zoomSmoothing;
    distance_.minChange = defaultMinChange_;
}

void LotCamera::resetPitch() {
    pitch_.goal = std::clamp(config_.param("defaultcamerapitch", 0.15f), 0.0f, 1.0f);
    pitch_.steps = 7;
    pitch_.minChange = defaultMinChange_;
}

// Shifts the current and goal headings alike, so the view turns at once and a turn under way keeps
// its remainder. A value that isn't finite would spoil both for good.
void LotCamera::turnBy(float degreesToTurn) {
    if (!std::isfinite(degreesToTurn)) return;
    const float turn = radians(degreesToTurn);
    heading_.current = std::remainder(heading_.current + turn, kTwoPi);
    heading_.goal = std::remainder(heading_.goal + turn, kTwoPi);
}

// The orbit values stay in place and keep updating underneath, so clearing the view returns to
// them.
void LotCamera::setFixedView(const FixedView& view) {
    fixedView_ = view;
    hasFixedView_ = true;
}

void LotCamera::clearFixedView() { hasFixedView_ = false; }

void LotCamera::resetZoom() {
    pendingZoomIndex_ = -1;
    if (!config_.zoomLevels.empty())
        distance_.goal = config_.zoomLevels[static_cast<size_t>(clampIndex(config_.defaultZoom, config_.zoomLevels.size()))];
    distance_.steps = config_.zoomSmoothing;
    const float h0 = config_.headings.empty()
                         ? 45.0f
                         : config_.headings[static_cast<size_t>(clampIndex(config_.defaultHeading, config_.headings.size()))];
    // Writes the goal as the current heading plus the shorter turn: from 350 degrees to a default
    // of 10 the goal becomes 370.
    heading_.goal = heading_.current + std::remainder(radians(h0) - heading_.current, kTwoPi);
    heading_.steps = config_.rotationSmoothing;
    pitch_.goal = std::clamp(config_.param("defaultcamerapitch", 0.15f), 0.0f, 1.0f);
    pitch_.steps = 7;
    distance_.minChange = heading_.minChange = pitch_.minChange = defaultMinChange_;
}

// Steps from the table heading nearest the goal, so quick presses add up. With 45, 135, 225, 315
// and a goal of 50, one step gives 135, a turn of 85; one step back wraps to 315, a turn of -95.
void LotCamera::snapRotation(int steps) {
    const float b = degrees(heading_.goal);
    const std::vector<float>& table = config_.headings;
    float turn = 0;
    if (table.empty()) {
        turn = static_cast<float>(steps) * 90.0f;
    } else {
        size_t nearest = 0;
        for (size_t i = 1; i < table.size(); ++i)
            if (std::fabs(std::remainder(table[i] - b, 360.0f)) < std::fabs(std::remainder(table[nearest] - b, 360.0f)))
                nearest = i;
        const auto count = static_cast<int64_t>(table.size());
        // Adding the count and taking the remainder again keeps the index from going negative for
        // backward steps.
        const int64_t index = (count + (steps + static_cast<int64_t>(nearest)) % count) % count;
        turn = std::remainder(table[static_cast<size_t>(index)] - b, 360.0f);
    }
    heading_.goal += radians(turn);
    heading_.steps = config_.rotationSmoothing;
    heading_.minChange = defaultMinChange_;
}

void LotCamera::tilt(float degreesUp) {
    const float low = tableAt(config_.pitchMin, 0), high = tableAt(config_.pitchMax, 0);
    if (high - low < 0.001f) return;
    // Degrees become a fraction of the range at this zoom: 10 degrees between 20 and 60 add 0.25.
    // Both values are set, so the tilt is immediate.
    pitch_.current = pitch_.goal = std::clamp(pitch_.goal + degreesUp / (high - low), 0.0f, 1.0f);
}

// Moves the target without easing, unlike setGoalTarget, whose height update replaces with the
// ground's when a height function is set.
void LotCamera::setTarget(const simd_float4& point) {
    simd_float4 p = clampTarget(point);
    p.z = groundHeight(p.x, p.y, point.z);
    target_ = goalTarget_ = p;
}

void LotCamera::setGoalTarget(const simd_float4& point) { goalTarget_ = clampTarget(point); }

void LotCamera::queueMove(const simd_float4& point) {
    ++moveCount_;
    setGoalTarget(point);
}

// Jumps straight to the view. The target is held to the bounds, but the distance and pitch are
// taken as given.
void LotCamera::lookAt(const CameraView& view) {
    pendingZoomIndex_ = -1;
    goalTarget_ = clampTarget(view.target);
    distance_ = {distance_.current, view.distance, config_.zoomSmoothing, defaultMinChange_};
    heading_ = {heading_.current, view.heading, config_.rotationSmoothing, defaultMinChange_};
    pitch_ = {pitch_.current, view.pitch, 7, defaultMinChange_};
    jumpToGoal();
}

void LotCamera::jumpToGoal() {
    distance_.current = distance_.goal;
    heading_.current = heading_.goal;
    pitch_.current = pitch_.goal;
    goalTarget_ = clampTarget(goalTarget_);
    goalTarget_.z = groundHeight(goalTarget_.x, goalTarget_.y, goalTarget_.z);
    target_ = goalTarget_;
}

// Clamps both targets at once, so the view doesn't stay outside new bounds until the next update.
void LotCamera::setBounds(const simd_float2& min, const simd_float2& max) {
    boundsMin_ = min;
    boundsMax_ = max;
    hasBounds_ = true;
    goalTarget_ = clampTarget(goalTarget_);
    target_ = clampTarget(target_);
}

// The reverse of eyePosition: recovers the orbit from an eye and a view direction. Looking down
// gives a positive pitch, and the heading is the opposite of the view's ground direction. Straight
// up or down has no such direction, so the heading goal is kept.
void LotCamera::placeEye(const simd_float4& eye, const simd_float4& direction) {
    pendingZoomIndex_ = -1;
    simd_float3 dir = normalise(xyz(direction));
    float pitch = -std::asin(std::clamp(dir.z, -1.0f, 1.0f));
    if (!config_.pitchMin.empty() && !config_.pitchMax.empty())
        pitch = std::clamp(pitch, radians(config_.pitchMin.front()), radians(config_.pitchMax.front()));
    const float horizontal = dir.x * dir.x + dir.y * dir.y;
    const float heading = horizontal > 1e-8f ? std::atan2(-dir.y, -dir.x) : heading_.goal;
    // Follows the view ray down to pivot height: an eye at 11.2 over a pivot of 1.2 at 30 degrees
    // gives 20. A level or upward view doesn't reach it and keeps the distance goal.
    const float distance = std::sin(pitch) > 0.001f ? clampDistance((eye.z - pivotHeight_) / std::sin(pitch))
                                                     : distance_.goal;
    const float along = horizontal > 1e-8f ? std::sqrt(horizontal) : 1.0f;
    const float reach = std::cos(pitch) * distance;
    const simd_float4 target = clampTarget(
        {eye.x + (horizontal > 1e-8f ? dir.x / along : 0) * reach, eye.y + (horizontal > 1e-8f ? dir.y / along : 0) * reach,
         0, eye.w});
    distance_.current = distance_.goal = distance;
    heading_.current = heading_.goal = heading;
    target_ = goalTarget_ = target;
    // The distance has to be set by now, because the table lookups read the current one.
    const float low = tableAt(config_.pitchMin, 0), high = tableAt(config_.pitchMax, 0);
    if (high - low > 0.001f) pitch_.current = pitch_.goal = std::clamp((degrees(pitch) - low) / (high - low), 0.0f, 1.0f);
    jumpToGoal();
}

void LotCamera::saveView(int slot) {
    if (slot < 0 || slot > 5) return;
    // Stores the goals, so a view saved during a move is the one the camera was heading for.
    views_[static_cast<size_t>(slot)] = {{goalTarget_, distance_.goal, heading_.goal, pitch_.goal}, true};
}

bool LotCamera::restoreView(int slot, bool animate) {
    if (slot < 0 || slot > 5 || !views_[static_cast<size_t>(slot)].saved) return false;
    const CameraView& view = views_[static_cast<size_t>(slot)].view;
    pendingZoomIndex_ = -1;
    goalTarget_ = clampTarget(view.target);
    distance_ = {distance_.current, view.distance, config_.zoomSmoothing, defaultMinChange_};
    // Re-expresses the saved heading as the nearest equal angle to the current one.
    heading_ = {heading_.current, heading_.current + std::remainder(view.heading - heading_.current, kTwoPi),
                config_.rotationSmoothing, defaultMinChange_};
    pitch_ = {pitch_.current, view.pitch, 7, defaultMinChange_};
    if (!animate) jumpToGoal();
    return true;
}

void LotCamera::setConfig(CameraConfig config) {
    // Taken before the configuration changes, so the view carries over. The slots are filed under
    // the old name first, and a name seen earlier gets its slots back.
    const CameraView before{goalTarget_, distance_.goal, heading_.goal, pitch_.goal};
    viewsByConfig_[config_.name] = views_;
    config_ = std::move(config);
    readParameters();
    const auto stored = viewsByConfig_.find(config_.name);
    views_ = stored != viewsByConfig_.end() ? stored->second : ViewSlots{};
    lift_ = 0;
    lookAt(before);
}

void LotCamera::setHeightFunction(std::function<float(float, float)> heightAt) { heightAt_ = std::move(heightAt); }

LotCameraFollow::LotCameraFollow(LotCamera& camera, const Lot& lot)
    : camera_(camera), lot_(std::make_shared<const Lot>(lot)), viewLevel_(std::make_shared<int>(0)) {
    camera_.setBounds({0, 0}, {static_cast<float>(lot.width), static_cast<float>(lot.height)});
    *viewLevel_ = lot_->initialViewLevel();
    // The function shares ownership of the lot copy and the level, so it stays valid apart from
    // this object and sees level changes without being installed again. A level the lot lacks
    // reads as 0, and points are pulled onto the lot.
    camera_.setHeightFunction([shared = lot_, level = viewLevel_](float x, float y) {
        const Lot& l = *shared;
        const int64_t index = int64_t{*level} - l.firstLevel;
        const int32_t shown = index >= 0 && index < l.levelCount ? *level : 0;
        const float cx = std::isnan(x) ? 0 : std::clamp(x, 0.0f, static_cast<float>(l.width));
        const float cy = std::isnan(y) ? 0 : std::clamp(y, 0.0f, static_cast<float>(l.height));
        return l.heightAt(shown, cx, cy);
    });
}

int LotCameraFollow::firstLevel() const { return lot_->firstLevel; }

int LotCameraFollow::topLevel() const { return lot_->firstLevel + lot_->levelCount - 1; }

// Stores the level even when the lot lacks it; the result tells whether it exists.
bool LotCameraFollow::setViewLevel(int level) {
    *viewLevel_ = level;
    return int64_t{level} >= firstLevel() && int64_t{level} <= int64_t{lot_->firstLevel} + lot_->levelCount - 1;
}

void LotCameraFollow::updateLevel(const vm::Object& object, int16_t id, bool force) {
    const int64_t first = lot_->firstLevel, count = lot_->levelCount;
    // VM levels count from 1, the lot's from 0. On a lot that has level 0 the view doesn't follow
    // below it: VM level 0 gives -1, raised to 0.
    const int64_t floor = first <= 0 && 0 < first + count ? 0 : first;
    const int64_t d = std::max<int64_t>(int64_t{object.level} - 1, floor);
    // Without force, nothing happens until the level or the object changes, so a level chosen by
    // hand stays.
    if (!force && d == lastLevel_ && id == lastObject_) return;
    if (d >= first && d < first + count) {
        // Going up is followed at once, going down only inside a room. Otherwise lastLevel_ keeps
        // its old value, so a drop is tried again at the next update.
        if (d >= *viewLevel_) {
            *viewLevel_ = static_cast<int>(d);
        } else if (object.data[vm::data::RoomNumber] != 0) {
            *viewLevel_ = static_cast<int>(d);
        } else {
            lastObject_ = id;
            return;
        }
    }
    lastLevel_ = static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
    lastObject_ = id;
}

std::optional<simd_float3> LotCameraFollow::subjectPosition(const vm::VM& vm, int16_t id) const {
    const vm::Object* object = vm.objectById(id);
    if (!object || !inWorld(*object)) return std::nullopt;
    return simd_float3{object->x, object->y, 0};
}

bool LotCameraFollow::followSubject(const vm::VM& vm, int16_t id) {
    const std::optional<simd_float3> at = subjectPosition(vm, id);
    if (!at) return false;
    // Forced, so the view goes to the subject's level even if it was the last one followed. The
    // lookup can't be null here, as subjectPosition has just found the object.
    updateLevel(*vm.objectById(id), id, true);
    camera_.queueMove({at->x, at->y, 0, 1});
    return true;
}

// Follows the level alone; the camera itself moves to a subject through followSubject.
void LotCameraFollow::update(const vm::VM& vm, int16_t id) {
    if (id == 0) return;
    const vm::Object* object = vm.objectById(id);
    if (!object || !inWorld(*object)) return;
    updateLevel(*object, id, false);
}

}  // namespace qvt
