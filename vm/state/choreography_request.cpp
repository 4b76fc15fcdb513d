/*
 * Reads the request list of a saved person block, and writes new entries and splices them in.
 * readPersonBlock walks the block field by field, because class versions decide which fields
 * exist, and notes where the counter and the list lie; spliceChoreoRequests then relies on those
 * offsets for the same block. The readers share one ByteReader and throw FormatError on data they
 * cannot follow, which readPersonBlock turns into `ok` false. writeAnimRequestEntry emits fixed
 * versions and has to match the readers' field order exactly.
 */
#include "vm/state/choreography_request.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "res/byte_writer.h"
#include "res/object_block.h"

namespace qvt {
namespace {

constexpr float kBlendTimeMs = 233.33333f;

// n bytes on, "seek past end" when fewer remain.
void skipBytes(ByteReader& reader, uint64_t n) {
    // Checked against what remains before the offset moves, so a huge n cannot wrap the sum.
    if (n > reader.remaining()) throw FormatError("seek past end");
    reader.offset += n;
}

void skipWords(ByteReader& reader, int n) {
    for (int i = 0; i < n; ++i) reader.readU32();
}

bool readFlag(ByteReader& reader) { return reader.readU32() != 0; }

// Class id, two words, a float and a point count, then 16 bytes per point. The three-point
// function written below takes 68 bytes.
void skipBlendFunction(ByteReader& reader) {
    if (reader.readU32() != kBlendFunction2Class) throw FormatError("not a cBlendFunction2");
    skipWords(reader, 2);
    reader.readF32();
    const uint32_t points = reader.readU32();
    skipBytes(reader, uint64_t{points} * 16);  // in 64 bits: 2^28 points must not skip nothing
}

// The rest of a kind 2 entry, after its cAnimRequest. The nested animation request fills the
// record; the other fields are only stepped over so that the reader stops exactly at the next
// entry.
void readLookAtTail(ByteReader& reader, ChoreoRequestRecord& record) {
    if (reader.readU32() != kChoreoRequestLookAtClass) throw FormatError("not a cChoreoRequestLookAt");
    const uint32_t version = reader.readU32();
    readChoreoRequestAnim(reader, record);
    reader.readVarString();
    if (version == 2) skipBytes(reader, 12);
    reader.readU32();
    if (version > 4) reader.readU32();
    skipBytes(reader, 12);
    if (version > 3) reader.readU32();
    reader.readU32();
    skipBytes(reader, 12);
    skipWords(reader, 2);
}

// Every width here counts: one word too many or too few shifts counterOffset, listOffset and
// listEnd, and the splice would then overwrite the wrong bytes.
void readPersonBody(ByteReader& reader, uint32_t version, PersonBlockInfo& info) {
    reader.readF32();
    if (readFlag(reader)) {
        skipTransform(reader);
        skipTransform(reader);
    }
    // Up to two requests stand before the counter in these versions. They go to a scratch record,
    // as they are not part of the list.
    if (version < 15) {
        for (int i = 0; i < 2; ++i) {
            if (!readFlag(reader)) continue;
            ChoreoRequestRecord scratch;
            readChoreoRequestAnim(reader, scratch);
            reader.readVarString();
            reader.readU32();
        }
        skipWords(reader, 2);
    }
    info.counterOffset = reader.offset;
    info.requestCounter = reader.readU32();
    // Version 8 has one word here, 9 has two, 10 and 11 have one.
    if (version < 12) {
        skipWords(reader, (version < 10 ? 1 : 0) + (version >= 9 ? 1 : 0));
    } else {
        skipWords(reader, 2);
    }
    // Adds up by version: none for 10, one for 12, three for 14, four for 16.
    skipWords(reader, (version > 10 ? 1 : 0) + (version > 12 ? 1 : 0) + (version > 13 ? (version == 16 ? 2 : 1) : 0));
    skipTransform(reader);
    info.listOffset = reader.offset;
    const uint32_t count = reader.readU32();
    // Entry by entry: the count from the file sizes nothing.
    for (uint32_t i = 0; i < count; ++i) info.requests.push_back(readRequestEntry(reader));
    info.listEnd = reader.offset;
}

// trunc(v) as a 32-bit integer, saturated; 0 for NaN.
int64_t truncated(double v) {
    if (std::isnan(v)) return 0;
    // Clamped before the cast, since converting a double beyond the integer's range is undefined.
    // -2.7 gives -2, and 3e9 gives 2147483647.
    return static_cast<int64_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Seven floats, the 28 bytes that skipTransform passes over.
void appendIdentityTransform(std::vector<uint8_t>& out) {
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) appendF32(out, f);
}

void appendBlendPoint(std::vector<uint8_t>& out, uint32_t index, float a, float b, float c) {
    appendU32(out, index);
    appendF32(out, a);
    appendF32(out, b);
    appendF32(out, c);
}

}  // namespace

void skipTransform(ByteReader& reader) { skipBytes(reader, 28); }

void skipObjectBody(ByteReader& reader, uint32_t objectVersion) {
    readObjectBody(reader, objectVersion);
    skipObjectBodyEntries(reader, objectVersion);
}

// The version is read first and gates the later fields; those it lacks keep the record's defaults.
void readAnimRequest(ByteReader& reader, ChoreoRequestRecord& r) {
    if (reader.readU32() != kAnimRequestClass) throw FormatError("not a cAnimRequest");
    const uint32_t v = r.animVersion = reader.readU32();
    r.requestId = reader.readU32();
    r.animName = reader.readVarString();
    if (v > 2) r.priorityName = reader.readVarString();
    r.mode = reader.readU32();
    if (v > 6) r.slotByte = reader.readI32();
    r.stackObjectId = reader.readU16();
    r.slotWord = reader.readU16();
    r.extraFlag = readFlag(reader);
    if (v > 8) r.carriedA = reader.readF32();
    r.carriedB = reader.readF32();
    r.carriedC = reader.readF32();
    r.blendIn = readFlag(reader);
    r.blendOut = readFlag(reader);
    r.carriedD = reader.readU32();
    r.slotValue = reader.readU32();
    if (v > 3) skipTransform(reader);
    r.carriedE = reader.readI32();
    r.carriedF = readFlag(reader);
    if (v > 1) r.ownerGuid = reader.readU32();
    if (v > 4) {
        r.carriedG = reader.readU32();
        r.partnerId = reader.readU32();
    }
    if (v > 5) r.carriedName = reader.readVarString();
    // A callback's data is not parsed here, so its length is unknown and the entry cannot be
    // passed over. The throw makes the whole block unreadable.
    if (v >= 8 && reader.readU32() != 0) throw FormatError("cAnimRequest with an end event callback");
    if (v > 9) {
        r.carriedH = reader.readI32();
        r.carriedI = reader.readU32();
    }
    if (v > 10) r.carriedJ = reader.readU32();
}

void readChoreoRequestAnim(ByteReader& reader, ChoreoRequestRecord& r) {
    if (reader.readU32() != kChoreoRequestAnimClass) throw FormatError("not a cChoreoRequestAnim");
    r.choreoVersion = reader.readU32();
    readChoreoRequest(reader, r);
    if (r.choreoVersion > 1) reader.readF32();
}

void readChoreoRequest(ByteReader& reader, ChoreoRequestRecord& r) {
    if (reader.readU32() != kChoreoRequestClass) throw FormatError("not a cChoreoRequest");
    reader.readU32();
    r.choreoFlag = reader.readU32();
    reader.readU32();
    r.startTimeMs = reader.readI32();
    reader.readU32();
    r.progress = reader.readF32();
    reader.readU32();
    r.endMode = reader.readU32();
    r.priority = reader.readU32();
    r.auxValue = reader.readU32();
    if (readFlag(reader)) skipBlendFunction(reader);
    r.holdFlag = readFlag(reader);
    r.repeatCount = reader.readI32();
    r.speed = reader.readF32();
    r.slotFloat = reader.readU32();
    // Three transforms, each with one word after it: 96 bytes.
    for (int i = 0; i < 3; ++i) {
        skipTransform(reader);
        reader.readU32();
    }
    r.nowMs = reader.readI32();
    skipWords(reader, 5);
    r.timeMs = reader.readF32();
}

ChoreoRequestRecord readRequestEntry(ByteReader& reader) {
    ChoreoRequestRecord record;
    // Taken before the kind is read, so that copying from start to end yields an entry with its
    // kind word.
    record.start = reader.offset;
    record.kind = reader.readU32();
    switch (record.kind) {
        // Nothing follows the kind: the entry is four bytes long.
        case 0: break;
        case 1:
            readAnimRequest(reader, record);
            readChoreoRequestAnim(reader, record);
            record.animResource = reader.readVarString();
            reader.readU32();
            break;
        case 2:
            readAnimRequest(reader, record);
            readLookAtTail(reader, record);
            break;
        // Entries carry no length, so an unknown kind leaves no way to find the next one.
        default: throw FormatError("request kind " + std::to_string(record.kind));
    }
    record.end = reader.offset;
    return record;
}

PersonBlockInfo readPersonBlock(std::span<const uint8_t> block) {
    PersonBlockInfo info;
    // Parsing starts at byte 64, so a shorter block has nothing to read.
    if (block.size() < 64) return info;
    try {
        ByteReader reader(block.data(), block.size());
        reader.offset = 64;
        const ClassChain chain = readClassChain(reader);
        for (const ClassHeader& header : chain.headers)
            if (header.id == kPersonClassId) info.personVersion = header.version;
        if (!chain.complete) return info;
        // The last header of the chain supplies the object version, which is why an incomplete
        // chain returns first.
        const uint32_t objectVersion = chain.headers.back().version;
        if (info.personVersion < 8 || info.personVersion > 16 || objectVersion < 12 || objectVersion > 17)
            return info;
        skipObjectBody(reader, objectVersion);
        info.bodyStart = reader.offset;
        readPersonBody(reader, info.personVersion, info);
        info.ok = true;
    } catch (const FormatError&) {
        // Offsets and requests gathered before the failure stay in `info`, so callers must test
        // `ok` before using them.
        info.ok = false;
    }
    return info;
}

// Entry of kind 1, written so that readRequestEntry can read it back. A field added, dropped or
// moved here needs the same change in the readers.
std::vector<uint8_t> writeAnimRequestEntry(const AnimRequestSpec& s) {
    std::vector<uint8_t> out;
    // A speed of zero, below zero or NaN becomes 1, which keeps the divisions below finite.
    const float e = s.speed > 0 ? s.speed : 1.0f;
    appendU32(out, 1);
    appendU32(out, kAnimRequestClass);
    // At version 11 the reader expects every version-gated field, so all of them are written.
    appendU32(out, 11);
    appendU32(out, s.requestId);
    writeVarString(out, s.animName);
    writeVarString(out, s.priorityName.empty() ? priorityName(s.personPriority, true) : s.priorityName);
    appendU32(out, s.mode);
    appendU32(out, static_cast<uint32_t>(s.slotByte));
    appendU16(out, s.stackObjectId);
    appendU16(out, s.slotWord);
    appendU32(out, s.extraFlag);
    appendF32(out, 1.0f);
    appendF32(out, -1.0f);
    appendF32(out, -1.0f);
    appendU32(out, s.blendIn);
    appendU32(out, s.blendOut);
    appendU32(out, 0x7FFFFF00);
    appendU32(out, s.slotValue);
    appendIdentityTransform(out);
    appendU32(out, 0xFFFFFFFF);
    appendU32(out, 1);
    appendU32(out, s.ownerGuid);
    appendU32(out, 0);
    appendU32(out, s.partnerId);
    writeVarString(out, "");
    appendU32(out, 0);  // no end event callback
    appendU32(out, 0xFFFFFFFF);
    appendU32(out, 0);
    appendU32(out, 0);

    appendU32(out, kChoreoRequestAnimClass);
    // With version 1 the reader takes no float after the cChoreoRequest; a higher version would
    // need one.
    appendU32(out, 1);

    appendU32(out, kChoreoRequestClass);
    appendU32(out, 7);
    appendU32(out, 1);
    appendU32(out, 0);
    // Start time is the clock less the real time already played: now 10000, time 3000 and speed
    // 1.5 give 8000. The subtraction is done in 64 bits and then wraps to 32 like the clock.
    appendU32(out, static_cast<uint32_t>(int64_t{s.nowMs} - truncated(double{s.timeMs} / e)));
    appendU32(out, 0x7FFFFF00);
    // Progress as a fraction of the length, at most 1: 500 of 2000 ms is 0.25. An unknown length
    // of 0 gives 0 and avoids the division.
    appendF32(out, s.lengthMs > 0 ? std::min(1.0f, s.timeMs / s.lengthMs) : 0.0f);
    appendF32(out, 1.0f);
    appendU32(out, s.blendOut ? 5 : 3);
    appendU32(out, static_cast<uint32_t>(s.personPriority));
    appendU32(out, s.auxValue);
    appendU32(out, 1);  // a blend function follows

    const float in = s.blendIn ? kBlendTimeMs : 0.0f;
    const float outTime = s.blendOut ? kBlendTimeMs : 0.0f;
    appendU32(out, kBlendFunction2Class);
    appendU32(out, 1);
    appendU32(out, 1);
    appendF32(out, 0.0f);
    appendU32(out, 3);
    appendBlendPoint(out, 0, 0.001f, 1.0f, in);
    // The full-weight stretch is what the blends leave of the real length. 2000 ms at speed 1 with
    // both blends leaves about 1533 ms; a clip shorter than the blends together gets 0, not a
    // negative time.
    appendBlendPoint(out, 1, 1.0f, 1.0f, std::max(0.0f, s.lengthMs / e - in - outTime));
    appendBlendPoint(out, 2, 1.0f, 0.001f, outTime);

    appendU32(out, s.holdFlag);
    appendU32(out, static_cast<uint32_t>(s.repeatCount));
    appendF32(out, e);
    appendU32(out, s.slotFloat);
    for (int i = 0; i < 3; ++i) {
        appendIdentityTransform(out);
        appendF32(out, 1.0f);
    }
    appendU32(out, static_cast<uint32_t>(s.nowMs));
    appendU32(out, 1);
    appendU32(out, 0);
    appendU32(out, 0x7FFFFF00);
    appendU32(out, 0x4EFFFFFF);
    appendU32(out, 1);
    appendF32(out, s.timeMs);

    writeVarString(out, s.animName + "_anim");
    appendU32(out, 1);
    return out;
}

// `info` must come from readPersonBlock on this same block, with `ok` true. With no entries the
// list is written as a count of 0.
std::vector<uint8_t> spliceChoreoRequests(std::span<const uint8_t> block, const PersonBlockInfo& info,
                                          const std::vector<std::vector<uint8_t>>& entries, uint32_t counter) {
    std::vector<uint8_t> out(block.begin(), block.begin() + static_cast<ptrdiff_t>(info.listOffset));
    std::vector<uint8_t> counterBytes;
    appendU32(counterBytes, counter);
    // Overwritten in place with the same four bytes of width. The counter lies before the list, so
    // it is already within the copied prefix.
    std::copy(counterBytes.begin(), counterBytes.end(), out.begin() + static_cast<ptrdiff_t>(info.counterOffset));
    appendU32(out, static_cast<uint32_t>(entries.size()));
    for (const std::vector<uint8_t>& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    // Resumes at the first byte after the old list, so everything behind it is kept even if the
    // list changed size.
    out.insert(out.end(), block.begin() + static_cast<ptrdiff_t>(info.listEnd), block.end());
    return out;
}

// A person's name covers two priorities: 0 and 1 are "zel", 2 and 3 "zem", 4 and 5 "zeh", 6 and up
// "zeu". Objects have one name per step, except that 2, 4 and 6 share "obj". Values out of range
// take the nearest end.
std::string priorityName(int32_t priority, bool person) {
    static constexpr std::array<const char*, 4> kPerson = {"zel", "zem", "zeh", "zeu"};
    static constexpr std::array<const char*, 8> kObject = {"osl", "ovl", "obj", "ovm", "obj", "ovh", "obj", "ovu"};
    if (person) return kPerson[static_cast<size_t>(std::clamp(priority / 2, 0, 3))];
    return kObject[static_cast<size_t>(std::clamp(priority, 0, 7))];
}

// Does not fully undo priorityName, as shared names lose detail: object priority 6 becomes "obj"
// and comes back as 2, person priority 3 becomes "zem" and comes back as 2. Unknown names give 2
// as well.
int32_t priorityValue(std::string_view name) {
    static constexpr std::pair<std::string_view, int32_t> kValues[] = {
        {"zel", 0}, {"zem", 2}, {"zeh", 4}, {"zeu", 6}, {"osl", 0},
        {"ovl", 1}, {"ovm", 3}, {"ovh", 5}, {"ovu", 7}, {"obj", 2},
    };
    for (const auto& [text, value] : kValues)
        if (text == name) return value;
    return 2;
}

}  // namespace qvt
