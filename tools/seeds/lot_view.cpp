// Lot view seeds: event texts and effect names (selector 0), and lot packages from the
// house-block builder: the house fixture and a house of two storeys, one a split level.
#include <string>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(lot_view) {
    using namespace qvt;
    seeds::Seeds seeds;
    for (const std::string text :
         {"effectName=steam|boneName=head|op=hardStop", "op=start\r\neffectName=fire~2#1A", "fire~2#1A", "fire#",
          "smoke~99999999999#100000000", "#~", "a=b|c=|=d"}) {
        std::vector<uint8_t> seed{0};
        seed.insert(seed.end(), text.begin(), text.end());
        seeds.push_back(std::move(seed));
    }
    Lot split = test::editLot(6, 5, 3);
    test::addWallBox(split, 0, 1, 1, 4, 3);
    for (uint32_t x = 1; x < 4; ++x)
        for (int q = 0; q < 4; ++q) split.setFloorQuarter(1, x, 1, q, 1);
    for (float& e : split.elevations) e = e > 2.5f && e < 3.5f ? 1.2f : e;
    for (const std::vector<uint8_t>& package :
         {test::buildPackage(test::houseFixture().resources), test::buildPackage(test::housePackageResources(split))}) {
        for (const uint8_t selector : {1, 6}) {
            std::vector<uint8_t> seed{selector};
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
