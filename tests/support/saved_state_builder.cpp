/*
 * Builds saved state in two matching forms, the resources of a package and the structures that
 * reading them should give. Sample records get their values from a seed and set a field only when
 * the version stores it, while the raw sections are written next to their parsed views. The lot
 * fixture fills its LotObjects first and then encodes most resources from it, so a field must be
 * set before the bytes holding it are made.
 */
#include "tests/support/saved_state_builder.h"

#include "res/byte_writer.h"
#include "tests/support/person_block_builder.h"

namespace qvt::test {
namespace {

using namespace saved;

// Byte i is seed * 31 + i * 7, cut to 8 bits: seed 1 gives 31, 38, 45 and so on. Seeds that differ
// by a multiple of 256 give the same bytes.
template <size_t N>
std::array<uint8_t, N> patternBytes(uint32_t seed) {
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(seed * 31 + i * 7);
    return out;
}

// Word i is seed * 100 + i * 3, cut to 16 bits: seed 4 gives 400, 403, 406.
std::vector<uint16_t> words(size_t n, uint32_t seed) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint16_t>(seed * 100 + i * 3));
    return out;
}

// Writes the section's bytes and sets the views that belong to them. Where the two are spelled out
// separately, a change to one needs the same change in the other. The kind must already be set, as
// it picks the layout.
void relationshipSection(ObjectSavedState& s, uint32_t seed) {
    std::vector<uint8_t>& out = s.relationshipSection;
    if (s.kind == 0) {  // keys with float values, one entry absent
        s.relationshipFormat = -1;
        appendU32(out, static_cast<uint32_t>(-1));
        // The count includes the absent entry, so three entries yield two keys.
        appendU32(out, 3);
        appendU32(out, 1);
        appendU32(out, 7 + seed);
        appendU32(out, 2);
        appendF32(out, 0.5f);
        appendF32(out, -25.0f);
        // This zero is the whole absent entry: no key or value count follows it.
        appendU32(out, 0);
        appendU32(out, 1);
        appendU32(out, 9);
        appendU32(out, 0);
        s.relationshipKeys = {7 + seed, 9};
        s.relationshipValues = {{7 + seed, {0.5f, -25.0f}}, {9, {}}};
    } else if (s.kind == 1) {
        s.relationshipKeys = {seed, 2};
        s.relationshipFormat = 3;
        // Encoded from the keys, so they have to be assigned first.
        out = encodeRelationshipKeys(s.relationshipKeys);
    } else {
        s.relationshipFormat = 2;
        appendU32(out, 2);
        appendU32(out, 1);
        appendU32(out, 0x00010005);
        s.relationshipKeys = {0x00010005};
    }
}

// Each kind takes another layout, told apart by the first word: a negative marker of -100 or -101,
// or a plain count. The skipped words hold filler that must not turn up in valueWords.
void valueSection(ObjectSavedState& s) {
    std::vector<uint8_t>& out = s.valueSection;
    if (s.kind == 0) {  // count -100, a skipped word, then the values
        appendU16(out, static_cast<uint16_t>(-100));
        appendU16(out, 0xAAAA);
        appendU16(out, 2);
        appendU16(out, 11);
        appendU16(out, 12);
        s.valueWords = {11, 12};
    } else if (s.kind == 1) {  // pairs of a skipped word and a value
        appendU16(out, 3);
        for (const uint16_t v : {21, 22, 23}) {
            appendU16(out, 0xBBBB);
            appendU16(out, v);
        }
        s.valueWords = {21, 22, 23};
    } else {
        // The first two bytes are 0xFF9B in little-endian order, which is -101 as a signed 16-bit
        // word. A zero word follows and valueWords stays empty.
        out = {0x9B, 0xFF, 0x00, 0x00};  // count -101, then no values
    }
}

