// Saved lot state for tests and seeds: object state records with every field their
// version and kind carry set, and a whole saved lot (module, groups, simulator state,
// save types, state bodies, person blocks, QVTV blocks, relationships) as package
// resources with the LotObjects readLotObjectStates makes of them.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/package_builder.h"
#include "vm/state/saved_state.h"

namespace qvt::test {

// Distinct values in every field the version and kind store; the raw sections agree with
// their views, so the record reads back from objectStateBytes unchanged.
ObjectSavedState sampleObjectState(uint8_t kind, uint32_t version, uint32_t seed);
SavedInteraction sampleInteraction(uint32_t version, uint32_t seed);
// A record of the kind on level 1 at (x, y) holding nothing more: empty sections, the
// version's object data with the slot word -1 and the id words 11 and 19 set, a Tavi with
// its animator and person data of zeros. It reads back from objectStateBytes unchanged.
ObjectSavedState plainObjectState(int16_t id, uint8_t kind, float x, float y, uint32_t version);

struct SavedLotFixture {
    std::vector<PackageResource> resources;
    LotObjects state;
};

// Objects 1 (XOBJ), 2 (XMTO) and 5 (a Tavi, PERS) with their save types, the Tavi's person
// block with requests of kinds 1, 0, 2 and 1, QVTV blocks for the lot, the Tavi and an
// unknown id, two relationships, an unclaimed XOBJ and an XOBJ replaced by a later entry.
SavedLotFixture savedLotFixture(uint32_t stateVersion = 215, uint32_t simulatorVersion = 203);

}  // namespace qvt::test
