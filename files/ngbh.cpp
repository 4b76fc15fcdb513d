/*
 * Turns NGBH and NID bytes into records, and NGBH records back into bytes. readNgbh walks the body
 * front to back with one ByteReader that the slot and token readers share, so each of them must
 * consume exactly its own fields for the next to start at the right offset. serialize writes the
 * same fields in the same order through writeSlots and writeTokens, so a layout change on one side
 * needs its twin on the other. Between reading and writing, reconcileSlots rebuilds the three slot
 * lists from lists of ids.
 */
#include "files/ngbh.h"

#include <algorithm>
#include <unordered_map>

#include "res/hex_string.h"
#include "res/byte_writer.h"

namespace qvt::hood {
namespace {

// Mirrors readNgbhTokens. A token with two data words takes 4 + 2 + 4 + 2 * 2 = 14 bytes, and an
// empty list is just a zero count.
void writeTokens(std::vector<uint8_t>& out, const std::vector<NgbhToken>& tokens) {
    appendU32(out, static_cast<uint32_t>(tokens.size()));
    for (const NgbhToken& token : tokens) {
        appendU32(out, token.guid);
        appendU16(out, token.flags);
        appendU32(out, static_cast<uint32_t>(token.data.size()));
        for (const uint16_t word : token.data) appendU16(out, word);
    }
}

// The id is written here, ahead of the two token lists, because readNgbhSlots and not readNgbhSlot
// takes it off the stream.
void writeSlots(std::vector<uint8_t>& out, const std::vector<NgbhSlot>& slots) {
    appendU32(out, static_cast<uint32_t>(slots.size()));
    for (const NgbhSlot& slot : slots) {
        appendU32(out, slot.id);
        writeTokens(out, slot.tokens1);
        writeTokens(out, slot.tokens2);
    }
}

void reconcile(std::vector<NgbhSlot>& slots, std::span<const uint32_t> ids) {
    std::vector<uint32_t> wanted(ids.begin(), ids.end());
    // Compared as signed, 0xFFFFFFFF counts as -1 and comes before 0; an unsigned sort would put
    // it last.
    const auto signedLess = [](uint32_t a, uint32_t b) { return static_cast<int32_t>(a) < static_cast<int32_t>(b); };
    std::sort(wanted.begin(), wanted.end(), signedLess);
    // unique drops only adjacent repeats, so it relies on the sort above: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The pointers aim into the slots vector, which must not grow or be reassigned until the loop
    // below has finished with them.
    std::unordered_map<uint32_t, NgbhSlot*> kept;
    for (NgbhSlot& slot : slots) kept[slot.id] = &slot;  // the later slot of an id wins
    std::vector<NgbhSlot> result;
    result.reserve(wanted.size());
    for (const uint32_t id : wanted) {
        const auto it = kept.find(id);
        if (it != kept.end()) {
            // Moving is enough because wanted holds each id once, so no slot is taken twice.
            result.push_back(std::move(*it->second));
        } else {
            result.push_back({id, {}, {}});
        }
    }
    // Replacing the list last also drops the slots whose ids were not wanted.
    slots = std::move(result);
}

// One body serves both findSlot overloads: the result is a pointer to const when the list is
// const. It points into the vector, so it lasts only until the list reallocates or the slot is
// moved or erased.
template <typename Slots>
auto* findIn(Slots& slots, uint32_t id) {
    const auto it = std::find_if(slots.begin(), slots.end(), [id](const NgbhSlot& s) { return s.id == id; });
    return it == slots.end() ? nullptr : &*it;
}

}  // namespace

std::vector<NgbhToken> readNgbhTokens(ByteReader& reader) {
    // 10 is the size of a token without data words: 4 for the guid, 2 for the flags, 4 for the
    // word count.
    const uint32_t count = reader.readCount(10, "NGBH tokens");
    std::vector<NgbhToken> tokens(count);
    for (NgbhToken& token : tokens) {
        token.guid = reader.readU32();
        token.flags = reader.readU16();
        token.data.resize(reader.readCount(2, "NGBH token data"));
        for (uint16_t& word : token.data) word = reader.readU16();
    }
    return tokens;
}

// Takes the id from the caller and reads only the two token lists.
NgbhSlot readNgbhSlot(ByteReader& reader, uint32_t id) {
    NgbhSlot slot;
    slot.id = id;
    slot.tokens1 = readNgbhTokens(reader);
    slot.tokens2 = readNgbhTokens(reader);
    return slot;
}

std::vector<NgbhSlot> readNgbhSlots(ByteReader& reader) {
    // 12 is the size of an empty slot: its id and two zero token counts.
    const uint32_t count = reader.readCount(12, "NGBH slots");
    std::vector<NgbhSlot> slots;
    slots.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = reader.readU32();
        slots.push_back(readNgbhSlot(reader, id));
    }
    return slots;
}