void namedValueSection(ObjectSavedState& s) {
    std::vector<uint8_t>& out = s.namedValueSection;
    if (s.kind == 0) {
        appendU16(out, 1);
        appendU16(out, 1);
        appendU32(out, 2);
        // The bytes below are written from this list, so the view and the section agree by
        // construction. The second entry covers an empty name.
        s.namedValues = {{"mood", "calm", patternBytes<8>(1)}, {"", "x", patternBytes<8>(2)}};
        for (const SavedNamedValue& v : s.namedValues) {
            writeVarString(out, v.name);
            writeVarString(out, v.value);
            out.insert(out.end(), v.raw.begin(), v.raw.end());
        }
    } else if (s.kind == 1) {
        appendU16(out, 0);
    } else {
        appendU16(out, 1);
        appendU16(out, 2);  // a layout that carries nothing more
    }
}

// Fills the part that kind 2 adds. Fields behind a version test keep their defaults in older
// versions, because a value that is not stored would be lost when the record is read back. Each
// interaction takes its own seed offset, 0 to 6, so one that lands in the wrong queue shows up as
// a difference.
void personPart(ObjectSavedState& s, uint32_t v, uint32_t seed) {
    s.hasPersonPart = true;
    s.animatorTag = 0xDEADBEEF;
    // Stays within 2 to 4: seed 5 gives 4.
    s.animatorVersion = 2 + seed % 3;
    for (size_t i = 0; i < 16; ++i) {
        // Runs from -50 at index 0 to 43.75 at index 15; the second set runs from 0 down to -22.5.
        s.motives[i] = static_cast<float>(i) * 6.25f - 50;
        s.secondMotives[i] = static_cast<float>(i) * -1.5f;
    }
    s.personData = words(personDataCount(v), seed + 7);
    s.personWord = 0xFACE;
    s.activeInteraction = sampleInteraction(v, seed);
    s.secondInteraction = sampleInteraction(v, seed + 1);
    s.queue = {sampleInteraction(v, seed + 2), sampleInteraction(v, seed + 3)};
    s.useLinks = {{4, 2, 1}, {-1, 0xFFFFFFFF, 0}};
    s.personTriples = {{-3, 0.25f, 8.0f}};
    if (v > 154) s.personShortA = 0x1234;
    if (v > 157) s.personShortB = 0x4321;
    s.pendingInteraction = sampleInteraction(v, seed + 4);
    s.secondQueue = {sampleInteraction(v, seed + 5)};
    if (v > 156) s.personText = "hungry";
    if (v > 168) {
        s.personInts = {-1, 2, -3};
        s.personShorts = {1, 2, 3, 4, 5, 6, 7, 8};
    }
    if (v > 179) s.personWordB = 0xB0B;
    if (v > 180) s.thirdQueue = {sampleInteraction(v, seed + 6)};
    if (v > 204) {
        s.personWordC = 0xC;
        s.personWordD = 0xD;
    }
}

}  // namespace

// Makes an interaction whose ids follow the seed: seed 5 gives unique id 105, object 5 and index
// 0. The icon, name and tail fields stay at their defaults in versions that do not store them.
SavedInteraction sampleInteraction(uint32_t v, uint32_t seed) {
    SavedInteraction i;
    i.leadWord = 0x1E000000 + seed;
    i.uniqueId = 100 + seed;
    i.personId = 5;
    i.objectId = static_cast<int16_t>(seed);
    i.objectExtra = -1;
    if (v > 165) i.iconId = -1;
    // The remainder is taken while the seed is unsigned, then shifted, so the index covers -1 to
    // 2.
    i.interactionIndex = static_cast<int32_t>(seed % 4) - 1;
    i.idBytes = patternBytes<8>(seed);
    i.priority = 50;
    i.extraShort = 3;
    i.extraWord = 0xE0;
    i.flags = 0x402;
    i.middleShorts = {1, 2, 3};
    // The first word repeats uniqueId, cut to 16 bits.
    i.idWords = {static_cast<uint16_t>(100 + seed), 9};
    if (v > 150) {
        i.name = "Sentar " + std::to_string(seed);
        i.tailWords = {0xAB, 0xCD};
    }
    if (v > 186) i.tailShort = 0x77;
    return i;
}

