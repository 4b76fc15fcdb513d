/*
 * Finds a neighbor's record in the VM's table and chooses which person data gives a neighbor's
 * family id. A person object the VM finds for the id comes before the stored record.
 */
#include "vm/dialog_tables.h"

#include "vm/vm.h"

namespace qvt::vm {

// The pointer goes into the VM's own map, so it is good only while that entry stays there; null
// when the id has no entry.
const NeighborRecord* neighborRecord(VM& vm, int16_t neighborId) {
    const auto it = vm.neighbors.find(neighborId);
    return it == vm.neighbors.end() ? nullptr : &it->second;
}

std::optional<FamilyFacts> familyFacts(VM& /*vm*/, int16_t /*familyId*/) { return std::nullopt; }

// The record is read only when no person object answers to the id. An id with neither gives
// nullopt.
std::optional<FamilyFacts> familyOfNeighbor(VM& vm, int16_t neighborId) {
    if (const Object* tavi = vm.personByNeighborId(neighborId)) {
        return familyFacts(vm, tavi->person->data[person::FamilyId]);
    }
    const NeighborRecord* record = neighborRecord(vm, neighborId);
    return record ? familyFacts(vm, record->personData[person::FamilyId]) : std::nullopt;
}

std::optional<std::string> lotName(VM& /*vm*/, int16_t /*lotId*/) { return std::nullopt; }

int32_t familyFunds(VM& /*vm*/, int16_t /*familyId*/) { return 0; }

}  // namespace qvt::vm

namespace qvt::vm {

void buyClothing(VM& /*vm*/, int16_t /*familyId*/, const std::vector<ResourceKey>& /*purchases*/, int32_t /*price*/) {}

std::optional<int16_t> neighborLockWord(VM& /*vm*/, int16_t /*neighborId*/) { return std::nullopt; }

void setNeighborAspiration(VM& /*vm*/, int16_t /*neighborId*/, int16_t /*aspiration*/) {}

}  // namespace qvt::vm
