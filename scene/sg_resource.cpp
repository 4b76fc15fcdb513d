/*
 * Reads and writes the header that scenegraph block bodies share, field for field in the same
 * order, and checks element counts before readers allocate for them.
 */
#include "scene/sg_resource.h"

#include "res/byte_writer.h"

namespace qvt {

SgResourceHeader readSgResourceHeader(ByteReader& reader) {
    if (reader.readVarString() != "cSGResource") throw FormatError("cSGResource: the header's name is missing");
    SgResourceHeader header;
    header.resourceId = reader.readU32();
    header.resourceVersion = reader.readU32();
    header.resourceName = reader.readVarString();
    return header;
}

void writeSgResourceHeader(std::vector<uint8_t>& out, const SgResourceHeader& header) {
    writeVarString(out, "cSGResource");
    appendU32(out, header.resourceId);
    appendU32(out, header.resourceVersion);
    writeVarString(out, header.resourceName);
}

namespace block_io {

uint32_t readCount(ByteReader& reader, uint64_t leastBytes, std::string_view what) {
    const uint64_t at = reader.require(4);
    const uint32_t count = loadU32(reader.data + at);
    // The product is 64-bit, so a large count does not wrap. The 4 is the count itself, not yet
    // stepped over: 5 records of 9 bytes need 45 bytes after it, 49 in all.
    if (count * leastBytes > reader.remaining() - 4) {
        throw FormatError(std::string(what) + " count " + std::to_string(count) + " past the data");
    }
    reader.offset += 4;
    return count;
}

}  // namespace block_io
}  // namespace qvt
