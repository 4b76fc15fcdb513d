/*
 * Reads the parts that object blocks have in common, moving one ByteReader forward through them.
 * readClassChain comes first, then readObjectBody and skipObjectBodyEntries with the cObject
 * header's version. That version decides which fields exist, so a wrong one shifts the reads that
 * follow.
 */
#include "res/object_block.h"

namespace qvt {

ClassChain readClassChain(ByteReader& reader) {
    ClassChain chain;
    while (chain.headers.size() < kMaxClassHeaders) {
        ClassHeader header;
        header.id = reader.readU32();
        header.version = reader.readU32();
        header.name = reader.readVarString();
        chain.headers.push_back(std::move(header));
        // Tested after the push, so the cObject header is in the list too. If none turns up, the
        // loop stops at eight headers and complete stays false.
        if (chain.headers.back().name == "cObject") {
            chain.complete = true;
            break;
        }
    }
    return chain;
}

Transform28 readTransform28(ByteReader& reader) {
    Transform28 t;
    for (float& f : t.translation) f = reader.readF32();
    for (float& f : t.rotation) f = reader.readF32();
    return t;
}

ObjectBody readObjectBody(ByteReader& reader, uint32_t version) {
    ObjectBody body;
    // Version 13 has no header text and takes neither branch.
    if (version < 13) {
        body.headerText = reader.readVarString();
        reader.readU32();
    } else if (version > 13) {
        body.headerText = reader.readVarString();
    }
    // Counts are only read through: each element costs bytes, so none sizes an allocation.
    const uint32_t groups = reader.readU32();
    for (uint32_t g = 0; g < groups; ++g) {
        // The group's name is dropped and its pairs join one flat list, so the grouping is lost.
        reader.readVarString();
        if (version > 16) reader.readU32();
        const uint32_t pairs = reader.readU32();
        for (uint32_t p = 0; p < pairs; ++p) {
            ObjectProperty property;
            property.value = reader.readVarString();
            property.key = reader.readVarString();
            body.properties.push_back(std::move(property));
        }
    }
    if (version > 14) body.placement = readTransform28(reader);
    const uint32_t transforms = reader.readU32();
    for (uint32_t t = 0; t < transforms; ++t) {
        NamedTransform named;
        named.name = reader.readVarString();
        named.transform = readTransform28(reader);
        if (version <= 14) reader.readU32();
        body.transforms.push_back(std::move(named));
    }
    return body;
}

void skipObjectBodyEntries(ByteReader& reader, uint32_t version) {
    // Below 16 there is no count to read; reading one would consume the bytes of whatever follows.
    if (version < 16) return;
    const uint32_t count = reader.readU32();
    for (uint32_t i = 0; i < count; ++i) {
        reader.readVarString();
        reader.readVarString();
        reader.readU32();
    }
}

}  // namespace qvt
