// Look-ahead and blocking: before a walker's step is chosen, who will meet it on the next
// half unit of its path (personAhead); after, whether the step's new root is taken by
// another Tavi or an object's footprint (blockerAt). Tavis touch within 0.283 of each other;
// the walker's front reaches 0.35 ahead of it.
#pragma once

#include <cstdint>
#include <utility>

#include "vm/footprint.h"
#include "vm/records/route.h"

namespace qvt::vm {

class Object;
class VM;

namespace routing_internal {

inline constexpr float kContactRadius = 0.283f;
inline constexpr float kFrontOffset = 0.35f;

// When, as a fraction of the interval, two points moving in straight lines (P0 to P1 and
// Q0 to Q1) first come within r: 0 when already in contact, -1 when they do not.
float contactFraction(LocoPoint p0, LocoPoint p1, LocoPoint q0, LocoPoint q1, float r);

struct PersonAhead {
    int16_t id = 0;
    float distance = 0;  // along the walker's path
};
// The nearest person the walker will meet on its route's leading walk points; none: id 0.
PersonAhead personAhead(VM& vm, const Object& walker, const Route& route);

// The rectangle a Tavi covers standing at (x, y): a quarter tile around it.
FootprintRect footprintAt(const Object& object, float x, float y);
// The first other person within the contact radius of the point that the walker may not pass.
int16_t personNear(VM& vm, const Object& walker, float x, float y, int level);
// The first object whose footprint the walker would overlap at the point.
int16_t footprintBlocker(VM& vm, const Object& walker, const Route& route, float x, float y, int level);
// Who keeps the walker from standing at the point; 0 when free, and 0 when the walker is
// already caught where it stands, so that it can move out.
int16_t blockerAt(VM& vm, const Object& walker, const Route& route, float x, float y, int level);

// How far the object walks in a tick.
float walkDistancePerTick(VM& vm, const Object& object);

}  // namespace routing_internal

}  // namespace qvt::vm
