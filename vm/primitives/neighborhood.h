// The neighborhood tables a lot's VM keeps: families with their funds, lots, neighbors,
// family ties and the neighborhood's own lists; how a loaded neighborhood fills them and
// how a lot finds its neighborhood and its own id. The funds of the lot's own family live
// in globals 13 and 14 (VM::familyFunds, VM::setFamilyFunds).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/ngbh.h"
#include "res/property_set.h"
#include "res/resource_key.h"
#include "vm/records/neighborhood_tables.h"

namespace qvt::hood {
struct Neighborhood;
}

namespace qvt::vm {

class VM;
struct Context;

struct NeighborhoodLoad {
    uint64_t families = 0;
    uint64_t lots = 0;
    uint64_t neighbors = 0;
    uint64_t relationships = 0;
    uint64_t familyTies = 0;
    uint64_t slots = 0;
    friend bool operator==(const NeighborhoodLoad&, const NeighborhoodLoad&) = default;
};

// Replaces every neighborhood table of the VM with the neighborhood's; the want system is
// then built for the lot package (which may be empty).
NeighborhoodLoad loadNeighborhood(VM& vm, const hood::Neighborhood& hood, const std::filesystem::path& lotPackage = {});
// The number after "_Lot" in the file stem; 0 when it is missing or not all digits.
uint16_t lotIdFromPath(const std::filesystem::path& path);
// "<hood>/<hood>_Neighborhood.package" above the lot's "Lots" folder when it exists, else
// empty. The standard filesystem errors of making the path absolute and of a failing status
// query pass through.
std::filesystem::path neighborhoodPackageOfLot(const std::filesystem::path& lotPackage);
// Set to Next's searches over the lot table (type 11) and the relationships (type 36):
// the next id after `current`, or none. Any other type throws.
std::optional<int16_t> nextNeighborhoodEntry(Context& context, int type, int16_t current);

}  // namespace qvt::vm
