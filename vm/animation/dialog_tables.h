// What dialogs read of the VM's neighbourhood tables: neighbour records, families with
// their funds, names and lots, and lot names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "res/resource_key.h"

namespace qvt::vm {

class VM;
struct NeighborRecord;

struct FamilyFacts {
    int16_t id = 0;
    std::string name;
    int16_t lotId = 0;
};

const NeighborRecord* neighborRecord(VM& vm, int16_t neighborId);
// The family of that id in the family table.
std::optional<FamilyFacts> familyFacts(VM& vm, int16_t familyId);
// The neighbour's family: the id from the Tavi's person data when it is on the lot, else
// from its record.
std::optional<FamilyFacts> familyOfNeighbor(VM& vm, int16_t neighborId);
std::optional<std::string> lotName(VM& vm, int16_t lotId);
// The family's funds.
int32_t familyFunds(VM& vm, int16_t familyId);
// The family buys the clothing it does not own yet, at the price of each piece.
void buyClothing(VM& vm, int16_t familyId, const std::vector<ResourceKey>& purchases, int32_t price);
// A neighbour record's lock word and aspiration.
std::optional<int16_t> neighborLockWord(VM& vm, int16_t neighborId);
void setNeighborAspiration(VM& vm, int16_t neighborId, int16_t aspiration);

}  // namespace qvt::vm
