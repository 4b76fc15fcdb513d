// cShape (SHPE): which geometry a model shape draws at which detail level, and the
// material of each subset. The block layout is the engine's own:
//   u32 version; the cSGResource header (the shape's resource name);
//   u32 item count, each: u32 level, varstring GMND name (may be empty), u32 link index
//     into the SHPE's links;
//   u32 part count, each: varstring subset name, varstring material name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

inline constexpr uint32_t kShapeTypeId = 0xFC6EB1F7;

struct ShapeItem {
    uint32_t level = 0;
    std::string name = {};
    uint32_t link = 0;  // users check it against the links
    friend bool operator==(const ShapeItem&, const ShapeItem&) = default;
};

struct ShapePart {
    std::string subset = {};
    std::string material = {};
    friend bool operator==(const ShapePart&, const ShapePart&) = default;
};

struct Shape {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string resourceName = {};
    std::vector<ShapeItem> items = {};
    std::vector<ShapePart> parts = {};
    friend bool operator==(const Shape&, const Shape&) = default;
};

// A whole block body; FormatError "cShape: ..." when it is malformed or has trailing bytes.
Shape parseShapeBlock(std::span<const uint8_t> body);
Shape readShape(ByteReader& reader);
std::vector<uint8_t> writeShapeBlock(const Shape& shape);

}  // namespace qvt
