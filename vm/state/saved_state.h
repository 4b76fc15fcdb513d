// The saved live state of a lot package: the object module and groups ("ObjM" 1 and 2),
// the simulator state ("SIMI" 1), the save-type table ("objt"), one state body per object
// ("PERS", "XMTO", "XOBJ", vm/state/object_state.h), the program's own QVTV blocks, the Tavis'
// choreography requests from their object blocks and the relationships ("SREL").
// readLotObjectStates reads them into one LotObjects; the *Bytes members write each
// resource back. What is not interpreted is kept raw and written back unchanged.
//
// A 64-byte header block, kept, starts the module, the groups, SIMI and objt. Tags are four
// letters read as a big-endian number and stored little-endian ("ObjM" 0x4F626A4D).
//
// Object module: header, moduleWord, stateVersion, tag, P, P pairs {object id, save-type
// index} (u32 each); then, read under a guard, N and firstList (N u32), firstListWord, K
// and secondList (K u32), secondListWord, moduleText (varstring); moduleTail the rest.
// Object groups: header, groupsWord, G, G × {group id u32, C u32, C u16}, groupsTail.
// Simulator state of version v: header, tag, v, simulatorWord, simulatorGlobalsCount(v)
// u16 globals; under a guard tickCount (u32), simShort (u16), householdFunds (v > 1),
// simWord3 and simWord4 (v > 13), simWord5 (v > 14), lotValue and furnishingsValue
// (v > 36), fixturesValue (v > 172), extraValue (v > 36), six records {kind u32, then 8
// u32 for kind 1, 7 for kind 0, 10 for others} (v > 37); simulatorTail the rest.
// Save-type table: header, tag, version (73 and up), a u32, then entries {GUID (never 0),
// five u32 typeWords, index u16, kind u16, name varstring, flags u32, lastWord u32} and a
// u32 0. An object whose entry has kind 2 is a Tavi (PERS); else flags bit 0 makes it a
// multi-tile part (XMTO); else, and without an entry, an object (XOBJ).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "res/dbpf_package.h"
#include "vm/state/object_state.h"

namespace qvt {

class DbpfWriter;
class TemporaryFile;

namespace saved {
inline constexpr uint32_t kObjectModuleType = 0x4F626A4D;  // "ObjM"
inline constexpr uint32_t kSimulatorType = 0x53494D49;     // "SIMI"
inline constexpr uint32_t kSaveTypeTableType = 0x6F626A74;  // "objt"
inline constexpr uint32_t kPersonStateType = 0x50455253;    // "PERS"
inline constexpr uint32_t kMultiTileStateType = 0x584D544F;  // "XMTO"
inline constexpr uint32_t kObjectStateType = 0x584F424A;    // "XOBJ"
inline constexpr uint32_t kOwnBlockType = 0x51565456;       // "QVTV"
inline constexpr uint32_t kRelationshipType = 0xCC364C2A;   // "SREL"
}  // namespace saved

struct SaveType {
    uint32_t guid = 0;
    std::array<uint32_t, 5> typeWords{};
    uint16_t kind = 0;  // 2: a Tavi
    std::string name;
    uint32_t flags = 0;  // bit 0: a multi-tile part
    uint32_t lastWord = 0;

    friend bool operator==(const SaveType&, const SaveType&) = default;
};

struct ModulePair {
    uint32_t objectId = 0;
    uint32_t saveTypeIndex = 0;

    friend bool operator==(const ModulePair&, const ModulePair&) = default;
};

struct ObjectGroup {
    uint32_t id = 0;
    std::vector<uint16_t> members;

    friend bool operator==(const ObjectGroup&, const ObjectGroup&) = default;
};

struct SimulatorRecord {
    uint32_t kind = 0;
    std::vector<uint32_t> words;

    friend bool operator==(const SimulatorRecord&, const SimulatorRecord&) = default;
};

struct LotRelationship {
    uint16_t firstId = 0;   // the SREL instance's high half
    uint16_t secondId = 0;  // its low half
    uint32_t version = 0;
    std::vector<uint32_t> values;

    friend bool operator==(const LotRelationship&, const LotRelationship&) = default;
};

// A resource that a save adds (or puts in place of the source entry of the same type,
// group and instance), or, in the dropped list, leaves out.
struct PendingResource {
    uint32_t type = 0;
    uint32_t group = 0;
    uint32_t instance = 0;
    std::vector<uint8_t> bytes;

    friend bool operator==(const PendingResource&, const PendingResource&) = default;
};

struct LotObjects {
    uint32_t stateVersion = 0;       // of every state body; 0 without a module
    uint32_t maxRequestCounter = 0;  // the largest request counter of the person blocks
    std::vector<uint8_t> lotBlock;   // the lot-wide QVTV block

