/*
 * Reads and writes the TXTR layout. parseTxtr() hands the bytes to readTxtr(), which checks
 * format, size and level count before it makes room for the levels, then fills each from inline
 * bytes or a LIFO name. writeTxtr() mirrors that order but performs none of the checks.
 */
#include "scene/txtr.h"

#include <algorithm>
#include <bit>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {
namespace {

// These values are the storage bytes in the file, so renumbering them would change the format.
enum Storage : uint8_t { inlineBytes = 0, inLifo = 1 };

std::string sizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

Txtr readTxtr(ByteReader& reader) {
    Txtr texture;
    const uint32_t format = reader.readU32();
    if (!isTextureFormat(format)) throw FormatError("TXTR: unknown format " + std::to_string(format));
    texture.format = static_cast<TextureFormat>(format);
    texture.width = reader.readU32();
    texture.height = reader.readU32();
    // The upper limit also bounds the level count: 16384 has a bit width of 15, so no texture gets
    // more than 15 levels.
    if (texture.width == 0 || texture.height == 0 || texture.width > kMaxTextureSide || texture.height > kMaxTextureSide) {
        throw FormatError("TXTR: bad size " + sizeText(texture.width, texture.height));
    }
    // Halving the larger side down to 1 gives the most levels a size can have.
    const uint32_t mostLevels = std::bit_width(std::max(texture.width, texture.height));
    const uint32_t levels = reader.readU32();
    // For 256 by 64 the larger side has a bit width of 9, so 1 to 9 levels pass.
    if (levels == 0 || levels > mostLevels) {
        throw FormatError("TXTR: " + std::to_string(levels) + " levels for " + sizeText(texture.width, texture.height));
    }
    texture.levels.resize(levels);
    for (uint32_t i = 0; i < levels; ++i) {
        TxtrLevel& level = texture.levels[i];
        const std::string where = "TXTR: level " + std::to_string(i);
        const uint8_t storage = reader.readU8();
        if (storage == inlineBytes) {
            const uint32_t size = block_io::readCount(reader, 1, where + ": byte");
            // The bytes are copied straight from the reader's buffer, so its offset has to be
            // moved past them by hand below.
            const uint8_t* bytes = reader.data + reader.offset;
            level.bytes.assign(bytes, bytes + size);
            reader.offset += size;
        } else if (storage == inLifo) {
            level.lifo = reader.readVarString();
            // An empty name is how a TxtrLevel says its bytes are inline, so one read from the
            // file would turn into an inline level when written back.
            if (level.lifo.empty()) throw FormatError(where + ": empty LIFO name");
        } else {
            throw FormatError(where + ": bad storage " + std::to_string(storage));
        }
    }
    return texture;
}

}  // namespace

Txtr parseTxtr(std::span<const uint8_t> bytes) {
    return block_io::readWhole(bytes, "TXTR", readTxtr);
}

std::vector<uint8_t> writeTxtr(const Txtr& texture) {
    std::vector<uint8_t> out;
    appendU32(out, static_cast<uint32_t>(texture.format));
    appendU32(out, texture.width);
    appendU32(out, texture.height);
    appendU32(out, static_cast<uint32_t>(texture.levels.size()));
    for (const TxtrLevel& level : texture.levels) {
        // The name alone decides the storage: a level that has one is written as a reference, and
        // bytes held beside it are not written.
        if (!level.lifo.empty()) {
            appendU8(out, inLifo);
            writeVarString(out, level.lifo);
        } else {
            appendU8(out, inlineBytes);
            appendU32(out, static_cast<uint32_t>(level.bytes.size()));
            out.insert(out.end(), level.bytes.begin(), level.bytes.end());
        }
    }
    return out;
}

}  // namespace qvt
