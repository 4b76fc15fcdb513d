// parseRcol over arbitrary bytes, then each block with its own reader. Every block that
// parseRcol measured must read as a whole body, and containers and blocks must read back
// the same after their writers (the bytes may differ: a length can be stored in more
// bytes than the writers use). Geometry must make safe meshes, and a container's
// skeleton must compose in one pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "res/resource_writers.h"
#include "scene/data_list_extension.h"
#include "scene/geometry.h"
#include "scene/lights.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/resource_node.h"
#include "scene/shape.h"
#include "scene/skeleton.h"
#include "scene/transform_node.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

bool same(std::span<const uint8_t> a, std::span<const uint8_t> b) { return std::ranges::equal(a, b); }

bool sameBlocks(const qvt::Rcol& a, const qvt::Rcol& b) {
    if (a.links != b.links || a.blocks.size() != b.blocks.size()) return false;
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        const qvt::RcolBlock &x = a.blocks[i], &y = b.blocks[i];
        if (x.className != y.className || x.typeId != y.typeId || !same(x.body, y.body)) return false;
    }
    return true;
}

// Floats compared by their bits, so that NaNs read back as themselves.
bool sameNode(const qvt::TransformNode& a, const qvt::TransformNode& b) {
    return same(qvt::writeTransformNodeBlock(a), qvt::writeTransformNodeBlock(b));
}

// A record read back from its writer's bytes writes the same bytes again.
template <typename Parse, typename Write>
void roundTrips(std::span<const uint8_t> body, Parse parse, Write write) {
    const std::vector<uint8_t> written = write(parse(body));
    expect(same(write(parse(written)), written));
}

// Meshes never index past their vertices and never read past their elements.
void checkGeometry(const qvt::GeometryDataContainer& g) {
    for (const qvt::GeometryLink& link : g.links) {
        const qvt::LinkElements roles = qvt::linkElements(g, link);
        if (roles.positions >= 0) g.elements[static_cast<size_t>(roles.positions)].value(0, 2);
    }
    std::vector<qvt::MeshData> meshes;
    try {
        meshes = qvt::meshesFromGmdc(g);
    } catch (const qvt::FormatError&) {
        return;
    }
    for (const qvt::MeshData& mesh : meshes) {
        expect(mesh.indices.size() % 3 == 0);
        for (const uint32_t index : mesh.indices) expect(index < mesh.positions.size());
        expect(mesh.normals.size() <= mesh.positions.size() && mesh.uvs.size() <= mesh.positions.size());
    }
}

void checkSkeleton(const qvt::Rcol& rcol) {
    std::shared_ptr<const qvt::Skeleton> skeleton;
    try {
        skeleton = qvt::skeletonFromCres(rcol, false);
    } catch (const qvt::FormatError&) {
        return;
    }
    if (!skeleton) return;
    for (const qvt::Bone& bone : skeleton->bones) expect(bone.parent < static_cast<int>(&bone - skeleton->bones.data()));
    expect(skeleton->modelXforms(skeleton->restXforms()).size() == skeleton->bones.size());
}

void checkBlock(const qvt::RcolBlock& block) {
    if (block.className == "cDataListExtension") {
        const qvt::DataListExtension list = qvt::parseDataListExtensionBlock(block.body);
        expect(qvt::parseDataListExtensionBlock(qvt::writeDataListExtensionBlock(list)) == list);
    } else if (block.className == "cTransformNode") {
        const qvt::TransformNode node = qvt::parseTransformNodeBlock(block.body);
        expect(sameNode(qvt::parseTransformNodeBlock(qvt::writeTransformNodeBlock(node)), node));
    } else if (block.className == "cMaterialDefinition") {
        const qvt::MaterialDefinition m = qvt::loadMaterialDefinition(block.body);
        const std::vector<uint8_t> written = qvt::writeMaterialDefinition(m, m.resourceId, m.resourceVersion, m.resourceName);
        expect(qvt::loadMaterialDefinition(qvt::parseRcol(written).blocks.at(0).body) == m);
    } else if (block.className == "cGeometryDataContainer") {
        roundTrips(block.body, qvt::parseGeometryDataContainer, qvt::writeGeometryDataContainerBlock);
        checkGeometry(qvt::parseGeometryDataContainer(block.body));
    } else if (block.className == "cShape") {
        roundTrips(block.body, qvt::parseShapeBlock, qvt::writeShapeBlock);
    } else if (block.className == "cResourceNode") {
        roundTrips(block.body, qvt::parseResourceNodeBlock, qvt::writeResourceNodeBlock);
    } else if (block.className == "cLightRefNode") {
        roundTrips(block.body, qvt::parseLightRefNodeBlock, qvt::writeLightRefNodeBlock);
    } else if (block.className.ends_with("Light")) {
        const std::string_view name = block.className;
        roundTrips(
            block.body, [&](std::span<const uint8_t> body) { return qvt::parseLightBlock(name, body); },
            [&](const qvt::LightBlock& light) { return qvt::writeLightBlock(name, light); });
    } else {
        expect(false);  // parseRcol steps over no other class
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::Rcol rcol;
    try {
        rcol = qvt::parseRcol({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const std::vector<uint8_t> written = qvt::writeRcol(rcol.links, rcol.blocks);
    expect(sameBlocks(qvt::parseRcol(written), rcol));
    for (const qvt::RcolBlock& block : rcol.blocks) checkBlock(block);
    checkSkeleton(rcol);
    return 0;
}
