// A lot's imposter rewritten for the renderer's materials, and its imposter terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "modes/hood_world/lot_imposter.h"
#include "modes/hood_world/terrain_model.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// The id 77 is the same for each material, so a test can see that it survives the rewrite and is
// passed on to the overlay.
MaterialDefinition imposterMaterial(const std::string& name, const std::string& type, const std::string& page) {
    MaterialDefinition m;
    m.resourceName = name;
    m.resourceId = 77;
    m.type = type;
    m.properties = {{"page", page}};
    return m;
}

// One name serves as part, subset and material, which ties the part to its entry in the model's
// materials. The uvs all start at (0.5, 0.5), so rewritten coordinates stand out. The indices form
// one triangle, so at least three positions are needed.
ObjectModel::Part partWith(const std::string& material, std::vector<simd_float3> positions) {
    ObjectModel::Part part;
    part.partName = part.subsetName = material;
    part.materialName = material;
    part.mesh.positions = std::move(positions);
    part.mesh.uvs.assign(part.mesh.positions.size(), {0.5f, 0.5f});
    part.mesh.indices = {0, 1, 2};
    return part;
}

// buildLotImposter changes the model in place: it swaps imposter materials for standard ones by
// their type, recomputes roof coordinates and appends light-map copies of the ground parts.
TEST(LotImposter, MaterialsByTypeAndOneSharedLightMapOverlay) {
    ObjectModel model;
    for (const auto& [name, type, page] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"walls", "ImposterWallMaterial", "2"},
             {"slices", "ImposterDualPackedSliceMaterial", "1"},
             {"roof", "ImposterRoofMaterial", ""},
             {"ground", "ImposterTerrainMaterial", ""},
             {"other", "StandardMaterial", "9"}})
        model.materials[name] = imposterMaterial(name, type, page);
    // Copied beforehand, because the model is about to be changed and this material must come out
    // equal to what went in.
    const MaterialDefinition other = model.materials["other"];
    // Two parts share the ground material with another part between them, which shows that both
    // get a copy but only one new material is made.
    model.parts = {partWith("walls", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
                   partWith("ground", {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}}),
                   partWith("roof", {{64, 0, 5}, {0, 64, 5}, {32, 32, 8}}),
                   partWith("ground", {{30, 0, 0}, {30, 30, 0}, {0, 30, 0}}),
                   partWith("other", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
    // The colour given here shows up as the first three numbers of stdMatDiffCoef on walls and
    // roof.
    buildLotImposter(model, "N001_Lot1", {0.5f, 0.75f, 1});

    // The texture name is the lot's name, "!", the kind and the page, here 2. The full list is
    // compared, so the old "page" property must be gone.
    EXPECT_EQ(model.materials.at("walls").properties,
              (Properties{{"stdMatBaseTextureName", "N001_Lot1!walls_2"},
                          {"stdMatBaseTextureEnabled", "true"},
                          {"stdMatLightingEnabled", "false"},
                          {"stdMatDiffCoef", "0.5,0.75,1,1"},
                          {"stdMatAlphaTestEnabled", "true"},
                          {"stdMatAlphaRefValue", "65"},
                          {"stdMatAlphaBlendMode", "premultiplied"}}));
    // Name and id stay, so references to the material still hold; only the type and the properties
    // are replaced.
    EXPECT_EQ(model.materials.at("walls").resourceName, "walls");
    EXPECT_EQ(model.materials.at("walls").resourceId, 77u);
    EXPECT_EQ(model.materials.at("walls").type, "StandardMaterial");
    // Slices differ from walls in a higher alpha threshold, 128 against 65, and in showing both
    // faces.
    const MaterialDefinition& slices = model.materials.at("slices");
    EXPECT_EQ(slices.property("stdMatBaseTextureName"), "N001_Lot1!slices_1");
    EXPECT_EQ(slices.property("stdMatAlphaRefValue"), "128");
    EXPECT_EQ(slices.property("stdMatCullMode"), "none");
    const MaterialDefinition& roof = model.materials.at("roof");
    // There is no page number in the roof's texture name.
    EXPECT_EQ(roof.property("stdMatBaseTextureName"), "N001_Lot1!roofs");
    EXPECT_EQ(roof.property("stdMatDiffCoef"), "0.5,0.75,1,1");
    EXPECT_EQ(roof.property("stdMatBaseTextureAddressingV"), "clamp");
    // The ground keeps a plain 1,1,1,1 instead of the light colour; its shading comes from the
    // overlay that multiplies over it.
    EXPECT_EQ(model.materials.at("ground").properties,
              (Properties{{"stdMatBaseTextureName", "N001_Lot1!terrain"},
                          {"stdMatBaseTextureEnabled", "true"},
                          {"stdMatLightingEnabled", "false"},
                          {"stdMatDiffCoef", "1,1,1,1"},
                          {"stdMatAlphaBlendMode", "premultiplied"},
                          {"stdMatCullMode", "none"},
                          {"stdMatLayer", "-3"},
                          {"stdMatBaseTextureAddressingU", "clamp"},
                          {"stdMatBaseTextureAddressingV", "clamp"}}));
    // The type is not an imposter type, so nothing is touched, not even its "page".
    EXPECT_EQ(model.materials.at("other"), other);

    // Both ground parts' copies, after every earlier part, share one light-map material.
    ASSERT_EQ(model.parts.size(), 7u);
    // Parts 1 and 3 are copied to 5 and 6, in order. Appending them leaves the indices of the
    // first five parts unchanged.
    EXPECT_EQ(model.parts[5].materialName, "ground_lmap");
    EXPECT_EQ(model.parts[6].materialName, "ground_lmap");
    EXPECT_EQ(model.parts[5].mesh, model.parts[1].mesh);
    EXPECT_EQ(model.parts[6].mesh, model.parts[3].mesh);
    // Five materials went in and one was added, although two parts were copied.
    EXPECT_EQ(model.materials.size(), 6u);
    // Same geometry as the ground, so it needs the multiply blend and a layer of its own, -4
    // against -3.
    EXPECT_EQ(model.materials.at("ground_lmap").properties,
              (Properties{{"stdMatBaseTextureName", "N001_Lot1!terrainLmap"},
                          {"stdMatBaseTextureEnabled", "true"},
                          {"stdMatLightingEnabled", "false"},
                          {"stdMatDiffCoef", "1,1,1,1"},
                          {"stdMatAlphaBlendMode", "multiply"},
                          {"stdMatCullMode", "none"},
                          {"stdMatLayer", "-4"}}));
    EXPECT_EQ(model.materials.at("ground_lmap").resourceId, 77u);

    // Roof coordinates from the positions: (64, 0) to (1, 1), (0, 64) to (0, 0).
    EXPECT_EQ(model.parts[2].mesh.uvs, (std::vector<simd_float2>{{1, 1}, {0, 0}, {0.5f, 0.5f}}));
    // Coordinates are recomputed for the roof only; the walls keep theirs.
    EXPECT_EQ(model.parts[0].mesh.uvs[0], (simd_float2{0.5f, 0.5f}));
}

// The ground leaves the terrain visible when it has 4 vertices, a single quad, or (w + 1) × (d +
// 1), a full grid. For 3 by 3 cells that is 16, so 17 hides the terrain, and so does 0. With no
// cells the grid is 1 vertex.
TEST(LotImposter, WhichGroundsHideTheTerrain) {
    const struct {
        uint64_t vertices;
        uint32_t w, d;
        bool hides;
    } cases[] = {{4, 3, 3, false}, {16, 3, 3, false}, {20, 4, 3, false}, {0, 3, 3, true}, {17, 3, 3, true},
                 {36, 5, 5, false}, {4, 0, 0, false}, {1, 0, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(hidesTerrain(c.vertices, c.w, c.d), c.hides) << c.vertices;
}

TEST(ImposterTerrain, TheTerrainsPartsOverTheLotsGround) {
    Terrain terrain = test::flatTerrain(8, 8, 5, 3);
    // Vertex (3, 3) is at (30, 30), a corner of the lot's cell. On flat ground all normals would
    // be equal and a wrong lookup would go unnoticed.
    test::setVertex(terrain, 3, 3, 9);  // a bump, so the normals differ
    TerrainConfig config;
    config.paintMapTables["Temperate"] = {{1}};
    config.paints[1].textureBase = "grass";
    config.paints[1].variantCount = 2;
    // With a grid size of 1 and two variants, the variant is chosen cell by cell.
    config.textureVariantGridSize = 1;
    const VariantMap variants(terrain, config, 99);
    // The imposter terrain is cut from this model, so it has to be built first, with the same
    // terrain and variants.
    const ObjectModel terrainModel = buildTerrainModel(terrain, Occupants{}, config, variants, nullptr, nullptr);

    // The lot's ground: one cell, (2, 3), in two triangles.
    MeshData ground;
    // A cell is 10 units wide, so cell (2, 3) spans x 20 to 30 and y 30 to 40.
    ground.positions = {{20, 30, 5}, {30, 30, 5}, {30, 40, 5}, {20, 40, 5}};
    ground.indices = {0, 1, 2, 0, 2, 3};
    const ObjectModel lot = buildImposterTerrain(terrainModel, terrain, ground, variants);
    EXPECT_EQ(lot.name, "lot imposter terrain");
    // The materials are taken over whole, even those that no part of the lot uses.
    EXPECT_EQ(lot.materials, terrainModel.materials);
    // The canvas and the cell's own variant.
    ASSERT_EQ(lot.parts.size(), 2u);
    EXPECT_EQ(lot.parts[0].subsetName, "canvas");
    // The canvas lies under the paints and has no mask, which is what -1 means.
    EXPECT_EQ(lot.parts[0].maskIndex, -1);
    // A variant that does not occur on the lot's ground gets no part.
    EXPECT_EQ(lot.parts[1].subsetName, "paint " + std::to_string(variants.variant(2, 3, 2)) + " 2");
    const MeshData& mesh = lot.parts[1].mesh;
    EXPECT_EQ(mesh.indices, ground.indices);
    // The first coordinates are the world position itself; the second run from 0 to 1 over the
    // terrain, whose 8 cells make 80 units.
    EXPECT_EQ(mesh.uvs[2], (simd_float2{30, 40}));
    EXPECT_EQ(mesh.uvs2[2], (simd_float2{30.0f / 80, 40.0f / 80}));
    const std::vector<simd_float3> normals = terrainNormals(terrain);
    // The lot's ground brings no normals, so they come from the terrain's grid of 9 vertices a
    // row: (20, 30) is vertex (2, 3), index 3 × 9 + 2 = 29.
    EXPECT_EQ(mesh.normals[0], normals[3 * 9 + 2]);
    EXPECT_EQ(mesh.normals[1], normals[3 * 9 + 3]);

    // The crop: texels 2..3 by 3..4, each at its vertex through the explicit rows.
    const MaskImage& source = terrainModel.masks[static_cast<size_t>(terrainModel.parts[1].maskIndex)];
    // Checked before the cast below, where -1 would turn into a huge index.
    ASSERT_GE(lot.parts[1].maskIndex, 0);
    const MaskImage& crop = lot.masks[static_cast<size_t>(lot.parts[1].maskIndex)];
    EXPECT_TRUE(crop.explicitProjection);
    ASSERT_EQ(crop.width, 2u);
    ASSERT_EQ(crop.height, 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            // The crop begins at texel (2, 3) of the 9-wide source, so crop texel (1, 0) is source
            // index 3 × 9 + 3 = 30.
            EXPECT_EQ(crop.texels[y * 2 + x], source.texels[(y + 3) * 9 + x + 2]);
            const float wx = 10.0f * static_cast<float>(x + 2), wy = 10.0f * static_cast<float>(y + 3);
            // The rows map a world position to the crop. Their third entry, the factor for z, is
            // left out here.
            const float u = crop.rows[0][0] * wx + crop.rows[0][1] * wy + crop.rows[0][3];
            const float v = crop.rows[1][0] * wx + crop.rows[1][1] * wy + crop.rows[1][3];
            // A vertex must land on its texel's centre: of two texels across, the first is at 0.25
            // and the second at 0.75. On the edges, filtering would mix in the neighbour.
            EXPECT_NEAR(u, (static_cast<float>(x) + 0.5f) / 2, 1e-6);
            EXPECT_NEAR(v, (static_cast<float>(y) + 0.5f) / 2, 1e-6);
        }
}

// The crop's size is limited by the layer, not by the ground mesh, so stray positions cannot make
// it huge.
TEST(ImposterTerrain, AGroundBeyondTheLayerCropsWithinATexelOfIt) {
    const Terrain terrain = test::flatTerrain(4, 4, 5, 3);
    TerrainConfig config;
    config.paintMapTables["Temperate"] = {{1}};
    config.paints[1].textureBase = "grass";
    const VariantMap variants(terrain, config, 1);
    const ObjectModel terrainModel = buildTerrainModel(terrain, Occupants{}, config, variants, nullptr, nullptr);
    MeshData ground;
    // At 10 units a texel, 1e9 would ask for about 100 million texels a side.
    ground.positions = {{30, 30, 5}, {1e9f, 30, 5}, {30, 1e9f, 5}};
    ground.indices = {0, 1, 2};
    const ObjectModel lot = buildImposterTerrain(terrainModel, terrain, ground, variants);
    ASSERT_EQ(lot.parts.size(), 2u);
    // at() throws if the part has no mask, so the test fails there instead of reading past the
    // end.
    const MaskImage& crop = lot.masks.at(static_cast<size_t>(lot.parts[1].maskIndex));
    // Texels 3..5: 3 and 4 of the layer, 5 beyond it and empty.
    ASSERT_EQ(crop.width, 3u);
    // The layer has 5 texels a side, 0 to 4. The ground starts at 30 / 10 = 3, and one texel
    // beyond the layer is allowed, which makes 3, 4 and 5.
    ASSERT_EQ(crop.height, 3u);
    // Row by row: the four texels inside the layer hold 250, and the last column and row lie
    // outside it and are 0.
    EXPECT_EQ(crop.texels, (std::vector<uint8_t>{250, 250, 0, 250, 250, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace qvt::hood
