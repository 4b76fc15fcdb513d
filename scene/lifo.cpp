/*
 * Reads and writes a block of bytes prefixed by its u32 count.
 */
#include "scene/lifo.h"

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {

std::vector<uint8_t> parseLifo(std::span<const uint8_t> bytes) {
    return block_io::naming("LIFO", [&] {
        ByteReader reader(bytes.data(), bytes.size());
        const uint32_t size = block_io::readCount(reader, 1, "byte");
        // The copy bypasses the reader, so the count must already be checked against the data.
        std::vector<uint8_t> level(bytes.begin() + 4, bytes.begin() + 4 + size);
        // Moved by hand to match the copy, or expectEnd would take the level's bytes for
        // leftovers.
        reader.offset += size;
        expectEnd(reader, "LIFO");
        return level;
    });
}

std::vector<uint8_t> writeLifo(std::span<const uint8_t> levelBytes) {
    std::vector<uint8_t> out;
    out.reserve(4 + levelBytes.size());
    appendU32(out, static_cast<uint32_t>(levelBytes.size()));
    out.insert(out.end(), levelBytes.begin(), levelBytes.end());
    return out;
}

}  // namespace qvt
