/*
 * Turns the object records of a lot package into one LotObjects and its tables back into bytes.
 * StateReader first gathers the object module, groups, simulator and save-type table in whatever
 * order the package holds them, then uses the module's pairs and the save types to pick and read
 * each object's body. Person blocks, own blocks and relationships follow. Faults in one body or
 * relationship become warnings, while faults in the core of a table are thrown. The writer methods
 * mirror the readers field by field, falling back on raw bytes where the module or simulator was
 * not read through, so a layout change has to be made on both sides.
 */
#include "vm/state/saved_state.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "files/relationship.h"
#include "res/byte_writer.h"
#include "res/hex_string.h"
#include "res/qfs.h"
#include "res/object_block.h"
#include "vm/state/choreography_request.h"

namespace qvt {
namespace {

using namespace saved;

// 64 header bytes and three u32: the tag, the version and one more word.
constexpr size_t kSaveTypePrefixSize = 76;

// The count holds for versions strictly greater than `above`.
struct CountStep {
    uint32_t above;
    size_t count;
};

// The offset must not exceed the size; an offset equal to it gives an empty tail.
std::vector<uint8_t> tailFrom(std::span<const uint8_t> bytes, uint64_t offset) {
    return {bytes.begin() + static_cast<ptrdiff_t>(offset), bytes.end()};
}

void readHeader(ByteReader& r, std::array<uint8_t, 64>& header) {
    // The check has to come first, because the copy goes through the raw pointer and the offset is
    // then moved by hand.
    r.require(header.size());
    std::copy_n(r.data + r.offset, header.size(), header.begin());
    r.offset += header.size();
}

void appendRaw(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint32_t> readWords(ByteReader& r, uint64_t count) {
    return r.readRecords(count, 4, [](ByteReader& r) { return r.readU32(); });
}

void appendWords(std::vector<uint8_t>& out, const std::vector<uint32_t>& words) {
    for (const uint32_t w : words) appendU32(out, w);
}

const char* tagName(uint32_t tag) {
    switch (tag) {
        case kPersonStateType: return "PERS";
        case kMultiTileStateType: return "XMTO";
        default: return "XOBJ";
    }
}

// Faults of the content and of fetching it (a damaged or badly compressed entry) alike.
template <typename Read, typename Fail>
void containing(Read&& read, Fail&& fail) {
    // Only these three exception types are turned into a message; others pass through to the
    // caller.
    try {
        read();
    } catch (const FormatError& e) {
        fail(e.what());
    } catch (const DbpfError& e) {
        fail(e.what());
    } catch (const QfsError& e) {
        fail(e.what());
    }
}

// One save-type table entry after its GUID; returns its index and the entry.
std::pair<int16_t, SaveType> readSaveTypeEntry(ByteReader& r, uint32_t guid) {
    SaveType type;
    type.guid = guid;
    for (uint32_t& w : type.typeWords) w = r.readU32();
    const auto index = static_cast<int16_t>(r.readU16());
    type.kind = r.readU16();
    type.name = r.readVarString();
    type.flags = r.readU32();
    type.lastWord = r.readU32();
    return {index, std::move(type)};
}

class StateReader {
public:
    StateReader(DbpfPackage& package, LotObjects& lot) : package_(package), lot_(lot) {}

    // The order after the loop matters: bodies need the pairs, the state version and the save
    // types, and the two block passes look objects up in states_, so they must run before the
    // states are moved out. states_ is ordered by ID, which leaves lot_.objects sorted as
    // LotObjects::find requires.
    void read() {
        bool moduleSeen = false;
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type == kObjectModuleType && entry.instance == 1) {
                readObjectModule(package_.read(entry));
                moduleSeen = true;
            } else if (entry.type == kObjectModuleType && entry.instance == 2) {
                readObjectGroups(package_.read(entry));
            } else if (entry.type == kSimulatorType && entry.instance == 1) {
                readSimulator(package_.read(entry));
            } else if (entry.type == kSaveTypeTableType) {
                readSaveTypeTable(package_.read(entry));
            }
        }
        // Without an object module there are no pairs to say which objects exist, so nothing that
        // depends on them is read.
        if (!moduleSeen) return;
        readStates();
        readPersonBlocks();
        readOwnBlocks();
        for (auto& [id, state] : states_) lot_.objects.push_back(std::move(state));
        readRelationships();
    }

private:
    void warn(std::string text) { lot_.warnings.push_back(std::move(text)); }

