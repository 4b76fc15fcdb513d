// Route: what a person's route planning produces and reads: the goal points with their
// facings and tags, the objects left out of the obstacles, and the steps to walk, door
// waits and stair phases among them. The route follower adds its own state to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "res/slot_table.h"
#include "vm/records/loco_step.h"

namespace qvt {
struct Behavior;
}

namespace qvt::vm {

class Object;


// Why planning failed: 0 none, 2 no path, 6 no usable goal, 7 no usable goal and one was
// left out because a person stands on it. The route follower adds codes of its own.
using RouteFail = uint16_t;

struct RouteStep {
    float x = 0, y = 0;  // the position to reach, tiles
    int32_t level = 0;
    int32_t phaseCount = 0;  // > 0: a timed or animated phase of this many ticks
    float phaseSpeed = 0;
    int32_t facing = 0;      // 0..7 during the step
    std::string animation;   // of a phase step; empty for a walk step
    int16_t portalFrom = 0;       // the object of the portal's near end
    int16_t portalObject = 0;     // the door passed
    int16_t portalTreeOwner = 0;  // whose portal tree runs
    std::array<int16_t, 10> portalArgs{};
    uint8_t inPortal = 0;  // inside a portal object's passage
    int32_t phaseArg1 = 0;
    int32_t phaseArg2 = 0;

    friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

// A point of the walking plane, tiles.
struct LocoPoint {
    float x = 0, y = 0;
    friend bool operator==(const LocoPoint&, const LocoPoint&) = default;
};

struct RouteGoalPoint {
    float x = 0, y = 0;
    float score = 0;  // lower is better
};

struct ObstaclePosition {
    int16_t id = 0;
    float x = 0, y = 0;
};

// The route record. Its members are declared in the order of its saved form, which keeps
// only some of them (route_codec.h says which).
struct Route {
    std::vector<RouteStep> steps;  // what is left to walk; the first is the current step
    int32_t goalLevel = 0;
    int32_t targetFacing = -1;  // to turn to on arrival; none when negative
    int16_t target = 0;         // the walking primitive's target object
    std::vector<RouteGoalPoint> goalPoints;
    std::vector<int32_t> goalFacings;  // one per goal point, may be empty
    std::vector<int16_t> goalListA;    // one per goal point, may be shorter
    std::vector<int16_t> goalListB;
    std::vector<int16_t> ignoreIds;  // left out of the obstacles; may be passed through
    int32_t blockCount = 0;          // how often in a row lastBlocker has blocked
    int32_t checkMode = 0;           // check tree called last: 0 none, 1 goal, 2 approach, 3 goal after a block
    float suspendedX = 0, suspendedY = 0;
    uint8_t moving = 0;  // standing still in front of an obstacle
    uint8_t feedback = 1;
    int16_t blocker = 0;
    int16_t wayFor = 0;  // the person this one makes way for
    uint8_t makingWay = 0;
    uint8_t madeWay = 0;
    uint8_t replanAfterAnimation = 0;
    uint8_t replanAfterBlocked = 0;
    uint8_t portalActive = 0;  // a portal tree was called for the first step
    int16_t lastBlocker = 0;
    int16_t askedBlocker = 0;  // the blocker asked to step aside, and its request's unique id
    int16_t askedRequest = 0;
    std::vector<ObstaclePosition> obstaclePositions;
    int32_t waitCounter = 0;  // ticks waited for the current blocker
    uint8_t resumed = 0;      // taken back from the suspended routes
    int32_t checkState = 0;   // 1 re-check at the next block, 2 check deferred
    uint64_t checkStamp = 0;  // VM tick of the last check
    int32_t planStamp = 0;    // +1 on every plan that succeeds
    int32_t checkPlanStamp = 0;
    int32_t checkLevel = 0;
    float checkTime = 0;
    int32_t suspendedLevel = 0;
    uint8_t arrived = 0;  // set by the route follower at the end of the route
    std::string animation;  // of the current phase step
    int32_t phaseCount = 0;
    float phaseSpeed = 0;
    int32_t phaseLeft = 0;
    int32_t phaseArg1 = 0;
    uint8_t turnDone = 0;  // the arrival turn was added
    uint8_t holding = 0;   // holding at a route point instead of walking
    routing_internal::LocoStep loco;
    // The frame whose primitive owns the route: its index + 1 (0 none), tree and node.
    uint64_t ownerDepth = 0;
    const Behavior* ownerTree = nullptr;
    uint16_t ownerInstruction = 0;
    // Not saved.
    int16_t reachedA = 0;
    int16_t reachedB = 0;
    int16_t slotNumber = -1;  // routing slot of the primitive, +1000 for a global one
    int16_t mayWait = 0;
    int16_t checkRoom = 0;
    int32_t phaseArg2 = 0;

    // Sets or appends the object's position in obstaclePositions.
    void rememberObstacle(const Object& object);
};

// The last halt a walker made before a blocker, which the next start or stop times itself
// by: VM milliseconds, kNoHalt for none.
inline constexpr double kNoHalt = 2147483392.0;
struct HaltRecord {
    int32_t count = 0;
    double end = kNoHalt;
    double blendStart = kNoHalt;
    float phase = 0.5f;
    double holdLimit = kNoHalt;  // a second copy of the end
};

// What an object keeps for routing beside its current route.
struct WalkerState {
    HaltRecord halt;
    std::vector<Route> suspendedRoutes;  // the newest last
    // The marker object that walks ahead of it for the approach check (0 none).
    int16_t routeAheadMarker = 0;
    // Its uses wait for the VM's release; the slot that stands for its routing slot 0.
    uint8_t pendingUse = 0;
    uint8_t pendingUseSecond = 0;
    std::optional<SlotEntry> slotOverride;
};

}  // namespace qvt::vm
