// The locomotion tables: which animations a Tavi walks, turns and steps with comes from a
// string table of the game data (STR# 132 of the group its locomotion stack names): per
// set, a turn list, a walk list and a pose list, each a comma-separated list of animation
// names with an optional motion "(motion)" and rate "@rate". This reads the lists and
// mixes walk sets; walk_animations.h builds the sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/routing/walk_animations.h"
#include "vm/records/locomotion_clips.h"

namespace qvt::vm {

class Object;
class VM;

struct LocoTableEntry {
    std::string animation;
    std::string motion;  // may be empty
    float rate = 1.0f;
};

// The entries of one list's text, in order. Turn lists take a missing motion from the
// animation name ("turnInPlace", "turnAndGoShort", ...).
std::vector<LocoTableEntry> parseLocoList(std::string_view text, bool turnList);
// The Tavi's list from the top of its locomotion stack (the global group's set 0 when it is
// empty): the pose list, else the turn list, else the walk list; the running lists when
// `running`. Empty without the table.
std::vector<LocoTableEntry> locoTableEntries(VM& vm, const Object& tavi, bool running, bool turnList, bool poseList);
// What the Tavi's locomotion animations depend on: group, set, age, gender and whether it
// runs (object data 17), joined by ":".
std::string locoKeyPrefix(const Object& tavi);
// The slot number of a walk variant name after its prefix: the decimal digits there (0
// when there are none); none when it is out of 0..19.
std::optional<int> variantSlot(std::string_view name, std::string_view prefix);
// Normal and short walk sets mixed by x (clamped to 0..1).
WalkAnimationSet blendWalkSets(const WalkAnimationSet& normal, const WalkAnimationSet& shortSet, float x);
// The Tavi's animation of a turn or step motion for a signed 45-degree direction index
// (mirrored for a positive one); "stepInPlace" has no direction.
std::optional<MotionAnimation> findMotionAnimation(VM& vm, const Object& tavi, std::string_view motion, int direction);
// The same, cached in the VM.
std::optional<MotionAnimation> motionAnimationFor(VM& vm, const Object& tavi, std::string_view motion, int direction);

// The walk clips followed by the pose overlays.
std::vector<WalkClip> allClips(const WalkAnimationSet& set);

}  // namespace qvt::vm
