// Route planning: a person's goals, tried cheapest first, through the planner's search; the
// path becomes walk steps with door waits, portal and stair steps on the way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace routing_internal {

namespace {

// The planner's portal test for the length of one plan; the one before it comes back
// after (a check tree may plan a route of its own).
class PortalTestScope {
public:
    // The exchange moves the old test out as the new one goes in, so nested scopes unwind in
    // order. The planner is held by reference and must outlive the scope.
    PortalTestScope(PathPlanner& planner, PathPlanner::PortalTest test)
        : planner_(planner), previous_(std::exchange(planner.portalTest, std::move(test))) {}
    ~PortalTestScope() { planner_.portalTest = std::move(previous_); }
    PortalTestScope(const PortalTestScope&) = delete;
    PortalTestScope& operator=(const PortalTestScope&) = delete;

private:
    PathPlanner& planner_;
    PathPlanner::PortalTest previous_;
};

int directionTo(float fromX, float fromY, float toX, float toY) {
    const int d = dirOfVector(toX - fromX, toY - fromY);
    return d < 0 ? 0 : d;
}

// Prints to stderr only: the goals, objects whose footprint lies near a goal, blocking objects
// near the person, then a character map of the planner's cells. `size` is the map's height in
// tiles, raised to 12 when smaller.
void printFailureMap(VM& vm, Object& person, Route& route, PathPlanner& planner, RouteFail fail, long long size) {
    std::fprintf(stderr, "  map of %d at (%.2f, %.2f, %d), goals on level %d:", person.id, double(person.x),
                 double(person.y), int(person.level), route.goalLevel);
    for (const RouteGoalPoint& goal : route.goalPoints) std::fprintf(stderr, " (%.2f,%.2f)", goal.x, goal.y);
    std::fprintf(stderr, " (why %d)\n", fail);
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        Object* object = vm.objectTable[i];
        if (!object || object->person || !inWorld(*object)) continue;
        const std::string name = object->definition ? object->name() : "?";
        const std::vector<FootprintRect> rects = vm.objectFootprint(*object);
        if (object->level == route.goalLevel) {
            for (const RouteGoalPoint& goal : route.goalPoints) {
                for (const FootprintRect& r : rects) {
                    if (goal.x < r.minX - 0.15f || goal.x > r.maxX + 0.15f || goal.y < r.minY - 0.15f || goal.y > r.maxY + 0.15f) {
                        continue;
                    }
                    std::fprintf(stderr, "    goal (%.2f,%.2f) near %d %s footprint (%.2f,%.2f)-(%.2f,%.2f) blocks %d\n",
                                 goal.x, goal.y, object->id, name.c_str(), r.minX, r.minY, r.maxX, r.maxY,
                                 object->plannerBlocking() ? 1 : 0);
                }
            }
        }
        if (object->plannerBlocking() && object->level == person.level && std::fabs(object->x - person.x) <= 2.5f &&
            std::fabs(object->y - person.y) <= 2.5f) {
            for (const FootprintRect& r : rects) {
                std::fprintf(stderr, "    near: %d %s footprint (%.2f,%.2f)-(%.2f,%.2f)\n", object->id, name.c_str(), r.minX,
                             r.minY, r.maxX, r.maxY);
            }
        }
    }
    // Half-tile cells sampled at their centres around the person.
    const double n = double(std::max<long long>(size, 12));
    // Index of the half-tile cell holding a coordinate: 3.7 gives floor(7.4) = 7, whose centre is
    // (7 + 0.5) / 2 = 3.75.
    auto half = [](double v) { return std::floor(v * 2); };
    // Larger y prints at the top. With n = 12 the rows run from y + 6 down to y - 6 (25 rows) and
    // the columns from x - 8 to x + 8 (33 columns); the 1e-9 keeps rounding from dropping the last
    // one.
    for (double y = person.y + n / 2; y >= person.y - n / 2 - 1e-9; y -= 0.5) {
        char label[32];
        std::snprintf(label, sizeof label, "  %5.1f ", y);
        std::string line = label;
        for (double x = person.x - 2 * n / 3; x <= person.x + 2 * n / 3 + 1e-9; x += 0.5) {
            if (half(x) == half(person.x) && half(y) == half(person.y)) {
                line += 'S';
                continue;
            }
            const auto cx = float((half(x) + 0.5) / 2), cy = float((half(y) + 0.5) / 2);
            const uint8_t bits = planner.cellAt(person.level, cx, cy);
            if (bits & cell::Wall) {
                line += '#';
            } else if (bits & cell::DoorLine) {
                line += 'D';
            } else if (bits & cell::Blocked) {
                line += ' ';
            } else if (bits & cell::Footprint) {
                line += 'o';
            } else if (bits != 0) {
                line += '?';
            } else {
                line += planner.cellCost(person.level, cx, cy) > 1.5f ? '+' : '.';
            }
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void reportFailure(VM& vm, Object& person, Route& route, PathPlanner& planner, RouteFail fail) {
    if (env::isSet("QVT_ROUTE_FAILS_NEAR") && !planner.portals().empty()) {
        for (size_t k = 0; k < planner.portals().size(); ++k) {
            const PlannerPortal& p = planner.portals()[k];
            for (bool aToB : {true, false}) {
                if (!portalLocked(vm, person, planner, k, aToB)) continue;
                const char* kind = p.doorwayIndex >= 0 ? "door" : p.stairLinkIndex < 0 ? "stair" : "object";
                std::fprintf(stderr, "  portal %zu (%s) (%.2f, %.2f, %d) - (%.2f, %.2f, %d) locked %s for %d\n", k, kind,
                             p.ax, p.ay, p.levelA, p.bx, p.by, p.levelB, aToB ? "a->b" : "b->a", person.id);
            }
        }
    }
    if (const std::optional<std::string> map = env::value("QVT_ROUTE_FAILS_MAP")) {
        printFailureMap(vm, person, route, planner, fail, env::number("QVT_ROUTE_FAILS_MAP").value_or(0));
    }
}

}  // namespace

// Runs the portal's check tree at once, in a temporary thread, to learn whether it refuses the
// person. Only a tree that finished with result 0 means locked: with no object portals, no person,
// no portal object, no check tree or an unfinished tree the answer is false.
bool portalLocked(VM& vm, Object& person, PathPlanner& planner, size_t portal, bool aToB) {
    if (!vm.routing.objectPortals || !person.isPerson()) return false;
    const PortalObject record = resolvePortalObject(vm, planner, portal, aToB, person);
    if (!record.found || record.checkTree == 0) return false;
    Thread thread = vm.makeThread(person.id, record.checkTree, record.args, record.from, record.treeOwner);
    // At most four instruction budgets are spent, so a check tree that loops or waits can't hold
    // up the search for good; one still running after that counts as not locked.
    for (int round = 0; round < 4 && thread.state == ThreadState::Running; ++round) {
        vm.runThread(thread, vm.instructionBudget);
    }
    vm.releaseThreadUses(thread);
    return thread.state == ThreadState::Finished && thread.finalResult == 0;
}

// Ticks to stand before an opening door: the animation's length rounded up and held to 1..45, or
// 15 when the length is unknown. At a tickRate of 30, 0.75 seconds is 22.5 and gives 23, while 2
// seconds is 60 and gives 45.
int doorOpenWait(VM& vm) {
    const std::optional<double> seconds = animationSeconds(vm, "o-door-open-CW");
    if (!seconds) return 15;
    const double ticks = std::ceil(*seconds * vm.clock.tickRate);
    return !(ticks >= 1) ? 1 : ticks > 45 ? 45 : static_cast<int>(ticks);
}

void addTurnSteps(VM& /*vm*/, Object& /*person*/, Route& /*route*/, bool /*turnFirst*/) {}

// Turns route.goalPoints into route.steps: stamp the obstacles, search batches of goals until one
// is reached, then expand the path's points into steps. After a failed search `fail` holds the
// last reason, and route.steps has not been rebuilt.
bool planRoute(VM& vm, Object& person, Route& route, RouteFail& fail) {
    route.obstaclePositions.clear();
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        if (object && object->x >= 0 && object->y >= 0) route.rememberObstacle(*object);
    }
    const std::shared_ptr<PathPlanner> planner = vm.pathPlanner();
    // The planner is shared between walkers, and its stamps depend on who walks and what is
    // ignored, so they are made anew for each plan.
    vm.stampDynamicObstacles(*planner, person, route.ignoreIds);
    // Captures the raw pointer because the function is stored in the planner itself: a shared
    // pointer there would make the planner own itself. The local shared pointer above keeps it
    // alive even if vm.routing.planner is replaced while a check tree runs.
    const PortalTestScope scope(*planner, [&vm, &person, planner = planner.get()](size_t portal, bool aToB) {
        return portalLocked(vm, person, *planner, portal, aToB);
    });

    std::vector<char> tried(route.goalPoints.size(), 0);
    std::vector<PlanGoal> goals;
    std::vector<size_t> goalIndex;
    PlanResult result;
    bool found = false;
    size_t reached = 0;
    // Passes 0 and 1 each take the untried goals within 1 of the lowest score left, and pass 2
    // takes all that remain, so there are at most three searches. Scores 0, 0.5, 3, 7 and 9 go in
    // as {0, 0.5}, then {3}, then {7, 9}.
    for (int pass = 0;; ++pass) {
        std::optional<float> lowest;
        for (size_t k = 0; k < route.goalPoints.size(); ++k) {
            if (!tried[k] && (!lowest || route.goalPoints[k].score < *lowest)) lowest = route.goalPoints[k].score;
        }
        // Also the exit for a route without goal points: no search has run then, and `fail` keeps
        // the caller's value.
        if (!lowest) break;
        goals.clear();
        goalIndex.clear();
        for (size_t k = 0; k < route.goalPoints.size(); ++k) {
            if (tried[k] || !(pass >= 2 || route.goalPoints[k].score <= *lowest + 1)) continue;
            goals.push_back({route.goalPoints[k].x, route.goalPoints[k].y, 0});
            goalIndex.push_back(k);
            tried[k] = 1;
        }
        if (planner->plan(person.x, person.y, person.level, route.goalLevel, goals, result, fail)) {
            found = true;
            // result.goalIndex counts within the batch, and goalIndex leads back to goalPoints. In
            // the second batch of the example above, index 0 stands for goal 2.
            reached = goalIndex[size_t(result.goalIndex)];
            break;
        }
    }
    if (!found) {
        reportFailure(vm, person, route, *planner, fail);
        route.reachedA = -1;
        person.routingState = 0;
        return false;
    }

    route.steps.clear();
    // Where the walker stands before the next point, updated at the loop's end. Portal and wait
    // steps are placed here, on the near side.
    float cx = person.x, cy = person.y;
    int clevel = person.level;
    const std::vector<PlannerPortal>& portals = planner->portals();
    for (const PlanPoint& point : result.points) {
        RouteStep walk;
        walk.x = point.x, walk.y = point.y, walk.level = point.level;
        if (point.portal >= 0 && size_t(point.portal) < portals.size()) {
            const PlannerPortal& portal = portals[size_t(point.portal)];
            // The crossing goes from a to b when the walker is at least as near to a as to b and
            // on a's level. The level decides when the two ends lie almost above each other.
            const bool aToB = std::hypot(cx - portal.ax, cy - portal.ay) <= std::hypot(cx - portal.bx, cy - portal.by) &&
                              clevel == portal.levelA;
            PortalObject record;
            if (vm.routing.objectPortals && person.isPerson()) {
                record = resolvePortalObject(vm, *planner, size_t(point.portal), aToB, person);
            }
            if (record.found) {
                RouteStep step;
                step.x = cx, step.y = cy, step.level = clevel;
                step.facing = directionTo(cx, cy, point.x, point.y);
                step.portalFrom = record.from;
                step.portalTreeOwner = record.treeOwner;
                step.portalArgs = record.args;
                step.portalObject = portal.doorwayIndex >= 0 ? record.from : 0;
                route.steps.push_back(step);
            }
            if (portal.rampIndex >= 0 && vm.walkMap && size_t(portal.rampIndex) < vm.walkMap->ramps().size()) {
                // Taken after the portal step was added, so the inPortal mark below covers just
                // the stair steps, neither that step nor the walk step that follows them.
                const size_t first = route.steps.size();
                addStairSteps(vm, person, vm.walkMap->ramps()[size_t(portal.rampIndex)], clevel < point.level, route);
                if (record.found) {
                    for (size_t k = first; k < route.steps.size(); ++k) route.steps[k].inPortal = 1;
                }
            } else if (!record.found && portal.doorwayIndex >= 0 && vm.walkMap &&
                       size_t(portal.doorwayIndex) < vm.walkMap->doorways().size()) {
                // With a doorway but no portal object found, the walker waits on the near side
                // while the door opens, then walks through. Both steps name the door.
                const int16_t door = doorObjectAt(vm, vm.walkMap->doorways()[size_t(portal.doorwayIndex)]);
                RouteStep wait;
                wait.x = cx, wait.y = cy, wait.level = clevel;
                wait.phaseCount = doorOpenWait(vm);
                wait.facing = directionTo(cx, cy, point.x, point.y);
                wait.portalObject = door;
                route.steps.push_back(wait);
                walk.portalObject = door;
            }
        }
        route.steps.push_back(walk);
        cx = point.x, cy = point.y, clevel = point.level;
    }

    // These lists run parallel to goalPoints but may be shorter; a missing entry gives facing -1
    // and list values 0.
    route.targetFacing = reached < route.goalFacings.size() ? route.goalFacings[reached] : -1;
    route.reachedA = reached < route.goalListA.size() ? route.goalListA[reached] : 0;
    route.reachedB = reached < route.goalListB.size() ? route.goalListB[reached] : 0;
    addTurnSteps(vm, person, route, person.isPerson() && person.data[data::Container] == 0 && person.routingOverride == 0);
    ++route.planStamp;
    person.routingState = 1;
    if (const std::optional<long long> debug = env::number("QVT_PLAN_DEBUG"); debug && *debug >= 3) {
        std::string line = "t" + std::to_string(vm.clock.tickCount) + " way of " + std::to_string(person.id);
        char text[96];
        std::snprintf(text, sizeof text, " from (%.2f, %.2f, %d):", double(person.x), double(person.y),
                      int(person.level));
        line += text;
        for (const PlanPoint& point : result.points) {
            std::snprintf(text, sizeof text, " (%.2f, %.2f, %d%s)", point.x, point.y, point.level,
                          point.portal >= 0 ? " portal" : "");
            line += text;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return true;
}

}  // namespace routing_internal

}  // namespace qvt::vm
