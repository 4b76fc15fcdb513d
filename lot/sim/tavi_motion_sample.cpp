/*
 * Each update reads the VM person's place, main animation, locomotion and stair state into a new
 * snapshot, and the last one becomes the previous. The position at a frame is blended between the
 * two snapshots. The drawn heading lives outside them: an update sets it at the first sample and
 * when a clip with a fixed heading ends, and drawnHeading carries it on from frame to frame. So
 * update has to run before the positions or the heading mean anything.
 */
#include "lot/sim/tavi_motion_sample.h"

#include <algorithm>
#include <cmath>

#include "lot/house/headings.h"
#include "vm/code_library.h"
#include "vm/routing/walk_animations.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kJump = 1.5f;

uint32_t stairGlobalsGroup() {
    static const uint32_t group = vm::groupIdForName("StairModularGlobals");
    return group;
}

// The height of the step of a modular stair under the object at (gx, gy): the first span it
// stands on.
bool stairStepAt(const vm::VM& vm, float gx, float gy, float& height) {
    // u is the distance along the run and each step is 0.25 deep, so a step's middle lies at 0.125
    // plus a multiple of 0.25. At u = 0.6 the index is lround(1.9) = 2, the third step; of four
    // steps it lies at three quarters of the rise, since the first step is already one riser up.
    // The negated tests also reject NaN.
    for (const vm::WalkMap::Ramp& span : vm.walkMap->ramps()) {
        const float u = (gy - span.startY) * span.dirY + (gx - span.startX) * span.dirX;
        const float n = static_cast<float>(span.steps);
        if (!(u >= -0.01f && u <= n * 0.25f + 0.01f)) continue;
        const float ax = span.startX + span.dirX * u, ay = span.startY + span.dirY * u;
        if (!(std::hypot(gx - ax, gy - ay) <= 0.3f)) continue;
        const long nearest = std::lround((u - 0.125f) * 4);
        const long step = span.steps < 1 ? 0 : std::clamp<long>(nearest, 0, span.steps - 1);
        height = (span.topHeight - span.bottomHeight) / static_cast<float>(std::max(span.steps, 1)) *
                     static_cast<float>(step + 1) +
                 span.bottomHeight;
        return true;
    }
    return false;
}

}  // namespace

// Compares squares, so no root is needed: a move of (1, 1) gives 2 against 2.25 and is
// interpolated, one of (1, 1.2) gives 2.44 and jumps.
bool TaviMotionSample::jumped() const {
    const float dx = current.x - previous.x, dy = current.y - previous.y;
    return current.level != previous.level || dx * dx + dy * dy > kJump * kJump;
}

float TaviMotionSample::xAt(float t) const {
    return jumped() ? current.x : previous.x + (current.x - previous.x) * t;
}

float TaviMotionSample::yAt(float t) const {
    return jumped() ? current.y : previous.y + (current.y - previous.y) * t;
}

