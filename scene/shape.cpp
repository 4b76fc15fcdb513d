/*
 * Converts a cShape block body to and from a Shape. Reader and writer walk the same fields in the
 * same order, so a change to one needs the same change in the other; parseShapeBlock also refuses
 * leftover bytes.
 */
#include "scene/shape.h"

#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {

Shape readShape(ByteReader& r) {
    Shape shape;
    block_io::readBlockStart(r, shape, &Shape::resourceName);
    // Nine bytes is the smallest item: the level, the length byte of an empty name, and the link.
    shape.items.resize(block_io::readCount(r, 4 + 1 + 4, "item"));
    for (ShapeItem& item : shape.items) {
        item.level = r.readU32();
        item.name = r.readVarString();
        item.link = r.readU32();
    }
    // Two empty strings, one length byte each.
    shape.parts.resize(block_io::readCount(r, 2, "part"));
    for (ShapePart& part : shape.parts) {
        part.subset = r.readVarString();
        part.material = r.readVarString();
    }
    return shape;
}

Shape parseShapeBlock(std::span<const uint8_t> body) { return block_io::readWhole(body, "cShape", readShape); }

std::vector<uint8_t> writeShapeBlock(const Shape& shape) {
    std::vector<uint8_t> out;
    block_io::writeBlockStart(out, shape, &Shape::resourceName);
    appendU32(out, static_cast<uint32_t>(shape.items.size()));
    for (const ShapeItem& item : shape.items) {
        appendU32(out, item.level);
        writeVarString(out, item.name);
        appendU32(out, item.link);
    }
    appendU32(out, static_cast<uint32_t>(shape.parts.size()));
    for (const ShapePart& part : shape.parts) {
        writeVarString(out, part.subset);
        writeVarString(out, part.material);
    }
    return out;
}

}  // namespace qvt
