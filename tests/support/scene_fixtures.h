// Scene fixtures for tests, seeds and benchmarks: resources keyed by name as the game
// stores them, model graphs (CRES, SHPE, GMND, GMDC, TXMT) made by the project's block
// writers, and an in-memory index that holds them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_access.h"
#include "res/material_definition.h"
#include "res/resource_index.h"
#include "scene/geometry.h"
#include "scene/mesh_data.h"
#include "scene/shape.h"
#include "scene/xform.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// A square of 0.8 by 0.8 at height z, facing up, of that part name.
inline MeshData quad(std::string name, float z) {
    MeshData mesh;
    mesh.name = std::move(name);
    mesh.positions = {{-0.4f, -0.4f, z}, {0.4f, -0.4f, z}, {0.4f, 0.4f, z}, {-0.4f, 0.4f, z}};
    mesh.normals.assign(4, {0, 0, 1});
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// The key findByName resolves the name to first: the name group and both name hashes.
ResourceKey namedKey(uint32_t type, std::string_view name);

// A block of a container, by value.
struct BlockBytes {
    std::string className = {};
    uint32_t typeId = 0;
    std::vector<uint8_t> body = {};
};
std::vector<uint8_t> rcolBytes(const std::vector<ResourceKey>& links, const std::vector<BlockBytes>& blocks);

struct BoneSpec {
    std::string name = {};
    int parent = -1;  // an earlier bone
    Xform rest = {};
};
// The blocks of a skeleton: a cResourceNode of that name, then a cTransformNode a bone,
// each listing the blocks of its children.
std::vector<BlockBytes> skeletonBlocks(std::string_view name, const std::vector<BoneSpec>& bones);

// Resources under namedKey of their names. A CRES of the skeleton's blocks linking the
// keys; a SHPE of the shape; a GMND of links alone (the engine's GMNDs hold no block);
// a GMDC; the TXMT named material + "_txmt".
PackageResource cresResource(std::string_view name, const std::vector<ResourceKey>& links, const std::vector<BoneSpec>& bones = {});
PackageResource shapeResource(std::string_view name, const Shape& shape, const std::vector<ResourceKey>& links = {});
PackageResource gmndResource(std::string_view name, const std::vector<ResourceKey>& links);
PackageResource gmdcResource(std::string_view name, const GeometryDataContainer& geometry);
PackageResource materialResource(std::string_view material, const MaterialDefinition& definition);

// A container of one link and one triangle-list group a mesh, named as the mesh, with an
// element for each of its channels that is not empty.
GeometryDataContainer geometryOf(std::string_view name, const std::vector<MeshData>& meshes);

// A box from `low` to `high`, one texture square a face, its normals pointing out; the
// faces in the order top, bottom, +x, -x, +y, -y.
MeshData boxMesh(std::string name, simd_float3 low, simd_float3 high);

// A whole model "<name>_cres" -> "<name>_shpe" -> "<name>_gmnd" -> "<name>_gmdc" drawing
// the meshes, the shape giving subset i the material materials[i] (when there is one).
std::vector<PackageResource> modelResources(std::string_view name, const std::vector<MeshData>& meshes,
                                            const std::vector<std::string>& materials = {},
                                            const std::vector<BoneSpec>& bones = {});

// One light of a lamp model: a cPointLight (7 values: intensity, unused, r, g, b, falloff,
// unused) or a cSpotLight (9: then cone and penumbra), placed by its cLightRefNode, under
// the transform node of the bone when bone >= 0.
struct LampLightSpec {
    std::string name = {};
    bool spot = false;
    std::vector<float> values = {};
    Xform placement = {};
    int bone = -1;
    std::string referenceName = "light";
};
// A model as modelResources makes it whose CRES also places the lights, each a resource
// "<name>_light<i>" of one light block (type LPNT or LSPT) that its reference links to.
std::vector<PackageResource> lampModelResources(std::string_view name, const std::vector<MeshData>& meshes,
                                                const std::vector<LampLightSpec>& lights,
                                                const std::vector<BoneSpec>& bones = {},
                                                const std::vector<std::string>& materials = {});

// An index over one in-memory package of the resources.
struct MemoryIndex {
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    std::unique_ptr<ResourceIndex> index;

    explicit MemoryIndex(const std::vector<PackageResource>& resources);
};

}  // namespace qvt::test