    // Everything up to and including the pairs is required, and a fault there is thrown. The lists
    // and text after them are optional: a fault only adds a warning and leaves moduleRead false.
    void readObjectModule(const std::vector<uint8_t>& bytes) {
        ByteReader r(bytes);
        readHeader(r, lot_.moduleHeader);
        lot_.moduleWord = r.readU32();
        lot_.stateVersion = r.readU32();
        if (r.readU32() != kObjectModuleType) throw FormatError("object module without its \"ObjM\" tag");
        // Braced initialisation evaluates left to right, so the object ID is read before the save
        // type index.
        const std::vector<ModulePair> pairs =
            r.readRecords(r.readU32(), 8, [](ByteReader& r) { return ModulePair{r.readU32(), r.readU32()}; });
        for (const ModulePair& pair : pairs) {
            lot_.pairs.push_back(pair);
            // IDs are cut to signed 16 bits, the form used for lookups. If an ID occurs twice the
            // later pair decides its save type, while the pair list keeps both for writing.
            lot_.saveTypeOfObject[static_cast<int16_t>(pair.objectId)] = static_cast<int16_t>(pair.saveTypeIndex);
        }
        const uint64_t afterPairs = r.offset;
        lot_.moduleRead = false;
        try {
            lot_.firstList = readWords(r, r.readU32());
            lot_.firstListWord = r.readU32();
            lot_.secondList = readWords(r, r.readU32());
            lot_.secondListWord = r.readU32();
            lot_.moduleText = r.readVarString();
            lot_.moduleRead = true;
            // Here the tail is only what follows the text; after a fault it starts right behind
            // the pairs and includes the lists.
            lot_.moduleTail = tailFrom(bytes, r.offset);
        } catch (const FormatError& e) {
            // Kept whole, so that a module of a layout this reader does not know is written
            // back as it was rather than with words of its own inserted.
            warn(std::string("object module, after the pairs: ") + e.what());
            lot_.moduleTail = tailFrom(bytes, afterPairs);
        }
    }

    void readObjectGroups(const std::vector<uint8_t>& bytes) {
        ByteReader r(bytes);
        lot_.groups.clear();
        lot_.groupsRead = false;
        try {
            readHeader(r, lot_.groupsHeader);
            lot_.groupsWord = r.readU32();
            const uint32_t count = r.readU32();
            for (uint32_t i = 0; i < count; ++i) {
                ObjectGroup group;
                group.id = r.readU32();
                group.members = readShorts(r, r.readU32());
                lot_.groups.push_back(std::move(group));
            }
            // Set only once all announced groups are in; after a fault the list holds just the
            // groups completed before it.
            lot_.groupsRead = true;
        } catch (const FormatError& e) {
            warn(std::string("object groups: ") + e.what());
        }
        lot_.groupsTail = tailFrom(bytes, r.offset);
    }

    // The raw bytes are kept first, so that simulatorStateBytes can return them unchanged when the
    // fields after the globals do not read through. A wrong tag or a fault up to the globals is
    // thrown instead.
    void readSimulator(const std::vector<uint8_t>& bytes) {
        LotObjects& l = lot_;
        l.simulatorBytes = bytes;
        l.simulatorRead = false;
        l.simulatorRecords.clear();
        ByteReader r(bytes);
        r.seek(64);
        if (r.readU32() != kSimulatorType) throw FormatError("simulator state without its \"SIMI\" tag");
        std::copy_n(bytes.begin(), l.simulatorHeader.size(), l.simulatorHeader.begin());
        const uint32_t v = l.simulatorVersion = r.readU32();
        l.simulatorWord = r.readU32();
        l.globals = readShorts(r, simulatorGlobalsCount(v));
        try {
            l.tickCount = r.readU32();
            l.simShort = r.readU16();
            if (v > 1) l.householdFunds = r.readU32();
            if (v > 13) {
                l.simWord3 = r.readU32();
                l.simWord4 = r.readU32();
            }
            if (v > 14) l.simWord5 = r.readU32();
            if (v > 36) {
                l.lotValue = r.readU32();
                l.furnishingsValue = r.readU32();
            }
            // This field sits between two that came with versions above 36, so the tests cannot be
            // merged: version 100 has lotValue, furnishingsValue, extraValue, and version 200 has
            // fixturesValue before extraValue.
            if (v > 172) l.fixturesValue = r.readU32();
            if (v > 36) l.extraValue = r.readU32();
            if (v > 37) {
                for (int i = 0; i < 6; ++i) {
                    SimulatorRecord record;
                    record.kind = r.readU32();
                    // The kind fixes the record's length, as no count is stored: 7 words for kind
                    // 0, 8 for kind 1, 10 for any other.
                    record.words = readWords(r, record.kind == 1 ? 8 : record.kind == 0 ? 7 : 10);
                    l.simulatorRecords.push_back(std::move(record));
                }
            }
            l.simulatorTail = tailFrom(bytes, r.offset);
            l.simulatorRead = true;
        } catch (const FormatError& e) {
            warn(std::string("simulator, after the globals: ") + e.what());
        }
    }

