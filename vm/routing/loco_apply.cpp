// Applying a computed locomotion step: it becomes the route's step, the points passed are
// dropped, the walker stands at its root facing its way, its halt timing is kept, and a
// final stop that has played out marks the route arrived.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/environment.h"
#include "vm/routing/loco_clips.h"
#include "vm/routing/loco_curve.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

using routing_internal::LocoKind;
using routing_internal::LocoStep;

namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

// Empty for fewer than two clips, as the step's animation name already tells the whole story then.
std::string blendListText(const LocoStep& s) {
    std::string text;
    if (s.clips.size() < 2) return text;
    char weight[64];
    for (const WalkClip& clip : s.clips) {
        std::snprintf(weight, sizeof weight, "*%f", double(clip.weight));
        text += " " + clip.name + (clip.mirrored ? "(M)" : "") + weight;
    }
    return text;
}

// Measures the speed from the step still stored in the route, or from the object's own position
// when none has started.
void printStep(VM& vm, const Object& tavi, const Route& route, const LocoStep& s) {
    const double tps = vm.clock.tickRate;
    const LocoStep& before = route.loco;
    const float fromX = before.started ? before.x : tavi.x, fromY = before.started ? before.y : tavi.y;
    const double speed = std::hypot(s.x - fromX, s.y - fromY) * tps;
    const std::optional<routing_internal::LocoClipInfo> info = routing_internal::locoClipInfo(vm, s.animation);
    const double clipSpeed = info ? info->speed : 0.0;
    const bool own = info && info->duration > 0 && s.kind != LocoKind::Walk && s.ticks > 0;
    // The clip's distance over the step's own time: 0.5 tiles in 15 ticks at 30 ticks a second is
    // 1 tile a second.
    const double ownSpeed = own ? s.clipDistance / (s.ticks / tps) : clipSpeed;
    std::fprintf(stderr,
                 "loco t%llu %d %-5s %-32s %s tick %d/%d lead %.2f frame (%.3f,%.3f) h %6.1f root (%.3f,%.3f) face %6.1f "
                 "speed %.3f clip %.3f (own %.3f) slide %.3f%s%s%s\n",
                 static_cast<unsigned long long>(vm.clock.tickCount), tavi.id, routing_internal::locoKindName(s.kind),
                 s.animation.c_str(), s.mirrored ? "M" : "-", s.tick, s.ticks, double(s.lead), double(s.x), double(s.y),
                 double(s.heading * kDegrees), double(s.rootX), double(s.rootY), double(s.facing * kDegrees), speed,
                 clipSpeed, ownSpeed, std::fabs(speed - clipSpeed), s.clips.size() > 1 ? " blend" : "",
                 blendListText(s).c_str(), s.halting ? " halting" : "");
}

}  // namespace

void VM::applyLocoStep(Object& tavi, Route& route, const LocoStep& step) {
    // Printed before the route takes the new step, as the printout compares the two.
    if (env::isSet("QVT_DEBUG_LOCO")) printStep(*this, tavi, route, step);
    route.loco = step;
    HaltRecord& halt = tavi.walker.halt;
    // Clearing comes before the halt timing below, so a step that carries both keeps its own
    // times.
    if (step.newMovement) halt.end = halt.blendStart = kNoHalt;
    if (step.haltTiming) {
        ++halt.count;
        halt.end = step.haltEndTime;
        halt.blendStart = step.haltBlendTime;
        halt.phase = step.haltPhase;
        halt.holdLimit = step.haltEndTime;
    }
    // Capped at the steps left, since erasing past the end of the vector is undefined.
    const size_t passed = size_t(std::min<uint64_t>(step.passedThisStep, route.steps.size()));
    route.steps.erase(route.steps.begin(), route.steps.begin() + long(passed));
    placeObjectAt(tavi, step.rootX, step.rootY, int(step.level));
    // A facing of 0 points along +y, (0, 1), and a quarter turn, pi/2, along -x. A negative
    // direction leaves the object's Facing as it was.
    const int direction = dirOfVector(-std::sin(step.facing), std::cos(step.facing));
    if (direction >= 0) tavi.data[data::Facing] = int16_t(direction & 7);
    // The route's copy is the one changed below; the caller's step stays untouched.
    LocoStep& stored = route.loco;
    // A stop that is still halting does not count as arrival, even when its ticks have run out.
    if (stored.kind == LocoKind::Stop && !stored.halting && stored.tick >= stored.ticks) {
        route.arrived = 1;
        stored.kind = LocoKind::None;
        stored.started = 0;
    }
}

// Does the release at most once per tick, however many callers ask for it.
void VM::releasePendingUsesOnce() {
    if (routing.pendingUsesReleased == clock.tickCount + 1) return;
    // Tick 0 is recorded as 1, so a mark of zero matches no tick short of wraparound. It is set
    // before the release, so a nested call returns at once.
    routing.pendingUsesReleased = clock.tickCount + 1;
    releasePendingUses();
}

}  // namespace qvt::vm
