// The locomotion step chooser: from the step a route keeps, what the walker plays next and
// where its root stands, once a tick. A start turns it towards the path (or small steps
// carry it when the goal is straight ahead), walk cycles mixed with the short variants
// fit a whole number of half cycles to the distance, and a stop ends the walk at the
// route's facing or halts before a blocker. A pure function: it changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vm/routing/loco_clips.h"
#include "vm/records/route.h"

namespace qvt::vm {

class Object;
class VM;

namespace routing_internal {

// The next step of the route, halting before `blocker` (0 none) at path distance
// `blockerDistance` when it can.
LocoStep locoStep(VM& vm, const Object& tavi, const Route& route, int16_t blocker, float blockerDistance);

// Ticks to hold a new movement back so that it follows the walker's last halt, and the walk
// phase to resume with (left as it is when the halt gives none).
float haltDelay(VM& vm, const Object& tavi, bool directSteps, float& resumePhase);

// The motion's animation for the direction index with its root motion; none when either is
// unknown.
std::optional<ClipEntry> motionClip(VM& vm, const Object& tavi, std::string_view motion, int direction);

// VM milliseconds: ticks at the VM's tick rate.
double vmMilliseconds(const VM& vm);

}  // namespace routing_internal

}  // namespace qvt::vm
