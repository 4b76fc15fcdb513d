/*
 * Converts between SREL bytes and a Relationship, whose two ids come from the instance and not
 * from the body.
 */
#include "files/relationship.h"

#include <string>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::hood {

Relationship readSrel(std::span<const uint8_t> bytes, uint32_t instance) {
    Relationship rel;
    // Instance 0x0001FFFF gives from 1 and to -1.
    rel.from = static_cast<int16_t>(instance >> 16);
    rel.to = static_cast<int16_t>(instance & 0xFFFF);
    ByteReader reader(bytes.data(), bytes.size());
    rel.header = reader.readU32();
    const uint32_t count = reader.readU32();
    // Cannot wrap: the two reads above have already thrown on fewer than 8 bytes.
    const uint64_t valueBytes = bytes.size() - 8;
    // Dividing avoids overflow from a huge count. In 20 bytes, count 4 throws, while count 2
    // leaves one word for extraValues.
    if (bytes.size() % 4 != 0 || valueBytes / 4 < count)
        throw FormatError("SREL: " + std::to_string(count) + " values in " + std::to_string(valueBytes) + " bytes");
    rel.values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) rel.values.push_back(reader.readI32());
    while (!reader.atEnd()) rel.extraValues.push_back(reader.readI32());
    return rel;
}

std::vector<uint8_t> Relationship::serialize() const {
    std::vector<uint8_t> out;
    out.reserve(8 + 4 * values.size());
    appendU32(out, header);
    appendU32(out, static_cast<uint32_t>(values.size()));
    for (const int32_t value : values) appendU32(out, static_cast<uint32_t>(value));
    return out;
}

}  // namespace qvt::hood
