// Walk animation sets: which animations a Tavi walks with. Until the walk sets are built
// from the locomotion tables, every Tavi has the empty set (no clips, speed 0), so walking
// goes at the VM's default speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

class VM;
class Object;

struct WalkClip {
    std::string name;
    float weight = 0;
    uint8_t mirrored = 0;
    float rate = 1.0f;
    float blendIn = -1.0f;  // seconds
};

struct WalkAnimationSet {
    std::string mainAnimation;
    float speed = 0;  // distance per second
    uint8_t running = 0;
    std::vector<WalkClip> clips;
    float cycleDuration = 0;  // seconds
    std::vector<WalkClip> poses;
};

// The person's current walk set (the short variant when `shortWalk`).
WalkAnimationSet walkAnimationsFor(VM& vm, const Object& person, bool shortWalk);

}  // namespace qvt::vm
