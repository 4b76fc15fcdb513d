/*
 * Drives a person along a planned route as an instruction that runs again until it ends.
 * routePrimitive wraps driveRoute, which starts a route or continues the one its frame owns;
 * followRoute answers 0 to yield, 1 for arrival, 2 for failure, 3 for a pushed tree. A pushed tree
 * interrupts the pass, so pending work is held in the Route's flags and the frame's routeStage,
 * routeResult and feedbackCalled, and its answer is taken from the thread next time. routeBlocked
 * settles meetings with blockers. A route begun inside a pushed tree suspends the outer one until
 * it ends.
 */
#include "vm/routing/route_follow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "vm/code_library.h"
#include "vm/routing/loco_clips.h"
#include "vm/routing/loco_curve.h"
#include "vm/routing/loco_step_choice.h"
#include "vm/routing/loco_tables.h"
#include "vm/routing/look_ahead.h"
#include "vm/routing/placement_services.h"
#include "vm/routing/routing.h"
#include "vm/routing/step_aside.h"
#include "vm/thread.h"
#include "vm/vm.h"
#include "vm/vm_error.h"

namespace qvt::vm {

using routing_internal::LocoKind;

namespace {

// These index the data behind the person pointer, not the object's own data that holds Facing and
// Container, so a write needs a test of that pointer first.
constexpr int kSlotNumberData = 37;
constexpr int kGoalValueData = 38;
constexpr int kRoutingData = 39;
constexpr int kRouteResultData = 62;
constexpr float kWaitDistance = 1.25f;

bool debugBlock() {
    // The environment is asked once, at the first call; a later change of the variable has no
    // effect.
    static const bool on = env::isSet("QVT_DEBUG_BLOCK");
    return on;
}

unsigned long long tickOf(const VM& vm) { return static_cast<unsigned long long>(vm.clock.tickCount); }

// The route sub-tree frames below `depth` (frames 0 .. depth - 1).
size_t subTreesBelow(const Thread& thread, size_t depth) {
    size_t count = 0;
    for (size_t i = 0; i < std::min(depth, thread.frames.size()); ++i) count += thread.frames[i].routeSubTree ? 1 : 0;
    return count;
}

// True only while no frame, the running one included, was pushed by a route. The start, end,
// blocked and failure feedback trees are held to this case, so a route inside one of them cannot
// call them up again.
bool outermost(const Context& c) { return subTreesBelow(c.thread, c.thread.frames.size()) == 0; }

// The value a called tree returned, and its flag cleared; none when no tree returned.
std::optional<bool> takeReturn(Thread& thread) {
    // There are three outcomes: none, false and true. Callers that judge the answer let none pass
    // like true, and clearing the flag keeps one answer from being read twice.
    if (!thread.pendingResultFlag) return std::nullopt;
    thread.pendingResultFlag = 0;
    return thread.pendingResult != 0;
}

void setResultCode(Object& person, int16_t code) {
    if (person.person) person.person->data[kRouteResultData] = code;
}

// ownerDepth counts the frames up to and including the owner, so it equals the stack size only
// while the owner is on top. Tree and instruction are compared too, because another frame can
// stand at the same depth later.
bool ownedHere(const Context& c, const Route& route) {
    return route.ownerDepth == c.thread.frames.size() && route.ownerTree == c.frame.tree &&
           route.ownerInstruction == c.frame.instructionIndex;
}

void clearUseData(Object& object) {
    object.data[data::Container] = 0;
    object.data[data::ContainerSlot] = -1;
}

// The frame can be marked only after callTree has put it on top of the stack. subTreesBelow counts
// routeSubTree, so a tree pushed for a route without it would pass for the outermost level.
Frame& pushReported(Context& c, int16_t codeOwner, uint16_t tree, int16_t stackObject, std::span<const int16_t> args) {
    c.vm.callTree(c.thread, codeOwner, tree, args);
    Frame& frame = c.thread.frames.back();
    frame.stackObject = stackObject;
    frame.resultToThread = 1;
    frame.routeSubTree = true;
    return frame;
}

// Calls the person's function-table entry with the arguments; false when it has none.
bool callPersonTree(Context& c, Object& person, int entry, int16_t stackObject, std::span<const int16_t> args) {
    const uint16_t tree = c.vm.functionTree(person, entry);
    if (tree == 0) return false;
    pushReported(c, person.id, tree, stackObject, args);
    return true;
}

// An object that is missing from the plan's list counts as moved, since the plan cannot have
// allowed for it.
bool standsElsewhere(const Route& route, const Object& object) {
    for (const ObstaclePosition& at : route.obstaclePositions) {
        if (at.id == object.id) return std::fabs(at.x - object.x) > 0.001f || std::fabs(at.y - object.y) > 0.001f;
    }
    return true;
}

// A copy of the route planned again from where the person stands; its steps, stamp and
// obstacle positions taken over on success.
int replan(VM& vm, Object& person, Route& route, bool inPlace, int16_t& code) {
    // Here a detour is given up: its marks go before the copy is made, so the planner sees an
    // ordinary route.
    if (inPlace) {
        route.makingWay = 0;
        route.wayFor = 0;
        route.blocker = 0;
        route.waitCounter = 0;
    }
    // Planning works on a copy, so a failure, answered with 2 and a code, leaves the old steps in
    // place. On success the locomotion step and the arrived flag are reset, because they belong to
    // the old walk.
    Route copy = route;
    RouteFail fail = 0;
    if (!routing_internal::planRoute(vm, person, copy, fail)) {
        code = int16_t(fail);
        return 2;
    }
    route.steps = std::move(copy.steps);
    // A new stamp is what lets runGoalCheck run again: it stays quiet while checkPlanStamp equals
    // planStamp.
    route.planStamp = copy.planStamp;
    route.obstaclePositions = std::move(copy.obstaclePositions);
    route.targetFacing = copy.targetFacing;
    route.loco = {};
    route.arrived = 0;
    return 0;
}

// Gets the person out of the blocker's way: a plan to the places of the blocker's mode-2
// step-aside slot. -1 when the locomotion layer offers none.
int makeWay(VM& vm, Object& person, Route& route, Object& blocker, int16_t& code) {
    if (!routing_internal::inWorld(person) || !routing_internal::inWorld(blocker)) return -1;
    int direction = -1;
    const std::optional<SlotEntry> slot = routing_internal::stepAsideSlot(blocker, person, 2, direction);
    if (!slot) return -1;
    const RouteGoals goals = vm.routeGoals(*slot, blocker, true, person.id);
    if (goals.goals.empty()) return -1;
    // Set before planning and kept if that fails, so the last branch of routeBlocked does not try
    // to make way again.
    route.madeWay = 1;
    route.blocker = 0;
    route.waitCounter = 0;
    Route copy = route;
    copy.goalPoints.clear();
    copy.goalFacings.clear();
    copy.goalLevel = goals.level;
    for (const RouteGoal& goal : goals.goals) {
        copy.goalPoints.push_back({goal.x, goal.y, goal.score});
        copy.goalFacings.push_back(goal.facing);
    }
    RouteFail fail = 0;
    const bool planned = routing_internal::planRoute(vm, person, copy, fail);
    if (debugBlock()) {
        std::fprintf(stderr, "t%llu %d gets out of %d's way: %zu places%s\n", tickOf(vm), person.id, blocker.id,
                     goals.goals.size(), planned ? "" : ", no way: plans again");
    }
    // With no way to those places the person plans for its real goal instead. Passing on replan's
    // answer, not -1, tells routeBlocked that the block has been dealt with.
    if (!planned) return replan(vm, person, route, false, code);
    // Only the steps are taken from the copy. The goals in route remain the real ones, and
    // followRoute plans toward them again once the detour's steps run out.
    route.steps = std::move(copy.steps);
    route.loco = {};
    route.arrived = 0;
    route.makingWay = 1;
    // Lets the other person see, in its own routeBlocked, that this one is already getting out of
    // its way.
    route.wayFor = blocker.id;
    return 0;
}

// A block met during a detour only ends the detour. Otherwise the Route Blocked tree decides:
// followRoute reads its answer through replanAfterBlocked, failing on false and planning again if
// not. Where the tree may not or cannot be called, the route fails now.
int blockedTree(Context& c, Object& person, Route& route, Object& blocker, int16_t& code) {
    if (route.makingWay) return replan(c.vm, person, route, true, code);
    if (outermost(c) && blocker.person) {
        const int16_t args[] = {blocker.person->data[109], blocker.person->data[110], route.target, 0};
        if (callTreeByName(c, "CT - Route Blocked", blocker.id, args)) {
            route.moving = 1;
            route.replanAfterBlocked = 1;
            return 3;
        }
    }
    code = route_fail::Blocked;
    return 2;
}

// Counts one block more and has followRoute plan again after the tree, whose answer is not used.
// If the tree cannot be called, the flag is taken back and the planning happens in this pass.
int blockedAnimation(Context& c, Object& person, Route& route, Object& blocker, int16_t& code) {
    route.replanAfterAnimation = 1;
    ++route.blockCount;
    const int16_t args[] = {blocker.id};
    if (callTreeByName(c, "CT - Route Blocked Animation", blocker.id, args)) return 3;
    route.replanAfterAnimation = 0;
    return replan(c.vm, person, route, false, code);
}

}  // namespace

// Called in place of applying the step, so the person stays where it is. First comes a goal check,
// then a wait already under way, and then the count of repeated blocks, which picks the reaction.
// The answers are those of followRoute, with code set along with 2.
int routing_internal::routeBlocked(Context& c, Object& person, Route& route, Object& blocker, float d,
                                   std::optional<bool> returned, int16_t& code) {
    VM& vm = c.vm;
    route.moving = 1;
    // A wait belongs to one blocker; another one must not inherit the time already spent.
    if (route.blocker != blocker.id) route.waitCounter = 0;
    route.blocker = blocker.id;

    if (route.waitCounter == 0 && route.checkState != 2 && !route.makingWay &&
        route.checkStamp != vm.clock.tickCount + 1) {
        // The tick is stored plus one so that 0 can mean no check yet, even for a check made at
        // tick 0. The stamp also keeps this check to one per tick.
        route.checkStamp = vm.clock.tickCount + 1;
        route.checkPlanStamp = route.planStamp;
        route.checkRoom = int16_t(person.data[data::RoomNumber]);
        route.checkLevel = person.level;
        const int16_t args[] = {route.target, blocker.id, 0, 0};
        if (callPersonTree(c, person, route_tree::GoalCheck, route.target, args)) {
            route.checkMode = 3;
            return 3;
        }
    }

    if (route.waitCounter > 0) {
        ++route.waitCounter;
        // Once the blocker is more than 1.25 away, the wait gives way to a new plan.
        if (d > kWaitDistance || route.mayWait == 0) return replan(vm, person, route, false, code);
        const int limit = (blocker.data[data::Flags] & 0x40) ? 420 : kPortalWaitLimit;
        if (route.waitCounter >= limit) {
            // At the limit only the counter is reset. With the same blocker still there, the next
            // pass no longer enters this branch and reaches the block count below.
            route.waitCounter = 0;
            return 0;
        }
        // An answer in hand means that a tree has just ended, so this pass yields instead of
        // pushing the next one at once.
        if (!returned) {
            // A closer blocker gives a larger number: at a distance of 0.75 it is 0.5 * 24 = 12,
            // and at 1.25 the 0 is raised to 1.
            const int16_t ticks = int16_t(std::max(1, int((kWaitDistance - d) * 24)));
            const int16_t args[] = {blocker.id, ticks};
            if (callTreeByName(c, "CT - Route Waiting Animation", blocker.id, args)) {
                // The ticks given to the tree are added in advance, because no pass comes through
                // here while it runs: a counter of 2 with 12 ticks becomes 14.
                route.waitCounter += ticks;
                return 3;
            }
        }
        return 0;
    }

    // Looks for the person's own entry among the positions recorded with the plan; without one it
    // counts as not having moved. A distance of 0.25 or more from there is taken as progress.
    const bool stoodElsewhere = [&] {
        for (const ObstaclePosition& at : route.obstaclePositions) {
            if (at.id == person.id) return std::hypot(at.x - person.x, at.y - person.y) >= 0.25f;
        }
        return false;
    }();
    // The condition covers the whole "or": a different blocker or progress since the plan gives 1,
    // otherwise the count rises. Only repeated blocks by one blocker near one spot lead to the
    // stronger reactions.
    route.blockCount = route.lastBlocker != blocker.id || stoodElsewhere ? 1 : route.blockCount + 1;
    route.lastBlocker = blocker.id;
    const bool blockerRouting = blocker.routeActive && blocker.route.has_value();
    if (debugBlock()) {
        std::fprintf(stderr, "t%llu %d blocked by %d (%s, its blocker %d) counter %d at (%.2f,%.2f) it (%.2f,%.2f)\n",
                     tickOf(vm), person.id, blocker.id, blockerRouting ? "routing" : "standing",
                     blockerRouting ? blocker.route->blocker : 0, route.blockCount, double(person.x), double(person.y),
                     double(blocker.x), double(blocker.y));
    }
    const size_t depth = 1 + subTreesBelow(c.thread, size_t(route.ownerDepth > 0 ? route.ownerDepth - 1 : 0));
    // Tells whether the plan is out of date about the blocker. Where it is not, the branches below
    // pass over planning again, which would start from the same facts about it.
    const bool moved = standsElsewhere(route, blocker);

    // Something that is not a person ends the route here, or only the detour if the person was
    // making way.
    if (!blocker.person) {
        if (route.makingWay) return replan(vm, person, route, true, code);
        code = route_fail::PortalBusy;
        return 2;
    }
    // A tree pushed for a block can route and be blocked itself; from depth 3 on the route fails
    // outright instead of pushing yet another.
    if (depth >= 3) {
        code = route_fail::Blocked;
        return 2;
    }
    // Mutual: it is blocked by this person, or already makes way for it (which cleared its
    // blocker).
    const bool mutual = blockerRouting && (blocker.route->blocker == person.id ||
                                           (blocker.route->makingWay && blocker.route->wayFor == person.id));
    if (mutual) {
        const Route& theirs = *blocker.route;
        // Making way is tried at counts 1 and 2 and not from within a detour, so two persons do
        // not keep stepping aside for each other. A -1 falls through to the reactions below.
        if (depth == 1 && !route.makingWay && route.blockCount < 3) {
            const int made = makeWay(vm, person, route, blocker, code);
            if (made >= 0) return made;
        }
        if (theirs.makingWay && theirs.wayFor == person.id) {
            // Cancels the increment in blockedAnimation: with the other already giving way, this
            // meeting is counted once and not twice.
            --route.blockCount;
            return blockedAnimation(c, person, route, blocker, code);
        }
        if (route.blockCount <= 4) {
            return moved ? replan(vm, person, route, false, code) : blockedAnimation(c, person, route, blocker, code);
        }
        return blockedTree(c, person, route, blocker, code);
    }
    if (blockerRouting) {
        // blockedAnimation raises the 1 to 2, so if the same blocker is met again without the
        // count restarting, it arrives here as 3 and goes to blockedTree.
        if (route.blockCount == 1) return blockedAnimation(c, person, route, blocker, code);
        if (route.blockCount == 2 && moved) return replan(vm, person, route, false, code);
        return blockedTree(c, person, route, blocker, code);
    }
    // For a person that stands still, the first block leads to a new plan if the old one had it in
    // another place. Asking it to step aside comes only when that has not helped or does not
    // apply.
    if (route.blockCount <= 1 && moved) return replan(vm, person, route, false, code);
    if (route.blockCount > 3 || route.mayWait != 0) return blockedTree(c, person, route, blocker, code);
    if (routing_internal::askToStepAside(vm, person, route, blocker)) {
        // Starting at 1 and not 0 sends the next pass into the waiting branch above; with 0 the
        // same blocker would be counted as a further block.
        route.waitCounter = 1;
        const int16_t args[] = {blocker.id};
        return callTreeByName(c, "CT - Route Ask To Move Animation", blocker.id, args) ? 3 : 0;
    }
    if (!route.mayWait && !route.madeWay) {
        const int made = makeWay(vm, person, route, blocker, code);
        if (made >= 0) return made;
    }
    return blockedTree(c, person, route, blocker, code);
}

namespace {

// The goal check once the person comes within 2 of the end of its walk, then the approach
// check with the marker ahead of it.
bool runGoalCheck(Context& c, Object& person, Route& route) {
    // One check per plan: the stamps are equal once it has been made, and a checkStamp of 0 marks
    // a route that has had none.
    if (route.checkPlanStamp == route.planStamp && route.checkStamp != 0) return false;
    if (route.makingWay || lengthAhead(person, route) > 2.0f) return false;
    // Written before the call, so a person without this tree is not asked again until the next
    // plan. routeBlocked writes the same stamps, so a check made there counts here too.
    route.checkStamp = c.vm.clock.tickCount + 1;
    route.checkPlanStamp = route.planStamp;
    const int16_t args[] = {route.target, 0, 0, 0};
    if (!callPersonTree(c, person, route_tree::GoalCheck, route.target, args)) return false;
    route.checkMode = 1;
    return true;
}

bool runApproachCheck(Context& c, Object& person, Route& route) {
    if (c.vm.functionTree(person, route_tree::ApproachCheck) == 0) return false;
    const int16_t marker = routeAheadMarker(c.vm, person, route);
    const int16_t args[] = {route.target, marker, 0, 0};
    // With no marker ahead, the target takes its place as the stack object, while the argument
    // still carries the 0.
    if (!callPersonTree(c, person, route_tree::ApproachCheck, marker != 0 ? marker : route.target, args)) return false;
    route.checkMode = 2;
    return true;
}

bool usedByOther(VM& vm, int16_t object, const Object& person) {
    for (int16_t id : vm.persons()) {
        const Object* other = vm.objectById(id);
        // The person's own links are passed over, so it does not wait for itself at a portal it is
        // already using.
        if (!other || other->id == person.id || !other->person) continue;
        for (const ObjectUseLink& link : other->person->useLinks) {
            if (link.object == object) return true;
        }
    }
    return false;
}

void dropFirstStep(Route& route) {
    if (!route.steps.empty()) route.steps.erase(route.steps.begin());
}

bool phaseFollows(const Route& route) { return !route.steps.empty() && route.steps.front().phaseCount > 0; }

void endPhase(Object& person, Route& route) {
    // When another phase follows directly, the old animation stays until that step overwrites it;
    // clearing it here would leave none in between.
    if (phaseFollows(route)) return;
    route.animation.clear();
    route.phaseCount = route.phaseLeft = route.phaseArg1 = route.phaseArg2 = 0;
    route.phaseSpeed = 0;
    (void)person;
}

// Moves the person straight toward (x, y) by at most its walk speed; true when it is there.
bool moveToward(VM& vm, Object& person, float x, float y, int level) {
    const float speed = vm.locomotionSpeed(person);
    const float dx = x - person.x, dy = y - person.y;
    const float distance = std::hypot(dx, dy);
    // The last stretch is never overshot: at speed 0.1 and distance 0.25 two calls leave 0.15 and
    // 0.05, and the third lands exactly on the point and answers true. Until then the person keeps
    // its own level.
    if (distance > speed && distance > 0) {
        const int direction = dirOfVector(dx, dy);
        if (direction >= 0) person.data[data::Facing] = int16_t(direction);
        vm.placeObjectAt(person, person.x + dx / distance * speed, person.y + dy / distance * speed, person.level);
        return false;
    }
    vm.placeObjectAt(person, x, y, level);
    return true;
}

// The walk: look-ahead, step, blocker test and the step applied; -1 when the walk goes
// on without a blocker, else the follower's result.
int walkLeadingPoints(Context& c, Object& person, Route& route, std::optional<bool> returned, int16_t& code) {
    VM& vm = c.vm;
    vm.releasePendingUsesOnce();
    vm.forgetStepAsideRequests(person);
    const routing_internal::PersonAhead ahead = routing_internal::personAhead(vm, person, route);
    if (ahead.id != 0 && debugBlock()) std::fprintf(stderr, "t%llu %d halts for %d\n", tickOf(vm), person.id, ahead.id);
    const routing_internal::LocoStep step = routing_internal::locoStep(vm, person, route, ahead.id, ahead.distance - 0.1f);
    const int16_t blockerId =
        routing_internal::blockerAt(vm, person, route, step.rootX, step.rootY, int(step.level));
    Object* blocker = blockerId != 0 ? vm.objectById(blockerId) : nullptr;
    // The planner keeps a walker's centre out of the objects it planned around, closer than
    // the walker's own footprint: an object that stands where it stood at the plan is
    // passed as planned.
    if (blocker && !blocker->person && !standsElsewhere(route, *blocker)) blocker = nullptr;
    if (blocker) {
        if (debugBlock()) {
            std::fprintf(stderr, "t%llu %d step into %d%s at (%.2f, %.2f, %d)\n", tickOf(vm), person.id, blockerId,
                         blocker->person ? " (person)" : "", double(step.rootX), double(step.rootY), int(step.level));
        }
        // The step is dropped and not shortened: with a blocker in its way, the person is not
        // moved by applyLocoStep in this pass.
        return routing_internal::routeBlocked(c, person, route, *blocker,
                                              std::hypot(blocker->x - person.x, blocker->y - person.y), returned, code);
    }
    // A free step ends the block, so the next wait starts from 0. blockCount and lastBlocker are
    // kept, which lets a second meeting with the same blocker still raise the count.
    route.blocker = 0;
    route.waitCounter = 0;
    route.checkState = 0;
    route.moving = 0;
    vm.applyLocoStep(person, route, step);
    return -1;
}

bool walkRunning(const Route& route) {
    if (!leadingWalkPoints(route).empty()) return true;
    const routing_internal::LocoStep& loco = route.loco;
    // A start or stop can outlast the last walk point. Without this test followRoute would reset
    // the locomotion step in the middle of it.
    return loco.started && !route.arrived && (loco.kind == LocoKind::Start || loco.kind == LocoKind::Stop);
}

}  // namespace

// A global tree goes before one of the same name in the semi-global group of the thread's object.
// Either way it runs for the thread's object, and false lets the caller fall back on something
// else.
bool callTreeByName(Context& c, std::string_view name, int16_t stackObject, std::span<const int16_t> args) {
    std::optional<uint16_t> tree = c.vm.library.treeByName(kGlobalGroup, name);
    if (!tree) {
        if (const Object* me = c.vm.objectById(c.thread.objectId)) tree = c.vm.library.treeByName(me->semiGlobalGroup, name);
    }
    if (!tree) return false;
    pushReported(c, c.thread.objectId, *tree, stackObject, args);
    return true;
}

// The stage tells the next driveRoute pass what has ended: 1 for an arrival, whose tree may still
// refuse, 2 for a failure whose code waits in routeResult. On false no tree was pushed, and the
// caller has to finish by itself.
bool callRouteEndTree(Context& c, uint8_t stage, int16_t a, int16_t b) {
    Object* person = c.vm.objectById(c.thread.objectId);
    if (!person || !person->person || subTreesBelow(c.thread, c.thread.frames.size()) != 0) return false;
    Frame& frame = c.frame;
    const int16_t args[] = {a, b, 0, 0};
    if (!callPersonTree(c, *person, route_tree::RouteEnd, 0, args)) return false;
    frame.routeStage = stage;
    return true;
}

void suspendRoute(Context& c, Object& person, size_t depth) {
    // Only a route of a frame further down that still stands at the same instruction is worth
    // keeping. With a depth of 3, a route of depth 2 is looked up in frame 1; one of depth 3 is a
    // leftover of this frame and is dropped.
    if (person.route && person.route->ownerDepth > 0 && person.route->ownerDepth < depth) {
        const size_t index = size_t(person.route->ownerDepth - 1);
        const Frame& owner = c.thread.frames[index];
        if (owner.tree == person.route->ownerTree && owner.instructionIndex == person.route->ownerInstruction) {
            Route suspended = std::move(*person.route);
            suspended.suspendedX = person.x;
            suspended.suspendedY = person.y;
            suspended.suspendedLevel = person.level;
            person.walker.suspendedRoutes.push_back(std::move(suspended));
        }
    }
    person.route.reset();
}

void resumeSuspendedRoute(Context& c, Object& person) {
    person.route.reset();
    person.routeActive = false;
    std::vector<Route>& stack = person.walker.suspendedRoutes;
    // Takes the innermost suspended route whose frame still waits at its instruction; those above
    // it whose frame is gone or has moved on are discarded. If none fits, the person is left
    // without a route.
    while (!stack.empty()) {
        Route route = std::move(stack.back());
        stack.pop_back();
        if (route.ownerDepth == 0 || route.ownerDepth > c.thread.frames.size()) continue;
        const Frame& owner = c.thread.frames[size_t(route.ownerDepth - 1)];
        if (owner.tree != route.ownerTree || owner.instructionIndex != route.ownerInstruction) continue;
        route.resumed = 1;
        person.route = std::move(route);
        person.routeActive = true;
        return;
    }
}

Exit reportRouteFailure(Context& c, int16_t code, int16_t blocker, bool feedback, bool endTree) {
    VM& vm = c.vm;
    Object& person = c.threadObject();
    if (env::isSet("QVT_ROUTE_FAILS")) {
        std::fprintf(stderr, "t%llu route of %d failed with %d in \"%s\" #%u op %02X (stack object %d) at (%.2f, %.2f, %d)\n",
                     tickOf(vm), person.id, code, c.frame.tree ? c.frame.tree->name.c_str() : "",
                     unsigned(c.frame.instructionIndex), unsigned(c.instruction.opcode), c.frame.stackObject,
                     double(person.x), double(person.y), int(person.level));
        if (env::isSet("QVT_ROUTE_FAILS_TREE")) {
            std::fprintf(stderr, "  in %08X:%04X operand", unsigned(c.frame.group), unsigned(c.frame.treeId));
            for (size_t i = 0; i < 8; ++i) std::fprintf(stderr, " %02X", unsigned(c.operandByte(i)));
            std::fprintf(stderr, "\n");
        }
        if (env::isSet("QVT_ROUTE_FAILS_NEAR")) {
            for (const Object* other : vm.objectTable) {
                if (!other || other == &person || !routing_internal::inWorld(*other) || other->level != person.level) continue;
                if (std::fabs(other->x - person.x) >= 4.6f || std::fabs(other->y - person.y) >= 2.6f) continue;
                if (!other->plannerBlocking()) continue;
                std::fprintf(stderr, "  near: %d %s at (%.2f, %.2f) flags %X layers %X h %X p %X w %X%s%s\n", other->id,
                             other->name().c_str(), double(other->x), double(other->y), unsigned(uint16_t(other->data[data::Flags])),
                             unsigned(uint16_t(other->data[40])), unsigned(uint16_t(other->data[41])),
                             unsigned(uint16_t(other->data[42])), unsigned(uint16_t(other->data[43])),
                             other->person ? " person" : "", other->plannerBlocking() ? " blocks" : "");
            }
        }
    }
    // In the result data 0 stands for success, so a failure has to carry another value.
    if (code == 0) code = 1;
    // This replaces person.route, so the failed route's blocker and feedback wish must have been
    // read before and passed in.
    resumeSuspendedRoute(c, person);
    c.frame.routeResult = code;
    if (feedback && outermost(c)) {
        const int16_t args[] = {code, blocker, 1, 0};
        if (callTreeByName(c, "CT - Route Failure Feedback", c.frame.stackObject, args)) {
            // At stage 0 driveRoute would call the RouteEnd tree when the feedback returns; 3
            // makes it finish with False straight away.
            if (!endTree) c.frame.routeStage = 3;
            return Exit::Pushed;
        }
    }
    if (endTree && callRouteEndTree(c, 2, code, 0)) return Exit::Pushed;
    c.frame.routeResult = -1;
    c.frame.routeStage = 0;
    setResultCode(person, code);
    return Exit::False;
}

// One pass; person.route must be set. Trees that have ended are settled first, then come portals,
// planning again, the walk, the phases and the arrival. A block that finishes the pass returns, so
// the later ones can count on its flag being clear.
int followRoute(Context& c, Object& person, int16_t& code) {
    VM& vm = c.vm;
    Route& route = *person.route;
    person.routeActive = true;  // a resumed route after a nested one's locomotion reset
    if (person.interactionCancelled()) {
        code = route_fail::Cancelled;
        return 2;
    }
    // Taken once, before the flags are looked at: whichever of them is set tells which tree the
    // answer belongs to.
    const std::optional<bool> returned = takeReturn(c.thread);
    // The mode is cleared before it is used, so one answer settles one check. After a passed goal
    // check of mode 1, the approach check follows in the same pass.
    if (route.checkMode != 0) {
        const int mode = route.checkMode;
        route.checkMode = 0;
        if (returned && !*returned) {
            code = mode == 2 ? route_fail::CheckFailed : route_fail::GoalCheckFalse;
            return 2;
        }
        if (mode == 3) route.checkState = 1;
        if (mode == 1 && runApproachCheck(c, person, route)) return 3;
    }
    if (route.resumed) {
        route.resumed = 0;
        // The nested route may have left the person elsewhere, and the steps start from the old
        // spot. Unless it is back within 0.001 on the same level, the way is planned again and the
        // pass goes on with the new steps.
        if (std::hypot(person.x - route.suspendedX, person.y - route.suspendedY) > 0.001f ||
            person.level != route.suspendedLevel) {
            route.blocker = 0;
            route.waitCounter = 0;
            route.moving = 0;
            if (replan(vm, person, route, false, code) == 2) return 2;
        }
    }
    if (route.portalActive) {
        route.portalActive = 0;
        route.moving = 0;
        route.waitCounter = 0;
        // First the portal step goes, then the points marked inPortal behind it: from portal,
        // inPortal, inPortal, walk only the walk point remains. The phases of a passage keep their
        // container data until the last one ends.
        dropFirstStep(route);
        if (returned && !*returned) {
            code = route_fail::CheckFailed;
            return 2;
        }
        while (!route.steps.empty() && route.steps.front().inPortal) dropFirstStep(route);
        if (!phaseFollows(route)) {
            clearUseData(person);
            endPhase(person, route);
        }
    }
    if (!route.steps.empty() && route.steps.front().portalTreeOwner != 0 && route.steps.front().phaseCount == 0) {
        const RouteStep step = route.steps.front();
        // Farther away than one pass of walking, the person first goes straight to the spot.
        // Within that distance it is set down exactly there, so the portal tree starts from the
        // planned place and facing.
        if (std::hypot(step.x - person.x, step.y - person.y) > vm.locomotionSpeed(person)) {
            moveToward(vm, person, step.x, step.y, step.level);
            route.moving = 0;
            return 0;
        }
        vm.placeObjectAt(person, step.x, step.y, step.level);
        person.data[data::Facing] = int16_t(step.facing & 7);
        const Object* portal = vm.objectById(step.portalFrom);
        const Object* owner = vm.objectById(step.portalTreeOwner);
        const uint16_t tree = owner ? vm.functionTree(*owner, route_tree::Portal) : 0;
        // A portal or tree that no longer exists does not fail the route; the next pass goes on
        // with the steps behind it.
        if (!portal || tree == 0) {
            dropFirstStep(route);
            return 0;
        }
        if (usedByOther(vm, portal->id, person)) {
            route.moving = 1;
            // Counted before the comparison, so from 0 there are kPortalWaitLimit passes that
            // yield, and the next one fails.
            if (++route.waitCounter <= kPortalWaitLimit) return 0;
            code = route_fail::PortalBusy;
            return 2;
        }
        std::vector<int16_t> args(step.portalArgs.begin(), step.portalArgs.end());
        pushReported(c, owner->id, tree, portal->id, args);
        // The step stays at the front while the tree runs; this flag makes the next pass drop it.
        route.portalActive = 1;
        route.moving = 1;
        return 3;
    }
    if (route.replanAfterBlocked) {
        route.replanAfterBlocked = 0;
        // Here the answer counts, unlike that of the animation below: false gives up the route.
        if (returned && !*returned) {
            code = route_fail::Blocked;
            return 2;
        }
        route.blocker = 0;
        route.waitCounter = 0;
        return replan(vm, person, route, false, code);
    }
    if (route.replanAfterAnimation) {
        route.replanAfterAnimation = 0;
        route.blocker = 0;
        route.waitCounter = 0;
        return replan(vm, person, route, false, code);
    }

    if (walkRunning(route)) {
        if (runGoalCheck(c, person, route)) return 3;
        const int walked = walkLeadingPoints(c, person, route, returned, code);
        if (walked >= 0) return walked;
        if (route.arrived) {
            route.arrived = 0;
            route.loco = {};
        }
        return 0;
    }
    route.loco = {};

    // Door passages, phase steps and the end of the route.
    route.blocker = 0;
    route.waitCounter = 0;
    route.checkState = 0;
    route.moving = 0;
    if (!route.steps.empty()) {
        RouteStep& step = route.steps.front();
        if (step.phaseCount > 0) {
            // A phaseLeft of 0 means the step has not begun. The loading pass already counts down:
            // with a phaseCount of 3 the passes leave 2, 1 and 0, and the third drops the step.
            if (route.phaseLeft == 0) {
                vm.placeObjectAt(person, step.x, step.y, step.level);
                person.data[data::Facing] = int16_t(step.facing & 7);
                route.animation = step.animation;
                route.phaseCount = step.phaseCount;
                route.phaseSpeed = step.phaseSpeed;
                route.phaseArg1 = step.phaseArg1;
                route.phaseArg2 = step.phaseArg2;
                route.phaseLeft = step.phaseCount;
            }
            if (--route.phaseLeft <= 0) {
                route.phaseLeft = 0;
                dropFirstStep(route);
                endPhase(person, route);
            }
            return 0;
        }
        // A walk through a doorway: straight at walk speed.
        if (moveToward(vm, person, step.x, step.y, step.level)) dropFirstStep(route);
        return 0;
    }
    // The steps that have run out were those of the detour, so this is no arrival; the way to the
    // real goal is planned now.
    if (route.makingWay) {
        route.makingWay = 0;
        route.wayFor = 0;
        return replan(vm, person, route, false, code);
    }
    if (route.targetFacing >= 0 && !route.turnDone) {
        // The arrival turn: a turn in place when the Tavi has one for it, else at once.
        route.turnDone = 1;
        // The turn is not played here but appended as a phase step, which the next passes run like
        // any other. With turnDone already set, the pass after it goes straight on to the arrival.
        const int turn = routing_internal::turnIndex(directionAngle(person.data[data::Facing] & 7),
                                                     directionAngle(route.targetFacing & 7));
        const std::optional<MotionAnimation> motion =
            turn != 0 ? motionAnimationFor(vm, person, "turnInPlace", turn) : std::nullopt;
        if (motion) {
            const std::optional<double> seconds = routing_internal::animationSeconds(vm, motion->name);
            const double ticks = seconds ? std::ceil(*seconds * vm.clock.tickRate) : 1.0;
            RouteStep step;
            step.x = person.x;
            step.y = person.y;
            step.level = person.level;
            step.facing = route.targetFacing & 7;
            step.animation = motion->name;
            // The negated comparison also catches NaN, which becomes 1 like a value below 1. A
            // 0.75 second animation at a tickRate of 20 gives 15 ticks; 600 is the ceiling.
            step.phaseCount = !(ticks >= 1) ? 1 : ticks > 600 ? 600 : int(ticks);
            route.steps.push_back(step);
            return 0;
        }
    }
    if (route.targetFacing >= 0) person.data[data::Facing] = int16_t(route.targetFacing & 7);
    // Replaces the route that the local reference points into, so nothing may use that reference
    // after this call.
    resumeSuspendedRoute(c, person);
    return 1;
}

Exit driveRoute(Context& c, int16_t target, const GoalSource& goalSource, bool feedback, int16_t slotNumber) {
    VM& vm = c.vm;
    Object& person = c.threadObject();
    Frame& frame = c.frame;
    if (frame.routeStage == 1) {
        const std::optional<bool> returned = takeReturn(c.thread);
        frame.routeStage = 0;
        // The arrival still fails if the RouteEnd tree returns false. That tree has just run, so
        // the report is told not to call it again.
        if (returned && !*returned) return reportRouteFailure(c, route_fail::RouteEndFalse, 0, feedback, false);
        setResultCode(person, 0);
        return Exit::True;
    }
    // A failure is being wound up. At stage 0 the feedback tree has ended and RouteEnd is still
    // due; at 2 or 3 nothing more is to be called. The ended tree's answer is taken only to clear
    // it.
    if (frame.routeResult != -1) {
        takeReturn(c.thread);
        const int16_t code = frame.routeResult;
        if (frame.routeStage == 0 && callRouteEndTree(c, 2, code, 0)) return Exit::Pushed;
        setResultCode(person, code);
        frame.routeResult = -1;
        frame.routeStage = 0;
        return Exit::False;
    }
    // Set after loading when the route cannot go on from where it was: the leftover answer and
    // route are dropped, and the code below plans afresh.
    if (frame.routeRestart) {
        frame.routeRestart = false;
        takeReturn(c.thread);
        person.route.reset();
        person.routeActive = false;
    }

    auto follow = [&]() -> Exit {
        int16_t code = 0;
        switch (followRoute(c, person, code)) {
            case 0: return Exit::Yield;
            case 1: {
                const int16_t value = person.person ? person.person->data[kGoalValueData] : 0;
                if (callRouteEndTree(c, 1, 0, value)) return Exit::Pushed;
                setResultCode(person, 0);
                return Exit::True;
            }
            case 2: {
                // Both values are copied first, since reportRouteFailure puts the suspended route
                // in place of this one.
                const int16_t blocker = person.route ? person.route->blocker : 0;
                const bool wanted = person.route ? person.route->feedback != 0 : feedback;
                return reportRouteFailure(c, code, blocker, wanted, true);
            }
            default: return Exit::Pushed;
        }
    };
    if (person.route && ownedHere(c, *person.route)) return follow();

    const size_t depth = c.thread.frames.size();
    suspendRoute(c, person, depth);
    if (!vm.walkMap) throw VMError("no world (positions need a lot)");
    if (outermost(c) && person.person) person.person->data[kRoutingData] = 1;
    const std::optional<bool> started = takeReturn(c.thread);
    // Without feedbackCalled the answer would belong to some other tree. A false from RouteStart
    // fails the route before goals are gathered.
    if (frame.feedbackCalled && started && !*started) {
        return reportRouteFailure(c, route_fail::RouteStartFalse, 0, feedback, true);
    }
    if (!routing_internal::inWorld(person)) throw VMError("Trying to route while out of world.");

    const RouteGoals goals = goalSource();
    Route route;
    route.target = target;
    route.slotNumber = slotNumber;
    route.feedback = feedback ? 1 : 0;
    route.ownerDepth = depth;
    route.ownerTree = frame.tree;
    route.ownerInstruction = frame.instructionIndex;
    if (person.person && slotNumber >= 0) person.person->data[kSlotNumberData] = slotNumber;
    if (goals.goals.empty()) {
        person.route = std::move(route);
        const int16_t code = goals.failureCode != 0 ? int16_t(goals.failureCode) : route_fail::NoGoals;
        return reportRouteFailure(c, code, 0, feedback, true);
    }
    route.goalLevel = goals.level;
    for (const RouteGoal& goal : goals.goals) {
        route.goalPoints.push_back({goal.x, goal.y, goal.score});
        route.goalFacings.push_back(goal.facing);
    }
    route.goalListA = goals.objectIds;
    route.goalListB = goals.objectValues;
    route.ignoreIds = {person.id};
    // The person is in the list already, so a target that is the person itself is not added twice.
    if (goals.ignoreTarget && target != person.id) route.ignoreIds.push_back(target);
    RouteFail fail = 0;
    if (!routing_internal::planRoute(vm, person, route, fail)) {
        return reportRouteFailure(c, int16_t(fail), 0, feedback, true);
    }

    bool arrivedAtOnce = false;
    const int16_t holding = person.data[data::Container];
    if (holding != 0) {
        // goalListA and goalListB run side by side. Already in one of the goal objects, the person
        // has arrived, and the value at the same index is stored; with ids 12 and 15, a single
        // value and 15 as the container, the index is 1 and the value 0.
        const auto it = std::find(route.goalListA.begin(), route.goalListA.end(), holding);
        if (it != route.goalListA.end()) {
            const size_t k = size_t(it - route.goalListA.begin());
            if (person.person) person.person->data[kGoalValueData] = k < route.goalListB.size() ? route.goalListB[k] : 0;
            arrivedAtOnce = true;
        }
    }
    // The route planned so far is local and lost with this return. When the tree has ended, goals
    // and plan are made again, and feedbackCalled keeps the tree from being pushed a second time.
    if (!arrivedAtOnce && outermost(c) && !frame.feedbackCalled && vm.functionTree(person, route_tree::RouteStart) != 0) {
        frame.feedbackCalled = true;
        const float length = lengthAhead(person, route);
        // The length is capped at 30000 before rounding, because the argument has 16 bits and ends
        // at 32767.
        const int16_t args[] = {target, person.person ? person.person->data[kSlotNumberData] : int16_t(0), 0, 0, 0,
                                int16_t(std::lround(std::min(length, 30000.0f)))};
        callPersonTree(c, person, route_tree::RouteStart, 0, args);
        return Exit::Pushed;
    }
    // Comes only now, as the test above needs the container the person was in and a failed plan
    // should leave it as it was.
    clearUseData(person);
    person.route = std::move(route);
    person.routeActive = true;
    if (arrivedAtOnce) {
        person.route->steps.clear();
        resumeSuspendedRoute(c, person);
        const int16_t value = person.person ? person.person->data[kGoalValueData] : 0;
        if (callRouteEndTree(c, 1, 0, value)) return Exit::Pushed;
        setResultCode(person, 0);
        return Exit::True;
    }
    return follow();
}

Exit routePrimitive(Context& c, int16_t target, const GoalSource& goals, bool feedback, int16_t slotNumber) {
    const Exit exit = driveRoute(c, target, goals, feedback, slotNumber);
    // On these two the instruction runs again and needs the frame's state. The cleanup below is
    // for a finished route, so that a loop coming back to this instruction starts a new one with
    // its own RouteStart call.
    if (exit == Exit::Yield || exit == Exit::Pushed) return exit;
    if (Object* person = c.vm.objectById(c.thread.objectId)) {
        c.vm.resetRoutingState(*person);
        if (outermost(c) && person->person) person->person->data[kRoutingData] = 0;
    }
    c.frame.feedbackCalled = false;
    c.frame.routeStage = 0;
    c.frame.routeRestart = false;
    c.frame.routeSlot = -1;
    return exit;
}

// Works out, from the frame directly above each routing instruction, what that instruction was
// waiting for, and returns how many such frames it marked.
uint64_t restoreRouteFrames(VM& vm, Thread& thread) {
    uint64_t marked = 0;
    Object* person = vm.objectById(thread.objectId);
    const size_t count = thread.frames.size();
    const uint16_t routeStart = person ? vm.functionTree(*person, route_tree::RouteStart) : 0;
    const uint16_t routeEnd = person ? vm.functionTree(*person, route_tree::RouteEnd) : 0;
    for (size_t i = 0; i < count; ++i) {
        Frame& frame = thread.frames[i];
        if (!frame.tree || frame.instructionIndex >= frame.tree->instructions.size()) continue;
        const uint16_t opcode = frame.current().opcode;
        if (opcode != 27 && opcode != 45) continue;
        // Keeps driveRoute from pushing RouteStart again for an instruction that was already under
        // way.
        frame.feedbackCalled = true;
        ++marked;
        if (opcode == 45 && person && person->person) {
            const int16_t slot = person->person->data[kSlotNumberData];
            // Values from 1000 on are brought down by 1000, so 1003 gives 3, while a 3 stays as it
            // is.
            frame.routeSlot = slot >= 1000 ? int16_t(slot - 1000) : slot;
        }
        // With no tree above it the frame was waiting for none, so its route is begun again.
        if (i + 1 == count) {
            frame.routeRestart = true;
            continue;
        }
        Frame& above = thread.frames[i + 1];
        above.routeSubTree = true;
        // Nothing more to set: when the RouteStart tree returns, driveRoute judges its answer
        // through feedbackCalled. The test for 0 is needed because 0 means that the person has no
        // such tree.
        if (above.treeId == routeStart && routeStart != 0) continue;
        const std::string name = above.tree ? above.tree->name : std::string();
        if (name == "CT - Route Failure Feedback") {
            // The code was the first argument of the feedback tree. Back in routeResult, it makes
            // driveRoute wind up the failure once the tree returns, and the raise from 0 to 1
            // matches reportRouteFailure.
            frame.routeResult = above.params.empty() ? int16_t(1) : above.params[0];
            if (frame.routeResult == 0) frame.routeResult = 1;
        } else if (above.treeId == routeEnd && routeEnd != 0) {
            const int16_t code = above.params.size() > 1 ? above.params[1] : 0;
            frame.routeStage = code != 0 ? 2 : 1;
            if (code != 0) frame.routeResult = code;
        } else {
            frame.routeRestart = true;
            if (name.rfind("CT - Route Blocked", 0) == 0) above.routeSubTree = false;
        }
    }
    return marked;
}

}  // namespace qvt::vm
