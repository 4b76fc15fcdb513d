// Arrivals: before a lot loads into the VM, its saved state is made ready for play from
// its neighborhood. Tavis and objects that must not stay are evicted, Tavis the saved
// state has but the house model lacks are seated, the lot's family arrives in a row by the
// mailbox, a family moving in pays for the lot, and a fresh day starts when the
// neighborhood says so. Nothing throws: a missing neighborhood, lot or family leaves the
// state as it was, and read failures are reported once and skipped.
//
// The neighborhood records: a lot's type is its kind byte, its flags word 1 of the lot
// info (bit 2 a fresh day, bit 3 evictions); a family's flags are word 6 of its FAMI (bit
// 2 moving in), the word the VM's family table holds and the lot's save clears. The lot's neighbour table is the save-type table, and the id-to-neighbour
// map and list are the object module's pairs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "lot/house/lot.h"
#include "res/resource_index.h"
#include "vm/state/saved_state.h"

namespace qvt {

inline constexpr uint32_t kLotFlagFreshDay = 0x4;
inline constexpr uint32_t kLotFlagEvictions = 0x8;
inline constexpr uint32_t kFamilyFlagMovingIn = 0x4;

struct LotArrivals {
    // One entry per Tavi the caller adds to the lot: the VM id as instance, the character
    // file's stem as name, the position; characterFiles holds each one's file.
    std::vector<LotObject> objects;
    std::vector<std::filesystem::path> characterFiles;
    // The lot family's members who were not on the lot.
    std::vector<std::filesystem::path> arrivingFamily;
    uint32_t familyId = 0;  // the family that moved in
    int64_t price = 0;      // what it paid
    bool freshDay = false;
    uint64_t evictedTavis = 0;
    uint64_t evictedObjects = 0;
};

// Three words of an object's definition that decide its eviction.
struct EvictObjd {
    uint16_t kind = 0;        // OBJD byte 82
    uint16_t keep = 0;        // byte 202; a multi-tile part takes its master's
    uint16_t evictFlags = 0;  // byte 148
};

// `index` may be null (no OBJD scan, no evictions, the default start hour); without
// `createTavis` the arriving family is listed but gets no records.
LotArrivals addArrivingTavis(LotObjects& objects, const Lot& lot, const std::filesystem::path& lotPath,
                             const ResourceIndex* index, bool createTavis);

// The FCNS value "new family start hour" (group 0x7FD46CD0, instance 4), truncated; 7
// without an index, without the value, or for a value that is no hour of the day.
int newFamilyStartHour(const ResourceIndex* index);

// The eviction pass over the saved records; returns (Tavis removed, objects removed).
std::pair<uint64_t, uint64_t> evictObjects(LotObjects& objects,
                                           const std::function<std::optional<EvictObjd>(uint32_t guid)>& lookup,
                                           unsigned lotType);

// Every OBJD of the index by GUID, the first of a GUID winning.
std::map<uint32_t, EvictObjd> scanEvictObjds(const ResourceIndex& index);

}  // namespace qvt