// The record's id is left for the caller to set, and object data word 11 holds pattern data until
// the caller overwrites it. The kind is set first because the section helpers called further down
// branch on it.
ObjectSavedState sampleObjectState(uint8_t kind, uint32_t v, uint32_t seed) {
    ObjectSavedState s;
    s.kind = kind;
    s.isPerson = kind == 2;
    s.headerBlock = patternBytes<64>(seed);
    s.y = 4.25f + static_cast<float>(seed);
    s.x = 3.5f;
    s.level = 2;
    s.height = 0.75f;
    s.headWord = 0x1000 + seed;
    s.headShort = 7;
    if (v > 214) s.headFloat = 0.5f;
    s.attributes = words(3, seed);
    s.semiAttributes = words(1, seed + 1);
    for (size_t i = 0; i < 8; ++i) s.temps[i] = static_cast<uint16_t>(i + seed);
    s.objectData = words(objectDataCount(v), seed + 2);
    s.tokenWords = {1, 2, 3, 4};
    s.tokenBytes = patternBytes<8>(seed + 3);
    s.tokenNumber = 0x70000 + seed;
    s.tokenShort = 0x55;
    if (v > 202) s.tokenExtra = patternBytes<8>(seed + 4);
    s.tokenList = {9, 8};
    s.arrays = {{1, 2}, {}, {3}};
    s.arrayWords = {5, 6, 7};
    s.listWord = 0x11111111;
    s.stringList = {"alpha", ""};
    s.stringShort = 0x22;
    SavedFrame bottom;
    bottom.stackObject = 3;
    bottom.treeId = 0x1001;
    bottom.node = 4;
    // Just the bottom frame gets these; the top one keeps its defaults, so both cases are covered.
    if (v > 164) {
        bottom.threadObject = 1;
        bottom.codeOwner = 2;
    }
    bottom.params = {1, 0, 7};
    bottom.locals = {9};
    bottom.frameWord = 0xF00;
    bottom.codeOwnerSaveType = 2;
    SavedFrame top;
    top.treeId = 0x2002;
    top.locals = {1, 2, 3, 4};
    s.frames = {bottom, top};
    relationshipSection(s, seed);
    valueSection(s);
    namedValueSection(s);
    if (v > 148) {
        appendU16(s.tripleSection, 1);
        // One triple of strings, the last of them empty.
        for (const char* text : {"one", "two", ""}) writeVarString(s.tripleSection, text);
    }
    if (v > 149) {
        SavedTimer timer;
        timer.timerWord1 = 1;
        timer.timerWord2 = 2;
        timer.timerShort = 3;
        timer.timerWord3 = 4;
        timer.timerWord4 = 5;
        timer.timerWord5 = 6;
        timer.timerShorts = {7, 8, 9, 10, 11, 12, 13, 14};
        // The second timer is all defaults, next to one with distinct values in its fields.
        s.timers = {timer, SavedTimer{}};
    }
    if (kind == 1) {
        s.tileValues = {0, -1, 2, 1, 0, 3};
        s.leadId = 1;
    } else if (kind == 2) {
        personPart(s, v, seed);
    }
    return s;
}

ObjectSavedState plainObjectState(int16_t id, uint8_t kind, float x, float y, uint32_t v) {
    ObjectSavedState s;
    s.id = id;
    s.kind = kind;
    s.isPerson = kind == 2;
    s.x = x;
    s.y = y;
    s.level = 1;
    // Words 3, 11 and 19 are written next, so the version's object data must have at least 20
    // words.
    s.objectData.assign(objectDataCount(v), 0);
    s.objectData[3] = 0xFFFF;
    s.objectData[11] = static_cast<uint16_t>(id);
    s.objectData[19] = static_cast<uint16_t>(id);
    s.relationshipFormat = 3;
    s.relationshipSection = encodeRelationshipKeys({});
    // The sections are kept as raw bytes, so an empty one still needs its zero count word.
    appendU16(s.valueSection, 0);
    appendU16(s.namedValueSection, 0);
    if (v > 148) appendU16(s.tripleSection, 0);
    // The record is its own lead, as a single tile has no other part to point to.
    if (kind == 1) s.leadId = id;
    if (kind == 2) {
        s.hasPersonPart = true;
        s.animatorTag = 0xDEADBEEF;
        s.animatorVersion = 2;
        s.personData.assign(personDataCount(v), 0);
    }
    return s;
}

