// Lot-load seeds: the playable lot in one package, resumed and afresh, alone and in the
// target's neighborhood (the last byte picks),
// with its code left out, with a Tavi that loads and saved floats of it damaged, and the
// saved-state fixture beside the house fixture.
#include <limits>

#include "res/object_block.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/saved_state_builder.h"
#include "tools/seeds/seeds.h"
#include "vm/state/object_state.h"
#include "vm/state/saved_state.h"

namespace {

using namespace qvt::test;

// The playable lot with its Tavi's code in a group of the game data, where the Tavi is
// found by its GUID (its object block, which names a character file, is left out), and its
// saved floats damaged: NaN and infinities in the motives, the person entries and the
// position, for autonomy to score.
std::vector<PackageResource> withDamagedTavi(const PlayableLot& lot) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr uint32_t kTaviGroup = 0x7F8E0002;
    qvt::DbpfPackage package = memoryPackage(lot.lot);
    const uint32_t version = qvt::readLotObjectStates(package).stateVersion;
    std::vector<PackageResource> resources = lot.code;
    for (PackageResource r : lot.character) {
        r.key.group = kTaviGroup;
        resources.push_back(std::move(r));
    }
    for (PackageResource r : lot.lot) {
        if (r.key.type == qvt::kObjectBlockType && r.key.instance == static_cast<uint32_t>(PlayableLot::kTavi)) continue;
        if (r.key.type == qvt::saved::kPersonStateType) {
            qvt::ObjectSavedState state = qvt::readObjectState(r.bytes, version, 2);
            for (size_t m = 0; m < state.motives.size(); ++m) {
                state.motives[m] = m % 2 ? kNan : -kInfinity;
                state.secondMotives[m] = kNan;
            }
            state.personTriples = {{3, kNan, kInfinity}};
            state.x = kNan;
            r.bytes = qvt::objectStateBytes(state, version);
        }
        resources.push_back(std::move(r));
    }
    return resources;
}

}  // namespace

QVT_FUZZ_SEEDS(lot_load) {
    qvt::seeds::Seeds seeds;
    const PlayableLot lot = playableLot();
    std::vector<uint8_t> whole = buildPackage(playableLotInOnePackage(lot));
    seeds.push_back(whole);
    whole.push_back(1);  // trailing bytes the index ignores: an odd last byte starts afresh
    seeds.push_back(whole);
    whole.back() = 2;  // as lot 1 of the target's neighborhood, resumed
    seeds.push_back(whole);
    whole.back() = 3;  // and afresh: the family moves in
    seeds.push_back(whole);
    seeds.push_back(buildPackage(lot.lot));
    seeds.push_back(buildPackage(withDamagedTavi(lot)));
    std::vector<PackageResource> both = savedLotFixture().resources;
    const HouseFixture house = houseFixture();
    both.insert(both.end(), house.resources.begin(), house.resources.end());
    seeds.push_back(buildPackage(both));
    return seeds;
}
