// Weighted lists of locomotion clips and the walk plan. A clip list is a blend of animations
// whose root motion is known (a start turn, a stop, small steps), in a long and a short form
// mixed by a factor; the walk plan says how many half walk cycles fit a distance and how
// much of the short variants makes start, cycles and stop cover it exactly. All of it is
// computation without side effects. Angles are radians, heading h facing (-sin h, cos h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "lot/house/headings.h"
#include "vm/records/locomotion_clips.h"

namespace qvt::vm {
class VM;
}

namespace qvt::vm::routing_internal {

struct ClipEntry {
    std::string name;
    uint8_t mirrored = 0;
    float rate = 1;
    LocoClipInfo info;
    float weight = 0;
};

struct ClipList {
    std::vector<ClipEntry> entries;
    double duration = 0;  // seconds; 0: computed from the entries

    bool empty() const { return entries.empty(); }
    float distance() const;
    double seconds() const;
    float turn() const;
    // The first entry of greatest weight; null for an empty list.
    const ClipEntry* heaviest() const;
    // The weighted root position and heading at fraction f of the clips.
    LocoClipInfo::Sample rootOffset(float f) const;
};

// Looks a motion up for a direction index: the animation, its mirroring, rate and info.
using MotionLookup = std::function<std::optional<ClipEntry>(std::string_view motion, int direction)>;

// The root motion of the named animation at the VM's tick rate (AnimationTable::indexOf);
// none when it is unknown.
std::optional<LocoClipInfo> locoClipInfo(VM& vm, std::string_view name);

// The signed number of 45-degree steps from one angle to another (within 40 degrees counts
// 0), clamped to -4..4.
int turnIndex(float from, float to);
// The remainder of a by 2 pi, in [-pi, pi].
float reduceAngle(float a);

// The long and short clips of a motion ("turnAndGo", "turnAndStopR"...) for the turn,
// mixed by the blend.
ClipList clipsFor(const MotionLookup& lookup, std::string_view motion, float turn, float blend);
// Small steps that carry the walker distance c at the relative angle a; empty when they
// cannot ("step", "stepShort", "stepInPlace").
ClipList stepClips(const MotionLookup& lookup, float a, float c);

struct WalkPlan {
    float shortBlend = 0;
    float stopBlend = 0;
    float walkCycles = 0;  // in halves
    float leftover = 0;
    uint8_t stopMirrored = 0;
    uint8_t startIntoStop = 0;
    float startPart = 0, rest = 0;  // of a start straight into the stop
};

// The stop's distance at blend 0 and at blend 1, for a mirror choice.
using StopDistances = std::function<std::pair<float, float>(bool mirrored)>;

// The walk over distance a with stride l (short ls), start distances u (short us), the stop
// (none: no stop), the mirror m and phase offsets p and o.
WalkPlan planWalk(float a, float l, float ls, float u, float us, const StopDistances& stop, bool m, float p, float o);

// How long a change of animation blends, in seconds.
float blendTimeFor(float startDistance, float stopDistance, float speed);
// The blend time for a movement of tau seconds with a margin sigma.
float timeLimitedBlend(double tau, float sigma);

}  // namespace qvt::vm::routing_internal
