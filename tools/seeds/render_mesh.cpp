// render_mesh seeds: material bodies from the resource writer (every key the renderer
// reads, and a mirror), and packages of a model "fuzz" from the scene fixtures: two parts
// with their materials, one named like a shape, and a part with a mask image's index.
#include "res/resource_writers.h"
#include "scene/rcol.h"
#include "tests/support/scene_fixtures.h"
#include "tools/seeds/render_mesh_selector.h"
#include "tools/seeds/seeds.h"

using namespace qvt;
using seeds::RenderMeshSelector;

QVT_FUZZ_SEEDS(render_mesh) {
    MaterialDefinition material;
    material.type = "StandardMaterial";
    material.version = 9;
    // Every value is text, numbers and switches too. Switches appear both as "1" and as "true",
    // and colours as three numbers with commas.
    material.properties = {{"stdMatBaseTextureName", "wood"}, {"stdMatDiffCoef", "0.8,0.6,0.4"},
                           {"stdMatSpecCoef", "0.5,0.5,0.5"}, {"stdMatSpecPower", "20"},
                           {"stdMatAlphaBlendMode", "blend"}, {"stdMatAlphaTestEnabled", "1"},
                           {"stdMatAlphaRefValue", "128"}, {"stdMatCullMode", "none"},
                           {"stdMatLayer", "1"}, {"qvLotSurface", "true"}, {"qvtHairPart", "1"}};
    const std::vector<uint8_t> wood = writeMaterialDefinition(material, 1, 2, "wood_alpha2_txmt");
    // Has a type and a version but no properties, so the renderer's material must be filled from
    // defaults.
    MaterialDefinition mirror;
    mirror.type = "SimpleMirrorReflection";
    mirror.version = 9;
    const std::vector<uint8_t> glass = writeMaterialDefinition(mirror, 1, 2, "glass_txmt");
    // The writer returns a whole container, but the Material selector expects a block body alone,
    // so this parses the container and takes block 0. The body is a view, and it is copied into a
    // vector because selectedSeed takes one. With no blocks, at(0) throws.
    const auto body = [](const std::vector<uint8_t>& rcol) {
        const std::span<const uint8_t> b = parseRcol(rcol).blocks.at(0).body;
        return std::vector<uint8_t>(b.begin(), b.end());
    };

    MeshData seat;
    seat.name = "seat";
    seat.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    seat.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    seat.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two second uvs for four positions, so this list ends before the vertices do.
    seat.uvs2 = {{0, 0}, {1, 0}};
    seat.indices = {0, 1, 2, 0, 2, 3};
    // Copied once seat is complete, so both parts have the same geometry and only the name
    // differs. A change made to seat below this line would not reach drop.
    MeshData drop = seat;
    drop.name = "fuzz_drop_shpe";
    // Parts and material names go by position: seat with wood, drop with glass. The two resources
    // added next supply materials under those names.
    std::vector<test::PackageResource> model = test::modelResources("fuzz", {seat, drop}, {"wood", "glass"});
    model.push_back(test::materialResource("wood", material));
    model.push_back(test::materialResource("glass", mirror));

    // The last package has the seat alone, with no material names or material resources, so the
    // model must load without them.
    return {seeds::selectedSeed(RenderMeshSelector::Material, body(wood)),
            seeds::selectedSeed(RenderMeshSelector::Material, body(glass)),
            seeds::selectedSeed(RenderMeshSelector::Package, test::buildPackage(model)),
            seeds::selectedSeed(RenderMeshSelector::Package, test::buildPackage(test::modelResources("fuzz", {seat})))};
}
