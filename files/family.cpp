/*
 * Reads family records and family ties from bytes, writes family records back, and names the codes
 * for ties and relations. Both readers take the fields in a fixed order, refuse an unknown version
 * before reading further and check that the data ends after the last field. serialize has to keep
 * the field order of readFami.
 */
#include "files/family.h"

#include <string>

#include "res/hex_string.h"
#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::hood {

FamilyRecord readFami(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    if (reader.readU32() != kFamiType) throw FormatError("FAMI: bad magic");
    FamilyRecord record;
    record.version = reader.readU32();
    if (record.version != kFamiVersion) throw FormatError("FAMI: unsupported version " + hexString(record.version));
    record.word1 = reader.readU32();
    record.lotId = reader.readU32();
    record.familyNumber = reader.readU32();
    record.funds = reader.readU32();
    record.word5 = reader.readU32();
    record.word6 = reader.readU32();
    // Each member takes 4 bytes.
    record.members.resize(reader.readCount(4, "FAMI members"));
    for (uint32_t& guid : record.members) guid = reader.readU32();
    record.trailingWord = reader.readU32();
    expectEnd(reader, "FAMI");
    return record;
}

// The words without a meaningful name are written as they were read, so they survive a load and
// save.
std::vector<uint8_t> FamilyRecord::serialize() const {
    std::vector<uint8_t> out;
    // Ten fixed words, that is eight leading ones, the count and the trailing word, plus one per
    // member: 3 members make 52 bytes.
    out.reserve(40 + 4 * members.size());
    for (const uint32_t word : {kFamiType, version, word1, lotId, familyNumber, funds, word5, word6}) appendU32(out, word);
    appendU32(out, static_cast<uint32_t>(members.size()));
    for (const uint32_t guid : members) appendU32(out, guid);
    appendU32(out, trailingWord);
    return out;
}

FamilyTies readFamilyTies(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    FamilyTies ties;
    ties.version = reader.readU32();
    if (ties.version != 1) throw FormatError("family ties: unsupported version " + std::to_string(ties.version));
    // The smallest Tavi takes 10 bytes: 2 for the id, 4 for the value and 4 for a count of zero
    // ties. A tie takes 6, a 4-byte type and a 2-byte id.
    ties.tavis.resize(reader.readCount(10, "family ties"));
    for (FamilyTies::Tavi& tavi : ties.tavis) {
        tavi.neighborId = reader.readI16();
        tavi.value = reader.readU32();
        tavi.ties.resize(reader.readCount(6, "family ties of a Tavi"));
        for (FamilyTies::Tie& tie : tavi.ties) {
            tie.type = reader.readU32();
            // Types 0 to 4 are the ones familyTieTypeName has names for.
            if (tie.type > 4) throw FormatError("family ties: unknown type " + std::to_string(tie.type));
            tie.other = reader.readI16();
        }
    }
    expectEnd(reader, "family ties");
    return ties;
}

std::string_view familyTieTypeName(uint32_t type) {
    // Types 0 and 1 both read "parent", so the name cannot be turned back into the type.
    static constexpr std::string_view kNames[] = {"parent", "parent", "spouse", "sibling", "child"};
    return type < std::size(kNames) ? kNames[type] : "?";
}

std::string_view relationKindName(uint32_t kind) {
    // Kind 0 gives an empty name, which differs from the "?" for 10 and above.
    static constexpr std::string_view kNames[] = {"",      "child",       "parent",       "sibling",     "grandchild",
                                                  "grandparent", "nephew/niece", "uncle/aunt", "cousin", "spouse"};
    return kind < std::size(kNames) ? kNames[kind] : "?";
}

}  // namespace qvt::hood
