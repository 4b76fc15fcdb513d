// The placement rules: whether an object group may stand at a tile with a facing on the
// lot its VM runs, or take a free container slot there. The answer is a PlacementResult:
// the positions that applyPlacement (modes/rules/placement.h) carries out, or the game's error
// code with a short English reason. Nothing here throws, and a test leaves the VM as it
// found it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vm/footprint.h"
#include "vm/records/placement_result.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {
class VM;
class Object;
}  // namespace qvt::vm

namespace qvt::placement {

// One part of a group at its candidate position, for the length of a test.
struct PartFootprint {
    vm::Object* object = nullptr;
    vm::ObjectPosition position;
    int facing = 0;
    std::vector<vm::FootprintRect> rects;
    // Footprints 0 and 2 of the model, kept for diagonal-wall objects only.
    std::optional<std::vector<vm::FootprintRect>> shape0, shape2;
};

// Whether the group of `id` (its lead is asked for) may stand with its lead at the tile and
// the facing. allowSurface lets a group of one part take a free container slot on the tile;
// a precise position fills each part's explicit position (not flagged: a caller that wants
// it sets hasExplicitPosition).
vm::PlacementResult testPlacement(vm::VM& vm, int16_t id, vm::TilePos tile, int facing, bool allowSurface,
                                  const std::optional<vm::ObjectPosition>& precise);
// The first of facing, facing + 2, + 4, + 6 that passes (no surface, no precise position),
// else the facing taken into 0..7.
int bestFacing(vm::VM& vm, int16_t id, vm::TilePos tile, int facing);
// bestFacing of the first object, then of the second (0 and missing ones skipped): the
// first object and facing that pass, else {first, facing taken into 0..7}.
std::pair<int16_t, int> bestFacingOfPair(vm::VM& vm, int16_t first, int16_t second, vm::TilePos tile, int facing);

// Each part of the result at its candidate position, with its footprints; every part is put
// back where it stood before this returns. The candidate is the explicit position when it is
// flagged, or when the object is out of play (parked or held) and the parts' explicit
// positions were filled from a precise position; else the object's own place when it stands
// on the part's tile, else the tile's centre.
std::vector<PartFootprint> footprintsAt(vm::VM& vm, const vm::PlacementResult& result, bool preciseGiven);
// 0, or 12 (in the way) or 23 (uses that wall) for the part against the objects around it;
// the reason is written on a conflict.
int exclusiveConflict(vm::VM& vm, const PartFootprint& part, const std::set<int16_t>& group, std::string& reason);
// Wall sharing of part b at its candidate position and facing against object m: 0, 12 or 23.
int wallConflict(vm::VM& vm, const vm::Object& b, const vm::ObjectPosition& position, int facing,
                 const vm::Object& m);
// OBJf function 5 of a, with b as its stack object, finished returning true.
bool allowsOverlap(vm::VM& vm, const vm::Object& a, const vm::Object& b);

// The point lies on the side the object faces (the other side for a stair, type 10); false
// for a missing object or one without a definition.
bool pointInFront(const vm::VM& vm, int16_t id, float x, float y);
// Some part of the group needs a wall or a diagonal wall (object data 13, bits 0x5f).
bool groupNeedsWall(const vm::VM& vm, int16_t id);
// OBJD type 8 hung on a diagonal wall (object data 13 with 0x10 or 0x40).
bool isDiagonalWallObject(const vm::Object& object);
// One of the six definitions whose footprint follows rules of its own.
bool isSpecialFootprintGuid(const vm::Object& object);
// Neither special nor shaped by its model to the ceiling: it needs a storey of its own.
bool needsDefaultFootprint(vm::VM& vm, const vm::Object& object);
// Special, or a floor-holding object (type 5, not a Tavi) shaped by its model.
bool usesModelFootprint(vm::VM& vm, const vm::Object& object);

// The direction offset of the facing turned by `side` quarter turns, (x, y) -> (y, -x) each.
std::pair<int, int> sideOffset(int facing, int side);
// A wall (low walls too) on the tile's edge toward (dx, dy).
bool wallOnEdge(const vm::WalkMap& map, vm::TilePos tile, int dx, int dy);
// The tile lies over a pool: a pool marker on the level below, or without markers a pool
// cell of the ground.
bool overPool(const vm::VM& vm, vm::TilePos tile);
// The GUID of the object's multi-tile master definition, else its own; 0 without one.
uint32_t masterGuid(vm::VM& vm, const vm::Object& object);
// The wall edges the object hangs on at the facing: 0..3 the tile's sides, 4 and 5 the two
// diagonals.
std::vector<int> wallSidesUsed(const vm::Object& object, int facing);

}  // namespace qvt::placement