    void readSaveTypeTable(const std::vector<uint8_t>& bytes) {
        ByteReader r(bytes);
        r.seek(64);
        if (r.readU32() != kSaveTypeTableType) throw FormatError("save type table without its \"objt\" tag");
        const uint32_t version = r.readU32();
        if (version < 73) throw FormatError("save type table version " + hexString(version) + " not supported");
        r.readU32();
        // The reads above have already reached offset 76, so the prefix is known to be present. It
        // is kept as it stands for the writer.
        lot_.saveTypePrefix.assign(bytes.begin(), bytes.begin() + kSaveTypePrefixSize);
        while (const uint32_t guid = r.readU32()) {
            auto [index, entry] = readSaveTypeEntry(r, guid);
            // The map sorts by index, so the table's own order is kept separately for writing.
            lot_.saveTypeOrder.push_back(index);
            lot_.saveTypes[index] = std::move(entry);
        }
    }

    void readStates() {
        // Bodies by (type, instance cut to 16 bits); a later entry replaces an earlier.
        std::map<std::pair<uint32_t, uint16_t>, const DbpfEntry*> bodies;
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type == kPersonStateType || entry.type == kMultiTileStateType || entry.type == kObjectStateType)
                bodies[{entry.type, static_cast<uint16_t>(entry.instance)}] = &entry;
        }
        std::set<std::pair<uint32_t, uint16_t>> claimed;
        for (const ModulePair& pair : lot_.pairs) {
            const auto id = static_cast<int16_t>(pair.objectId);
            const std::string label = "object " + std::to_string(id) + ": ";
            const SaveType* type = lot_.saveTypeEntry(id);
            // Kind 2 wins over the flag: a type of kind 2 with flag bit 0 set still reads a person
            // body. An object without a save type is looked up as a plain object.
            const uint8_t kind = !type ? 0 : type->kind == 2 ? 2 : (type->flags & 1) ? 1 : 0;
            const uint32_t tag = objectRecordTag(kind);
            const auto body = bodies.find({tag, static_cast<uint16_t>(id)});
            if (body == bodies.end()) {
                warn(label + "no " + tagName(tag) + " state");
                continue;
            }
            // Claimed before reading, so a body that turns out damaged gets its own warning and is
            // not also counted as unclaimed.
            claimed.insert(body->first);
            // The fetch happens inside the guarded call too, so a damaged entry costs only this
            // object.
            containing(
                [&] {
                    ObjectSavedState state = readObjectState(package_.read(*body->second), lot_.stateVersion, kind);
                    state.id = id;
                    // Word 11 of the object data repeats the ID. A mismatch only warns, and the ID
                    // from the pair stands; with fewer than 12 words the field counts as 0.
                    const auto field = static_cast<int16_t>(state.objectData.size() >= 12 ? state.objectData[11] : 0);
                    if (field != id)
                        warn(label + "object ID field " + std::to_string(field) + " is not the instance");
                    states_[id] = std::move(state);
                },
                [&](const char* message) { warn(label + message); });
        }
        for (const auto& [key, entry] : bodies)
            if (!claimed.contains(key)) ++lot_.unclaimedRecords[key.first];
    }

    ObjectSavedState* stateOf(uint32_t instance) {
        // Instances are cut to 16 bits just as the pair IDs are, so both sides of the lookup
        // agree.
        const auto found = states_.find(static_cast<int16_t>(instance));
        return found == states_.end() ? nullptr : &found->second;
    }

    void readPersonBlocks() {
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type != kObjectBlockType) continue;
            ObjectSavedState* state = stateOf(entry.instance);
            if (!state) continue;
            const PersonBlockInfo info = readPersonBlock(package_.read(entry));
            if (!info.ok) continue;
            // The highest counter is taken over all readable blocks that belong to a loaded
            // object, whatever kinds of request they hold.
            lot_.maxRequestCounter = std::max(lot_.maxRequestCounter, info.requestCounter);
            for (const ChoreoRequestRecord& request : info.requests)
                if (request.kind == 1) state->choreographyRequests.push_back(request);
        }
    }

    void readOwnBlocks() {
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type != kOwnBlockType) continue;
            // Instance 0 is the lot's own block, so it is tested before the lookup by object ID.
            if (entry.instance == 0) {
                lot_.lotBlock = package_.read(entry);
            } else if (ObjectSavedState* state = stateOf(entry.instance)) {
                state->ownBlock = package_.read(entry);
            }
        }
    }

    void readRelationships() {
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type != kRelationshipType) continue;
            containing(
                [&] {
                    const hood::Relationship rel = hood::readSrel(package_.read(entry), entry.instance);
                    LotRelationship out;
                    out.firstId = static_cast<uint16_t>(rel.from);
                    out.secondId = static_cast<uint16_t>(rel.to);
                    out.version = rel.header;
                    out.values.assign(rel.values.begin(), rel.values.end());
                    lot_.relationships.push_back(std::move(out));
                },
                [&](const char* message) { warn("relationship " + hexString(entry.instance) + ": " + message); });
        }
    }

    DbpfPackage& package_;
    LotObjects& lot_;
    // Filled by readStates and emptied of content when read() moves the states into the lot;
    // stateOf is of use only between the two.
    std::map<int16_t, ObjectSavedState> states_;
};

}  // namespace

