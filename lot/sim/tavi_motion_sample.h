// TaviMotionSample: a drawn Tavi's VM person at its last two updates, so that drawing can
// run between ticks: the position interpolated unless the person jumped, the body's heading
// turned at a limited rate toward where it walks or faces, and a person on a modular stair
// drawn at the height of its step. The lot simulation updates it when it binds an actor to
// its person and after every tick, and asks for the heading every frame.
//
// The person keeps no stair record of its own: a route's stair phase step stands for it
// (its animation, the step's height, the steps left as its key, no turn). Its change
// counter is the animation state's start count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/records/locomotion_clips.h"

namespace qvt::vm {
class Object;
class VM;
}  // namespace qvt::vm

namespace qvt {

class TaviMotionSample {
public:
    struct Snapshot {
        float x = 0, y = 0;
        int32_t level = 0;
        int32_t direction = 0;  // facing 0..7
        bool moving = false;    // walking and not stopped; never on a stair
        // The current animation and its playback.
        std::string animationName;
        int32_t animationCounter = 0;
        float animationTime = 0;  // ms
        float animationSpeed = 1;
        // Locomotion.
        std::string walkAnimationName;
        bool locoActive = false;
        bool locoHeadingFixed = false;  // a start or a stop: the clip's own heading
        int32_t locoKey = 0;
        float locoHeading = 0;
        float locoHeadingOffset = 0;
        float locoRate = 0.1f;
        float locoProgress = 0;     // the walk phase
        float locoClipSeconds = 0;  // of a walk's clip, 0 unknown
        std::vector<vm::WalkClip> walkAnimations;
        // The stair the person stands on.
        std::string stairAnimationName;
        int32_t stairKey = 0;
        float stairHeight = 0;
        int32_t turnSteps = 0;  // eighths of a turn
        bool personChanged = false;
        // A height of its own (a stair's step, or the person's altitude), else its floor's.
        bool hasHeight = false;
        float height = 0;
        // What Animate Tavi asks for, beside the name and timing above.
        float requestFade = 0;  // s
        float requestWeight = 1;
        bool requestMirror = false;
        int16_t ikObject = 0;
    };

    Snapshot previous;
    Snapshot current;
    uint32_t sampleCount = 0;
    float heading = 0;  // drawn, radians
    int32_t lastPersonCounter = 0;

    // The person changed level or moved more than 1.5 since the update before.
    bool jumped() const;
    // The position a fraction t of the way from the update before to the last one; the
    // last one's after a jump.
    float xAt(float t) const;
    float yAt(float t) const;
    void update(vm::VM& vm, const vm::Object& person);
    // The heading for a frame dt seconds on, turning at most turnRate radians a second.
    float drawnHeading(float dt, float turnRate);
};

}  // namespace qvt
