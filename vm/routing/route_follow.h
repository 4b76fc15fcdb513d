// Route following: a walking primitive's goals become a planned route on the person, and
// each run of the instruction carries the person along it: portals call their trees, others
// in the way are waited for, asked to move or made way for, and arrival or failure comes
// back through the route-end and feedback trees before the primitive takes its branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "vm/context.h"
#include "vm/route_goals.h"

namespace qvt::vm {

class Object;
class VM;
struct Route;
struct Thread;

using GoalSource = std::function<RouteGoals()>;

// Person function-table entries the follower calls.
namespace route_tree {
inline constexpr int Portal = 15;
inline constexpr int RouteStart = 37;
inline constexpr int RouteEnd = 38;
inline constexpr int GoalCheck = 39;
inline constexpr int ApproachCheck = 41;
}  // namespace route_tree

// Failure codes of the follower beside the planner's.
namespace route_fail {
inline constexpr int16_t BlockerGone = 1;
inline constexpr int16_t Cancelled = 3;
inline constexpr int16_t NoGoals = 6;
inline constexpr int16_t RouteStartFalse = 11;
inline constexpr int16_t RouteEndFalse = 12;
inline constexpr int16_t GoalCheckFalse = 13;
inline constexpr int16_t Blocked = 14;
inline constexpr int16_t PortalBusy = 15;
inline constexpr int16_t CheckFailed = 16;
}  // namespace route_fail

// Ticks a person waits for a busy portal or a blocker (420 for a blocker with flag 0x40).
inline constexpr int kPortalWaitLimit = 126;

// driveRoute, then the locomotion reset and the frame's routing state cleared unless the
// primitive yields or pushed a call. `slotNumber` is what the route records (-1 none).
Exit routePrimitive(Context& c, int16_t target, const GoalSource& goals, bool feedback, int16_t slotNumber = -1);
Exit driveRoute(Context& c, int16_t target, const GoalSource& goals, bool feedback, int16_t slotNumber = -1);
// 0 keep going, 1 arrived, 2 failed with `code`, 3 a tree call was pushed.
int followRoute(Context& c, Object& person, int16_t& code);
Exit reportRouteFailure(Context& c, int16_t code, int16_t blocker, bool feedback, bool endTree);
bool callRouteEndTree(Context& c, uint8_t stage, int16_t a, int16_t b);
void suspendRoute(Context& c, Object& person, size_t depth);
void resumeSuspendedRoute(Context& c, Object& person);
// After a thread was restored from a save: its walking frames' routing state; how many
// frames were marked.
uint64_t restoreRouteFrames(VM& vm, Thread& thread);
// Pushes the tree of that name (global group, else the thread object's semi-global group)
// on the thread with the stack object and arguments; its return is reported to the caller.
bool callTreeByName(Context& c, std::string_view name, int16_t stackObject, std::span<const int16_t> args);

namespace routing_internal {
// The follower blocked by `blocker` at distance d: wait, ask it to move, make way, re-plan or
// call the blocked trees; followRoute's result. `returned` is what a tree just returned.
int routeBlocked(Context& c, Object& person, Route& route, Object& blocker, float d, std::optional<bool> returned,
                 int16_t& code);
}  // namespace routing_internal

}  // namespace qvt::vm
