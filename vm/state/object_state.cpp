/*
 * Turns the bytes of one object's state into an ObjectSavedState and back, for versions from 148
 * up. The version v decides which fields exist and how long the uncounted arrays are, so reader
 * and writer must keep the same order and the same version tests, or everything behind a mismatch
 * shifts. Reading has two stages: errors up to the object data reach the caller, while later ones
 * are noted in readError and the bytes kept raw. The writer then puts those raw bytes back instead
 * of the parsed fields. Some sections are parsed for use but written from their stored bytes.
 */
#include "vm/state/object_state.h"

#include <algorithm>
#include <limits>

#include "res/byte_writer.h"
#include "res/hex_string.h"

namespace qvt {
namespace {

constexpr uint32_t kAnimatorTag = 0xDEADBEEF;
// Upper bounds for counts taken from the bytes: a larger one throws FormatError before the first
// element is read, so a damaged count cannot start a huge loop.
constexpr uint32_t kMaxFrames = 1024;
constexpr uint32_t kMaxTimers = 1024;
constexpr uint32_t kMaxInteractions = 256;

// One row of a version table: count applies from firstVersion until the next row's firstVersion.
struct CountStep {
    uint32_t firstVersion;
    size_t count;
};

// The count of the last step whose first version is at most v.
template <size_t N>
size_t countForVersion(const CountStep (&steps)[N], uint32_t v) {
    // The loop runs through all rows and the last match wins, so a table must ascend by
    // firstVersion. Both tables start at version 0, which gives every version a count.
    size_t count = steps[0].count;
    for (const CountStep& step : steps)
        if (step.firstVersion <= v) count = step.count;
    return count;
}

// Copies the half-open range from..to. Nothing is checked here: the caller must pass from <= to <=
// bytes.size().
std::vector<uint8_t> bytesBetween(std::span<const uint8_t> bytes, uint64_t from, uint64_t to) {
    return {bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(to)};
}

// The length comes from the array's type; no count stands in the bytes.
template <size_t N>
void readArray(ByteReader& r, std::array<uint16_t, N>& out) {
    for (uint16_t& v : out) v = r.readU16();
}

template <size_t N>
void readBytes(ByteReader& r, std::array<uint8_t, N>& out) {
    for (uint8_t& v : out) v = r.readU8();
}

// A signed 16-bit count: below 1 means none.
uint32_t readSignedCount(ByteReader& r) { return static_cast<uint32_t>(std::max<int16_t>(r.readI16(), 0)); }

// The offsets of the value section's values, each a u16; the reader ends after the section.
std::vector<uint64_t> valuePositions(ByteReader& r) {
    // The sign of the first short picks the layout. Negative: after -100 one more short is passed
    // over, then come a count and plain values. Otherwise the short itself counts pairs, and only
    // the second short of a pair is a value: with 2 pairs in a section at offset 0, the values lie
    // at 4 and 8. Offsets count from the start of the reader's data, not of the section.
    std::vector<uint64_t> positions;
    const int16_t c = r.readI16();
    if (c < 0) {
        if (c == -100) r.readU16();
        const uint32_t n = readSignedCount(r);
        r.requireArray(n, 2);
        for (uint32_t i = 0; i < n; ++i) {
            positions.push_back(r.offset);
            r.readU16();
        }
    } else {
        r.requireArray(static_cast<uint64_t>(c), 4);
        for (int16_t i = 0; i < c; ++i) {
            r.readU16();
            positions.push_back(r.offset);
            r.readU16();
        }
    }
    return positions;
}

// Has three forms by the leading format: negative holds keys with their float lists, 2 and 3 hold
// keys alone, and with any other value the section ends right after the format.
void readRelationshipSection(ByteReader& r, ObjectSavedState& s) {
    s.relationshipFormat = r.readI32();
    if (s.relationshipFormat < 0) {
        const uint32_t count = r.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            // An entry whose first word is 0 has no key or values behind it, but still uses up one
            // of count.
            if (r.readU32() == 0) continue;
            const auto key = static_cast<uint32_t>(r.readI32());
            const uint32_t n = r.readU32();
            r.requireArray(n, 4);
            std::vector<float> values;
            values.reserve(n);
            for (uint32_t j = 0; j < n; ++j) values.push_back(r.readF32());
            s.relationshipKeys.push_back(key);
            // If a key occurs twice, the later values replace the earlier ones, while
            // relationshipKeys lists the key both times.
            s.relationshipValues[key] = std::move(values);
        }
    } else if (s.relationshipFormat == 2 || s.relationshipFormat == 3) {
        const uint32_t n = r.readU32();
        // Widened to 64 bits first, since a 32-bit product wraps: n = 0x40000000 would give 0 and
        // pass the test ahead of the reserve.
        if (uint64_t{n} * 4 > r.remaining()) throw FormatError("relationship table of " + std::to_string(n) + " keys");
        s.relationshipKeys.reserve(n);
        for (uint32_t i = 0; i < n; ++i) s.relationshipKeys.push_back(r.readU32());
    }
}

// A leading 0 ends the section after two bytes, and a second short other than 1 ends it after
// four; both leave namedValues empty.
void readNamedValueSection(ByteReader& r, ObjectSavedState& s) {
    if (r.readI16() == 0) return;
    if (r.readU16() != 1) return;
    const uint32_t n = r.readU32();
    for (uint32_t i = 0; i < n; ++i) {
        SavedNamedValue value;
        value.name = r.readVarString();
        value.value = r.readVarString();
        readBytes(r, value.raw);
        s.namedValues.push_back(std::move(value));
    }
}

// Three strings per entry are read only to find the section's end; the caller keeps the raw bytes.
// The signed count is at most 32767, so n * 3 cannot overflow.
void skipTripleSection(ByteReader& r) {
    const uint32_t n = readSignedCount(r);
    for (uint32_t i = 0; i < n * 3; ++i) r.readVarString();
}

SavedFrame readFrame(ByteReader& r, uint32_t v) {
    SavedFrame f;
    f.stackObject = r.readI16();
    f.treeId = r.readU16();
    f.node = r.readU16();
    // The count of locals comes first, yet the params' values precede the locals' further down.
    // writeFrame has the same crossing.
    const uint8_t locals = r.readU8();
    const uint8_t params = r.readU8();
    if (v > 164) {
        f.threadObject = r.readI16();
        f.codeOwner = r.readI16();
    }
    f.params = readShorts(r, params);
    f.locals = readShorts(r, locals);
    f.frameWord = r.readU32();
    f.codeOwnerSaveType = r.readI16();
    return f;
}

// The matching writer is the timer loop in objectStateBytes; a field changed here must change
// there too.
SavedTimer readTimer(ByteReader& r) {
    SavedTimer t;
    t.timerWord1 = r.readU32();
    t.timerWord2 = r.readU32();
    t.timerShort = r.readU16();
    t.timerWord3 = r.readU32();
    t.timerWord4 = r.readU32();
    t.timerWord5 = r.readU32();
    readArray(r, t.timerShorts);
    return t;
}

// Rows 15 to 34.
void readGuardedPart(ByteReader& r, uint32_t v, ObjectSavedState& s) {
    readArray(r, s.tokenWords);
    readBytes(r, s.tokenBytes);
    s.tokenNumber = r.readU32();
    s.tokenShort = r.readU16();
    if (v > 202) readBytes(r, s.tokenExtra);
    // The count is an argument and so is read before readShorts takes its first element. This list
    // has a 4-byte count, the arrays below a 2-byte one.
    s.tokenList = readShorts(r, r.readU32());
    const uint32_t arrays = readSignedCount(r);
    for (uint32_t i = 0; i < arrays; ++i) s.arrays.push_back(readShorts(r, r.readU16()));
    s.arrayWords = readShorts(r, r.readU16());
    s.listWord = r.readU32();
    const uint32_t strings = readSignedCount(r);
    for (uint32_t i = 0; i < strings; ++i) s.stringList.push_back(r.readVarString());
    s.stringShort = r.readU16();
    const uint32_t frames = r.readU32();
    if (frames > kMaxFrames) throw FormatError("tree stack of " + std::to_string(frames) + " frames");
    // This word between the frame count and the frames is not kept; the writer puts 0 in its
    // place.
    r.readU32();
    for (uint32_t i = 0; i < frames; ++i) s.frames.push_back(readFrame(r, v));

    // The next sections are each kept twice, parsed and as raw bytes from start to the reader's
    // offset. The writer uses the raw bytes, so a change to relationshipKeys or namedValues alone
    // does not reach the output; the section bytes must be replaced as well.
    const std::span<const uint8_t> all(r.data, r.size);
    uint64_t start = r.offset;
    readRelationshipSection(r, s);
    s.relationshipSection = bytesBetween(all, start, r.offset);

    start = r.offset;
    // valuePositions runs once, before the first pass, so the reader already stands behind the
    // section while the values are fetched by offset.
    for (const uint64_t at : valuePositions(r)) s.valueWords.push_back(loadU16(r.data + at));
    s.valueSection = bytesBetween(all, start, r.offset);

    start = r.offset;
    readNamedValueSection(r, s);
    s.namedValueSection = bytesBetween(all, start, r.offset);

    // At version 148 tripleSection stays empty, which is why the writer can append it without a
    // version test.
    if (v > 148) {
        start = r.offset;
        skipTripleSection(r);
        s.tripleSection = bytesBetween(all, start, r.offset);
    }
    if (v > 149) {
        const uint32_t timers = r.readU32();
        if (timers > kMaxTimers) throw FormatError(std::to_string(timers) + " timers");
        for (uint32_t i = 0; i < timers; ++i) s.timers.push_back(readTimer(r));
    }
    // Only kinds 1 and 2 have a part of their own at the end; for other kinds the state ends with
    // the timers.
    if (s.kind == 1) {
        for (int32_t& value : s.tileValues) value = r.readI32();
        s.leadId = r.readI16();
    } else if (s.kind == 2) {
        readPersonState(r, v, s);
    }
}

// Count and elements, cut to what the count's width can say.
void writeShorts(std::vector<uint8_t>& out, const std::vector<uint16_t>& values, size_t countBytes, size_t limit) {
    // Count and loop share the cut n, so the count always matches what follows: 70000 values with
    // a limit of 0xFFFF give a count of 65535 and as many elements.
    const size_t n = std::min(values.size(), limit);
    if (countBytes == 4) appendU32(out, static_cast<uint32_t>(n));
    else appendU16(out, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) appendU16(out, values[i]);
}

void writeFixedShorts(std::vector<uint8_t>& out, const std::vector<uint16_t>& values, size_t count) {
    // Writes no count, since the reader knows it from the version or from an earlier byte. A short
    // vector is filled up with zeros and a long one cut, so the fields behind keep their place.
    for (size_t i = 0; i < count; ++i) appendU16(out, i < values.size() ? values[i] : 0);
}

template <typename T, size_t N>
void writeArray(std::vector<uint8_t>& out, const std::array<T, N>& values) {
    // The element's width picks the append call. Float arrays must not come through here: the cast
    // would convert the number instead of keeping its bits, hence appendF32 for the motives.
    for (const T v : values) {
        if constexpr (sizeof(T) == 1) appendU8(out, v);
        else if constexpr (sizeof(T) == 2) appendU16(out, v);
        else appendU32(out, static_cast<uint32_t>(v));
    }
}

void appendRaw(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void writeFrame(std::vector<uint8_t>& out, const SavedFrame& f, uint32_t v) {
    // Both counts are stored in one byte, so each list is cut to 255 before its count is written.
    const size_t params = std::min<size_t>(f.params.size(), 255);
    const size_t locals = std::min<size_t>(f.locals.size(), 255);
    appendU16(out, static_cast<uint16_t>(f.stackObject));
    appendU16(out, f.treeId);
    appendU16(out, f.node);
    appendU8(out, static_cast<uint8_t>(locals));
    appendU8(out, static_cast<uint8_t>(params));
    if (v > 164) {
        appendU16(out, static_cast<uint16_t>(f.threadObject));
        appendU16(out, static_cast<uint16_t>(f.codeOwner));
    }
    writeFixedShorts(out, f.params, params);
    writeFixedShorts(out, f.locals, locals);
    appendU32(out, f.frameWord);
    appendU16(out, static_cast<uint16_t>(f.codeOwnerSaveType));
}

// The stored value section with the record's values written in place, when their count
// still matches its layout; else as stored.
std::vector<uint8_t> valueSectionWithValues(const ObjectSavedState& s) {
    // Works on a copy, and positions are relative to this section because the reader starts at its
    // first byte. The first short of each pair is left as it was. If the section cannot be parsed,
    // the catch below lets the copy go out unchanged.
    std::vector<uint8_t> section = s.valueSection;
    try {
        ByteReader r(section);
        const std::vector<uint64_t> positions = valuePositions(r);
        if (positions.empty() || positions.size() != s.valueWords.size()) return section;
        for (size_t i = 0; i < positions.size(); ++i) {
            // Low byte first: 0x1234 becomes 34 12.
            section[positions[i]] = static_cast<uint8_t>(s.valueWords[i]);
            section[positions[i] + 1] = static_cast<uint8_t>(s.valueWords[i] >> 8);
        }
    } catch (const FormatError&) {
    }
    return section;
}

}  // namespace

// How many object data shorts a state of version v has; the bytes carry no count for them. Version
// 190 falls in the row {188, 103} and gives 103. Reader and writer both ask here, so a new row
// changes both.
size_t objectDataCount(uint32_t v) {
    static constexpr CountStep kSteps[] = {
        {0, 72},    {125, 78},  {126, 79},  {134, 80},  {137, 83},  {145, 84},  {148, 85},
        {152, 86},  {153, 87},  {163, 88},  {178, 98},  {179, 99},  {182, 101}, {187, 102},
        {188, 103}, {191, 104}, {192, 108}, {198, 111}, {200, 112}, {201, 113},
    };
    return countForVersion(kSteps, v);
}

// The same lookup for person data: version 190 falls in {189, 195} and gives 195.
size_t personDataCount(uint32_t v) {
    static constexpr CountStep kSteps[] = {
        {0, 64},    {41, 80},   {106, 81},  {108, 83},  {109, 88},  {110, 89},  {115, 91},
        {117, 92},  {119, 102}, {120, 104}, {123, 107}, {124, 111}, {125, 112}, {127, 118},
        {128, 119}, {130, 121}, {131, 122}, {133, 123}, {136, 124}, {138, 144}, {139, 157},
        {151, 158}, {153, 161}, {154, 162}, {156, 163}, {159, 165}, {160, 166}, {162, 167},
        {168, 170}, {174, 178}, {176, 179}, {179, 180}, {183, 186}, {184, 189}, {185, 192},
        {186, 193}, {188, 194}, {189, 195}, {195, 199}, {199, 200}, {204, 201}, {206, 204},
    };
    return countForVersion(kSteps, v);
}

std::vector<uint16_t> readShorts(ByteReader& reader, uint64_t count) {
    return reader.readRecords(count, 2, [](ByteReader& r) { return r.readU16(); });
}

// Builds a whole relationship section in the keys-only form that readRelationshipSection takes as
// format 3. Two keys make 16 bytes: format, count and two words.
std::vector<uint8_t> encodeRelationshipKeys(const std::vector<uint32_t>& keys) {
    std::vector<uint8_t> out;
    appendU32(out, 3);
    appendU32(out, static_cast<uint32_t>(keys.size()));
    for (const uint32_t key : keys) appendU32(out, key);
    return out;
}

ObjectSavedState readObjectState(std::span<const uint8_t> bytes, uint32_t v, uint8_t kind) {
    ObjectSavedState s;
    s.kind = kind;
    s.isPerson = kind == 2;
    // Refused before any byte is read. This throw, like those from the head and object data,
    // reaches the caller.
    if (v < 148) throw FormatError("object state version " + hexString(v) + " not supported");
    ByteReader r(bytes.data(), bytes.size());
    readBytes(r, s.headerBlock);
    // These 16 bytes and the short after the level are not kept; the writer puts four zero words
    // and a 1 there.
    r.skip(16);
    // y is stored before x.
    s.y = r.readF32();
    s.x = r.readF32();
    s.level = r.readI32();
    r.readU16();
    s.height = r.readF32();
    s.headWord = r.readU32();
    s.headShort = r.readU16();
    if (v > 214) s.headFloat = r.readF32();
    s.attributes = readShorts(r, r.readU16());
    s.semiAttributes = readShorts(r, r.readU16());
    readArray(r, s.temps);
    s.objectData = readShorts(r, objectDataCount(v));
    // Marks where the guarded part starts, so that all of it can be kept raw if reading fails
    // further on.
    const uint64_t afterData = r.offset;
    try {
        readGuardedPart(r, v, s);
        // Bytes left over also count as a failed read: with 3 left, readError is set and the
        // writer falls back to the raw bytes, though each field was parsed.
        if (!r.atEnd()) s.readError = std::to_string(r.remaining()) + " bytes after the state";
    } catch (const FormatError& e) {
        s.readError = e.what();
    }
    // Empty after a full read. After a failure it starts where the reader stopped, so it overlaps
    // rawAfterData.
    s.trailingBytes = bytesBetween(bytes, r.offset, bytes.size());
    if (!s.readError.empty()) s.rawAfterData = bytesBetween(bytes, afterData, bytes.size());
    return s;
}

// v should be the version the state was read with: the raw parts are copied as they are, without
// conversion to another version.
std::vector<uint8_t> objectStateBytes(const ObjectSavedState& s, uint32_t v) {
    std::vector<uint8_t> out;
    writeArray(out, s.headerBlock);
    for (int i = 0; i < 4; ++i) appendU32(out, 0);
    appendF32(out, s.y);
    appendF32(out, s.x);
    appendU32(out, static_cast<uint32_t>(s.level));
    appendU16(out, 1);
    appendF32(out, s.height);
    appendU32(out, s.headWord);
    appendU16(out, s.headShort);
    if (v > 214) appendF32(out, s.headFloat);
    writeShorts(out, s.attributes, 2, 0xFFFF);
    writeShorts(out, s.semiAttributes, 2, 0xFFFF);
    writeArray(out, s.temps);
    writeFixedShorts(out, s.objectData, objectDataCount(v));
    // After a failed read only the fields up to the object data come from the record. Changes to
    // later ones, such as frames or motives, are not written.
    if (!s.readError.empty()) {
        appendRaw(out, s.rawAfterData);
        return out;
    }

    writeArray(out, s.tokenWords);
    writeArray(out, s.tokenBytes);
    appendU32(out, s.tokenNumber);
    appendU16(out, s.tokenShort);
    if (v > 202) writeArray(out, s.tokenExtra);
    writeShorts(out, s.tokenList, 4, std::numeric_limits<uint32_t>::max());
    // The reader takes this count as signed and treats negative as none, so 0x8000 arrays would be
    // read back as zero. The string count below has the same limit.
    const size_t arrays = std::min<size_t>(s.arrays.size(), 0x7FFF);
    appendU16(out, static_cast<uint16_t>(arrays));
    for (size_t i = 0; i < arrays; ++i) writeShorts(out, s.arrays[i], 2, 0xFFFF);
    writeShorts(out, s.arrayWords, 2, 0xFFFF);
    appendU32(out, s.listWord);
    const size_t strings = std::min<size_t>(s.stringList.size(), 0x7FFF);
    appendU16(out, static_cast<uint16_t>(strings));
    for (size_t i = 0; i < strings; ++i) writeVarString(out, s.stringList[i]);
    appendU16(out, s.stringShort);
    appendU32(out, static_cast<uint32_t>(s.frames.size()));
    appendU32(out, 0);
    for (const SavedFrame& frame : s.frames) writeFrame(out, frame, v);

    appendRaw(out, s.relationshipSection);
    // Of the stored sections, this one alone picks up changes, made through valueWords.
    appendRaw(out, valueSectionWithValues(s));
    appendRaw(out, s.namedValueSection);
    appendRaw(out, s.tripleSection);
    if (v > 149) {
        appendU32(out, static_cast<uint32_t>(s.timers.size()));
        for (const SavedTimer& t : s.timers) {
            appendU32(out, t.timerWord1);
            appendU32(out, t.timerWord2);
            appendU16(out, t.timerShort);
            appendU32(out, t.timerWord3);
            appendU32(out, t.timerWord4);
            appendU32(out, t.timerWord5);
            writeArray(out, t.timerShorts);
        }
    }
    if (s.kind == 1) {
        writeArray(out, s.tileValues);
        appendU16(out, static_cast<uint16_t>(s.leadId));
    } else if (s.kind == 2) {
        writePersonState(out, s, v);
    }
    appendRaw(out, s.trailingBytes);
    return out;
}

// A wrong tag or version throws; under readObjectState that ends up in readError, while a direct
// caller gets the exception.
void readPersonState(ByteReader& r, uint32_t v, ObjectSavedState& s) {
    s.animatorTag = r.readU32();
    if (s.animatorTag != kAnimatorTag) throw FormatError("animator without its tag");
    s.animatorVersion = r.readU32();
    if (s.animatorVersion <= 1)
        throw FormatError("animator version " + std::to_string(s.animatorVersion) + " not supported");
    for (float& m : s.motives) m = r.readF32();
    for (float& m : s.secondMotives) m = r.readF32();
    s.personData = readShorts(r, personDataCount(v));
    // Set once motives and person data are in, so it stays true when a later field fails;
    // readError tells the two cases apart.
    s.hasPersonPart = true;
    s.personWord = r.readU32();
    s.activeInteraction = readSavedInteraction(r, v);
    s.secondInteraction = readSavedInteraction(r, v);
    s.queue = readSavedInteractions(r, v);
    // Each record takes 2 + 4 + 1 = 7 bytes. The braces matter: a braced list evaluates left to
    // right, so the reads follow the byte order, which plain call arguments would not guarantee.
    s.useLinks = r.readRecords(r.readU32(), 7, [](ByteReader& r) {
        return SavedUseLink{r.readI16(), r.readU32(), r.readU8()};
    });
    s.personTriples = r.readRecords(r.readU32(), 12, [](ByteReader& r) {
        return SavedTriple{r.readI32(), r.readF32(), r.readF32()};
    });
    // The version tests follow the order of the bytes, not of the versions. At version 157
    // personShortA and personText exist but personShortB does not.
    if (v > 154) s.personShortA = r.readU16();
    if (v > 157) s.personShortB = r.readU16();
    if (r.readU32() != 0) s.pendingInteraction = readSavedInteraction(r, v);
    s.secondQueue = readSavedInteractions(r, v);
    if (v > 156) s.personText = r.readVarString();
    if (v > 168) {
        for (int32_t& value : s.personInts) value = r.readI32();
        readArray(r, s.personShorts);
    }
    if (v > 179) s.personWordB = r.readU32();
    if (v > 180) s.thirdQueue = readSavedInteractions(r, v);
    if (v > 204) {
        s.personWordC = r.readU32();
        s.personWordD = r.readU32();
    }
}

// Mirrors readPersonState field by field; its version tests must stay equal to the ones there.
void writePersonState(std::vector<uint8_t>& out, const ObjectSavedState& s, uint32_t v) {
    appendU32(out, s.animatorTag);
    appendU32(out, s.animatorVersion);
    for (const float m : s.motives) appendF32(out, m);
    for (const float m : s.secondMotives) appendF32(out, m);
    writeFixedShorts(out, s.personData, personDataCount(v));
    appendU32(out, s.personWord);
    writeSavedInteraction(out, s.activeInteraction, v);
    writeSavedInteraction(out, s.secondInteraction, v);
    writeSavedInteractions(out, s.queue, v);
    appendU32(out, static_cast<uint32_t>(s.useLinks.size()));
    for (const SavedUseLink& link : s.useLinks) {
        appendU16(out, static_cast<uint16_t>(link.objectId));
        appendU32(out, link.frameDepth);
        appendU8(out, link.flag);
    }
    appendU32(out, static_cast<uint32_t>(s.personTriples.size()));
    for (const SavedTriple& triple : s.personTriples) {
        appendU32(out, static_cast<uint32_t>(triple.value));
        appendF32(out, triple.first);
        appendF32(out, triple.second);
    }
    if (v > 154) appendU16(out, s.personShortA);
    if (v > 157) appendU16(out, s.personShortB);
    // The reader accepts any nonzero word as "an interaction follows"; the writer stores 1.
    appendU32(out, s.pendingInteraction ? 1 : 0);
    if (s.pendingInteraction) writeSavedInteraction(out, *s.pendingInteraction, v);
    writeSavedInteractions(out, s.secondQueue, v);
    if (v > 156) writeVarString(out, s.personText);
    if (v > 168) {
        writeArray(out, s.personInts);
        writeArray(out, s.personShorts);
    }
    if (v > 179) appendU32(out, s.personWordB);
    if (v > 180) writeSavedInteractions(out, s.thirdQueue, v);
    if (v > 204) {
        appendU32(out, s.personWordC);
        appendU32(out, s.personWordD);
    }
}

SavedInteraction readSavedInteraction(ByteReader& r, uint32_t v) {
    SavedInteraction i;
    i.leadWord = r.readU32();
    i.uniqueId = r.readU32();
    i.personId = r.readI16();
    i.objectId = r.readI16();
    i.objectExtra = r.readI16();
    // Missing at version 165 and below, where iconId keeps its default and the record is two bytes
    // shorter.
    if (v > 165) i.iconId = r.readI16();
    i.interactionIndex = r.readI32();
    readBytes(r, i.idBytes);
    i.priority = r.readU32();
    i.extraShort = r.readU16();
    i.extraWord = r.readU32();
    i.flags = r.readU32();
    readArray(r, i.middleShorts);
    readArray(r, i.idWords);
    if (v > 150) {
        i.name = r.readVarString();
        i.tailWords[0] = r.readU32();
        i.tailWords[1] = r.readU32();
    }
    if (v > 186) i.tailShort = r.readU16();
    return i;
}

// The limit holds for each list by itself: 256 interactions pass, 257 throw.
std::vector<SavedInteraction> readSavedInteractions(ByteReader& r, uint32_t v) {
    const uint32_t count = r.readU32();
    if (count > kMaxInteractions) throw FormatError(std::to_string(count) + " interactions");
    std::vector<SavedInteraction> list;
    for (uint32_t i = 0; i < count; ++i) list.push_back(readSavedInteraction(r, v));
    return list;
}

// Takes the same v as the reader, because the record carries no version or length of its own.
void writeSavedInteraction(std::vector<uint8_t>& out, const SavedInteraction& i, uint32_t v) {
    appendU32(out, i.leadWord);
    appendU32(out, i.uniqueId);
    appendU16(out, static_cast<uint16_t>(i.personId));
    appendU16(out, static_cast<uint16_t>(i.objectId));
    appendU16(out, static_cast<uint16_t>(i.objectExtra));
    if (v > 165) appendU16(out, static_cast<uint16_t>(i.iconId));
    appendU32(out, static_cast<uint32_t>(i.interactionIndex));
    writeArray(out, i.idBytes);
    appendU32(out, i.priority);
    appendU16(out, i.extraShort);
    appendU32(out, i.extraWord);
    appendU32(out, i.flags);
    writeArray(out, i.middleShorts);
    writeArray(out, i.idWords);
    if (v > 150) {
        writeVarString(out, i.name);
        writeArray(out, i.tailWords);
    }
    if (v > 186) appendU16(out, i.tailShort);
}

// An empty list still writes its count of 0, which the reader expects.
void writeSavedInteractions(std::vector<uint8_t>& out, const std::vector<SavedInteraction>& list, uint32_t v) {
    appendU32(out, static_cast<uint32_t>(list.size()));
    for (const SavedInteraction& i : list) writeSavedInteraction(out, i, v);
}

}  // namespace qvt
