// Walk animation sets: which animations a Tavi walks with, mixed from the variants of its
// locomotion table's walk list by person data 112 to 117, with pose overlays. A Tavi
// without any walks with the empty set (no clips, speed 0), at the VM's default speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "vm/records/locomotion_clips.h"

namespace qvt::vm {

class VM;
class Object;

// The person's walk set (the short variant when `shortWalk`), built from the tables.
WalkAnimationSet buildWalkAnimations(VM& vm, const Object& person, bool shortWalk);
// The same, cached in the VM. By value: the cache may be emptied by the next call.
WalkAnimationSet walkAnimationsFor(VM& vm, const Object& person, bool shortWalk);
// The animation the person's locomotion table gives for a motion ("walk", "runShort",
// "turnInPlace"...), in its age and gender form; empty when there is none. The list is the
// turn list for a name holding "urn", else the walk list, the running one for a name
// beginning with "run"; its first name that agrees with the request on holding "Short",
// "Pose" and "InPlace" and has a form the animation cache knows is taken.
std::string locomotionAnimationName(VM& vm, const Object& person, std::string_view motion);

}  // namespace qvt::vm
