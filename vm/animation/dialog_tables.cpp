/*
 * Looks up families, lots and neighbour records by id in the VM's tables, for code that composes
 * or answers dialogs. A missing family, lot or record comes back as an empty optional or a null
 * pointer, and the two functions that write do nothing for such an id.
 */
#include "vm/animation/dialog_tables.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Person data 46: the aspiration.
constexpr int kAspiration = 46;

}  // namespace

const NeighborRecord* neighborRecord(VM& vm, int16_t neighborId) { return vm.neighbor(neighborId); }

std::optional<FamilyFacts> familyFacts(VM& vm, int16_t familyId) {
    const auto it = vm.neighborhood.families.find(familyId);
    if (it == vm.neighborhood.families.end()) return std::nullopt;
    return FamilyFacts{familyId, it->second.name, it->second.lotId};
}

std::optional<FamilyFacts> familyOfNeighbor(VM& vm, int16_t neighborId) {
    // The person data of a Tavi on the lot wins: the record is not consulted then, even if that
    // family id has no entry.
    if (const Object* tavi = vm.personByNeighborId(neighborId)) {
        return familyFacts(vm, tavi->person->data[person::FamilyId]);
    }
    const NeighborRecord* record = neighborRecord(vm, neighborId);
    return record ? familyFacts(vm, record->personData[person::FamilyId]) : std::nullopt;
}

std::optional<std::string> lotName(VM& vm, int16_t lotId) {
    const auto it = vm.neighborhood.lots.find(lotId);
    if (it == vm.neighborhood.lots.end()) return std::nullopt;
    return it->second.name;
}

int32_t familyFunds(VM& vm, int16_t familyId) { return vm.familyFunds(familyId); }

void buyClothing(VM& vm, int16_t familyId, const std::vector<ResourceKey>& purchases, int32_t price) {
    const auto it = vm.neighborhood.families.find(familyId);
    if (it == vm.neighborhood.families.end() || purchases.empty()) return;
    std::vector<ResourceKey>& owned = it->second.clothing;
    for (const ResourceKey& key : purchases) {
        if (std::find(owned.begin(), owned.end(), key) == owned.end()) owned.push_back(key);
    }
    // The count becomes signed 64-bit before the minus, since negating a size_t would wrap. Three
    // pieces at 120 add -360.
    vm.addFamilyFunds(familyId, -static_cast<int64_t>(purchases.size()) * price);
}

std::optional<int16_t> neighborLockWord(VM& vm, int16_t neighborId) {
    const NeighborRecord* record = vm.neighbor(neighborId);
    // Empty means no record, which differs from a lock word of 0.
    return record ? std::optional<int16_t>(record->lockWord) : std::nullopt;
}

void setNeighborAspiration(VM& vm, int16_t neighborId, int16_t aspiration) {
    if (NeighborRecord* record = vm.neighbor(neighborId)) record->personData[kAspiration] = aspiration;
}

}  // namespace qvt::vm
