// What a lot's objects add to its walk map once it is built from the house model: the
// ramps of straight staircases (their two pads) and the tiles that doors block. Lot loading
// and every build edit's rebuild mark the map the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt {
struct Lot;
}

namespace qvt::vm {

class VM;
class Object;

// The ramps of the straight staircases among the objects: the two pads of one group, one
// level apart along one axis, both on tiles of the map. Pads off the map's tiles make none:
// their step count would run far.
std::vector<WalkMap::Ramp> padStairRamps(const WalkMap& map, const Lot& lot, const std::vector<const Object*>& objects);

// Doors (definition type 8) among the objects block their tile with their facing as the
// exit: a tile something occupies already, or the tile of a door whose other part stands
// just behind it. How many were blocked.
uint64_t blockDoorTiles(WalkMap& map, const std::vector<const Object*>& objects);

// The objects of the VM in the world (x and y not negative), in id order.
std::vector<const Object*> objectsInWorld(const VM& vm);

}  // namespace qvt::vm
