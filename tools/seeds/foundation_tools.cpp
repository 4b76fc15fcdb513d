// Build-tool seeds: a step script, then a lot package with a ground and a level above, a
// pool record, deck markers and a puddle of standing water, each with a few scripts.
#include <array>

#include "tests/support/house_block_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tools/seeds/seeds.h"

namespace {

qvt::Lot poolHouse() {
    using namespace qvt;
    Lot lot = test::editLot(10, 8, 2, 0);
    lot.pools.push_back({1, 2.0f, 2.0f, 0, 3, 2, 0.25f, 1, 0});
    lot.floorPatternNames = {{2, "deckDarkRedwood"}};
    lot.setFoundationMarker(0, 6, 5, 0, 1);
    lot.waterLevels.assign(11 * 9, -1.0f);
    lot.waterLevels[4 * 11 + 7] = 0.5f;
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(foundation_tools) {
    using namespace qvt;
    const std::array<std::array<uint8_t, 18>, 3> scripts = {{
        {0x08, 0x05, 0x12, 0x01, 0x05, 0x12, 0x02, 0x07, 0x1B, 0x03, 0x07, 0x09, 0x04, 0x03, 0, 0x06, 0x08, 0x12},
        {0x00, 0x06, 0x09, 0x10, 0x06, 0x09, 0x03, 0xFE, 0xFF, 0x04, 0x02, 0, 0x05, 0x01, 0xFF, 0x36, 0x07, 0x00},
        {0x47, 0x04, 0x12, 0x02, 0x01, 0x24, 0x0F, 0x06, 0x09, 0x01, 0xFF, 0xFE, 0x03, 0x03, 0x13, 0x16, 0x05, 0x05},
    }};
    seeds::Seeds seeds;
    for (const std::vector<uint8_t>& package :
         {test::buildPackage(test::housePackageResources(poolHouse())), test::buildPackage(test::houseFixture().resources)}) {
        for (const auto& script : scripts) {
            std::vector<uint8_t> seed(script.begin(), script.end());
            seed.insert(seed.end(), package.begin(), package.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}