void TaviMotionSample::update(vm::VM& vm, const vm::Object& person) {
    Snapshot s;
    s.x = person.x;
    s.y = person.y;
    s.level = person.level;
    s.direction = person.data[vm::data::Facing];
    const vm::Route* route = person.route ? &*person.route : nullptr;
    s.moving = route && person.routeActive && !route->moving;

    const vm::MainAnimation& main = person.animation.main;
    if (main.playing()) {
        s.animationName = main.name;
        s.animationCounter = main.token;
        s.animationTime = main.time;
        s.animationSpeed = main.speed;
        s.requestFade = main.blendIn / 1000.0f;
        s.requestWeight = main.weight;
        s.requestMirror = main.mirror != 0;
        s.ikObject = main.stackObject;
    }

    const vm::routing_internal::LocoStep* loco = route && person.routeActive ? &route->loco : nullptr;
    // Running locomotion takes precedence over the route's remaining steps. A person with neither
    // can't be walking, whatever the route flags gave.
    if (loco && loco->kind != vm::routing_internal::LocoKind::None && !loco->animation.empty()) {
        s.locoActive = true;
        s.walkAnimationName = loco->animation;
        s.locoKey = loco->clipSerial;
        s.locoHeading = loco->heading;
        s.locoHeadingOffset = loco->clipTurn;
        s.locoProgress = loco->phase;
        s.walkAnimations = loco->clips;
        // Clips other than a walk turn the body themselves, so the heading is taken from the clip
        // and no walk length is looked up.
        s.locoHeadingFixed = loco->kind != vm::routing_internal::LocoKind::Walk;
        if (!s.locoHeadingFixed)
            if (const auto seconds = vm.animations.get(loco->animation)) s.locoClipSeconds = static_cast<float>(*seconds);
        if (s.walkAnimations.empty()) s.walkAnimations.push_back({s.walkAnimationName, 1, loco->mirrored, 1.0f, -1.0f});
    } else if (route && !route->steps.empty()) {
        const vm::WalkAnimationSet set = vm::walkAnimationsFor(vm, person, false);
        s.walkAnimationName = set.mainAnimation;
        s.walkAnimations = set.clips;
        s.walkAnimations.insert(s.walkAnimations.end(), set.poses.begin(), set.poses.end());
    } else {
        s.moving = false;
    }

    // A stair phase step of the route: the person's stair state.
    const vm::RouteStep* step = route && person.routeActive && !route->steps.empty() ? &route->steps.front() : nullptr;
    // The steps left serve as the key, so it changes when the route drops a step. Clearing moving
    // keeps drawnHeading from aiming the body along the climb.
    if (step && step->phaseCount > 0 && step->animation.find("stairs-") != std::string::npos) {
        s.stairAnimationName = step->animation;
        s.stairKey = static_cast<int32_t>(route->steps.size());
        s.stairHeight = step->phaseSpeed;
        s.moving = false;
    } else if (vm.walkMap && !vm.walkMap->ramps().empty()) {
        // A person can also be contained in a stair object; the height is then taken at the
        // container's position. The stair's name and key need a playing main animation, and
        // without one the height below falls back to the altitude.
        const vm::Object* stair = vm.objectById(person.data[vm::data::Container]);
        float height = 0;
        if (stair && stair->semiGlobalGroup == stairGlobalsGroup() && stairStepAt(vm, stair->x, stair->y, height)) {
            if (main.playing()) {
                s.stairAnimationName = main.name;
                s.stairKey = main.token;
            }
            s.stairHeight = height;
            s.moving = false;
        }
    }

    if (!s.stairAnimationName.empty()) {
        s.hasHeight = true;
        s.height = s.stairHeight;
    } else if (person.altitude > -1000.0f) {
        s.hasHeight = true;
        s.height = person.altitude;
    }

    const int32_t counter = person.animation.startCount;
    // The first sample has no earlier count to compare with, so it reports no change.
    s.personChanged = sampleCount > 0 && counter != lastPersonCounter;
    lastPersonCounter = counter;

    // The first sample fills both snapshots, so xAt and yAt don't slide the person in from the
    // origin. Later, current has to be moved out before it is overwritten.
    if (sampleCount == 0)
        previous = s;
    else
        previous = std::move(current);
    current = std::move(s);

    if (sampleCount == 0) {
        heading = directionAngle(current.direction);
    } else {
        if (previous.turnSteps != 0 && (current.turnSteps == 0 || previous.stairKey != current.stairKey))
            heading = std::remainder(static_cast<float>(previous.turnSteps) * kQuarterPi + heading, kTwoPi);
        // A fixed clip draws at its starting heading while it turns the figure, so its turn is
        // added once it ends or another clip follows. From 3.0 with a turn of 1.5 the sum 4.5
        // wraps to about -1.78, and the next turn starts there.
        if (previous.locoHeadingFixed && (!current.locoHeadingFixed || previous.locoKey != current.locoKey))
            heading = std::remainder(previous.locoHeadingOffset + previous.locoHeading, kTwoPi);
    }
    ++sampleCount;
}

float TaviMotionSample::drawnHeading(float dt, float turnRate) {
    if (current.turnSteps != 0) return heading;
    if (current.locoHeadingFixed) {
        heading = current.locoHeading;
        return heading;
    }
    float target = current.locoActive ? current.locoHeading : directionAngle(current.direction);
    const float dx = current.x - previous.x, dy = current.y - previous.y;
    // Real movement outranks the facing, but a jump or a tiny shift gives no usable direction.
    if (current.moving && std::hypot(dx, dy) > 0.0001f && !jumped()) target = headingOf(dx, dy);
    // Walking, standing without an animation and climbing turn gradually; at 6 radians a second a
    // 0.05 s frame allows 0.3. A standing person with an animation takes its facing at once.
    if (current.moving || current.animationName.empty() || !current.stairAnimationName.empty())
        heading = turnToward(heading, target, dt * turnRate);
    else
        heading = target;
    return heading;
}

}  // namespace qvt
