// cTransformNode: a named placement in a model's scenegraph and the blocks placed under
// it. The block layout is the engine's own:
//   u32 version; the cSGResource header (its name is the node's name);
//   the placement as 7 f32 (rotation x, y, z, w, then translation x, y, z);
//   u32 child count, a u32 block index each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "scene/xform.h"

namespace qvt {

struct TransformNode {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string name = {};
    Xform placement;
    // Indices into the blocks of the container that holds the node; the reader does not
    // know that container, so users check them against its block count.
    std::vector<uint32_t> children = {};

    friend bool operator==(const TransformNode&, const TransformNode&) = default;
};

inline constexpr uint32_t kTransformNodeTypeId = 0x7156D002;

// A whole block body; throws FormatError ("cTransformNode: ...") when it is malformed or
// has trailing bytes.
TransformNode parseTransformNodeBlock(std::span<const uint8_t> body);
// One body from the reader's position, for containers that measure bodies by reading.
TransformNode readTransformNode(ByteReader& reader);
std::vector<uint8_t> writeTransformNodeBlock(const TransformNode& node);

}  // namespace qvt
