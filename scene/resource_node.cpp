/*
 * Reads and writes the body of a cResourceNode block, which is the shared block start and nothing
 * more; parseResourceNodeBlock also checks that the body ends there.
 */
#include "scene/resource_node.h"

#include "scene/sg_resource.h"

namespace qvt {

ResourceNode readResourceNode(ByteReader& r) {
    ResourceNode node;
    block_io::readBlockStart(r, node, &ResourceNode::resourceName);
    return node;
}

ResourceNode parseResourceNodeBlock(std::span<const uint8_t> body) {
    return block_io::readWhole(body, "cResourceNode", readResourceNode);
}

std::vector<uint8_t> writeResourceNodeBlock(const ResourceNode& node) {
    std::vector<uint8_t> out;
    block_io::writeBlockStart(out, node, &ResourceNode::resourceName);
    return out;
}

}  // namespace qvt
