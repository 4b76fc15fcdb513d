/*
 * Turns road records and the terrain's size and water height into drawable models. Roads are first
 * gathered into one mesh per texture name and only then given materials and parts, so many roads
 * can share one part. Water is a single quad with a fixed material. In both models a part finds
 * its material by name, so the part's material name and the key in the model's materials must stay
 * equal.
 */
#include "modes/hood_world/road_model.h"

#include <cstdio>
#include <map>
#include <string>

#include "modes/hood_world/terrain_light.h"

namespace qvt::hood {

ObjectModel buildRoadModel(const Terrain& terrain, const Occupants& occupants) {
    ObjectModel model;
    model.name = "neighborhood roads";
    const float spanX = static_cast<float>(terrain.cellsX) * kCellSize;
    const float spanY = static_cast<float>(terrain.cellsY) * kCellSize;
    // Ordered by key, so the parts come out in the order of their texture names, not of the roads.
    std::map<std::string, MeshData> meshes;
    for (const Road& road : occupants.roads) {
        char word[16];
        // Setting bit 2 merges words that differ only there: 0x00000001 and 0x00000005 both give
        // "00000005" and share a mesh.
        std::snprintf(word, sizeof word, "%08x", road.textureId | 4u);
        MeshData& mesh = meshes[terrain.typeName + "_roads_" + word];
        // Taken before this road's corners are added, since indices count from the start of the
        // shared mesh.
        const auto base = static_cast<uint32_t>(mesh.positions.size());
        for (const RoadCorner& c : road.corners) {
            // Lifted clear of the terrain it lies on.
            mesh.positions.push_back({c.x, c.y, c.z + 0.05f});
            mesh.normals.push_back({0, 0, 1});
            mesh.uvs.push_back({c.u, c.v});
            // The second set is the corner's place on the whole terrain, 0 to 1 from edge to edge,
            // independent of the road's own texture coordinates.
            mesh.uvs2.push_back({c.x / spanX, c.y / spanY});
        }
        // Two triangles split along the diagonal from corner 0 to corner 2, both wound the same
        // way. The second road of a mesh has base 4 and gets 4, 6, 7 and 6, 4, 5.
        mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 3, base + 2, base, base + 1});
    }
    for (auto& [key, mesh] : meshes) {
        const std::string name = "neighborhood-roads-" + key;
        MaterialDefinition material = makeTerrainMaterial(key, true, -1, 1.0f, true, "blend");
        material.resourceName = name;
        model.materials.insert_or_assign(name, std::move(material));
        ObjectModel::Part part;
        part.partName = "roads";
        part.subsetName = "roads";
        part.materialName = name;
        mesh.name = key;
        // The mesh is moved out, so it must be named before this; the map is not used again
        // afterwards.
        part.mesh = std::move(mesh);
        model.parts.push_back(std::move(part));
    }
    return model;
}

ObjectModel buildWaterModel(const Terrain& terrain) {
    ObjectModel model;
    model.name = "neighborhood water";
    const float h = terrain.waterHeight();
    const float x = static_cast<float>(terrain.cellsX) * kCellSize, y = static_cast<float>(terrain.cellsY) * kCellSize;
    ObjectModel::Part part;
    part.partName = "water";
    part.subsetName = "water";
    part.materialName = "neighborhood-water";
    MeshData& mesh = part.mesh;
    mesh.name = "water";
    mesh.positions = {{0, 0, h}, {x, 0, h}, {x, y, h}, {0, y, h}};
    mesh.normals.assign(4, {0, 0, 1});
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The corners run around the rectangle from the origin, so both triangles wind alike and share
    // the diagonal from 0 to 2.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    model.parts.push_back(std::move(part));
    MaterialDefinition material;
    material.resourceName = "neighborhood-water";
    material.type = "StandardMaterial";
    // Untextured and unlit, so the colour shows as given at 0.6 opacity; with culling off the
    // sheet is also drawn from below.
    material.properties = {{"stdMatDiffCoef", "0.4,0.6,0.9,1"},  {"stdMatUntexturedDiffAlpha", "0.6"},
                           {"stdMatAlphaBlendMode", "blend"},   {"stdMatLightingEnabled", "false"},
                           {"stdMatCullMode", "none"},          {"stdMatLayer", "1"}};
    model.materials["neighborhood-water"] = std::move(material);
    return model;
}

}  // namespace qvt::hood
