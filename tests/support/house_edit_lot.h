// Small in-memory lots for the house edits and roofs: flat levels, a room grid of zeros,
// and helpers that read and set quarters, walk walls around boxes and make roof blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "lot/house/lot.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// width × height tiles on `levels` levels from firstLevel, level L's corners at 3.0 × L,
// a room grid of zeros, no floors, walls or roofs.
Lot editLot(uint32_t width, uint32_t height, int32_t levels = 1, int32_t firstLevel = 0);

// Quarter q of tile (x, y) on the level in a four-a-tile grid of the lot.
uint16_t quarterOf(const Lot& lot, const std::vector<uint16_t>& grid, int32_t level, int64_t x, int64_t y, int q);
// The four quarters of every tile of [x0, x1) × [y0, y1) on the level set to value.
void fillQuarters(const Lot& lot, std::vector<uint16_t>& grid, int32_t level, int64_t x0, int64_t y0, int64_t x1,
                  int64_t y1, uint16_t value);
// addWall along every tile edge around [x0, x1) × [y0, y1); whether every wall went in.
bool addWallBox(Lot& lot, int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t type = 1);

// The graph of the kind, or null.
const WallGraph* graphOfKind(const Lot& lot, uint32_t kind);

// A roof block over the wall rectangle from (x0, y0) to (x1, y1).
LotRoof roofOver(uint32_t id, float x0, float y0, float x1, float y1, uint32_t type, float slope = 0.5f,
                 int32_t level = 0, uint32_t pattern = 0);

// The house blocks readLot reads the lot from: its grids, pattern names, every wall graph,
// the wall layer, the roofs, deck markers, fence posts, pools, water, terrain paint and the
// objects' blocks (plain objects of cObject version 17).
std::vector<PackageResource> housePackageResources(const Lot& lot);

}  // namespace qvt::test
