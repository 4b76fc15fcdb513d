/*
 * Writes a model as a chain of linked resources that the object model loader can follow back to
 * the meshes. Meshes are flattened into float elements, wrapped in typed blocks and then in
 * containers with their links. The parts find each other by names built from one base, so the
 * suffixes used here have to agree with those the loader looks up. Materials and textures are
 * written separately under the same naming scheme.
 */
#include "scene/model_resources.h"

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/geometry.h"
#include "scene/rcol.h"
#include "scene/resource_node.h"
#include "scene/shape.h"
#include "scene/txtr.h"

namespace qvt {
namespace {

// Owns the body bytes that the container blocks are made from; they have to live until writeRcol
// has returned.
struct Block {
    const char* className;
    uint32_t typeId;
    std::vector<uint8_t> body;
};

std::vector<uint8_t> rcol(const std::vector<ResourceKey>& links, const std::vector<Block>& blocks) {
    std::vector<RcolBlock> views;
    for (const Block& block : blocks) views.push_back({block.className, block.typeId, block.body});
    return writeRcol(links, views);
}

// Each mesh gets one link, listing its elements, and one group that points to that link and
// carries the mesh's name and indices.
GeometryDataContainer geometryOf(std::string name, const std::vector<MeshData>& meshes) {
    GeometryDataContainer g{.name = std::move(name)};
    // An empty channel adds no element. The index is taken before the push, so it is the new
    // element's own: a first mesh with all three channels lists 0, 1, 2, and a second without
    // normals lists 3, 4.
    const auto add = [&](GeometryLink& link, uint32_t identifier, uint32_t format, std::vector<float> data) {
        if (data.empty()) return;
        link.elements.push_back(static_cast<uint32_t>(g.elements.size()));
        g.elements.push_back({identifier, format, std::move(data), 0});
    };
    for (const MeshData& mesh : meshes) {
        GeometryLink link;
        std::vector<float> positions, normals, uvs;
        for (const simd_float3& p : mesh.positions) positions.insert(positions.end(), {p.x, p.y, p.z});
        for (const simd_float3& n : mesh.normals) normals.insert(normals.end(), {n.x, n.y, n.z});
        for (const simd_float2& t : mesh.uvs) uvs.insert(uvs.end(), {t.x, t.y});
        add(link, element::positions, 2, std::move(positions));
        add(link, element::normals, 2, std::move(normals));
        add(link, element::uvs, 1, std::move(uvs));
        // The group is added before its link, so g.links.size() is the index the link gets on the
        // next line; in the other order it would be one too high.
        g.groups.push_back({2, static_cast<uint32_t>(g.links.size()), mesh.name, mesh.indices});
        g.links.push_back(std::move(link));
    }
    return g;
}

}  // namespace

ResourceKey sceneResourceKey(uint32_t type, std::string_view name, uint32_t group) {
    return {type, group, nameInstanceId(name), 0};
}

std::vector<SceneResource> modelResources(std::string_view base, const ResourceKey& cresKey,
                                          const std::vector<MeshData>& meshes, const std::vector<std::string>& materials) {
    const std::string name(base);
    Shape shape{.resourceName = name + "_shpe", .items = {{0, name + "_gmnd", 0}}};
    // Stops at the shorter list: a mesh beyond the materials gets no shape part, and the loader
    // leaves its material name empty. The loader matches by mesh name and takes the first hit, so
    // meshes that share a name share the first one's material.
    for (size_t i = 0; i < meshes.size() && i < materials.size(); ++i) shape.parts.push_back({meshes[i].name, materials[i]});
    // Both keys are needed before their resources are written, since the CRES links the SHPE and
    // the GMND links the GMDC.
    const ResourceKey shpe = sceneResourceKey(type::SHPE, name + "_shpe");
    const ResourceKey gmdc = sceneResourceKey(type::GMDC, name + "_gmdc");
    return {
        {cresKey, rcol({shpe}, {{"cResourceNode", kResourceNodeTypeId, writeResourceNodeBlock({.resourceName = name + "_cres"})}})},
        {shpe, rcol({}, {{"cShape", kShapeTypeId, writeShapeBlock(shape)}})},
        {sceneResourceKey(type::GMND, name + "_gmnd"), rcol({gmdc}, {})},
        {gmdc, rcol({}, {{"cGeometryDataContainer", kGeometryDataContainerTypeId,
                          writeGeometryDataContainerBlock(geometryOf(name + "_gmdc", meshes))}})},
    };
}

SceneResource materialResource(std::string_view name, const MaterialDefinition& material) {
    // Pass the name without the suffix, as in the shape's parts: the loader adds "_txmt" itself
    // when it looks a material up.
    const std::string resource = std::string(name) + "_txmt";
    return {sceneResourceKey(type::TXMT, resource), writeMaterialDefinition(material, 0, 0, resource)};
}

SceneResource textureResource(std::string_view name, const RgbaImage& image, uint32_t group) {
    Txtr texture;
    texture.format = TextureFormat::rgba8;
    texture.width = static_cast<uint32_t>(image.width);
    texture.height = static_cast<uint32_t>(image.height);
    texture.levels.push_back({image.pixels, {}});
    // The group is the caller's, unlike the material's, which stays in the default group.
    return {sceneResourceKey(type::TXTR, std::string(name) + "_txtr", group), writeTxtr(texture)};
}

}  // namespace qvt
