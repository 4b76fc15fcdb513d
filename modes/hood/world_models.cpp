// The neighborhood's mesh builders are not in yet: the scene is drawn without its terrain,
// roads and water, unshaded, with the imposters as loaded.
#include "modes/hood/world_models.h"

namespace qvt::hood {

std::vector<ObjectModel> buildWorldModels(const WorldModelInput&, std::vector<std::string>&) { return {}; }

RgbaImage buildNeighborhoodLightMap(const LightMapInput&) { return {}; }

std::array<float, 3> terrainLightAt(const Terrain&, const RgbaImage&, const RgbaImage&, float, float) {
    return {1, 1, 1};
}

void buildLotImposter(ObjectModel&, const std::string&, const std::array<float, 3>&) {}

MeshData buildArchMesh(const simd_float3&, const simd_float3&) {
    MeshData mesh;
    mesh.name = "arch";
    return mesh;
}

}  // namespace qvt::hood
