// The neighborhood-wide state a lot's VM holds after play, as the neighborhood writer and
// the neighborhood comparison read it: families, neighbors, the person objects on the lot,
// relationships, NGBH slots and shorts, lots left and families emptied, and the want
// records that changed. The VM fills one (vm/state/neighborhood_state_of.h); the writer knows
// nothing of the VM.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/ngbh.h"
#include "files/person.h"
#include "res/resource_key.h"

namespace qvt::hood {

struct PlayedFamily {
    int32_t funds = 0;
    int16_t lotId = 0;  // 0: no lot
    uint32_t word6 = 0;
    uint32_t word5 = 0;
    std::string name;
    std::vector<ResourceKey> clothing;  // as loaded, and what was bought on the lot

    friend bool operator==(const PlayedFamily&, const PlayedFamily&) = default;
};

struct PlayedNeighbor {
    uint32_t guid = 0;
    std::array<int16_t, kPersonDataSize> personData{};  // 61: the family id
    std::string firstName;
    std::string lastName;
    std::map<std::string, std::string> dna;  // the genome's property fields
    int16_t firstParent = 0;  // 0: none
    int16_t secondParent = 0;

    friend bool operator==(const PlayedNeighbor&, const PlayedNeighbor&) = default;
};

// A person object of the lot, in ascending object id.
struct PlayedPerson {
    uint32_t guid = 0;  // of its object definition
    std::array<int16_t, kPersonDataSize> personData{};

    friend bool operator==(const PlayedPerson&, const PlayedPerson&) = default;
};

// A relationship key: each side's kind (1 a neighbor id, 0 an object id) and id.
struct RelationshipEnds {
    uint8_t firstKind = 0;
    int16_t firstId = 0;
    uint8_t secondKind = 0;
    int16_t secondId = 0;

    friend auto operator<=>(const RelationshipEnds&, const RelationshipEnds&) = default;
};

// A slot in the VM's order: the NGBH slot's second token list first.
struct PlayedSlot {
    std::vector<NgbhToken> first;
    std::vector<NgbhToken> second;

    friend bool operator==(const PlayedSlot&, const PlayedSlot&) = default;
};

struct NeighborhoodState {
    int16_t lotFamily = 0;       // global 9
    int16_t lotId = 0;           // global 10
    int32_t lotFamilyFunds = 0;  // globals 13 and 14
    std::map<int16_t, PlayedFamily> families;
    std::map<int16_t, PlayedNeighbor> neighbors;
    std::vector<PlayedPerson> persons;
    std::map<RelationshipEnds, std::vector<int16_t>> relationships;
    std::map<std::pair<uint8_t, int16_t>, PlayedSlot> slots;  // by (kind 0 to 3, id)
    std::array<int16_t, 16> shorts{};
    std::set<int16_t> vacatedLots;
    std::set<int16_t> emptiedFamilies;
    // The SWAF bodies of the Tavis whose want record changed since the lot loaded.
    std::map<int16_t, std::vector<uint8_t>> changedWants;

    // The lot's own family (lotFamily, not 0) from the globals; else the table's; 0
    // without an entry.
    int32_t familyFunds(int16_t familyId) const;
    // The first (or last) person object of the GUID; null for GUID 0 or none.
    const PlayedPerson* firstPerson(uint32_t guid) const;
    const PlayedPerson* lastPerson(uint32_t guid) const;
};

// The person-data indices the neighborhood keeps for a Tavi, ascending (112 of them).
const std::vector<size_t>& neighborhoodPersonDataIndices();

}  // namespace qvt::hood
