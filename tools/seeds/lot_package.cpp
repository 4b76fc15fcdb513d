// Lot package seeds: the house fixture, the saved-state fixture at a few versions, both in
// one package (and with a UI state of the lot writer's), and house packages with one
// malformed block each.
#include "lot/house/read_lot.h"
#include "lot/save/lot_package_writer.h"
#include "res/object_block.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(lot_package) {
    using namespace qvt;
    using namespace qvt::test;
    seeds::Seeds seeds;
    const HouseFixture house = houseFixture();
    seeds.push_back(buildPackage(house.resources));
    for (const auto& [v, sv] : {std::pair{148u, 37u}, std::pair{165u, 172u}, std::pair{215u, 203u}})
        seeds.push_back(buildPackage(savedLotFixture(v, sv).resources));

    std::vector<PackageResource> both = savedLotFixture().resources;
    both.insert(both.end(), house.resources.begin(), house.resources.end());
    seeds.push_back(buildPackage(both));
    // With the lot's UI state as the lot writer stores it.
    LotUiState ui;
    ui.flag = true;
    ui.firstValue = 3;
    ui.secondValue = 7;
    both.push_back({{kLotUiStateType, 0xFFFFFFFF, 1, 0}, lotUiStateBytes(ui, "Casa")});
    seeds.push_back(buildPackage(both));

    const BlockFault faults[] = {BlockFault::WrongId, BlockFault::WrongName, BlockFault::BadNameLength,
                                 BlockFault::ShortName, BlockFault::Cut};
    for (size_t i = 0; i < house.resources.size(); ++i) {
        if (house.resources[i].key.type == kObjectBlockType) continue;
        std::vector<PackageResource> resources = house.resources;
        resources[i].bytes = withFault(resources[i].bytes, faults[i % 5]);
        seeds.push_back(buildPackage(resources));
    }
    return seeds;
}
