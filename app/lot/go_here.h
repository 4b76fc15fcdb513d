// Where the pointer's ray meets the lot: the walkable tile a "go here" sends the selected
// Tavi to, the floor that cuts picks behind it, and the object a held or carried object
// stands on.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>

#include "scene/vector_types.h"

namespace qvt {

struct Lot;
namespace vm {
class Object;
class VM;
class WalkMap;
}  // namespace vm

struct GoHereTarget {
    float x = 0, y = 0;
    float t = 0;        // the ray parameter
    int32_t level = 0;  // the walk map's (the lot level + 1)
    bool found = false;
};

// What the search reads of the scene.
struct GoHereSearch {
    const vm::WalkMap* walkMap = nullptr;  // null: no target
    const Lot* lot = nullptr;
    // The floor under a point of a walk-map level.
    std::function<float(int level, float x, float y)> floorHeight;
    // The level in view (a lot level, INT_MAX every level) and the level the view shows for
    // a level; below it when the view cuts that level away.
    int visibleLevel = INT_MAX;
    std::function<int(int level)> shownLevel;
};

// The first tile, from the level in view down, whose floor the ray meets in front of the
// eye and that lies in the walk map: walkable or a stair's or ramp's end for a go-here,
// free floor otherwise. None for a ray along the floor (|z| < 0.00001) or without a walk
// map. A tile of the level in view that the view cuts away, under a storey of standard
// height, is passed over.
GoHereTarget goHereTarget(const GoHereSearch& search, simd_float3 eye, simd_float3 direction, bool forGoHere);

struct PlacedObject {
    const vm::Object* object = nullptr;  // the last reached, or none
    bool found = false;
};

// The object's container chain followed, at most 8 links, to the first object on a tile
// (x and y not negative); a chain that ends, loops on itself or runs longer is not found.
PlacedObject topPlacedObject(const vm::VM& vm, int16_t id);

}  // namespace qvt
