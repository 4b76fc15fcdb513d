// Lot-scene seeds: view bytes for each wall mode (with an eye, points, rooms, an anchor,
// the layout and the cache), then a lot package from the house-block builder: the house
// scene, the house fixture and a storeyed house of thin walls, half walls and decks.
#include <array>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tools/seeds/seeds.h"

namespace {

qvt::Lot storeyedHouse() {
    using namespace qvt;
    Lot lot = test::editLot(6, 5, 3, -1);
    lot.floorPatternNames = {{1, "floor_demo"}};
    lot.wallPatternNames = {{1, "wall_demo"}};
    for (int32_t level = -1; level <= 1; ++level)
        for (int32_t x = 1; x < 4; ++x)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(level, x, 1, q, 1);
    test::addWallBox(lot, 0, 1, 1, 4, 3);
    test::addWallBox(lot, 1, 1, 1, 4, 3, 16);
    lot.addWall(0, 4, 3, 5, 4, 3, 0x00010001);
    lot.addWall(0, 0, 4, 1, 4, test::kHouseFence, 0);
    for (LotWall& wall : lot.walls) wall.pattern1 = wall.pattern2 = 1;
    lot.deckMarkers.assign(6 * 5 * 4 * 2, 0);
    lot.deckMarkers[4 * 4] = 4;
    lot.fencePosts = {{0, 0, 4, test::kHouseFence}, {0, 1, 4, 0xBAD}};
    lot.roofs = {test::roofOver(1, 1, 1, 4, 3, 4, 0.5f, 2, test::kHouseRoofPattern)};
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(lot_scene) {
    using namespace qvt;
    const std::array<std::array<uint8_t, 6>, 4> views = {{
        {0 | 32 | 64, 0, 0, 40, 9, 0x4A},          // walls up, every level, layout and cache
        {1 | 4 | 16 | 32, 17, 0, 70, 12, 0x52},    // cut away around an anchor seen from an eye
        {1 | 4 | 8, 17, 16, 33, 10, 0x89},         // cut around points and a room
        {2 | 128, 18, 17, 5, 3, 0x12},             // walls down, a level cut, no roofs
    }};
    seeds::Seeds seeds;
    for (const std::vector<uint8_t>& package :
         {test::buildPackage(test::houseScene(true).lotResources), test::buildPackage(test::houseFixture().resources),
          test::buildPackage(test::housePackageResources(storeyedHouse()))}) {
        for (const auto& view : views) {
            std::vector<uint8_t> seed(view.begin(), view.end());
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
