// The neighborhood's tables as a lot's VM keeps them: families with their funds, lots,
// neighbors, family ties, the token slots and the neighborhood's own lot records. Loading
// them and the primitives that read them are in vm/primitives/neighborhood.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/ngbh.h"
#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt::hood {
struct Lot;
}

namespace qvt::vm {

struct Family {
    int32_t funds = 0;
    int16_t lotId = 0;   // 0: the family lives on no lot
    uint32_t word6 = 0;  // the family record's further words, as loaded; the low byte of
    uint32_t word5 = 0;  // word 6 is the family's flag byte
    std::string name;
    std::vector<int16_t> members;  // neighbor ids
    std::vector<ResourceKey> clothing;
    friend bool operator==(const Family&, const Family&) = default;
};

struct LotRecord {
    int16_t type = 0;  // the lot record's kind byte
    float x = 0;       // position in the neighborhood grid
    float y = 0;
    std::string name;
    friend bool operator==(const LotRecord&, const LotRecord&) = default;
};

// A Tavi of the neighborhood, on the lot or not.
struct NeighborRecord {
    uint32_t guid = 0;  // its character's definition
    int16_t neighborId = 0;
    std::array<int16_t, 170> personData{};  // word 61: the family id
    int16_t storedWord = 0;                 // neighbor field 6: the low half of the description's word 2
    int16_t familyLot = 0;                  // the lot its family lives on, 0 for none
    std::vector<uint32_t> entries;          // the outfit-list keys of its character file
    std::string firstName;
    std::string lastName;
    PropertySet genetics;
    int16_t firstParent = 0;  // neighbor ids, 0 for none
    int16_t secondParent = 0;
    int16_t lifeStage = 0;
    uint8_t genderFlag = 0;   // 1 unless the gender is 1
    int16_t variant = 0;      // 0 to 3; a baby takes its first parent's
    int32_t longValue = 0;    // 32768000 for a baby; its meaning is not settled
    int16_t secondValue = 0;  // a baby takes its first parent's
    int16_t lockWord = 0;     // 1: the aspiration dialog shows the aspiration locked
    // Memories, oldest first, seven words each: 0 the memory object's GUID, 1 the subject
    // (a neighbor id or an object GUID, 0 for none), 2 its kind.
    std::vector<std::array<uint32_t, 7>> memories;
};

// Each neighbor's ties in the direction they were stored.
struct FamilyTieSets {
    std::set<int16_t> parents;
    std::set<int16_t> children;
    std::set<int16_t> spouses;
    std::set<int16_t> siblings;
    friend bool operator==(const FamilyTieSets&, const FamilyTieSets&) = default;
};

// One of the neighborhood's token lists: the VM keeps the NGBH slot's second list first.
struct NeighborhoodSlot {
    std::vector<hood::NgbhToken> tokens2;
    std::vector<hood::NgbhToken> tokens1;
    friend bool operator==(const NeighborhoodSlot&, const NeighborhoodSlot&) = default;
};

// (kind, id): kind 0 the global slot (id 0), kinds 1 to 3 the NGBH's lot, family and Tavi
// slot lists.
using NeighborhoodSlotKey = std::pair<uint8_t, int16_t>;

// The most that globals 13 and 14 hold: 32767 * 10000 + 9999.
inline constexpr int32_t kMaxLotFunds = 327679999;

// A relationship holds at most this many values.
inline constexpr size_t kRelationshipValueLimit = 32;

// Families at or above this id are never emptied out of the table.
inline constexpr int16_t kLastOrdinaryFamily = 32729;

// The neighborhood's tables a lot's VM keeps.
struct NeighborhoodTables {
    // Neighborhood data words, addressed by index 1 to 15 (operand scope 34).
    std::array<int16_t, 16> data{};
    std::map<int16_t, NeighborRecord> neighbors;
    std::map<int16_t, Family> families;
    std::map<int16_t, LotRecord> lots;
    std::map<int16_t, FamilyTieSets> familyTies;
    std::map<NeighborhoodSlotKey, NeighborhoodSlot> slots;
    // Lots whose family moved out during play; families removed when their last member left.
    std::set<int16_t> vacatedLots;
    std::set<int16_t> emptiedFamilies;
    // The neighborhood's own lot records, for their appraisal when a family moves out.
    std::shared_ptr<const std::vector<hood::Lot>> lotRecords;
};

}  // namespace qvt::vm
