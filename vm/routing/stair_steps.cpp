// The steps of a route over a stair ramp: onto its foot or head, a start phase, one loop
// phase a stair step, a stop phase, and off it; and the person's form of their animations.
#include <cmath>
#include <string>

#include "vm/primitives/animation_names.h"
#include "vm/code_library.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace routing_internal {

std::optional<double> animationSeconds(VM& vm, std::string_view name) { return vm.animations.get(name); }

// Goes from the most specific form to the most general, so an adult or ungendered clip is used
// only when no closer one exists. The last try for "stairs-up-stop-R" is "a-stairs-up-stop-R".
std::string resolveLocoAnimation(VM& vm, const Object& person, std::string_view name) {
    const std::string age = agePrefix(person), gender = genderWord(person), base(name);
    for (const std::string& candidate :
         {age + "-" + gender + "-" + base, age + "-" + base, "a-" + gender + "-" + base, "a-" + base}) {
        if (animationSeconds(vm, candidate)) return candidate;
    }
    return {};
}

void addStairSteps(VM& vm, Object& person, const WalkMap::Ramp& ramp, bool up, Route& route) {
    const int steps = ramp.steps;
    // A ramp from height 0 to 3 with 12 steps rises 0.25 a step and runs 3 tiles. The guard avoids
    // a division by zero for a ramp without steps.
    const float rise = (ramp.topHeight - ramp.bottomHeight) / float(steps > 0 ? steps : 1);
    const float run = float(steps) * 0.25f;
    const int facing = up ? ramp.facing : (ramp.facing + 4) % 8;
    auto walk = [&](float along, int level) {
        RouteStep step;
        step.x = ramp.startX + ramp.dirX * along;
        step.y = ramp.startY + ramp.dirY * along;
        step.level = level;
        route.steps.push_back(step);
    };
    auto phase = [&](const char* name, float along, float height, int level) {
        RouteStep step;
        step.x = ramp.startX + ramp.dirX * along;
        step.y = ramp.startY + ramp.dirY * along;
        step.level = level;
        const std::string resolved = resolveLocoAnimation(vm, person, name);
        const std::optional<double> seconds = resolved.empty() ? std::nullopt : animationSeconds(vm, resolved);
        // Rounds up to whole ticks, at least one: 0.35 seconds at 30 ticks a second is 10.5 and
        // becomes 11. A name that does not resolve keeps its plain form and lasts one tick, so the
        // person still gets past that point.
        step.phaseCount = seconds ? std::max(1, static_cast<int>(std::ceil(*seconds * vm.clock.tickRate))) : 1;
        // In a stair phase this field carries the height to reach, not a speed.
        step.phaseSpeed = height;
        step.facing = facing;
        step.animation = resolved.empty() ? std::string(name) : resolved;
        route.steps.push_back(step);
    };
    if (up) {
        walk(-0.1f, ramp.bottomLevel);
        phase("stairs-up-start-R", 0.125f, rise + ramp.bottomHeight, ramp.bottomLevel);
        // The start phase climbs the first step and loop i reaches step i + 1. Four steps of 0.25
        // from height 0 give 0.25 at the start and 0.5, 0.75 and 1.0 in the loops. The level
        // changes only with the stop phase.
        for (int i = 1; i < steps; ++i) {
            phase(i % 2 ? "stairs-up-loop-L" : "stairs-up-loop-R", float(i) * 0.25f + 0.125f,
                  float(i + 1) * rise + ramp.bottomHeight, ramp.bottomLevel);
        }
        phase("stairs-up-stop-R", run + 0.25f, ramp.topHeight, ramp.topLevel);
        walk(run + 0.12f, ramp.topLevel);
        return;
    }
    walk(run + 0.18f, ramp.topLevel);
    phase("stairs-down-start-R", run - 0.25f, ramp.topHeight, ramp.topLevel);
    // One loop fewer than on the way up: four steps give loops 1 and 2, at one and two rises below
    // the top, and the stop phase covers the last two rises. Here the level already changes with
    // the first loop.
    for (int i = 1; i + 1 < steps; ++i) {
        phase(i % 2 ? "stairs-down-loop-L" : "stairs-down-loop-R", run - 0.25f - float(i) * 0.25f,
              ramp.topHeight - float(i) * rise, ramp.bottomLevel);
    }
    phase("stairs-down-stop-R", -0.25f, ramp.bottomHeight, ramp.bottomLevel);
    walk(-0.27f, ramp.bottomLevel);
}

}  // namespace routing_internal

}  // namespace qvt::vm