// The two versions are independent: v governs the object records, simulatorVersion the simulator
// state. The steps run from the module, groups and simulator through save types and objects to the
// person block, and the resources come last because they encode what was set before.
SavedLotFixture savedLotFixture(uint32_t v, uint32_t simulatorVersion) {
    SavedLotFixture f;
    LotObjects& l = f.state;
    const auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes, uint32_t group = 0x1D000000) {
        f.resources.push_back({{type, group, instance, 0}, std::move(bytes)});
    };

    l.stateVersion = v;
    l.moduleHeader = patternBytes<64>(1);
    l.moduleWord = 0x3A;
    // The next line holds the same pairs by object id, so a change here is needed there too.
    // Object 5, the Tavi, has save type 3.
    l.pairs = {{2, 2}, {5, 3}, {1, 1}};
    l.saveTypeOfObject = {{1, 1}, {2, 2}, {5, 3}};
    l.firstList = {0xFFFF, 0, 1, 2};
    l.firstListWord = 9;
    l.secondList = {4};
    l.secondListWord = 10;
    l.moduleText = "lot objects";
    l.moduleTail = {0xDD, 0xEE};
    l.moduleRead = true;

    l.groupsHeader = patternBytes<64>(2);
    l.groupsWord = 0x6;
    l.groups = {{0x10, {1, 2}}, {0x11, {}}};
    l.groupsTail = {0x01};
    l.groupsRead = true;

    l.simulatorHeader = patternBytes<64>(3);
    l.simulatorVersion = simulatorVersion;
    l.simulatorWord = 0x5;
    l.globals = words(simulatorGlobalsCount(simulatorVersion), 4);
    l.tickCount = 123456;
    l.simShort = 0x7;
    const uint32_t sv = simulatorVersion;
    if (sv > 1) l.householdFunds = 20000;
    if (sv > 13) {
        l.simWord3 = 3;
        l.simWord4 = 4;
    }
    if (sv > 14) l.simWord5 = 5;
    if (sv > 36) {
        l.lotValue = 1500;
        l.furnishingsValue = 900;
        l.extraValue = 8;
    }
    if (sv > 172) l.fixturesValue = 600;
    if (sv > 37) {
        for (const uint32_t kind : {1u, 0u, 4u, 1u, 0u, 0u}) {
            SimulatorRecord record{kind, {}};
            // Kind 1 gets 8 words, kind 0 gets 7 and kind 4 gets 10, each word being kind + 0x40:
            // kind 4 has ten words of 0x44.
            record.words.resize(kind == 1 ? 8 : kind == 0 ? 7 : 10, kind + 0x40);
            l.simulatorRecords.push_back(record);
        }
    }
    l.simulatorTail = {0x5E};
    l.simulatorRead = true;
    // Taken once the simulator fields are complete; a field set after this would be missing from
    // the resource added below.
    l.simulatorBytes = l.simulatorStateBytes();

    l.saveTypes = {{1, {0xA0000001, {1, 2, 3, 4, 5}, 0, "Chair", 0, 0x99}},
                   {2, {0xA0000002, {}, 0, "Table part", 1, 0}},
                   {3, {0xA0000003, {6, 7, 8, 9, 10}, 2, "Tavi", 0, 1}}};
    // Type 2 is listed twice here while the map above holds it once.
    l.saveTypeOrder = {1, 2, 3, 2};
    for (const uint8_t b : patternBytes<64>(5)) l.saveTypePrefix.push_back(b);
    appendU32(l.saveTypePrefix, kSaveTypeTableType);
    appendU32(l.saveTypePrefix, 80);
    appendU32(l.saveTypePrefix, 0xEEEE);

    // Indexed by kind, and also used as the seed: kind 0 is object 1, kind 1 object 2, kind 2
    // object 5.
    const uint32_t ids[] = {1, 2, 5};
    for (uint8_t kind = 0; kind < 3; ++kind) {
        ObjectSavedState s = sampleObjectState(kind, v, ids[kind]);
        s.id = static_cast<int16_t>(ids[kind]);
        // Replaces the pattern word, which for object 5 would be 7 * 100 + 11 * 3 = 733.
        s.objectData[11] = static_cast<uint16_t>(ids[kind]);
        l.objects.push_back(std::move(s));
    }
    // Bound after the last push_back, since growing the vector could leave the reference dangling.
    // Writes through it land in the expected state.
    ObjectSavedState& tavi = l.objects[2];

    const ChoreoRequestRecord first = sampleRequest(1, 11, 1, 1), second = sampleRequest(1, 7, 2, 2);
    PersonBodySpec body;
    body.requestCounter = 42;
    body.requests = {animRequest(first), kindZeroRequest(), lookAtRequest(sampleRequest(2, 11, 1, 3), 5),
                     animRequest(second)};
    ObjectBlockSpec taviObject;
    taviObject.classes = objectClasses(17, 16);
    taviObject.transforms = {{"tavi_objt", {}}};
    const PersonBlock block = personBlock(taviObject, body);
    // Of the block's four requests, the two of kind 1 are expected back, at positions 0 and 3.
    // Their start and end come from the built block, so it has to be built before these records.
    for (const size_t i : {0u, 3u}) {
        ChoreoRequestRecord r = i == 0 ? first : second;
        r.start = block.requests[i].first;
        r.end = block.requests[i].second;
        tavi.choreographyRequests.push_back(r);
    }
    // Must equal the requestCounter given to the body above.
    l.maxRequestCounter = 42;
    tavi.ownBlock = {0x51, 5};
    l.lotBlock = {0x51, 0};
    ObjectBlockSpec chair;
    chair.classes = objectClasses(17);
    // 0xFFFFFFEC is -20 as a signed 32-bit value. The opposite direction, 1 to 5, exists but holds
    // no values.
    l.relationships = {{5, 1, 2, {10, 0xFFFFFFEC}}, {1, 5, 2, {}}};

    add(kObjectModuleType, 1, l.objectModuleBytes());
    add(kObjectModuleType, 2, l.objectGroupsBytes());
    add(kSimulatorType, 1, l.simulatorBytes);
    add(kSaveTypeTableType, 0x80, l.saveTypeTableBytes());
    // Has the same type and instance as object 1's state but sits in group 7, and must be added
    // before it to be the one replaced.
    add(kObjectStateType, 1, std::vector<uint8_t>(3, 0xFF), 7);  // replaced by the later entry
    add(kPersonStateType, 5, objectStateBytes(tavi, v));
    add(kMultiTileStateType, 2, objectStateBytes(l.objects[1], v));
    add(kObjectStateType, 1, objectStateBytes(l.objects[0], v));
    // No object in the expected state has id 99, so this copy of object 1's bytes is the unclaimed
    // record.
    add(kObjectStateType, 99, objectStateBytes(l.objects[0], v));
    l.unclaimedRecords = {{kObjectStateType, 1}};
    add(0xFA1C39F7, 1, objectBlock(chair));
    add(0xFA1C39F7, 5, block.bytes);
    add(0xFA1C39F7, 9, block.bytes);  // no state of that id
    add(kOwnBlockType, 0, l.lotBlock);
    add(kOwnBlockType, 5, tavi.ownBlock);
    // No object has id 77, so nothing in the expected state stands for this block.
    add(kOwnBlockType, 77, {0x51, 77});
    for (const LotRelationship& r : l.relationships) {
        std::vector<uint8_t> bytes;
        appendU32(bytes, r.version);
        appendU32(bytes, static_cast<uint32_t>(r.values.size()));
        for (const uint32_t value : r.values) appendU32(bytes, value);
        // The first id fills the high 16 bits: 5 toward 1 gives 0x00050001. Widening before the
        // shift keeps ids from 0x8000 up out of the sign bit of an int.
        add(kRelationshipType, uint32_t{r.firstId} << 16 | r.secondId, bytes);
    }
    return f;
}

}  // namespace qvt::test
