/*
 * Decodes four small resource layouts, each in one forward pass of a ByteReader. The parsers take
 * the 64-byte name first and then the fields in stored order, because each read starts where the
 * previous one left the offset. Length-prefixed strings go through two shared helpers, and three
 * of the parsers end by checking what is left over.
 */
#include "res/object_resources.h"

#include <algorithm>
#include <stdexcept>

#include "res/byte_reader.h"

namespace qvt {
namespace {

// A u8 length and that many bytes, kept as they are.
std::string readShortString(ByteReader& reader) {
    const uint8_t length = reader.readU8();
    // require checks the length and gives the start position but leaves the offset alone, hence
    // the separate advance.
    const uint64_t at = reader.require(length);
    reader.offset += length;
    return std::string(reinterpret_cast<const char*>(reader.data + at), length);
}

std::vector<std::string> readShortStrings(ByteReader& reader, uint32_t count) {
    std::vector<std::string> names;
    // Each string takes at least its length byte, so the bytes left cap the reservation however
    // large count is.
    names.reserve(std::min<uint64_t>(count, reader.remaining()));
    for (uint32_t i = 0; i < count; ++i) names.push_back(readShortString(reader));
    return names;
}

}  // namespace

Bcon parseBcon(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Bcon bcon;
    bcon.name = reader.readFixedString(64);
    const uint16_t word = reader.readU16();
    // A word of 0x8003 gives flag true and count 3, so 6 more bytes must follow.
    bcon.flag = (word & 0x8000) != 0;
    const uint16_t count = word & 0x7FFF;
    reader.require(uint64_t{count} * 2);
    bcon.constants.resize(count);
    for (uint16_t& constant : bcon.constants) constant = reader.readU16();
    expectEndOrPadding(reader, "BCON");
    return bcon;
}

Glob parseGlob(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Glob glob;
    glob.name = reader.readFixedString(64);
    // A first byte up to 31 is a length; a larger one is already text of a NUL-terminated string,
    // as with 'G' (71). atEnd comes first so that no byte past the end is looked at.
    if (reader.atEnd() || reader.data[reader.offset] > 31) {
        glob.semiGlobalName = reader.readCString();
    } else {
        glob.semiGlobalName = readShortString(reader);
    }
    expectEndOrPadding(reader, "GLOB");
    return glob;
}

float Fcns::value(std::string_view entryName, float fallback) const {
    for (const FcnsEntry& entry : entries) {
        if (entry.name == entryName) return entry.valueAsFloat();
    }
    return fallback;
}

Fcns parseFcns(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Fcns fcns;
    fcns.name = reader.readFixedString(64);
    reader.skip(4);
    fcns.version = reader.readU32();
    reader.skip(4);
    const uint32_t count = reader.readU32();
    if (count > 0x10000) throw std::runtime_error("FCNS: bad count");
    // An entry takes at least 5 bytes, a length byte and a u32: with 50 bytes left, at most 10 are
    // reserved.
    fcns.entries.reserve(std::min<uint64_t>(count, reader.remaining() / 5));
    for (uint32_t i = 0; i < count; ++i) {
        FcnsEntry entry;
        entry.name = readShortString(reader);
        entry.value = reader.readU32();
        // Older versions store no description; reading one there would consume the next entry's
        // bytes.
        if (fcns.version >= 75) entry.description = readShortString(reader);
        fcns.entries.push_back(std::move(entry));
    }
    return fcns;
}

Tprp parseTprp(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Tprp tprp;
    tprp.name = reader.readFixedString(64);
    reader.expectTag("PRPT", "TPRP");
    tprp.wordA = reader.readU32();
    tprp.wordB = reader.readU32();
    // Both counts precede both name lists, and params is needed again for the flag bytes.
    const uint32_t params = reader.readCount("TPRP param");
    const uint32_t locals = reader.readCount("TPRP local");
    tprp.paramNames = readShortStrings(reader, params);
    tprp.localNames = readShortStrings(reader, locals);
    tprp.wordC = reader.readU32();
    const uint64_t flagsAt = reader.require(params);
    tprp.paramFlags.assign(reader.data + flagsAt, reader.data + flagsAt + params);
    reader.offset += params;
    tprp.wordD = reader.readU32();
    // Read only to step over it, so that expectEnd looks at the real end.
    reader.readU32();
    expectEnd(reader, "TPRP");
    return tprp;
}

}  // namespace qvt
