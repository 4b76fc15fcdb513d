// A neighborhood's lots and the names and items around them: the lot info record
// (instance = lot id) and the versioned base part it shares with the lot summary of the
// Lots and Houses bin, the family collections named by BINX and 3IDR resources, the
// catalogue strings (STR# by instance), property numbers and lot package file names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <map>
#include <vector>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/property_set.h"
#include "res/resource_key.h"
#include "res/string_table.h"

namespace qvt::hood {

inline constexpr uint32_t kLotInfoType = 0x0BF999E7;
inline constexpr uint32_t kCollectionType = 0x6C4F359D;  // COLL: a family's collection
inline constexpr uint32_t kLotNameBit = 0x8000;           // STR# instance of a lot's names: lot id | bit

struct LotInfo {
    uint16_t version = 0;      // at least 12; 0 in the bin's lot summary
    uint16_t baseVersion = 0;  // of the base part: later fields exist only from their version on
    uint32_t width = 0;
    uint32_t depth = 0;
    uint8_t kind = 0;         // the lot's type (the flag byte), written back unchanged
    uint8_t roadEdges = 0;    // bit i: edge i runs along a road
    uint8_t orientation = 0;  // the lot's own facing, in quarter turns
    uint32_t word1 = 0;                 // base version above 4
    std::string name;                   // base version above 5
    std::string description;            // base version above 5
    std::vector<uint32_t> heights;      // base version above 3: (width + 1) x (depth + 1) on a new lot
    float floatValue = 0;               // base version above 6
    uint32_t word2 = 0;                 // base version above 7
    uint32_t x = 0;  // position in the neighborhood grid
    uint32_t y = 0;
    uint32_t word3 = 0;
    uint32_t lotId = 0;  // the loader holds it to the instance
    uint8_t facing = 0;  // in the neighborhood, in quarter turns
    std::string texture;  // terrain texture name, the record's third string
    std::vector<uint8_t> tail;  // every byte after the texture, unchanged

    bool operator==(const LotInfo&) const = default;

    // The lot info body: what readLotInfo reads back to this record.
    std::vector<uint8_t> serialize() const;
    // Appends the base part, its name and description as varint strings when shortStrings
    // is set, else with u32 lengths.
    void writeDescription(std::vector<uint8_t>& out, bool shortStrings) const;
};

// "read past end at offset N", "lot info: unsupported version 11", "lot heights: bad count
// N", "bad string length N", "lot info: apartment base version not supported".
LotInfo readLotInfo(std::span<const uint8_t> bytes);
// The base part into info; the name and description as varint strings when varintStrings
// is set, else with u32 lengths.
void readLotInfoBase(ByteReader& reader, LotInfo& info, bool varintStrings);
// The bin's lot summary: 64 bytes passed over, then the base part with varint strings.
LotInfo readCatalogLotInfo(std::span<const uint8_t> bytes);

// Collection instance -> the keys of its items, in BINX order.
using BinObjects = std::map<uint32_t, std::vector<ResourceKey>>;
// STR# instance -> its table (the later one of an instance).
using CatalogStrings = std::unordered_map<uint32_t, StringTable>;

// Adds the item that one BINX names to its collection's list. Throws the property set's
// and 3IDR's errors, the package's, and FormatError "no 3IDR", "bin/object index outside
// the 3IDR".
void loadBinObjects(DbpfPackage& package, const DbpfEntry& binx,
                    const std::unordered_map<uint32_t, DbpfEntry>& idrByInstance, BinObjects& bins);

// Entry index of the table of that instance in the UI language; "" when there is none.
std::string catalogString(const CatalogStrings& strings, uint32_t instance, size_t index);

// The field as an unsigned number read like strtoul with base 0 ("0x10" 16, "010" 8), cut
// to 32 bits; the default when the field is missing or empty, and also, reported once
// under "neighborhood property", when it holds no number or one out of range.
uint32_t propertyUint(const PropertySet& set, std::string_view name, uint32_t fallback);

// The decimal number after the first "_Lot" of a lot package's stem (N001_Lot12 -> 12);
// -1 when there is none, it overflows or anything follows it.
int32_t lotIdFromFileName(std::string_view stem);

}  // namespace qvt::hood
