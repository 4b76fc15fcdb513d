// pick_mesh seeds: packages of a model "fuzz" from the scene fixtures: a table over a
// decal, a shadow part, and a leaf of an alpha-tested material with its texture.
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"
#include "tools/seeds/seeds.h"

using namespace qvt;

QVT_FUZZ_SEEDS(pick_mesh) {
    const auto square = [](const char* name, float z, float side) {
        MeshData mesh;
        mesh.name = name;
        mesh.positions = {{0, 0, z}, {side, 0, z}, {side, side, z}, {0, side, z}};
        mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.indices = {0, 1, 2, 0, 2, 3};
        return mesh;
    };
    RgbaImage leaf = test::solidTexture(16, {40, 160, 40, 255});
    for (size_t i = 3; i < leaf.pixels.size(); i += 8) leaf.pixels[i] = 0;
    std::vector<test::PackageResource> alpha =
        test::modelResources("fuzz", {square("leaf", 1, 1), square("groundshadow", 0, 2)}, {"leafy", "shadow"});
    alpha.push_back(test::standardMaterialResource("leafy", "leaf", {{"stdMatAlphaTestEnabled", "true"}, {"stdMatAlphaRefValue", "128"}}));
    alpha.push_back(test::textureResource("leaf", leaf));
    return {test::buildPackage(test::modelResources("fuzz", {square("rug", 0.01f, 3), square("table", 0.8f, 1)})),
            test::buildPackage(alpha)};
}
