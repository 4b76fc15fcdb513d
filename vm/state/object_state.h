// Object state bodies: one resource per object of a saved lot, "PERS" for a Tavi, "XMTO"
// for a further tile of a multi-tile object, "XOBJ" for any other, all of the lot's state
// version v (versions below 148 are refused). Little-endian; vs is a varstring.
//
//   1  64-byte headerBlock           15 tokenWords, 4 u16           26 u32 frame count F
//   2  four f32 (written as 0)       16 tokenBytes, 8 bytes            (at most 1024)
//   3  y f32   4 x f32               17 tokenNumber u32             27 u32 (written as 0)
//   5  level u32                     18 tokenShort u16              28 F SavedFrames
//   6  u16 (written as 1)            19 tokenExtra, 8 bytes, v>202  29 relationship section
//   7  height f32   8 headWord u32   20 tokenList: u32 n, n u16     30 value section
//   9  headShort u16                 21 arrays: s16 A, A × (u16 c,  31 named value section
//   10 headFloat f32, v>214             c u16)                      32 triple section, v>148
//   11 attributes: u16 n, n u16      22 arrayWords: u16 n, n u16    33 timers: u32 n (at most
//   12 semiAttributes: u16 n, n u16  23 listWord u32                   1024), n × 38 bytes, v>149
//   13 temps, 8 u16                  24 stringList: s16 S, S vs     34 kind 1 the multi-tile
//   14 objectData, objectDataCount   25 stringShort u16                tail, kind 2 the person
//      (v) u16                                                         part
//
// An s16 count below 1 means none. Rows 15 on are read under a guard: a fault there, or
// bytes left after the kind tail, becomes the record's readError and the record keeps what
// was read; the writer then writes rows 1 to 14 from the record and the rest as read.
// Sections 29 to 32 are kept raw and written back as they are, but for the value
// section's values, which are written in place when their count still matches.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "vm/state/choreography_request.h"

namespace qvt {

// One frame of the object's Main thread, from the bottom of the stack up: stackObject,
// treeId, node (u16), local count, parameter count (u8), threadObject and codeOwner when
// v > 164, the parameters, the locals, frameWord (u32), codeOwnerSaveType (u16).
struct SavedFrame {
    int16_t stackObject = 0;
    uint16_t treeId = 0;
    uint16_t node = 0;
    int16_t threadObject = 0;  // the object whose thread this is
    int16_t codeOwner = 0;     // the object whose code the frame runs; 0: the thread's own
    std::vector<uint16_t> params;
    std::vector<uint16_t> locals;
    uint32_t frameWord = 0;
    int16_t codeOwnerSaveType = 0;  // 0: none

    friend bool operator==(const SavedFrame&, const SavedFrame&) = default;
};

// 38 bytes: u32 × 2, u16, u32 × 3, 8 u16.
struct SavedTimer {
    uint32_t timerWord1 = 0;
    uint32_t timerWord2 = 0;
    uint16_t timerShort = 0;
    uint32_t timerWord3 = 0;
    uint32_t timerWord4 = 0;
    uint32_t timerWord5 = 0;
    std::array<uint16_t, 8> timerShorts{};

    friend bool operator==(const SavedTimer&, const SavedTimer&) = default;
};

// leadWord, uniqueId (u32), personId, objectId, objectExtra, iconId (v > 165) (u16),
// interactionIndex (u32), idBytes (8), priority (u32), extraShort (u16), extraWord, flags
// (u32), middleShorts (3 u16), idWords (2 u16), name (vs) and tailWords (2 u32) when
// v > 150, tailShort (u16) when v > 186.
struct SavedInteraction {
    uint32_t leadWord = 0;
    uint32_t uniqueId = 0;
    int16_t personId = 0;
    int16_t objectId = 0;
    int16_t objectExtra = 0;
    int16_t iconId = 0;
    int32_t interactionIndex = 0;  // -1: no interaction
    std::array<uint8_t, 8> idBytes{};
    uint32_t priority = 0;
    uint16_t extraShort = 0;
    uint32_t extraWord = 0;
    uint32_t flags = 0;
    std::array<uint16_t, 3> middleShorts{};
    std::array<uint16_t, 2> idWords{};
    std::string name;
    std::array<uint32_t, 2> tailWords{};
    uint16_t tailShort = 0;

    friend bool operator==(const SavedInteraction&, const SavedInteraction&) = default;
};

struct SavedNamedValue {
    std::string name;
    std::string value;
    std::array<uint8_t, 8> raw{};

    friend bool operator==(const SavedNamedValue&, const SavedNamedValue&) = default;
};

struct SavedUseLink {
    int16_t objectId = 0;
    uint32_t frameDepth = 0;
    uint8_t flag = 0;

    friend bool operator==(const SavedUseLink&, const SavedUseLink&) = default;
};

struct SavedTriple {
    int32_t value = 0;
    float first = 0;
    float second = 0;

