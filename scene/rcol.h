// RCOL, the scenegraph container: u32 0xFFFF0001; u32 link count, each link a resource
// key stored as group, instance, instance-high, type; u32 block count and a u32 type id
// a block; then each block: varstring class name, its type id again, its body. Bodies
// carry no length, so each is measured by reading it with its class's reader; a class
// without a reader cannot be stepped over.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/resource_key.h"

namespace qvt {

struct RcolBlock {
    std::string className;
    uint32_t typeId = 0;
    // Into the bytes given to parseRcol, which must outlive it; its start minus theirs is
    // the body's offset in the resource.
    std::span<const uint8_t> body;
};

struct Rcol {
    std::vector<ResourceKey> links;
    std::vector<RcolBlock> blocks;  // in file order

    // The first block of that class, or null.
    const RcolBlock* findBlock(std::string_view className) const;
};

// Throws FormatError "RCOL: ..." for another first word, a count past the data, a
// block whose second type id differs from the index's, a class without a reader, a
// body its reader refuses, or bytes after the last block.
Rcol parseRcol(std::span<const uint8_t> bytes);
std::vector<uint8_t> writeRcol(std::span<const ResourceKey> links, std::span<const RcolBlock> blocks);

}  // namespace qvt
