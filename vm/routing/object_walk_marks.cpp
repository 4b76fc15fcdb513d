/*
 * Works out what placed objects change in a walk map: stair ramps are computed and returned to the
 * caller, while door tiles are blocked directly in the map passed in. Both passes read a plain
 * list of objects, which objectsInWorld can supply, and recognise the parts of one multi-tile
 * object by their shared lead id. No state is kept between calls, so a freshly built map needs
 * both passes again.
 */
#include "vm/routing/object_walk_marks.h"

#include <cmath>
#include <map>
#include <string>

#include "lot/house/lot.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kDoorType = 8;

// An object without a lead stands for itself, so a single-tile object forms a group of its own
// instead of joining others under 0.
int16_t leadOf(const Object& object) {
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

TilePos tileOf(const Object& object) { return tileAt(object.x, object.y, object.level); }

}  // namespace

std::vector<WalkMap::Ramp> padStairRamps(const WalkMap& map, const Lot& lot, const std::vector<const Object*>& objects) {
    struct Pads {
        const Object* lower = nullptr;
        const Object* upper = nullptr;
    };
    std::map<int16_t, Pads> groups;
    for (const Object* o : objects) {
        const Object& object = *o;
        if (!object.definition || object.x < 0 || object.y < 0) continue;
        const std::string name = object.name();
        if (!name.starts_with("Stairs - Straight") || !name.ends_with(" Pad")) continue;
        Pads& pads = groups[leadOf(object)];
        // The reference lets one null test serve both slots. The first pad found for a slot stays,
        // and later ones in the list are ignored.
        const Object*& pad = name.find(" - Lo ") != std::string::npos ? pads.lower : pads.upper;
        if (!pad) pad = &object;
    }
    std::vector<WalkMap::Ramp> ramps;
    for (const auto& [lead, pads] : groups) {
        if (!pads.lower || !pads.upper || levelDifference(pads.upper->level, pads.lower->level) != 1) continue;
        const TilePos bottom = tileOf(*pads.lower);
        const TilePos top = tileOf(*pads.upper);
        if (!map.contains(bottom) || !map.contains(top)) continue;
        const float dx = pads.upper->x - pads.lower->x;
        const float dy = pads.upper->y - pads.lower->y;
        // The pads must lie at least 1.5 tiles apart on one axis, which also keeps the length away
        // from zero for the divisions below.
        const bool alongX = std::fabs(dx) >= 1.5f && std::fabs(dy) <= 0.01f;
        const bool alongY = std::fabs(dy) >= 1.5f && std::fabs(dx) <= 0.01f;
        if (!alongX && !alongY) continue;
        const float length = std::sqrt(dx * dx + dy * dy);
        WalkMap::Ramp ramp;
        ramp.bottomX = bottom.x;
        ramp.bottomY = bottom.y;
        ramp.bottomLevel = bottom.level;
        ramp.topX = top.x;
        ramp.topY = top.y;
        ramp.topLevel = top.level;
        ramp.dirX = dx / length;
        ramp.dirY = dy / length;
        ramp.startX = (pads.lower->x + pads.upper->x) / 2;
        ramp.startY = (pads.lower->y + pads.upper->y) / 2;
        // Four steps a tile, with one tile taken off the distance between the pads: pads 3 tiles
        // apart give (3 - 1) * 4 = 8 steps.
        ramp.steps = static_cast<int>(std::lroundf((length - 1) * 4));
        ramp.facing = dirOfVector(ramp.dirX, ramp.dirY);
        ramp.bottomHeight = lot.heightAt(pads.lower->level - 1, pads.lower->x, pads.lower->y);
        ramp.topHeight = lot.heightAt(pads.upper->level - 1, pads.upper->x, pads.upper->y);
        ramps.push_back(ramp);
    }
    return ramps;
}

uint64_t blockDoorTiles(WalkMap& map, const std::vector<const Object*>& objects) {
    uint64_t doors = 0;
    for (const Object* d : objects) {
        const Object& door = *d;
        if (door.definitionWord(7) != kDoorType || door.x < 0 || door.y < 0) continue;
        const TilePos tile = tileOf(door);
        const int facing = door.data[data::Facing];
        if (map.isOccupied(tile)) {
            map.blockTile(tile, facing);
            ++doors;
            continue;
        }
        // Four of the eight directions further on is the opposite one, so this is the tile at the
        // door's back.
        const auto [dx, dy] = dirOffset(facing + 4);
        const TilePos behind{tile.x + dx, tile.y + dy, tile.level};
        for (const Object* other : objects) {
            const Object& part = *other;
            if (&part == &door || leadOf(part) != leadOf(door) || part.level != door.level) continue;
            if (part.x < 0 || part.y < 0 || tileOf(part) != behind) continue;
            map.blockTile(tile, facing);
            ++doors;
            // One matching part is enough; going on could block and count the same door twice.
            break;
        }
    }
    return doors;
}

std::vector<const Object*> objectsInWorld(const VM& vm) {
    std::vector<const Object*> out;
    for (const auto& [id, object] : vm.objects)
        if (object && object->x >= 0 && object->y >= 0) out.push_back(object.get());
    return out;
}

}  // namespace qvt::vm
