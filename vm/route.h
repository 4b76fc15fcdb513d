// Route: what a person's route planning produces and reads: the goal points with their
// facings and tags, the objects left out of the obstacles, and the steps to walk, door
// waits and stair phases among them. The route follower adds its own state to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
    int16_t portalObject = 0;     // the door passed
    int16_t portalFrom = 0;       // the object of the portal's near end
    int16_t portalTreeOwner = 0;  // whose portal tree runs
    std::array<int16_t, 10> portalArgs{};
    uint8_t inPortal = 0;  // inside a portal object's passage
    int32_t phaseArg1 = 0;
    int32_t phaseArg2 = 0;

    friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

struct RouteGoalPoint {
    float x = 0, y = 0;
    float score = 0;  // lower is better
};

struct ObstaclePosition {
    int16_t id = 0;
    float x = 0, y = 0;
};

struct Route {
    std::vector<RouteStep> steps;
    int32_t goalLevel = 0;
    int32_t targetFacing = -1;
    std::vector<RouteGoalPoint> goalPoints;
    std::vector<int32_t> goalFacings;  // one per goal point, may be empty
    std::vector<int16_t> goalListA;    // one per goal point, may be shorter
    int16_t reachedA = 0;
    std::vector<int16_t> goalListB;
    int16_t reachedB = 0;
    std::vector<int16_t> ignoreIds;  // left out of the obstacles
    std::vector<ObstaclePosition> obstaclePositions;
    int32_t planStamp = 0;  // +1 on every plan that succeeds
    uint8_t arrived = 0;    // set by the route follower at the end of the route

    // Sets or appends the object's position in obstaclePositions.
    void rememberObstacle(const Object& object);
};

}  // namespace qvt::vm
