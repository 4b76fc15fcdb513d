// Placement services of the routing unit: a free standing tile for an object, whether a
// point is free of persons, and the marker that walks ahead of a person for the approach
// check.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qvt::vm {

class Object;
class VM;
struct Route;

inline constexpr uint32_t kRouteAheadMarkerGuid = 0xAC3FB057;

// Puts the object at the centre of a free walkable tile, spiralling out from its own tile,
// in its room first; false without a walk map, for an object out of the world, or when no
// tile is free.
bool placeAtFreeTile(VM& vm, Object& object);
// The point can be stood at by `self` and no other person on the level stands within 0.5
// of it outside a container.
bool positionFreeOfPersons(VM& vm, float x, float y, int level, const Object& self);
// Moves the person's marker (made when it has none) to the farthest point up to 2.5 ahead
// on its route in clear sight of it; the marker's id, 0 when there is none.
int16_t routeAheadMarker(VM& vm, Object& person, const Route& route);

// A free spot for a destination object near (x, y) within 0.45 of the planner's cells.
std::optional<std::pair<float, float>> destinationSpotNear(VM& vm, int16_t nearId, float x, float y, int level);

}  // namespace qvt::vm
