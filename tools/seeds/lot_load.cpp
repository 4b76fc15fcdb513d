// Lot-load seeds: the playable lot in one package, resumed and afresh (the last byte picks),
// with its code left out, and the saved-state fixture beside the house fixture.
#include "tests/support/house_block_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/saved_state_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(lot_load) {
    using namespace qvt::test;
    qvt::seeds::Seeds seeds;
    const PlayableLot lot = playableLot();
    std::vector<uint8_t> whole = buildPackage(playableLotInOnePackage(lot));
    seeds.push_back(whole);
    whole.push_back(1);  // trailing bytes the index ignores: an odd last byte starts afresh
    seeds.push_back(whole);
    seeds.push_back(buildPackage(lot.lot));
    std::vector<PackageResource> both = savedLotFixture().resources;
    const HouseFixture house = houseFixture();
    both.insert(both.end(), house.resources.begin(), house.resources.end());
    seeds.push_back(buildPackage(both));
    return seeds;
}
