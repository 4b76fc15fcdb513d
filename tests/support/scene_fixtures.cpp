/*
 * Turns meshes, bones, lights and materials into scene resources that find each other by name.
 * Keys are hashed from names, so a link works when both ends use the same string, suffix included.
 * A model is a chain from CRES to SHPE to GMND to GMDC; a lamp starts from that chain and swaps in
 * a CRES that also refers to its lights. MemoryIndex makes such resources available through an
 * index without touching the disk.
 */
#include "tests/support/scene_fixtures.h"

#include <array>

#include "res/resource_writers.h"
#include "scene/lights.h"
#include "scene/rcol.h"
#include "scene/resource_node.h"
#include "scene/transform_node.h"

namespace qvt::test {

ResourceKey namedKey(uint32_t type, std::string_view name) {
    return {type, 0x1C0532FA, nameInstanceId(name), nameInstanceHighId(name)};
}

std::vector<uint8_t> rcolBytes(const std::vector<ResourceKey>& links, const std::vector<BlockBytes>& blocks) {
    std::vector<RcolBlock> views;
    for (const BlockBytes& block : blocks) views.push_back({block.className, block.typeId, block.body});
    return writeRcol(links, views);
}

// Block 0 is the resource node and bone i is block 1 + i, the numbering that child lists and
// lampModelResources rely on.
std::vector<BlockBytes> skeletonBlocks(std::string_view name, const std::vector<BoneSpec>& bones) {
    std::vector<BlockBytes> blocks{{"cResourceNode", kResourceNodeTypeId, writeResourceNodeBlock({.resourceName = std::string(name)})}};
    for (size_t i = 0; i < bones.size(); ++i) {
        TransformNode node{.name = bones[i].name, .placement = bones[i].rest};
        // Only later bones are searched, so a parent has to come before its children in the list.
        // With bone 1's parent set to 0, block 1 lists child block 2.
        for (size_t j = i + 1; j < bones.size(); ++j) {
            if (bones[j].parent == static_cast<int>(i)) node.children.push_back(static_cast<uint32_t>(1 + j));
        }
        blocks.push_back({"cTransformNode", kTransformNodeTypeId, writeTransformNodeBlock(node)});
    }
    return blocks;
}

PackageResource cresResource(std::string_view name, const std::vector<ResourceKey>& links, const std::vector<BoneSpec>& bones) {
    return {namedKey(type::CRES, name), rcolBytes(links, skeletonBlocks(name, bones))};
}

PackageResource shapeResource(std::string_view name, const Shape& shape, const std::vector<ResourceKey>& links) {
    return {namedKey(type::SHPE, name), rcolBytes(links, {{"cShape", kShapeTypeId, writeShapeBlock(shape)}})};
}

PackageResource gmndResource(std::string_view name, const std::vector<ResourceKey>& links) {
    return {namedKey(type::GMND, name), rcolBytes(links, {})};
}

PackageResource gmdcResource(std::string_view name, const GeometryDataContainer& geometry) {
    return {namedKey(type::GMDC, name),
            rcolBytes({}, {{"cGeometryDataContainer", kGeometryDataContainerTypeId, writeGeometryDataContainerBlock(geometry)}})};
}

// Takes the bare material name: the suffix is added here, to the key and the stored name alike.
PackageResource materialResource(std::string_view material, const MaterialDefinition& definition) {
    const std::string name = std::string(material) + "_txmt";
    return {namedKey(type::TXMT, name), writeMaterialDefinition(definition, 0, 0, name)};
}

// Gives mesh i group i and link i, while the vertex data of all meshes goes into one shared
// element list that the links index. If the first mesh has positions, normals and uvs, the second
// one's elements start at index 3.
GeometryDataContainer geometryOf(std::string_view name, const std::vector<MeshData>& meshes) {
    GeometryDataContainer g{.name = std::string(name)};
    auto add = [&](GeometryLink& link, uint32_t identifier, uint32_t format, std::vector<float> data) {
        // An attribute the mesh lacks gets no element, so its link does not mention it.
        if (data.empty()) return;
        link.elements.push_back(static_cast<uint32_t>(g.elements.size()));
        g.elements.push_back({identifier, format, std::move(data), 0});
    };
    for (const MeshData& mesh : meshes) {
        GeometryLink link;
        std::vector<float> positions, normals, uvs, uvs2, colors;
        for (const simd_float3& p : mesh.positions) positions.insert(positions.end(), {p.x, p.y, p.z});
        for (const simd_float3& n : mesh.normals) normals.insert(normals.end(), {n.x, n.y, n.z});
        for (const simd_float2& t : mesh.uvs) uvs.insert(uvs.end(), {t.x, t.y});
        for (const simd_float2& t : mesh.uvs2) uvs2.insert(uvs2.end(), {t.x, t.y});
        // Colors take one packed float per vertex, unlike the other attributes, which are
        // flattened into two or three.
        for (const auto& c : mesh.colors) colors.push_back(packBytes(c));
        add(link, element::positions, 2, std::move(positions));
        add(link, element::normals, 2, std::move(normals));
        add(link, element::uvs, 1, std::move(uvs));
        add(link, element::uvs2, 1, std::move(uvs2));
        add(link, element::colors, 4, std::move(colors));
        // The link's index is read before the link is pushed, so the group must be added first.
        g.groups.push_back({2, static_cast<uint32_t>(g.links.size()), mesh.name, mesh.indices});
        g.links.push_back(std::move(link));
    }
    return g;
}

std::vector<PackageResource> modelResources(std::string_view name, const std::vector<MeshData>& meshes,
                                            const std::vector<std::string>& materials, const std::vector<BoneSpec>& bones) {
    const std::string base(name);
    // The shape refers to its GMND by name rather than through a link, so this string must match
    // the name used for gmndResource below.
    Shape shape{.resourceName = base + "_shpe", .items = {{0, base + "_gmnd", 0}}};
    // Stops at the shorter list: three meshes with two materials give two parts, though the
    // geometry still holds all three.
    for (size_t i = 0; i < meshes.size() && i < materials.size(); ++i) shape.parts.push_back({meshes[i].name, materials[i]});
    // The CRES stays first, because lampModelResources replaces element 0.
    return {
        cresResource(base + "_cres", {namedKey(type::SHPE, base + "_shpe")}, bones),
        shapeResource(base + "_shpe", shape),
        gmndResource(base + "_gmnd", {namedKey(type::GMDC, base + "_gmdc")}),
        gmdcResource(base + "_gmdc", geometryOf(base + "_gmdc", meshes)),
    };
}

// Builds the plain model, then a second block list for its CRES with a reference node for each
// light after the bones. With two bones, light 0 is block 3.
std::vector<PackageResource> lampModelResources(std::string_view name, const std::vector<MeshData>& meshes,
                                                const std::vector<LampLightSpec>& lights,
                                                const std::vector<BoneSpec>& bones,
                                                const std::vector<std::string>& materials) {
    std::vector<PackageResource> out = modelResources(name, meshes, materials, bones);
    const std::string base(name);
    std::vector<ResourceKey> links{namedKey(type::SHPE, base + "_shpe")};
    std::vector<BlockBytes> blocks = skeletonBlocks(base + "_cres", bones);
    const size_t firstReference = blocks.size();
    for (size_t i = 0; i < lights.size(); ++i) {
        const LampLightSpec& spec = lights[i];
        const char* className = spec.spot ? "cSpotLight" : "cPointLight";
        const std::string resource = base + "_light" + std::to_string(i);
        const ResourceKey key = namedKey(spec.spot ? type::LSPT : type::LPNT, resource);
        out.push_back({key, rcolBytes({}, {{className, lightTypeId(className),
                                            writeLightBlock(className, {spec.name, spec.values})}})});
        LightRefNode node;
        node.name = spec.referenceName;
        node.placement = spec.placement;
        // Read before the push below, so it is the index this light's key will get. The shape
        // holds link 0, so light 0 gets 1.
        node.light = static_cast<int32_t>(links.size());
        links.push_back(key);
        blocks.push_back({"cLightRefNode", kLightRefNodeTypeId, writeLightRefNodeBlock(node)});
    }
    // The bones' nodes list the references placed under them as children.
    for (size_t i = 0; i < lights.size(); ++i) {
        // A light whose bone is negative or out of range keeps its reference block but becomes no
        // bone's child.
        if (lights[i].bone < 0 || static_cast<size_t>(lights[i].bone) >= bones.size()) continue;
        BlockBytes& bone = blocks[1 + static_cast<size_t>(lights[i].bone)];
        // The bone is already encoded, so it is parsed, extended and written back. Several lights
        // on one bone add up, as each pass starts from the latest body.
        TransformNode node = parseTransformNodeBlock(bone.body);
        node.children.push_back(static_cast<uint32_t>(firstReference + i));
        bone.body = writeTransformNodeBlock(node);
    }
    out[0] = {namedKey(type::CRES, base + "_cres"), rcolBytes(links, blocks)};
    return out;
}

// The package is stored before the index is made over the same path; the two path strings must
// match.
MemoryIndex::MemoryIndex(const std::vector<PackageResource>& resources) {
    putPackage(*files, "mem/scene.package", resources);
    index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{"mem/scene.package"}, nullptr, files);
}