    friend bool operator==(const SavedTriple&, const SavedTriple&) = default;
};

struct ObjectSavedState {
    std::array<uint8_t, 64> headerBlock{};
    float y = -1.0f;  // -1: out of the world
    float x = -1.0f;
    int32_t level = 0;
    float height = 0;
    uint32_t headWord = 0xFFFFFFFF;
    uint16_t headShort = 0;
    float headFloat = 0;
    std::vector<uint16_t> attributes;
    std::vector<uint16_t> semiAttributes;
    std::array<uint16_t, 8> temps{};
    std::vector<uint16_t> objectData;
    std::array<uint16_t, 4> tokenWords{};
    std::array<uint8_t, 8> tokenBytes{};
    uint32_t tokenNumber = 0;
    uint16_t tokenShort = 0;
    std::array<uint8_t, 8> tokenExtra{};
    std::vector<uint16_t> tokenList;
    std::vector<std::vector<uint16_t>> arrays;
    std::vector<uint16_t> arrayWords;
    uint32_t listWord = 0;
    std::vector<std::string> stringList;
    uint16_t stringShort = 0;
    std::vector<SavedFrame> frames;

    // Read-only views of relationshipSection: format below 0 keys with float values,
    // format 2 or 3 plain keys.
    int32_t relationshipFormat = 0;
    std::vector<uint32_t> relationshipKeys;
    std::map<uint32_t, std::vector<float>> relationshipValues;
    std::vector<uint16_t> valueWords;
    std::vector<SavedNamedValue> namedValues;
    std::vector<SavedTimer> timers;

    // Multi-tile tail (kind 1).
    std::array<int32_t, 6> tileValues{};
    int16_t leadId = 0;

    // Person part (kind 2).
    uint32_t animatorTag = 0;  // 0xDEADBEEF
    uint32_t animatorVersion = 0;
    std::array<float, 16> motives{};
    std::array<float, 16> secondMotives{};
    std::vector<uint16_t> personData;
    uint32_t personWord = 0;
    SavedInteraction activeInteraction;
    SavedInteraction secondInteraction;
    std::vector<SavedInteraction> queue;
    std::vector<SavedUseLink> useLinks;
    std::vector<SavedTriple> personTriples;
    uint16_t personShortA = 0;
    uint16_t personShortB = 0;
    std::optional<SavedInteraction> pendingInteraction;
    std::vector<SavedInteraction> secondQueue;
    std::string personText;
    std::array<int32_t, 3> personInts{};
    std::array<uint16_t, 8> personShorts{};
    uint32_t personWordB = 0;
    std::vector<SavedInteraction> thirdQueue;
    uint32_t personWordC = 0;
    uint32_t personWordD = 0;

    int16_t id = 0;
    uint8_t kind = 0;  // 0 object, 1 multi-tile part, 2 Tavi
    bool isPerson = false;
    std::vector<uint8_t> relationshipSection;  // the raw sections 29 to 32
    std::vector<uint8_t> valueSection;
    std::vector<uint8_t> namedValueSection;
    std::vector<uint8_t> tripleSection;
    bool hasPersonPart = false;  // the person part's data was read
    std::vector<ChoreoRequestRecord> choreographyRequests;  // kind-1 requests of the person block
    std::vector<uint8_t> ownBlock;       // the object's QVTV block, raw
    std::vector<uint8_t> trailingBytes;  // from where reading stopped to the end
    std::vector<uint8_t> rawAfterData;   // after the object data, kept when readError is set
    std::string readError;               // empty: the body read through

    bool hasPendingInteraction() const { return pendingInteraction.has_value(); }

    friend bool operator==(const ObjectSavedState&, const ObjectSavedState&) = default;
};

size_t objectDataCount(uint32_t version);
size_t personDataCount(uint32_t version);

// Throws FormatError only up to the object data: "object state version <hex> not
// supported" and the ByteReader's messages. Faults further on land in readError: "tree
// stack of N frames", "relationship table of N keys", "N timers", "animator without its
// tag", "animator version N not supported", "N interactions", "N bytes after the state".
ObjectSavedState readObjectState(std::span<const uint8_t> bytes, uint32_t version, uint8_t kind);
std::vector<uint8_t> objectStateBytes(const ObjectSavedState& state, uint32_t version);

// The person part: u32 animatorTag (0xDEADBEEF), u32 animatorVersion (above 1), 16 motives
// and 16 secondMotives (f32), personData (personDataCount(v) u16), personWord (u32),
// activeInteraction, secondInteraction, queue, useLinks (u32 n; n × {u16, u32, u8}),
// personTriples (u32 n; n × {s32, f32, f32}), personShortA (v > 154), personShortB
// (v > 157), u32 pending presence and pendingInteraction, secondQueue, personText (vs,
// v > 156), personInts (3 s32) and personShorts (8 u16) when v > 168, personWordB
// (v > 179), thirdQueue (v > 180), personWordC and personWordD (v > 204). An interaction
// list is a u32 count, at most 256, and the interactions.
void readPersonState(ByteReader& reader, uint32_t version, ObjectSavedState& state);
void writePersonState(std::vector<uint8_t>& out, const ObjectSavedState& state, uint32_t version);
SavedInteraction readSavedInteraction(ByteReader& reader, uint32_t version);
std::vector<SavedInteraction> readSavedInteractions(ByteReader& reader, uint32_t version);
void writeSavedInteraction(std::vector<uint8_t>& out, const SavedInteraction& interaction, uint32_t version);
void writeSavedInteractions(std::vector<uint8_t>& out, const std::vector<SavedInteraction>& list, uint32_t version);

// The relationship section of a list of keys: u32 3, u32 count, the keys.
std::vector<uint8_t> encodeRelationshipKeys(const std::vector<uint32_t>& keys);

// count u16, checked against the bytes left before anything is reserved.
std::vector<uint16_t> readShorts(ByteReader& reader, uint64_t count);

}  // namespace qvt
