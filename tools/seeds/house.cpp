// House seeds: an edit script, then a lot package from the house-block builder: the house
// fixture, and a house of walls, rooms, floors and roofs of every kind, each with a few
// scripts.
#include <array>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tools/seeds/seeds.h"

namespace {

qvt::Lot roofedHouse() {
    using namespace qvt;
    Lot lot = test::editLot(8, 6, 2);
    lot.floorPatternNames = {{1, "tile_checker"}};
    test::addWallBox(lot, 0, 1, 1, 4, 3);
    lot.addWall(0, 2, 1, 2, 3, 1, 0x00010001);
    lot.addWall(1, 5, 1, 6, 2, 1, 0);
    lot.addArch(0, 6, 4, 7, 4);
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, 1, 1, q, 1);
    uint32_t id = 1;
    for (const uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 10u, 12u, 13u, 14u, 16u, 17u, 18u, 20u, 15u}) {
        const auto x = static_cast<float>(id % 5);
        lot.roofs.push_back(test::roofOver(id++, x, 1, x + 3, 4, type));
    }
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(house) {
    using namespace qvt;
    const std::array<std::array<uint8_t, 16>, 3> scripts = {{
        {0x10, 0x09, 0x20, 0x0A, 0x10, 0x11, 0x20, 0x10, 0x01, 0x09, 0x02, 0, 0x03, 0x42, 0x06, 0},
        {0x07, 0, 0x08, 0x41, 0x09, 0x22, 0x89, 0x22, 0x05, 0x13, 0x14, 0x55, 0x30, 0x90, 0x02, 0},
        {0x06, 0, 0x06, 0, 0x90, 0x4C, 0x31, 0x4C, 0x02, 0, 0x13, 0xC4, 0x08, 0x80, 0x09, 0x31},
    }};
    seeds::Seeds seeds;
    for (const std::vector<uint8_t>& package :
         {test::buildPackage(test::houseFixture().resources), test::buildPackage(test::housePackageResources(roofedHouse()))}) {
        for (const auto& script : scripts) {
            std::vector<uint8_t> seed(script.begin(), script.end());
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
