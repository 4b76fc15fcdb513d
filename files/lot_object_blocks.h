// A lot's object blocks (type 0xFA1C39F7, instance = object id) as a save patches and
// makes them, and the Tavis' routing aggregates (type 0xBC66BAEC). See res/object_block.h
// for the layout. Only cObject versions 15 to 17 carry the placement these operations
// patch; blocks of other versions scan as not ok and are left as they are.
//
// A routing aggregate: 64-byte header, u32 0xBC66BAEC, u32 version, varstring class name,
// the body. It is plain when at least one byte follows the name and all of them are zero.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "res/object_block.h"

namespace qvt {

inline constexpr uint32_t kRoutingAggregateType = 0xBC66BAEC;

struct ObjectBlockInfo {
    bool ok = false;
    uint64_t placementOffset = 0;
    uint64_t mirrorOffset = 0;  // the first child's transform when it equals the placement, else 0
    std::string childName;      // the first child's
};

struct PersonTemplateInfo {
    bool ok = false;
    uint64_t listOffset = 0;  // of the material list count
    uint64_t placementOffset = 0;
    uint64_t childCountOffset = 0;
    uint64_t secondChildOffset = 0;  // of the second child's name
    std::string secondChildName;
};

// Never throw: a block without "cObject" among its first eight class headers, of another
// version, or cut short scans as not ok. scanPersonBlock also needs a "cPerson" header.
ObjectBlockInfo scanObjectBlock(std::span<const uint8_t> block);
PersonTemplateInfo scanPersonBlock(std::span<const uint8_t> block);

// The 28 bytes at the offset; FormatError "read past end at offset N".
Transform28 readTransformAt(std::span<const uint8_t> block, uint64_t offset);
// Overwrites the placement, and the first child's transform when info has a mirror; info
// must come from scanObjectBlock of the same bytes.
void writePlacement(std::vector<uint8_t>& block, const ObjectBlockInfo& info, const Transform28& placement);

// The block with its material list replaced by one entry named after the model holding
// the overrides (name -> material name) in byte order of name; none when the block does
// not scan or has no model name.
std::optional<std::vector<uint8_t>> rewriteMaterialOverrides(std::span<const uint8_t> block,
                                                             const std::map<std::string, std::string>& overrides);

// A person template made the block of a new Tavi: material pairs dropped, the placement
// and the first child's transform set, the first child renamed, and in the rest of the
// block every copy of the old placement, then of its translation, replaced. A zero
// translation and an identity placement are not searched for (they would stamp over
// unrelated runs of zeros). FormatError when the template is cut short.
std::vector<uint8_t> rebasePersonBlock(std::span<const uint8_t> block, const PersonTemplateInfo& info,
                                       const std::string& childName, const Transform28& placement);

// A cObject of version 17 with the model's material entry (none without a model), the
// identity placement and one child of that name at the identity.
std::vector<uint8_t> bareObjectBlock(const std::string& modelName, const std::string& childName);
// A person template of our own for a Tavi whose lot the game never shipped: a cPerson of
// version 16 over a cObject of version 17, no materials, the identity placement, two children
// (an unnamed one, which rebasePersonBlock names, and the skeleton) and no choreography.
std::vector<uint8_t> barePersonBlock(const std::string& skeleton);
// 64 zero bytes, 0xBC66BAEC, 4, "cDVRoutingObjectAggregate", 12 zero bytes.
std::vector<uint8_t> defaultRoutingAggregate();
// FormatError when the aggregate is cut short before its body.
bool isPlainRoutingAggregate(std::span<const uint8_t> aggregate);

// "auskel" from 16, "cuskel" from 3, "puskel" at 2, else "buskel".
std::string skeletonNameForLifeStage(int16_t lifeStage);

// The object blocks of the game's own copies of a lot, by child name: person templates by
// their second child's name, object templates by their first child's; the first block of
// a name wins. Read once, on the first lookup; a package that cannot be read is reported
// once under "person templates" and gives what it gave until then.
class ShippedLotTemplates {
public:
    explicit ShippedLotTemplates(std::vector<std::filesystem::path> paths) : paths_(std::move(paths)) {}

    void load();
    const std::vector<uint8_t>* findObject(const std::string& name);
    const std::vector<uint8_t>* findPerson(const std::string& name);

private:
    std::vector<std::filesystem::path> paths_;
    bool loaded_ = false;
    std::map<std::string, std::vector<uint8_t>> persons_;
    std::map<std::string, std::vector<uint8_t>> objects_;
};

}  // namespace qvt
