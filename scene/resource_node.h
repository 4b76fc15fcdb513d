// cResourceNode: the root block of a model's CRES; its resource name names the model
// and its skeleton. The block layout is the engine's own:
//   u32 version; the cSGResource header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

inline constexpr uint32_t kResourceNodeTypeId = 0xE519C933;

struct ResourceNode {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string resourceName = {};
    friend bool operator==(const ResourceNode&, const ResourceNode&) = default;
};

// A whole block body; FormatError "cResourceNode: ..." when it is malformed or has
// trailing bytes.
ResourceNode parseResourceNodeBlock(std::span<const uint8_t> body);
ResourceNode readResourceNode(ByteReader& reader);
std::vector<uint8_t> writeResourceNodeBlock(const ResourceNode& node);

}  // namespace qvt
