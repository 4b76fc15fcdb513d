/*
 * Finds what a pointer ray or a container chain ends on. goHereTarget tries the levels from the
 * one in view downward and meets the ray with each floor, going on to the next when a tile fails a
 * test. topPlacedObject climbs from a held object to the one that stands on a tile.
 */
#include "app/lot/go_here.h"

#include <algorithm>
#include <cmath>

#include "lot/house/lot.h"
#include "vm/records/walk_map.h"
#include "vm/vm.h"

namespace qvt {

namespace {

constexpr float kParallel = 0.00001f;
constexpr int kHeightRounds = 3;
constexpr int kContainerLinks = 8;

bool isRampEnd(const vm::WalkMap& map, vm::TilePos tile) {
    return std::any_of(map.ramps().begin(), map.ramps().end(), [&](const vm::WalkMap::Ramp& ramp) {
        return (ramp.bottomX == tile.x && ramp.bottomY == tile.y && ramp.bottomLevel == tile.level) ||
               (ramp.topX == tile.x && ramp.topY == tile.y && ramp.topLevel == tile.level);
    });
}

}  // namespace

GoHereTarget goHereTarget(const GoHereSearch& search, simd_float3 eye, simd_float3 direction, bool forGoHere) {
    if (std::fabs(direction.z) < kParallel || !search.walkMap || !search.lot || !search.floorHeight) return {};
    const vm::WalkMap& map = *search.walkMap;
    const Lot& lot = *search.lot;
    const int lowest = lot.firstLevel;
    // For a view of every level the search starts at the top one: first level -1 and 3 levels give
    // 1. A count of 0 is taken as 1.
    const int start = search.visibleLevel == INT_MAX ? lot.firstLevel + std::max(lot.levelCount, 1) - 1
                                                     : search.visibleLevel;
    const float centreX = static_cast<float>(lot.width) / 2, centreY = static_cast<float>(lot.height) / 2;
    for (int level = start; level >= lowest; --level) {
        const int e = level + 1;
        float height = search.floorHeight(e, centreX, centreY);
        float t = 0, x = 0, y = 0;
        // The floor's height depends on the point, and the point on the height. From an eye at z
        // 10 looking straight down, a first guess of 0 gives t 10; if the floor there is at 1, the
        // next round gives t 9.
        for (int round = 0; round < kHeightRounds; ++round) {
            t = (height - eye.z) / direction.z;
            x = eye.x + t * direction.x;
            y = eye.y + t * direction.y;
            height = search.floorHeight(e, x, y);
        }
        // Written as a negation so that a t that is not a number is turned away too.
        if (!(t > 0)) continue;
        const vm::TilePos tile = vm::tileAt(x, y, e);
        if (!map.contains(tile)) continue;
        const bool passes = forGoHere ? map.isWalkable(tile) || isRampEnd(map, tile) : map.isFreeFloor(tile);
        if (!passes) continue;
        if (level == start && search.shownLevel && search.shownLevel(level) < level &&
            lot.hasStandardFloorHeight(level, tile.x, tile.y))
            continue;
        return {x, y, t, e, true};
    }
    return {};
}

PlacedObject topPlacedObject(const vm::VM& vm, int16_t id) {
    PlacedObject result;
    for (int link = 0; link < kContainerLinks; ++link) {
        const vm::Object* object = vm.objectById(id);
        if (!object) return result;
        result.object = object;
        if (object->x >= 0 && object->y >= 0) {
            result.found = true;
            return result;
        }
        const int16_t container = object->data[vm::data::Container];
        // Catches only an object that contains itself; a longer loop runs until the link limit
        // ends it.
        if (container == 0 || container == id) return result;
        id = container;
    }
    return result;
}

}  // namespace qvt
