/*
 * Reads and writes RCOL containers: a signature, a list of linked keys, an index of type ids and
 * then the blocks. The format stores no block lengths, so readRcol runs the reader for each
 * block's class merely to find where its body ends. The parsed blocks keep their bodies as
 * undecoded views into the input, for callers to decode by class. writeRcol lays out the same
 * fields in the same order, so the two must change together.
 */
#include "scene/rcol.h"

#include <cstdio>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "scene/data_list_extension.h"
#include "scene/geometry.h"
#include "scene/lights.h"
#include "scene/material_block.h"
#include "scene/resource_node.h"
#include "scene/sg_resource.h"
#include "scene/shape.h"
#include "scene/transform_node.h"

namespace qvt {
namespace {

constexpr uint32_t kSignature = 0xFFFF0001;

// The block classes parseRcol can step over: each entry reads one body from the
// reader's position and leaves the reader behind it.
struct BlockReader {
    std::string_view className;
    void (*read)(ByteReader&);
};

// A class absent from this table makes the whole container unreadable, because the start of the
// next block cannot be found without its reader.
constexpr BlockReader kBlockReaders[] = {
    {"cDataListExtension", [](ByteReader& r) { readDataListExtension(r); }},
    {"cMaterialDefinition", [](ByteReader& r) { readMaterialDefinition(r); }},
    {"cTransformNode", [](ByteReader& r) { readTransformNode(r); }},
    {"cGeometryDataContainer", [](ByteReader& r) { readGeometryDataContainer(r); }},
    {"cShape", [](ByteReader& r) { readShape(r); }},
    {"cResourceNode", [](ByteReader& r) { readResourceNode(r); }},
    {"cLightRefNode", [](ByteReader& r) { readLightRefNode(r); }},
    {"cAmbientLight", [](ByteReader& r) { readLight(r, "cAmbientLight"); }},
    {"cDirectionalLight", [](ByteReader& r) { readLight(r, "cDirectionalLight"); }},
    {"cPointLight", [](ByteReader& r) { readLight(r, "cPointLight"); }},
    {"cSpotLight", [](ByteReader& r) { readLight(r, "cSpotLight"); }},
};

const BlockReader* readerFor(std::string_view className) {
    for (const BlockReader& reader : kBlockReaders) {
        if (reader.className == className) return &reader;
    }
    return nullptr;
}

std::string hex(uint32_t value) {
    // "0x", eight digits and the terminator fill the 11 bytes exactly.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A class name from the file, cut so that a hostile one cannot flood the message.
std::string quoted(std::string_view name) {
    constexpr size_t kMost = 64;
    return "\"" + std::string(name.substr(0, kMost)) + (name.size() > kMost ? "...\"" : "\"");
}

Rcol readRcol(std::span<const uint8_t> bytes) {
    ByteReader r(bytes.data(), bytes.size());
    const uint32_t signature = r.readU32();
    if (signature != kSignature) throw FormatError("RCOL: first word " + hex(signature) + ", not 0xFFFF0001");

    Rcol rcol;
    const uint32_t links = r.readU32();
    // A key takes 16 bytes, so 40 remaining bytes allow 2 links. Testing before the resize keeps a
    // wrong count from requesting a huge allocation.
    if (links > r.remaining() / 16) throw FormatError("RCOL: link count " + std::to_string(links) + " past the data");
    rcol.links.resize(links);
    for (ResourceKey& key : rcol.links) {
        // File order: instance comes before instanceHigh and the type is last. writeRcol repeats
        // it.
        key.group = r.readU32();
        key.instance = r.readU32();
        key.instanceHigh = r.readU32();
        key.type = r.readU32();
    }

    // A type id, then at least a one-byte name and the type id again, a block.
    const uint32_t blocks = r.readU32();
    if (blocks > r.remaining() / 9) throw FormatError("RCOL: block count " + std::to_string(blocks) + " past the data");
    rcol.blocks.resize(blocks);
    // The type ids of all blocks stand together ahead of the first body, hence a loop of their
    // own.
    for (RcolBlock& block : rcol.blocks) block.typeId = r.readU32();

    for (size_t i = 0; i < rcol.blocks.size(); ++i) {
        RcolBlock& block = rcol.blocks[i];
        block.className = r.readVarString();
        const uint32_t typeId = r.readU32();
        const std::string where = "RCOL: block " + std::to_string(i) + " (" + quoted(block.className) + ")";
        // Each id is stored twice, in the index and after the class name. A mismatch shows that
        // the reading position or the data is off, and stops before the body is interpreted.
        if (typeId != block.typeId) {
            throw FormatError(where + ": type id " + hex(typeId) + " differs from the index's " + hex(block.typeId));
        }
        const BlockReader* reader = readerFor(block.className);
        if (!reader) throw FormatError("RCOL: no reader for block class " + quoted(block.className));
        // A fresh reader over the rest of the data starts at offset 0, so its final offset is the
        // length of this body.
        ByteReader body(r.data + r.offset, r.remaining());
        try {
            reader->read(body);
        } catch (const FormatError& e) {
            // Rethrown with the block's number and class, which the block's own reader does not
            // know.
            throw FormatError(where + ": " + e.what());
        }
        // A view, not a copy: the caller's bytes must outlive the Rcol. It is taken before
        // r.offset moves, since it needs the body's start.
        block.body = bytes.subspan(r.offset, body.offset);
        r.offset += body.offset;
    }
    // Leftover bytes are refused, so a block reader that stops too early in the last body does not
    // pass unnoticed.
    if (!r.atEnd()) throw FormatError("RCOL: " + std::to_string(r.remaining()) + " trailing bytes");
    return rcol;
}

}  // namespace

// Returns the first block of the class, or null. The pointer leads into this Rcol's own vector and
// lasts no longer than it.
const RcolBlock* Rcol::findBlock(std::string_view className) const {
    for (const RcolBlock& block : blocks) {
        if (block.className == className) return &block;
    }
    return nullptr;
}

Rcol parseRcol(std::span<const uint8_t> bytes) { return block_io::naming("RCOL", [&] { return readRcol(bytes); }); }

// Nothing is checked here: bodies are copied as they are, so each must already be in the form its
// class's reader expects, or parseRcol will refuse the result.
std::vector<uint8_t> writeRcol(std::span<const ResourceKey> links, std::span<const RcolBlock> blocks) {
    std::vector<uint8_t> out;
    appendU32(out, kSignature);
    appendU32(out, static_cast<uint32_t>(links.size()));
    for (const ResourceKey& key : links) {
        appendU32(out, key.group);
        appendU32(out, key.instance);
        appendU32(out, key.instanceHigh);
        appendU32(out, key.type);
    }
    appendU32(out, static_cast<uint32_t>(blocks.size()));
    for (const RcolBlock& block : blocks) appendU32(out, block.typeId);
    // A second pass, because the complete index has to precede the first body; the type id is
    // written again for the reader's comparison.
    for (const RcolBlock& block : blocks) {
        writeVarString(out, block.className);
        appendU32(out, block.typeId);
        out.insert(out.end(), block.body.begin(), block.body.end());
    }
    return out;
}

}  // namespace qvt