    std::array<uint8_t, 64> moduleHeader{};
    uint32_t moduleWord = 0;
    std::vector<ModulePair> pairs;  // the lot's objects, in module order
    std::vector<uint32_t> firstList;
    uint32_t firstListWord = 0;
    std::vector<uint32_t> secondList;
    uint32_t secondListWord = 0;
    std::string moduleText;
    std::vector<uint8_t> moduleTail;
    // The module read through its text. When clear, moduleTail holds every byte after the
    // pairs and the writer writes them back unchanged after the pairs; a save then leaves
    // firstList as it is, since the words it would lengthen were never read.
    bool moduleRead = false;

    std::array<uint8_t, 64> groupsHeader{};
    uint32_t groupsWord = 0;
    std::vector<ObjectGroup> groups;
    std::vector<uint8_t> groupsTail;
    bool groupsRead = false;  // when clear the lot writer copies the source resource

    std::vector<uint16_t> globals;
    std::vector<uint8_t> simulatorBytes;  // the whole SIMI resource as read
    bool simulatorRead = false;           // when clear its writer writes simulatorBytes
    std::array<uint8_t, 64> simulatorHeader{};
    uint32_t simulatorVersion = 0;
    uint32_t simulatorWord = 0;
    uint32_t tickCount = 0;
    uint16_t simShort = 0;
    uint32_t householdFunds = 0;
    uint32_t simWord3 = 0;
    uint32_t simWord4 = 0;
    uint32_t simWord5 = 0;
    uint32_t lotValue = 0;
    uint32_t furnishingsValue = 0;
    uint32_t fixturesValue = 0;
    uint32_t extraValue = 0;
    std::vector<SimulatorRecord> simulatorRecords;
    std::vector<uint8_t> simulatorTail;

    std::map<int16_t, SaveType> saveTypes;  // by save-type index; a later entry replaces
    std::vector<int16_t> saveTypeOrder;     // the indexes as read, repeats included
    std::vector<uint8_t> saveTypePrefix;    // the table's first 76 bytes; empty: no table

    std::map<int16_t, int16_t> saveTypeOfObject;  // object id -> save-type index
    std::vector<ObjectSavedState> objects;        // by ascending id, one per id
    std::vector<LotRelationship> relationships;   // in package order
    std::vector<PendingResource> added;
    std::vector<PendingResource> dropped;
    std::map<uint32_t, uint64_t> unclaimedRecords;  // state bodies no pair claimed, by type
    std::vector<std::string> warnings;

    // The object's entry of the save-type table, or null.
    const SaveType* saveTypeEntry(int16_t id) const;
    // The GUID of that entry, 0 without one.
    uint32_t saveTypeOf(int16_t id) const;
    ObjectSavedState* find(int16_t id);
    const ObjectSavedState* find(int16_t id) const;

    std::vector<uint8_t> objectModuleBytes() const;
    std::vector<uint8_t> objectGroupsBytes() const;
    std::vector<uint8_t> simulatorStateBytes() const;
    std::vector<uint8_t> saveTypeTableBytes() const;
    // The lot package written to target from source (lot/save/lot_package_writer.h); FormatError
    // "refusing to write a lot over its source package" (by file identity, so a hard link
    // too), "no object module (ObjM) in <source>: its objects cannot be saved", filesystem
    // errors "exists" and "equivalent", and the package reader's and writer's errors. The
    // source's file is closed before the target is written.
    void writeLotPackage(DbpfPackage& source, const std::filesystem::path& target) const;
    // The same into a save's temporary, written through the file it made; the temporary's
    // write errors in place of the path's.
    void writeLotPackage(DbpfPackage& source, TemporaryFile& target) const;
    // The same package in memory, for a caller that adds to it before it is written.
    DbpfWriter lotPackage(DbpfPackage& source) const;

    friend bool operator==(const LotObjects&, const LotObjects&) = default;
};

// The state a lot save writes, with what its capture counted and met.
struct LotObjectsUpdate {
    LotObjects state;
    uint64_t updated = 0;         // records as read, reused and refreshed
    uint64_t added = 0;           // objects given a fresh record
    uint64_t gone = 0;            // records as read not written back
    uint64_t keptAsRead = 0;      // records as read written back unchanged
    uint64_t saveTypesAdded = 0;  // save-type entries added or rebuilt
    std::vector<std::string> saveWarnings;
};

// Throws FormatError: "object module without its \"ObjM\" tag", "simulator state without
// its \"SIMI\" tag", "save type table without its \"objt\" tag", "save type table version
// <hex> not supported" and the ByteReader's messages for the module up to its pairs, the
// simulator state up to its globals and the whole save-type table. Faults further on, of
// the groups, of one object's body and of one relationship become warnings. Without an
// object module the result has no objects, relationships or lot-wide block.
LotObjects readLotObjectStates(DbpfPackage& package);

// Every entry of every save-type table of the package, the first of each GUID winning.
// A fault in a table's first 76 bytes is thrown; one among its entries ends that table.
std::map<uint32_t, SaveType> saveTypesByGuid(DbpfPackage& package);

// The body's resource type by kind: 1 XMTO, 2 PERS, any other XOBJ.
uint32_t objectRecordTag(uint8_t kind);
size_t simulatorGlobalsCount(uint32_t version);

}  // namespace qvt
