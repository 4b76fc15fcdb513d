// The clips locomotion plays, as the VM caches them: an animation's root motion at a tick
// rate, a Tavi's walk set with its pose overlays, and the animation of a turn or step
// motion. Routing derives them (vm/routing/loco_clips.h, walk_animations.h, loco_tables.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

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

struct MotionAnimation {
    std::string name;
    uint8_t mirrored = 0;
    float rate = 1.0f;
};

namespace routing_internal {

// The root motion of an animation at a tick rate.
struct LocoClipInfo {
    struct Sample {
        float x = 0, y = 0, heading = 0;  // of the root, in the animation's frame
    };
    double duration = 0;  // milliseconds; positive for a usable clip
    float distance = 0;
    float speed = 0;  // per second
    float turn = 0;
    float phaseAtEnd = 0;  // walk phase at the clip's end
    uint8_t flag = 0;      // the animation header's
    std::vector<Sample> samples;  // one a tick
};

}  // namespace routing_internal

}  // namespace qvt::vm
