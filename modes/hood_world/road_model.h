// The neighborhood's roads and water as plain models, from the occupants' road records
// and the terrain's water level; neither reads a resource.
#pragma once

#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "scene/object_model.h"

namespace qvt::hood {

// "neighborhood roads": one part a road texture ("<terrain type>_roads_<word | 4>"), its
// roads' quads lifted 0.05 above their corners.
ObjectModel buildRoadModel(const Terrain& terrain, const Occupants& occupants);
// "neighborhood water": one translucent quad over the whole terrain at its water height.
ObjectModel buildWaterModel(const Terrain& terrain);

}  // namespace qvt::hood
