// Walk map seeds: generated lots (a house of rooms and doors on two floors with a stair, a
// lot with pools, slopes and fences) as packages, and catalog script texts.
#include <string>

#include "tests/support/generated_lot.h"
#include "tools/seeds/seeds.h"
#include "tools/seeds/walk_map_selector.h"

QVT_FUZZ_SEEDS(walk_map) {
    using namespace qvt;
    using namespace qvt::test;
    using seeds::WalkMapSelector;
    seeds::Seeds seeds;
    auto lotSeed = [&](Lot lot) {
        // The first object positions become the VM's objects.
        addLotObject(lot, "tavi", 0.5f, 0.5f, 0);
        addLotObject(lot, "chair", 2.5f, 2.5f, 0);
        addLotObject(lot, "door", 8.5f, 4.5f, 0);
        addLotObject(lot, "stair", 3.5f, 12.5f, 0);
        addLotObject(lot, "stair top", 3.5f, 9.5f, 3);
        addLotObject(lot, "passage", 12.5f, 12.5f, 0);
        seeds.push_back(seeds::selectedSeed(WalkMapSelector::LotPackage, buildPackage(lotPackageResources(lot))));
    };
    lotSeed(gridHouse(16, 16, 2, 8).lot);
    Lot yard = plainLot(16, 16, 1);
    for (uint32_t x = 0; x <= 16; ++x) yard.elevations[size_t(x) * 17 + 3] = 0.75f;
    yard.pools.push_back({1, 10, 10, 0, 3, 2, 1.5f, 0, 0});
    yard.floorPatternNames[2] = "road_asphalt";
    addWall(yard, 0, 4, 0, 4, 8, 300);
    addWall(yard, 0, 5, 5, 9, 9);
    lotSeed(yard);

    for (const char* text : {"floorPattern \"Wood\"\n  routingcost 1.5 # cheap\nfloorPattern 00ff\n",
                             "# header\n\nFLOORPATTERN a b c\r\n\troutingCost nan\n", "routingcost 2\nfloorpattern\n"}) {
        const std::string body(text);
        seeds.push_back(seeds::selectedSeed(WalkMapSelector::CatalogScript, std::vector<uint8_t>(body.begin(), body.end())));
    }
    return seeds;
}
