// Building the walk map from a lot's house model: floor, rooms and the routing cost of
// every tile side, the ground's terrain, pools and raised foundations, the walls with
// their diagonals and walk-over barriers, and the runs of modular stairs. Two tables of
// the build catalog feed it: the routing cost of each floor pattern and the wall items
// that may be walked over; lot loading reads them once per process.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt {
struct Lot;
}

namespace qvt::vm {

class VM;

// Lower-cased floor pattern name (or covering GUID text) -> its routing cost.
using FloorRoutingCosts = std::map<std::string, float>;
// GUIDs of the wall items (fences) that may be walked over.
using WalkOverGuids = std::set<uint32_t>;

// The largest lot the builder takes, in tiles over all levels: the planner keeps 64 cells
// a tile.
inline constexpr uint64_t kMaxWalkMapTiles = uint64_t{1} << 18;

// FormatError "walk map: lot of N tiles is too large" past kMaxWalkMapTiles, before
// anything is allocated.
WalkMap buildWalkMap(const Lot& lot, const FloorRoutingCosts& costs, const WalkOverGuids& walkOver);

// The routing cost of a floor pattern id of the lot: 2.0 for none or an unknown name, 1.0
// with an empty table, else the table's value clamped to [0.5, 10] (NaN reads as 2.0).
float floorRoutingCost(const Lot& lot, uint16_t patternId, const FloorRoutingCosts& costs);

// The tiles a lot without a per-tile marker grid may be built on: its whole area less a
// margin of 10 tiles on each side whose border rows are mostly road.
struct LotInterior {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
LotInterior lotInterior(const Lot& lot);
// Whether the build tools may not touch the tile of the house level: the lot's locked-tile
// byte when it has that grid (false off the grid), else outside the interior.
bool isLockedTile(const Lot& lot, const LotInterior& interior, int32_t level, int64_t x, int64_t y);

// The runs of the lot's modular stairs, from each start piece down its bridge pieces to
// its end piece, with the two floors it joins.
std::vector<WalkMap::Ramp> findStairRamps(const Lot& lot);

// The two catalog tables that walk maps are built with: read through the VM's services on
// the first call with a resource index in the process, and kept for it.
struct CatalogRoutingTables {
    FloorRoutingCosts floorRoutingCosts;
    WalkOverGuids walkOverGuids;
};
const CatalogRoutingTables& catalogRoutingTables(VM& vm);
// Test-only: the tables are read again on the next call.
void resetCatalogRoutingTablesForTesting();

}  // namespace qvt::vm
