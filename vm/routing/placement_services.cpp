/*
 * Finds places for objects and persons by testing candidate points against the walk map, the
 * planner's cells and the persons standing about. One search spirals out from an object's tile and
 * moves it to the first free centre, another keeps a marker object a short way ahead on a person's
 * route, and the last adjusts a wanted destination to a nearby free cell. Without a walk map they
 * place nothing.
 */
#include "vm/routing/placement_services.h"

#include <algorithm>
#include <cmath>

#include "vm/routing/loco_curve.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace {

void clearUseData(Object& object) {
    if (object.data[data::Container] != 0) object.data[data::Container] = 0;
    if (object.data[data::ContainerSlot] != -1) object.data[data::ContainerSlot] = -1;
}

}  // namespace

// Persons inside a container do not count, and a distance of exactly 0.5 is enough: someone at
// (3.5, 3.5) rules out (3.9, 3.5) but not (4, 3.5).
bool positionFreeOfPersons(VM& vm, float x, float y, int level, const Object& self) {
    const int16_t ignored[] = {self.id};
    if (!vm.canStandAt(x, y, level, ignored)) return false;
    for (int16_t id : vm.persons()) {
        const Object* other = vm.objectById(id);
        if (!other || other->id == self.id || other->level != level || other->data[data::Container] != 0) continue;
        if (std::hypot(other->x - x, other->y - y) < 0.5f) return false;
    }
    return true;
}

// The use data is cleared before the search, so it stays cleared even when no tile is found and
// the result is false.
bool placeAtFreeTile(VM& vm, Object& object) {
    if (!vm.walkMap || object.x < 0 || object.y < 0) return false;
    const WalkMap& map = *vm.walkMap;
    clearUseData(object);
    const int width = int(map.width()), height = int(map.height());
    TilePos start = tileAt(object.x, object.y, object.level);
    if (!map.contains(start)) start = {width / 2, height / 2, object.level};
    // std::clamp needs its low bound no higher than its high one, which fails below 3 tiles, hence
    // the fixed 1.
    start.x = width < 3 ? 1 : std::clamp(start.x, 1, width - 2);
    start.y = height < 3 ? 1 : std::clamp(start.y, 1, height - 2);
    const uint16_t startRoom = map.roomAt(start);
    // Bounds each pass: a 20 x 10 lot tests 161 tiles, so false does not prove the lot is full.
    const int steps = std::max(width, height) * 8;

    // The first pass keeps to the start's room; the second takes any room.
    for (int pass = 0; pass < 2; ++pass) {
        TilePos tile = start;
        int dx = 1, dy = 0, run = 1, left = 1, turns = 0;
        // Runs grow 1, 1, 2, 2, 3, 3: from (5, 5) to (6, 5), (6, 6), (5, 6), (4, 6), (4, 5), (4,
        // 4).
        for (int step = 0; step <= steps; ++step) {
            if (map.contains(tile) && (pass == 1 || map.roomAt(tile) == startRoom) && map.isWalkable(tile)) {
                const float cx = float(tile.x) + 0.5f, cy = float(tile.y) + 0.5f;
                if (positionFreeOfPersons(vm, cx, cy, tile.level, object)) {
                    vm.placeObjectAt(object, cx, cy, tile.level);
                    return true;
                }
            }
            tile.x += dx;
            tile.y += dy;
            if (--left == 0) {
                std::swap(dx, dy);  // a quarter turn counter-clockwise: (dx, dy) -> (-dy, dx)
                dx = -dx;
                if (++turns % 2 == 0) ++run;
                left = run;
            }
        }
    }
    return false;
}

int16_t routeAheadMarker(VM& vm, Object& person, const Route& route) {
    int16_t& marker = person.walker.routeAheadMarker;
    if (marker != 0 && !vm.objectById(marker)) marker = 0;
    if (!vm.walkMap) return marker;
    const WalkMap& map = *vm.walkMap;
    const float length = lengthAhead(person, route);
    const TilePos from = tileAt(person.x, person.y, person.level);
    std::optional<LocoPoint> accepted;
    // Keeps the farthest point before the first obstructed one. A length of 3.2 tries 2, 2.5, 3
    // and 3.2.
    for (float d = std::min(length, 2.0f); d < length + 0.5f; d += 0.5f) {
        const LocoPoint point = pointAlong(person, route, std::min(d, length));
        const TilePos tile = tileAt(point.x, point.y, person.level);
        if (!map.contains(tile) || !map.clearLine(from, tile)) break;
        accepted = point;
    }
    if (!accepted) return marker;
    if (marker == 0) {
        Object* made = vm.instantiateByGuid(kRouteAheadMarkerGuid);
        if (!made) return 0;
        // The id is copied because the inits may remove the object; it is looked up again before
        // the marker is recorded.
        const int16_t id = made->id;
        if (vm.inLotSimulation) vm.runInits(id);
        if (!vm.objectById(id)) return 0;
        marker = id;
    }
    vm.placeObjectAt(*vm.objectById(marker), accepted->x, accepted->y, person.level);
    return marker;
}

std::optional<std::pair<float, float>> destinationSpotNear(VM& vm, int16_t nearId, float x, float y, int level) {
    if (!vm.walkMap || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const TilePos tile{tileCoordinate(x), tileCoordinate(y), level};
    if (!vm.walkMap->contains(tile)) return std::nullopt;
    // The planner's cells, stamped for the object (or for nobody when it does not exist).
    const Object* near = vm.objectById(nearId);
    const Object nobody;
    const std::shared_ptr<PathPlanner> planner = vm.pathPlanner();
    const int16_t ignored[] = {nearId};
    // Stamping must precede the cell tests below, which read the stamped grids.
    vm.stampDynamicObstacles(*planner, near ? *near : nobody, near ? std::span<const int16_t>(ignored) : std::span<const int16_t>{});
    auto special = [&vm](TilePos at) { return vm.walkMap->isPoolTile(at); };
    if (special(tile) || (vm.walkMap->isWalkable(tile) && planner->cellAt(level, x, y) == 0)) return std::pair{x, y};
    // The nearest free cell within 0.45.
    const std::optional<std::pair<float, float>> cell = planner->nearestFreeCell(level, x, y, 0xFF);
    if (!cell || std::hypot(cell->first - x, cell->second - y) > 0.45f) return std::nullopt;
    // The free cell may lie in a neighbouring tile, so that tile is tested afresh.
    const TilePos at = tileAt(cell->first, cell->second, level);
    if (!vm.walkMap->contains(at) || !(special(at) || vm.walkMap->isWalkable(at))) return std::nullopt;
    return cell;
}

}  // namespace qvt::vm