size_t simulatorGlobalsCount(uint32_t v) {
    // Must stay in ascending order, because the loop lets the last matching step win. Version 63
    // still has 32 globals, version 64 has 33, version 150 has 46 and anything above 202 has 58.
    static constexpr CountStep kSteps[] = {
        {63, 33},  {111, 34}, {116, 35}, {120, 36}, {123, 37}, {124, 40}, {139, 43},
        {140, 44}, {141, 45}, {145, 46}, {160, 50}, {162, 51}, {166, 52}, {169, 53},
        {170, 54}, {174, 55}, {196, 56}, {201, 57}, {202, 58},
    };
    if (v < 18) return 16;
    size_t count = 32;
    for (const CountStep& step : kSteps)
        if (v > step.above) count = step.count;
    return count;
}

uint32_t objectRecordTag(uint8_t kind) {
    switch (kind) {
        case 1: return kMultiTileStateType;
        case 2: return kPersonStateType;
        default: return kObjectStateType;
    }
}

LotObjects readLotObjectStates(DbpfPackage& package) {
    LotObjects lot;
    StateReader(package, lot).read();
    return lot;
}

// Reads only the save-type tables, without loading the lot. Tables with another tag or an old
// version are skipped here rather than refused, and when a GUID occurs more than once the first
// entry is kept.
std::map<uint32_t, SaveType> saveTypesByGuid(DbpfPackage& package) {
    std::map<uint32_t, SaveType> types;
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != kSaveTypeTableType) continue;
        const std::vector<uint8_t> bytes = package.read(entry);
        ByteReader r(bytes);
        r.seek(64);
        // The test also moves the reader past the tag and the version, leaving one word to skip
        // before the entries.
        if (r.readU32() != kSaveTypeTableType || r.readU32() <= 72) continue;
        r.readU32();
        try {
            // A table that breaks off keeps the entries read before the fault.
            while (const uint32_t guid = r.readU32()) {
                auto [index, type] = readSaveTypeEntry(r, guid);
                types.emplace(guid, std::move(type));
            }
        } catch (const FormatError&) {
        }
    }
    return types;
}

// Goes from object to index to entry, and gives null when either step finds nothing.
const SaveType* LotObjects::saveTypeEntry(int16_t id) const {
    const auto index = saveTypeOfObject.find(id);
    if (index == saveTypeOfObject.end()) return nullptr;
    const auto type = saveTypes.find(index->second);
    return type == saveTypes.end() ? nullptr : &type->second;
}

uint32_t LotObjects::saveTypeOf(int16_t id) const {
    const SaveType* type = saveTypeEntry(id);
    // 0 can stand for "none" because a zero GUID ends the table and so never belongs to an entry
    // read from it.
    return type ? type->guid : 0;
}

const ObjectSavedState* LotObjects::find(int16_t id) const {
    // A binary search, so objects must stay sorted by ascending ID; code that adds or renumbers
    // one has to keep that order.
    const auto found = std::lower_bound(objects.begin(), objects.end(), id,
                                        [](const ObjectSavedState& s, int16_t key) { return s.id < key; });
    return found != objects.end() && found->id == id ? &*found : nullptr;
}

