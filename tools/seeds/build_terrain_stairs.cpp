// Terrain and stair seeds: a step script, then a lot package with a ground, a floored
// second storey to start flights from, a paint mask and a puddle of standing water.
#include <array>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tools/seeds/seeds.h"

namespace {

// The mask and water sizes below are worked out by hand from the 10 by 8 tiles, so a change to the
// lot size must change them too.
qvt::Lot stairHouse() {
    using namespace qvt;
    Lot lot = test::editLot(10, 8, 2, 0);
    // Lays all four quarters of a 3 by 3 block on level 1, x 1 to 3 and y 2 to 4, in the pattern
    // named just below.
    for (int32_t x = 1; x < 4; ++x)
        for (int32_t y = 2; y < 5; ++y)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(1, x, y, q, 1);
    lot.floorPatternNames = {{1, "oak"}};
    // Four samples a tile and one to close the edge: 10 * 4 + 1 = 41, 8 * 4 + 1 = 33.
    lot.paintMaskWidth = 41;
    lot.paintMaskHeight = 33;
    lot.paintMasks.push_back({"sand", std::vector<uint8_t>(41 * 33, 9)});
    // One level a tile corner, 11 * 9. With rows of 11, index 4 * 11 + 7 = 51 is corner x 7, y 4,
    // the only one not at -1.
    lot.waterLevels.assign(11 * 9, -1.0f);
    lot.waterLevels[4 * 11 + 7] = 0.5f;
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(build_terrain_stairs) {
    using namespace qvt;
    const std::array<std::array<uint8_t, 24>, 3> scripts = {{
        {0x00, 0x05, 0x20, 0x03, 0x00, 0x06, 0x01, 0x05, 0x01, 0x02, 0x01, 0x09, 0x03, 0x00, 0x02, 0x01,
         0x02, 0x00, 0x03, 0x00, 0x05, 0x00, 0x03, 0x00},
        {0x00, 0x05, 0x24, 0x80, 0x00, 0x05, 0x06, 0x30, 0x00, 0xFF, 0x02, 0x01, 0x01, 0xFE, 0x02, 0x09,
         0x04, 0x03, 0x00, 0x00, 0x00, 0x06, 0x03, 0x05},
        {0x01, 0x02, 0xFE, 0x09, 0x01, 0x02, 0x01, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0xFD, 0x02, 0x07,
         0x00, 0x04, 0x02, 0x2F, 0x05, 0x05, 0x01, 0x01},
    }};
    seeds::Seeds seeds;
    // Six seeds, each script with each package; the package starts at byte 24, right after the
    // script.
    for (const std::vector<uint8_t>& package :
         {test::buildPackage(test::housePackageResources(stairHouse())), test::buildPackage(test::houseFixture().resources)}) {
        for (const auto& script : scripts) {
            std::vector<uint8_t> seed(script.begin(), script.end());
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
