/*
 * Reads and writes the saved wants and fears record, keeping both directions field for field in
 * step. The version of the record decides which outer fields exist, while each instance carries
 * its own version that decides its layout. Reader and writer share hasValue and subjectWidth for
 * this, so a change to either affects both. Fields a version lacks keep their defaults on reading
 * and are left out on writing.
 */
#include "vm/interaction/swaf.h"

#include <string>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::wants {
namespace {

// Which fields an instance of a version and subject type holds.
bool hasValue(const SwafInstance& i) {
    if (i.subjectType == 0) return i.version >= 7;
    if (i.subjectType == 1) return i.version >= 8;
    return i.version >= 3;
}

// Bytes the subject takes in the stream; 0 means none is stored and the subject stays 0. Type 6
// takes 2 bytes at version 9 but 4 at version 10, so a wrong width would shift every field after
// it.
int subjectWidth(const SwafInstance& i) {
    switch (i.subjectType) {
        case 1:
        case 4: return 2;
        case 2:
        case 5: return 4;
        case 3: return i.version >= 2 ? 4 : 0;
        case 6: return i.version >= 10 ? 4 : 2;
        default: return 0;
    }
}

std::vector<SwafInstance> readList(ByteReader& reader) {
    std::vector<SwafInstance> list;
    for (uint32_t n = reader.readU32(); n > 0; --n) list.push_back(readSwafInstance(reader));
    return list;
}

void writeList(std::vector<uint8_t>& out, const std::vector<SwafInstance>& list) {
    appendU32(out, static_cast<uint32_t>(list.size()));
    for (const SwafInstance& i : list) writeSwafInstance(out, i);
}

}  // namespace

SwafInstance readSwafInstance(ByteReader& reader) {
    SwafInstance i;
    i.version = reader.readU32();
    // Checked before anything else is read, since the layout of later versions is unknown here.
    if (i.version > 10) throw FormatError("SWAF: want instance version " + std::to_string(i.version));
    i.person = reader.readI16();
    i.wantId = reader.readU32();
    i.subjectType = reader.readU8();
    if (i.subjectType > 6) throw FormatError("SWAF: subject type " + std::to_string(i.subjectType));
    const int width = subjectWidth(i);
    if (width == 2) i.subject = reader.readU16();
    if (width == 4) i.subject = reader.readU32();
    if (hasValue(i)) i.value = reader.readI16();
    i.time = reader.readU32();
    // Versions below 4 store half the time: a stored 30 becomes 60 in memory, and
    // writeSwafInstance halves it back to 30.
    if (i.version < 4) i.time *= 2;
    if (i.version >= 6) i.score = reader.readI32();
    if (i.version >= 9) i.power = reader.readI32();
    if (i.version >= 5) i.flags = reader.readU8();
    return i;
}

// Must emit fields in exactly the order readSwafInstance takes them. A subject of width 2 keeps
// only its low 16 bits.
void writeSwafInstance(std::vector<uint8_t>& out, const SwafInstance& i) {
    appendU32(out, i.version);
    appendU16(out, static_cast<uint16_t>(i.person));
    appendU32(out, i.wantId);
    appendU8(out, i.subjectType);
    const int width = subjectWidth(i);
    if (width == 2) appendU16(out, static_cast<uint16_t>(i.subject));
    if (width == 4) appendU32(out, i.subject);
    if (hasValue(i)) appendU16(out, static_cast<uint16_t>(i.value));
    appendU32(out, i.version < 4 ? i.time >> 1 : i.time);
    if (i.version >= 6) appendU32(out, static_cast<uint32_t>(i.score));
    if (i.version >= 9) appendU32(out, static_cast<uint32_t>(i.power));
    if (i.version >= 5) appendU8(out, i.flags);
}

SwafRecord readSwaf(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    SwafRecord r;
    r.version = reader.readU32();
    if (r.version > 6) throw FormatError("SWAF: version " + std::to_string(r.version));
    // The flag word is consumed only from version 3 on, because the version test short-circuits
    // the read. Any nonzero flag counts as present and is written back as 1.
    if (r.version >= 3 && reader.readU32() != 0) r.optionalInstance = readSwafInstance(reader);
    if (r.version >= 2) r.wantSlotCount = reader.readU32();
    r.wants = readList(reader);
    if (r.version >= 2) r.fearSlotCount = reader.readU32();
    r.fears = readList(reader);
    if (r.version >= 4) r.storedWord = reader.readU32();
    // The closing block needs at least 12 bytes: level, clock and group count, 4 each. With fewer
    // left, the three keep their defaults and the leftover bytes go to trailingBytes.
    if (reader.remaining() >= 12) {
        r.level = reader.readU32();
        r.personalClock = reader.readU32();
        for (uint32_t groups = reader.readU32(); groups > 0; --groups) {
            SwafHistoryGroup& group = r.history.emplace_back();
            group.wantId = reader.readU32();
            group.instances = readList(reader);
        }
    }
    // Whatever follows the known fields is kept verbatim, so writeSwaf can append it again.
    const auto rest = reader.slice(reader.offset);
    r.trailingBytes.assign(rest.begin(), rest.end());
    return r;
}

std::vector<uint8_t> writeSwaf(const SwafRecord& r) {
    std::vector<uint8_t> out;
    appendU32(out, r.version);
    if (r.version >= 3) {
        appendU32(out, r.optionalInstance ? 1 : 0);
        if (r.optionalInstance) writeSwafInstance(out, *r.optionalInstance);
    }
    if (r.version >= 2) appendU32(out, r.wantSlotCount);
    writeList(out, r.wants);
    if (r.version >= 2) appendU32(out, r.fearSlotCount);
    writeList(out, r.fears);
    if (r.version >= 4) appendU32(out, r.storedWord);
    appendU32(out, r.level);
    appendU32(out, r.personalClock);
    // Group and list counts come from the vectors' current sizes, so edited lists need no separate
    // count; the slot counts are stored values and do not follow them.
    appendU32(out, static_cast<uint32_t>(r.history.size()));
    for (const SwafHistoryGroup& group : r.history) {
        appendU32(out, group.wantId);
        writeList(out, group.instances);
    }
    out.insert(out.end(), r.trailingBytes.begin(), r.trailingBytes.end());
    return out;
}

}  // namespace qvt::wants