ObjectSavedState* LotObjects::find(int16_t id) {
    // The cast only removes the const added on this line, as the object itself is not const here.
    return const_cast<ObjectSavedState*>(std::as_const(*this).find(id));
}

std::vector<uint8_t> LotObjects::objectModuleBytes() const {
    std::vector<uint8_t> out;
    appendRaw(out, moduleHeader);
    appendU32(out, moduleWord);
    appendU32(out, stateVersion);
    appendU32(out, kObjectModuleType);
    appendU32(out, static_cast<uint32_t>(pairs.size()));
    for (const ModulePair& pair : pairs) {
        appendU32(out, pair.objectId);
        appendU32(out, pair.saveTypeIndex);
    }
    // When the lists were not read they are still inside moduleTail, so writing them here as well
    // would duplicate them.
    if (moduleRead) {
        appendU32(out, static_cast<uint32_t>(firstList.size()));
        appendWords(out, firstList);
        appendU32(out, firstListWord);
        appendU32(out, static_cast<uint32_t>(secondList.size()));
        appendWords(out, secondList);
        appendU32(out, secondListWord);
        writeVarString(out, moduleText);
    }
    appendRaw(out, moduleTail);
    return out;
}

std::vector<uint8_t> LotObjects::objectGroupsBytes() const {
    std::vector<uint8_t> out;
    appendRaw(out, groupsHeader);
    appendU32(out, groupsWord);
    // Counts come from the vectors as they are now, so added or removed groups and members are
    // written consistently.
    appendU32(out, static_cast<uint32_t>(groups.size()));
    for (const ObjectGroup& group : groups) {
        appendU32(out, group.id);
        appendU32(out, static_cast<uint32_t>(group.members.size()));
        for (const uint16_t member : group.members) appendU16(out, member);
    }
    appendRaw(out, groupsTail);
    return out;
}

std::vector<uint8_t> LotObjects::simulatorStateBytes() const {
    // Changes made to the parsed fields do not reach the output in this case.
    if (!simulatorRead) return simulatorBytes;
    const uint32_t v = simulatorVersion;
    std::vector<uint8_t> out;
    appendRaw(out, simulatorHeader);
    appendU32(out, kSimulatorType);
    appendU32(out, v);
    appendU32(out, simulatorWord);
    const size_t count = simulatorGlobalsCount(v);
    // The version dictates the number of globals: a shorter list is filled up with zeros and a
    // longer one is cut, which keeps the fields after it in place.
    for (size_t i = 0; i < count; ++i) appendU16(out, i < globals.size() ? globals[i] : 0);
    appendU32(out, tickCount);
    appendU16(out, simShort);
    if (v > 1) appendU32(out, householdFunds);
    if (v > 13) {
        appendU32(out, simWord3);
        appendU32(out, simWord4);
    }
    if (v > 14) appendU32(out, simWord5);
    if (v > 36) {
        appendU32(out, lotValue);
        appendU32(out, furnishingsValue);
    }
    if (v > 172) appendU32(out, fixturesValue);
    if (v > 36) appendU32(out, extraValue);
    if (v > 37) {
        // No record count is written. The reader expects six records, each with the number of
        // words its kind implies, so callers must keep both as read.
        for (const SimulatorRecord& record : simulatorRecords) {
            appendU32(out, record.kind);
            appendWords(out, record.words);
        }
    }
    appendRaw(out, simulatorTail);
    return out;
}

std::vector<uint8_t> LotObjects::saveTypeTableBytes() const {
    // An empty prefix means no table was read, and the result is then empty rather than a table
    // without a header.
    if (saveTypePrefix.empty()) return {};
    std::vector<uint8_t> out = saveTypePrefix;
    for (const int16_t index : saveTypeOrder) {
        const auto found = saveTypes.find(index);
        // An index whose entry has been removed from the map is left out, so erasing the entry is
        // enough to drop it.
        if (found == saveTypes.end()) continue;
        const SaveType& type = found->second;
        appendU32(out, type.guid);
        for (const uint32_t w : type.typeWords) appendU32(out, w);
        appendU16(out, static_cast<uint16_t>(index));
        appendU16(out, type.kind);
        writeVarString(out, type.name);
        appendU32(out, type.flags);
        appendU32(out, type.lastWord);
    }
    // The zero GUID that ends the reader's loop; it is needed even when no entries are written.
    appendU32(out, 0);
    return out;
}

}  // namespace qvt
