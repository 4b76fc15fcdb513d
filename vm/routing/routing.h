// Routing: the VM's path planner of its walk map, the portals that objects make (stairs and
// other passages), route planning with its door and stair steps, and the tests of who may
// pass whom. The VM owns a RoutingState; vm.h holds only the thin entry points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vm/object.h"
#include "vm/routing/path_planner.h"
#include "vm/records/route.h"
#include "vm/records/walk_map.h"
#include "vm/records/routing_state.h"

namespace qvt::vm {

class Object;
class VM;

namespace routing_internal {

// The objects and trees that serve one planner portal in one direction.
struct PortalObject {
    int16_t from = 0, to = 0;
    int16_t treeOwner = 0;
    uint16_t checkTree = 0, actionTree = 0;
    std::array<int16_t, 10> args{};
    bool found = false;
};

// Plans the person's route to its cheapest reachable goals and fills its steps.
bool planRoute(VM& vm, Object& person, Route& route, RouteFail& fail);
// The portal's objects for a person crossing it from A (aToB) or from B.
PortalObject resolvePortalObject(VM& vm, PathPlanner& planner, size_t portal, bool aToB, const Object& person);
// The first door object standing on the doorway's tile and level; 0 when none.
int16_t doorObjectAt(VM& vm, const WalkMap::Doorway& doorway);
// The portal's check tree refuses the person this crossing.
bool portalLocked(VM& vm, Object& person, PathPlanner& planner, size_t portal, bool aToB);
// Ticks a door step waits for the door to open.
int doorOpenWait(VM& vm);
// Appends the steps that take the person up or down the ramp.
void addStairSteps(VM& vm, Object& person, const WalkMap::Ramp& ramp, bool up, Route& route);
// The arrival turn steps; none: the route follower turns the person at the goal.
void addTurnSteps(VM& vm, Object& person, Route& route, bool turnFirst);
// The length in seconds of the animation of that name, from the VM's animation cache.
std::optional<double> animationSeconds(VM& vm, std::string_view name);
// The first of the age and gender forms of a locomotion animation name that is known;
// empty when none is.
std::string resolveLocoAnimation(VM& vm, const Object& person, std::string_view name);
// QVT_TILE_FOOTPRINTS, read once: objects block their whole tile.
bool tileFootprints();
// The object's multi-tile lead, or the object itself.
int16_t groupLeader(const Object& object);
// In the world: a position on the lot and not inside a container.
bool inWorld(const Object& object);
// The tile under the object; none for a position no tile can have (NaN, far off).
std::optional<TilePos> tileUnder(const Object& object);
// Test-only: the switches read once are read again.
void resetRoutingSwitchesForTesting();

}  // namespace routing_internal

// The rooms reachable from the room (VM::reachableRooms).
std::optional<std::vector<uint16_t>> reachableRoomsFrom(VM& vm, uint16_t room);

}  // namespace qvt::vm
