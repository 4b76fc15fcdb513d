// Build tool seeds: a step script, then a lot package from the house-block builder: a
// bare lot on two levels and a small walled house with a floor, a roof and an arch.
#include <array>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tools/seeds/seeds.h"

namespace {

qvt::Lot smallHouse() {
    using namespace qvt;
    Lot lot = test::editLot(10, 8, 2);
    lot.floorPatternNames = {{1, "f1"}};
    lot.wallPatternNames = {{0, "blank"}};
    test::addWallBox(lot, 0, 2, 2, 5, 5);
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, 3, 3, q, 1);
    lot.roofs.push_back(test::roofOver(1, 2, 2, 5, 5, 4, 0.5f, 1));
    lot.addArch(0, 7, 3, 7, 4);
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(build_tools) {
    using namespace qvt;
    // Four bytes a step: the tool (0 wall, 1 fence, 2 delete, 3 room, 4 roof, 5 delete roof,
    // 6 auto roof, 7 arch, 8 delete arch, 9 dormer, 10 floor, 11 room walls, 12 wall run,
    // 13 all roofs or pattern, 14 undo, 15 redo) and three coordinate bytes.
    const std::array<std::array<uint8_t, 48>, 2> scripts = {{
        {3, 2, 2, 0x46, 6, 1, 0, 0, 10, 3, 3, 0x41, 11, 3, 3, 1, 1, 6, 2, 0x0C, 7, 7, 4, 0, 9, 1, 1, 6, 14, 0, 0, 0,
         14, 0, 0, 0, 15, 0, 0, 0, 2, 2, 2, 0x07, 4, 1, 1, 0x45},
        {0, 1, 1, 0x05, 12, 1, 1, 0x05, 2, 1, 1, 0x05, 14, 0, 0, 0, 14, 0, 0, 0, 15, 0, 0, 0, 8, 7, 3, 0, 13, 0, 0, 1,
         13, 0, 0, 4, 5, 3, 3, 0, 10, 0, 0, 0x0F, 15, 0, 0, 0},
    }};
    seeds::Seeds seeds;
    for (const std::vector<uint8_t>& package : {test::buildPackage(test::housePackageResources(test::editLot(8, 8, 2))),
                                                test::buildPackage(test::housePackageResources(smallHouse()))}) {
        for (const auto& script : scripts) {
            std::vector<uint8_t> seed(script.begin(), script.end());
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
