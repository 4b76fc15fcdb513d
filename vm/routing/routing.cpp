// The VM's planner of its walk map, the dynamic obstacles of a plan, and who may pass whom.
#include "vm/routing/routing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/environment.h"
#include "res/object_definition.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace routing_internal {

namespace {

// A switch that is set or not for the whole run: read on first use.
struct OnceSwitch {
    const char* name;
    std::optional<bool> value;
    // The first call fixes the answer; a later change of the environment shows only after
    // resetRoutingSwitchesForTesting clears `value`.
    bool operator()() {
        if (!value) value = env::isSet(name);
        return *value;
    }
};

OnceSwitch tileFootprintSwitch{"QVT_TILE_FOOTPRINTS", std::nullopt};

}  // namespace

bool tileFootprints() { return tileFootprintSwitch(); }

void resetRoutingSwitchesForTesting() {
    tileFootprintSwitch.value.reset();
    resetStairSwitchForTesting();
}

// Parts that share a lead give the same id, so comparing leaders compares whole multi-tile
// objects. A lead of 0 means none, and the object stands for itself.
int16_t groupLeader(const Object& object) {
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

bool inWorld(const Object& object) { return object.x >= 0 && object.y >= 0 && object.data[data::Container] == 0; }

std::optional<TilePos> tileUnder(const Object& object) {
    const double x = std::floor(double(object.x)), y = std::floor(double(object.y));
    constexpr double kFar = double(1 << 30);
    // Negated so that NaN fails as well as huge values, since casting either to int32_t would be
    // undefined. (3.7, 5.2) passes and gives tile (3, 5).
    if (!(std::fabs(x) < kFar && std::fabs(y) < kFar)) return std::nullopt;
    return TilePos{int32_t(x), int32_t(y), object.level};
}

}  // namespace routing_internal

using routing_internal::groupLeader;
using routing_internal::inWorld;

void Route::rememberObstacle(const Object& object) {
    for (ObstaclePosition& entry : obstaclePositions) {
        if (entry.id == object.id) {
            entry.x = object.x;
            entry.y = object.y;
            return;
        }
    }
    obstaclePositions.push_back({object.id, object.x, object.y});
}

void VM::setWalkMap(WalkMap map) {
    routing.planner.reset();
    if (walkMap) {
        *walkMap = std::move(map);
    } else {
        walkMap.emplace(std::move(map));
    }
}

// Rebuilds the planner when the map is another one or has changed, so callers fetch it for each
// use and hold the returned pointer while they work with it. A new planner is made from the map
// alone and doesn't inherit the old one's seed.
std::shared_ptr<PathPlanner> VM::pathPlanner() {
    const WalkMap& map = world();
    const std::shared_ptr<PathPlanner>& cached = routing.planner;
    if (!cached || cached->mapSerial() != map.serial() || cached->stamp() != static_cast<uint32_t>(map.changeCount())) {
        routing.planner = std::make_shared<PathPlanner>(map);
    }
    return routing.planner;
}

// Builds no planner, unlike pathPlanner: a missing or outdated one reads as seed 1.
uint32_t VM::plannerSeed() const {
    const std::shared_ptr<PathPlanner>& cached = routing.planner;
    if (!walkMap || !cached || cached->mapSerial() != walkMap->serial() ||
        cached->stamp() != static_cast<uint32_t>(walkMap->changeCount())) {
        return 1;
    }
    return cached->seed;
}

// Needs the walk map in place, else the seed is dropped. pathPlanner() makes the planner current
// first; a later map change replaces that planner and the seed with it.
void VM::setPlannerSeed(uint32_t seed) {
    if (!walkMap) return;
    pathPlanner()->seed = seed == 0 ? 1 : seed;
}

// No map and an empty list both give none, so a returned list has at least one room.
std::optional<std::vector<uint16_t>> reachableRoomsFrom(VM& vm, uint16_t room) {
    if (!vm.walkMap) return std::nullopt;
    std::vector<uint16_t> rooms = vm.pathPlanner()->reachableRooms(room);
    if (rooms.empty()) return std::nullopt;
    return rooms;
}

// Replaces the stamps of the plan before with what stands in the world now: persons only add cost,
// while objects block. The walker, ignored groups, objects on a ramp's end tile and those mayPass
// lets through are left out.
void VM::stampDynamicObstacles(PathPlanner& planner, const Object& routingObject, std::span<const int16_t> ignored) {
    planner.clearDynamic();
    std::vector<int16_t> ignoredGroups;
    for (int16_t id : ignored) {
        // Ignoring one part of a multi-tile object ignores all of it, as leaders are compared. The
        // sort below is what binary_search relies on.
        if (const Object* object = objectById(id)) ignoredGroups.push_back(groupLeader(*object));
    }
    std::sort(ignoredGroups.begin(), ignoredGroups.end());
    const bool wholeTiles = routing_internal::tileFootprints();
    const std::vector<WalkMap::Ramp>* ramps = walkMap ? &walkMap->ramps() : nullptr;
    auto onRampEnd = [ramps](const Object& object) {
        const std::optional<TilePos> tile = routing_internal::tileUnder(object);
        if (!ramps || !tile) return false;
        for (const WalkMap::Ramp& ramp : *ramps) {
            if (*tile == TilePos{ramp.bottomX, ramp.bottomY, ramp.bottomLevel} ||
                *tile == TilePos{ramp.topX, ramp.topY, ramp.topLevel}) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || object == &routingObject || !inWorld(*object)) continue;
        if (object->person) {
            const bool walking = object->routeActive && object->route && !object->route->arrived;
            planner.addPersonCost(object->level, object->x, object->y, walking);
            continue;
        }
        if (!object->plannerBlocking()) continue;
        if (std::binary_search(ignoredGroups.begin(), ignoredGroups.end(), groupLeader(*object))) continue;
        if (onRampEnd(*object) || mayPass(routingObject, *object)) continue;
        if (wholeTiles) {
            // An object at (4.3, 7.8) blocks the whole tile from (4, 7) to (5, 8).
            const float x = std::floor(object->x), y = std::floor(object->y);
            planner.addBlockRect(object->level, x, y, x + 1, y + 1, cell::Footprint);
            continue;
        }
        for (const FootprintRect& rect : objectFootprint(*object)) {
            if (rect.maxX <= rect.minX || rect.maxY <= rect.minY) continue;
            planner.addBlockRect(object->level, rect.minX, rect.minY, rect.maxX, rect.maxY, cell::Footprint);
        }
    }
}

}  // namespace qvt::vm
