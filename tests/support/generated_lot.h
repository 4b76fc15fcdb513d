// Generated lots for routing tests, seeds and benchmarks: a Lot of plain floors and
// storeys, with walls, rooms, pools and modular stairs put in by small editors, and the
// package readLot reads back into the same house.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// Floor pattern 1 ("tile_floor") on every quarter of every level, the ground at height 0
// and each storey 3.0 above the one below, no rooms, walls or objects.
Lot plainLot(uint32_t width, uint32_t height, int32_t levels, int32_t firstLevel = 0);
// Tile (x, y) of a lot level without floor.
void clearFloor(Lot& lot, int32_t level, uint32_t x, uint32_t y);
// Every quarter of the rectangle's tiles on the level in that room.
void setRoom(Lot& lot, int32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint16_t room);
// One wall item between two corners (type: a wall, or a fence GUID).
void addWall(Lot& lot, int32_t level, float x0, float y0, float x1, float y1, uint32_t type = 1);
// The four walls around tiles [x0, x1) x [y0, y1).
void addWallBox(Lot& lot, int32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
// The pieces of a modular stair whose foot lies on the low-x side of corner line footX at
// row y + 0.5, going up in +x from lot level `level` to the storey above: a start piece at
// the head, bridge pieces down the run and an end piece at the foot.
void addModularStair(Lot& lot, int32_t level, float footX, uint32_t y);
// One placed object record.
void addLotObject(Lot& lot, std::string name, float x, float y, float z, Quat rotation = {});

// A door of a generated house: the tile it stands on, on a walk-map level, and its facing
// (the doorway opens the tile's edge toward dirOffset(facing + 4)).
struct HouseDoor {
    uint32_t x = 0, y = 0;
    int32_t level = 0;
    int facing = 0;
};
struct GridHouse {
    Lot lot;
    std::vector<HouseDoor> doors;
};
// width x height tiles on `levels` floors, cut into rooms of room x room tiles by walls on
// every floor, with a door in the middle of each wall between two rooms and a modular
// stair from each floor to the next (the floor above open over its run).
GridHouse gridHouse(uint32_t width, uint32_t height, int32_t levels, uint32_t room);

// The house blocks of the lot, as readLot reads them.
std::vector<PackageResource> lotPackageResources(const Lot& lot);

}  // namespace qvt::test
