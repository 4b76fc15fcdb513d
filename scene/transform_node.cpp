/*
 * Converts a transform node between its block bytes and a TransformNode. Parsing a whole body
 * wraps the same reader that containers call directly, and the writer emits the fields in the
 * order that reader takes them, so a change to either side needs the same change in the other.
 */
#include "scene/transform_node.h"

#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {
namespace {

constexpr std::string_view kBlock = "cTransformNode";

}  // namespace

TransformNode readTransformNode(ByteReader& reader) {
    TransformNode node;
    block_io::readBlockStart(reader, node, &TransformNode::name);
    Quat& q = node.placement.rotation;
    simd_float3& t = node.placement.translation;
    // The pointers stand in stored order, rotation before translation, and the writer's list must
    // match.
    for (float* f : {&q.x, &q.y, &q.z, &q.w, &t.x, &t.y, &t.z}) *f = reader.readF32();
    const uint32_t children = block_io::readCount(reader, 4, "child");
    node.children.resize(children);
    for (uint32_t& child : node.children) child = reader.readU32();
    return node;
}

TransformNode parseTransformNodeBlock(std::span<const uint8_t> body) {
    return block_io::readWhole(body, kBlock, readTransformNode);
}

std::vector<uint8_t> writeTransformNodeBlock(const TransformNode& node) {
    std::vector<uint8_t> out;
    block_io::writeBlockStart(out, node, &TransformNode::name);
    const Quat& q = node.placement.rotation;
    const simd_float3& t = node.placement.translation;
    for (const float f : {q.x, q.y, q.z, q.w, t.x, t.y, t.z}) appendF32(out, f);
    // The count comes from the vector itself, so it agrees with the indices that follow.
    appendU32(out, static_cast<uint32_t>(node.children.size()));
    for (const uint32_t child : node.children) appendU32(out, child);
    return out;
}

}  // namespace qvt
