// LocoStep: the locomotion state of one route, as the step chooser computes it tick by tick:
// what the walker plays (a start, walk cycles or a stop), its place on the path curve, its
// walk phase and its plans for stopping or halting before a blocker. The fields up to and
// including `haltFor` are kept with the route (and saved); those after it are the results of
// one computation, read by whoever applies the step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/records/locomotion_clips.h"

namespace qvt::vm {

class LocoCurve;

namespace routing_internal {

enum class LocoKind : uint8_t { None = 0, Start = 1, Walk = 2, Stop = 3 };

const char* locoKindName(LocoKind kind);

struct LocoStep {
    LocoKind kind = LocoKind::None;
    uint8_t started = 0;
    std::string animation;  // the heaviest clip of the current set
    int32_t clipSerial = 0;
    uint8_t mirrored = 0;
    float shortBlend = 0;
    float stopBlend = 0;
    float tolerance = 0.1f;
    uint8_t directStep = 0;  // small steps that end the route by themselves
    int32_t tick = 0, ticks = 0;
    float lead = 0;  // added to tick; negative delays the clip
    uint8_t stopMirror = 0;
    uint8_t startIntoStop = 0;
    float blendTime = 7.0f / 30.0f;  // seconds
    uint8_t blendMoving = 0;
    float haltSlack = 0;
    uint8_t haltMirror = 0;
    float haltDistance = 0;
    int32_t ticksSinceStart = 0;
    float remainingAtStart = 0;
    float clipDistance = 0;
    float stepDistance = 0;
    float x = 0, y = 0;  // the reference point on the path
    float heading = 0;
    float clipTurn = 0;
    float finalTurn = 0;
    float phase = 0;  // in the walk cycle, [0, 1)
    float startPhase = 0;
    float stopX = 0, stopY = 0;
    std::vector<WalkClip> clips;
    std::shared_ptr<const LocoCurve> curve;
    uint64_t segment = 0;
    uint64_t pointsPassed = 0;
    float segmentDistance = 0;
    uint8_t curveActive = 0;
    uint8_t halting = 0;
    uint8_t extraFlag = 0;
    int16_t haltFor = 0;

    // Results of one computation.
    uint64_t passedThisStep = 0;
    float rootX = 0, rootY = 0;
    uint32_t level = 0;
    float facing = 0;
    uint8_t haltTiming = 0;
    double haltEndTime = 0, haltBlendTime = 0;  // VM milliseconds
    float haltPhase = 0.5f;
    uint8_t newMovement = 0;
    uint8_t haltReached = 0;
};

}  // namespace routing_internal

}  // namespace qvt::vm
