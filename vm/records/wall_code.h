// The walls around one tile of a walk map as the placement rules and an object's wall
// adjacency read them.
#pragma once

#include "vm/records/walk_map.h"

namespace qvt::vm {

// Bit i (0..3) for a wall, low walls too, on the tile's edge toward dirOffset(2i + 6); 0x10
// and 0x20 for the diagonal walls crossing it; 0 outside the map.
int wallCode(const WalkMap& map, TilePos tile);

}  // namespace qvt::vm