NgbhRecord readNgbh(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    if (reader.readU32() != kNgbhType) throw FormatError("NGBH: bad magic");
    NgbhRecord record;
    record.version = reader.readU32();
    // Checked before any further field is read, since the layout below is the one for this
    // version.
    if (record.version != kNgbhVersion) throw FormatError("NGBH: unsupported version " + hexString(record.version));
    record.wordA = reader.readU32();
    record.wordB = reader.readU32();
    record.wordC = reader.readU32();
    record.terrainType = reader.readLengthString();
    for (int16_t& value : record.shorts) value = reader.readI16();
    record.globalTokens1 = readNgbhTokens(reader);
    record.globalTokens2 = readNgbhTokens(reader);
    record.lotSlots = readNgbhSlots(reader);
    record.familySlots = readNgbhSlots(reader);
    record.taviSlots = readNgbhSlots(reader);
    // Any nonzero byte becomes true, and serialize writes true as 1, so a stored 5 comes back as
    // 1.
    record.flag = reader.readU8() != 0;
    expectEnd(reader, "NGBH");
    return record;
}

std::vector<uint8_t> NgbhRecord::serialize() const {
    std::vector<uint8_t> out;
    appendU32(out, kNgbhType);
    appendU32(out, version);
    appendU32(out, wordA);
    appendU32(out, wordB);
    appendU32(out, wordC);
    appendU32(out, static_cast<uint32_t>(terrainType.size()));
    appendBytes(out, terrainType);
    // The cast keeps the bits: -1 goes out as 0xFFFF and readI16 gives -1 again.
    for (const int16_t value : shorts) appendU16(out, static_cast<uint16_t>(value));
    writeTokens(out, globalTokens1);
    writeTokens(out, globalTokens2);
    writeSlots(out, lotSlots);
    writeSlots(out, familySlots);
    writeSlots(out, taviSlots);
    appendU8(out, flag ? 1 : 0);
    return out;
}

// The lists are handled independently, and an empty id list empties its slot list.
void NgbhRecord::reconcileSlots(std::span<const uint32_t> lotIds, std::span<const uint32_t> familyIds,
                                std::span<const uint32_t> neighborIds) {
    reconcile(lotSlots, lotIds);
    reconcile(familySlots, familyIds);
    reconcile(taviSlots, neighborIds);
}

const NgbhSlot* findSlot(const std::vector<NgbhSlot>& slots, uint32_t id) { return findIn(slots, id); }
NgbhSlot* findSlot(std::vector<NgbhSlot>& slots, uint32_t id) { return findIn(slots, id); }

NidRecord readNid(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    NidRecord record;
    record.version = reader.readU32();
    record.name = reader.readLengthString();
    record.number = reader.readU32();
    // Version 4 ends after number and leaves the second pair at its defaults; version 5 must carry
    // both fields. The end check then rejects a body whose length does not fit its version.
    if (record.version > 4) {
        record.secondNumber = reader.readU32();
        record.secondString = reader.readLengthString();
    }
    expectEnd(reader, "NID");
    return record;
}

}  // namespace qvt::hood
