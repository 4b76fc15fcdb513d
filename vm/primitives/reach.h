// Reach/Put (opcode 116): a Tavi picks an object up into one of its two hands, puts a held
// object into a slot of another object, or drops it on the floor in front of it, moving
// the object at event 0 of a reach animation. The primitive spans ticks: its first run
// starts the animation and yields, later runs of the same instruction count ticks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vm/records/walk_map.h"
#include "vm/records/reach_state.h"

namespace qvt::vm {

class VM;
class Object;

struct ReachPoint {
    float x = 0, y = 0, z = 0;
};

// 0 below 0.4, 1 below 0.7, 2 below 0.9, else 3; plus 4 beyond 0.8 tiles, plus 8 for a put.
int reachHeightClass(float height, float distance, bool put);
// "floor", "tableCoffee", "table" or "counter" by the class's low two bits.
const char* reachPlaceWord(int heightClass);
// "2o-<place>-get" (or "-put") after the person's age prefix; with the adult prefix "a" when
// the animation cache does not know that name.
std::string reachAnimationName(const VM& vm, const Object& person, const std::string& place, bool get);
// Where an object is reached: its container slot's point (through at most 8 containers), or
// its own position at its altitude, or (level - 1) * 3 without one.
ReachPoint objectReachPoint(VM& vm, const Object& object);

}  // namespace qvt::vm