// Makes 24 vertices and 12 triangles: corners are not shared between faces, so each face keeps its
// own flat normal. low must be below high on each axis; with x swapped, the normals of the x faces
// would point into the box.
MeshData boxMesh(std::string name, simd_float3 low, simd_float3 high) {
    MeshData mesh;
    mesh.name = std::move(name);
    const float x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
    // Each face: its normal and its corners counter-clockwise seen from outside.
    const struct {
        simd_float3 normal;
        std::array<simd_float3, 4> corners;
    } faces[] = {
        {{0, 0, 1}, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}},
        {{0, 0, -1}, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}}},
        {{1, 0, 0}, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}},
        {{-1, 0, 0}, {{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}}},
        {{0, 1, 0}, {{{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}}},
        {{0, -1, 0}, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}},
    };
    constexpr simd_float2 kSquare[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& face : faces) {
        // Offsets the indices to this face's own vertices: the second face starts at 4 and gives
        // triangles 4 5 6 and 4 6 7, which keep the corners' winding.
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (size_t i = 0; i < 4; ++i) mesh.addVertex(face.corners[i], face.normal, kSquare[i].x, kSquare[i].y);
        mesh.addTriangle(first, first + 1, first + 2);
        mesh.addTriangle(first, first + 2, first + 3);
    }
    return mesh;
}

}  // namespace qvt::test
