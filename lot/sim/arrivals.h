// Arrivals: before a lot is loaded into the VM, its saved state is made ready for play: the
// Tavis who must leave go, the Tavis the house model lacks are seated, and the lot's
// family arrives. The result says which lot blocks and character packages to add.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "lot/lot.h"
#include "vm/saved_state.h"

namespace qvt {

class ResourceIndex;

struct LotArrivals {
    std::vector<LotObject> objects;  // one lot block per Tavi to add, named by its package
    std::vector<std::filesystem::path> characterFiles;  // of each block of `objects`
    std::vector<std::filesystem::path> arrivingFamily;  // members of the lot's family not on it
    uint32_t familyId = 0;  // the family that moved in, 0 for none
    int64_t price = 0;      // what it paid for the lot
    bool freshDay = false;
    uint64_t evictedTavis = 0;
    uint64_t evictedObjects = 0;
};

// Edits the saved state in place; `index` may be null; `createTavis` false lists the
// arriving family without making records for them. Never throws.
LotArrivals addArrivingTavis(LotObjects& objects, const Lot& lot, const std::filesystem::path& lotPackage,
                             ResourceIndex* index, bool createTavis);

}  // namespace qvt
