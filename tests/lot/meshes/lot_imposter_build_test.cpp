// A lot's picture for the neighborhood, made from the house of tests/support/house_scene.h:
// its walls in their colours, its roof and its ground seen from above, the road strip
// left to the neighborhood, a package smaller than its lot set in the lot's middle, and the
// resources the neighborhood view reads it back from.
#include "lot/meshes/lot_imposter_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/mean_colour.h"
#include "res/resource_index.h"
#include "scene/texture.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct House {
    test::TempDir dir{"qvt-lot-imposter"};
    fs::path data = dir / "DVData/Res";
    test::HouseScene house;
    std::unique_ptr<ResourceIndex> index;
    BuildCatalog catalog;
    Lot lot;

    explicit House(uint32_t side = 10) : house(test::houseScene(false, side)) {
        test::writeCatalogFiles(data, house.catalog);
        const fs::path game = test::writePackage(data / "Objects/house.package", house.gameResources);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{game}, nullptr);
        catalog = readBuildCatalog(*index, data);
        DbpfPackage package(test::writePackage(dir / "Lots/lot.package", house.lotResources));
        lot = readLot(package);
    }
    LotImposter build(const LotImposterSite& site = {}) const { return buildLotImposterModel(lot, site, *index, catalog); }
    simd_float3 mean(const std::string& texture) const { return meanTextureColour(*index, texture).value(); }
};

const ObjectModel::Part* partOf(const LotImposter& imposter, const std::string& name) {
    for (const ObjectModel::Part& part : imposter.model.parts)
        if (part.partName == name) return &part;
    return nullptr;
}

const RgbaImage& textureOf(const LotImposter& imposter, const std::string& name) {
    for (const auto& [texture, image] : imposter.textures)
        if (texture == name) return image;
    throw std::runtime_error("no texture " + name);
}

// The texel under (u, v), as 0..1 channels and its alpha.
std::array<float, 4> texel(const RgbaImage& image, float u, float v) {
    const int x = std::clamp(static_cast<int>(u * static_cast<float>(image.width)), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(v * static_cast<float>(image.height)), 0, image.height - 1);
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void expectColour(const std::array<float, 4>& got, const simd_float3& want, float alpha, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got[3], alpha, 1.5f / 255);
    EXPECT_NEAR(got[0], want.x * alpha, 2.5f / 255);
    EXPECT_NEAR(got[1], want.y * alpha, 2.5f / 255);
    EXPECT_NEAR(got[2], want.z * alpha, 2.5f / 255);
}

std::array<float, 6> boxOf(const MeshData& mesh) {
    std::array<float, 6> box{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    for (const simd_float3& p : mesh.positions) {
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y), box[2] = std::min(box[2], p.z);
        box[3] = std::max(box[3], p.x), box[4] = std::max(box[4], p.y), box[5] = std::max(box[5], p.z);
    }
    return box;
}

TEST(LotImposterBuild, TheHouseIsItsWallsItsRoofAndItsGroundSeenFromAbove) {
    const House h;
    const LotImposter imposter = h.build();
    std::vector<std::pair<std::string, std::string>> parts;
    for (const ObjectModel::Part& part : imposter.model.parts)
        parts.emplace_back(part.partName, imposter.model.materials.at(part.materialName).type);
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::string>>{{"walls", "ImposterWallMaterial"},
                                                                        {"roofs", "ImposterRoofMaterial"},
                                                                        {"ground", "ImposterTerrainMaterial"}}));

    // The room's walls on tiles 6..8, a storey high, in their covering's colour on the
    // palette, darker on the faces turned from the light (toward low x and y).
    const ObjectModel::Part& walls = *partOf(imposter, "walls");
    const std::array<float, 6> wallBox = boxOf(walls.mesh);
    EXPECT_NEAR(wallBox[0], 6, 0.2f);
    EXPECT_NEAR(wallBox[3], 9, 0.2f);
    EXPECT_NEAR(wallBox[5], 3, 0.2f);
    const RgbaImage& palette = textureOf(imposter, "walls_0");
    const simd_float3 wall = h.mean("demo_wall");
    std::map<std::pair<int, int>, float> shades;  // by the facing: the wall colour's share
    for (size_t v = 0; v < walls.mesh.positions.size(); ++v) {
        const simd_float3 n = walls.mesh.normals[v];
        if (std::fabs(n.z) > 0.1f) continue;
        const std::array<float, 4> c = texel(palette, walls.mesh.uvs[v].x, walls.mesh.uvs[v].y);
        const float share = c[0] / wall.x;
        if (std::fabs(c[1] - wall.y * share) < 2.5f / 255 && std::fabs(c[2] - wall.z * share) < 2.5f / 255)
            shades[{static_cast<int>(std::lround(n.x)), static_cast<int>(std::lround(n.y))}] = share;
    }
    ASSERT_EQ(shades.size(), 4u) << "a face of the covering's colour each way";
    EXPECT_LT((shades[{-1, 0}]), (shades[{1, 0}]));
    EXPECT_LT((shades[{0, -1}]), (shades[{0, 1}]));
    EXPECT_LE((shades[{0, 1}]), 1.0f);

    // The roof over them, and on the roof texture where the view maps its middle.
    const std::array<float, 6> roofBox = boxOf(partOf(imposter, "roofs")->mesh);
    EXPECT_GE(roofBox[2], 2.2f);
    EXPECT_NEAR(roofBox[0], 5.5f, 0.2f);
    const std::string roofTop = h.catalog.roofPatterns.at(test::kHouseRoofPattern).top;
    expectColour(texel(textureOf(imposter, "roofs"), 7.5f / 64, 1 - 7.5f / 64), h.mean(roofTop), 1, "the roof");

    // The ground over the whole lot: its own ground over the neighborhood's, the room's
    // floor opaque, the pond bluer; its light map the neighborhood's light where that shows.
    const ObjectModel::Part& ground = *partOf(imposter, "ground");
    const std::array<float, 6> groundBox = boxOf(ground.mesh);
    EXPECT_EQ((std::array<float, 4>{groundBox[0], groundBox[1], groundBox[3], groundBox[4]}),
              (std::array<float, 4>{0, 0, 10, 10}));
    const RgbaImage& top = textureOf(imposter, "terrain");
    expectColour(texel(top, 0.35f, 0.25f), h.mean("terrain_demo"), 0.8f, "the free ground");
    expectColour(texel(top, 0.75f, 0.75f), h.mean("demo_floor"), 1, "the room's floor");
    const std::array<float, 4> pond = texel(top, 0.1f, 0.85f);
    EXPECT_GT(pond[2], pond[0]) << "the pond";
    const RgbaImage& light = textureOf(imposter, "terrainLmap");
    ASSERT_EQ(light.width, top.width);
    EXPECT_GT(texel(light, 0.35f, 0.25f)[0], texel(light, 0.75f, 0.75f)[0]);
    EXPECT_LT(texel(light, 0.75f, 0.75f)[0], 0.65f);
}

TEST(LotImposterBuild, TheRoadStripIsLeftToTheNeighborhoodAndASmallerPackageStandsInTheLot) {
    // Each road edge, with the lot's facing turning it, trims a cell off one of its sides.
    const House big(30);
    struct Case {
        uint8_t roads, orientation;
        std::array<float, 4> ground;  // x0, y0, x1, y1
    };
    const Case cases[] = {
        {0x0, 0, {0, 0, 30, 30}},  {0x1, 0, {10, 0, 30, 30}}, {0x2, 0, {0, 0, 30, 20}},
        {0x8, 0, {0, 10, 30, 30}}, {0x8, 3, {10, 0, 30, 30}}, {0x5, 1, {0, 10, 30, 20}},
    };
    for (const Case& c : cases) {
        const std::array<float, 6> box = boxOf(partOf(big.build({c.roads, c.orientation, 3, 3}), "ground")->mesh);
        EXPECT_EQ((std::array<float, 4>{box[0], box[1], box[3], box[4]}), c.ground) << int(c.roads) << " " << int(c.orientation);
    }

    // A 10-tile package on a lot of 3 by 3 cells whose low-x side is its road strip: in
    // the middle of the other 2 by 3, its ground reaching over all of them.
    const House small;
    const LotImposter placed = small.build({0x8, 3, 3, 3});
    const std::array<float, 6> walls = boxOf(partOf(placed, "walls")->mesh);
    EXPECT_NEAR(walls[0], 6 + 15, 0.2f);
    EXPECT_NEAR(walls[1], 6 + 10, 0.2f);
    const std::array<float, 6> ground = boxOf(partOf(placed, "ground")->mesh);
    EXPECT_EQ((std::array<float, 4>{ground[0], ground[1], ground[3], ground[4]}), (std::array<float, 4>{10, 0, 30, 30}));
    EXPECT_EQ(ground[2], 0) << "beyond the package, the lot's base";
}

TEST(LotImposterBuild, AnEmptyLotIsItsGroundAlone) {
    const House h;
    Lot empty = test::plainLot(20, 30, 1);
    empty.floorQuarters.assign(empty.floorQuarters.size(), 0);
    const LotImposter imposter = buildLotImposterModel(empty, {}, *h.index, h.catalog);
    ASSERT_EQ(imposter.model.parts.size(), 1u);
    EXPECT_EQ(imposter.model.parts[0].partName, "ground");
    // Nothing of its own on it: the neighborhood's ground, outlined at the rim.
    const RgbaImage& top = textureOf(imposter, "terrain");
    EXPECT_EQ(texel(top, 0.5f, 0.5f)[3], 0);
    EXPECT_GT(texel(top, 0.001f, 0.5f)[3], 0.5f);
}

TEST(LotImposterBuild, ItsResourcesReadBackAsTheNeighborhoodViewReadsThem) {
    const House h;
    const LotImposter imposter = h.build();
    std::vector<test::PackageResource> resources;
    for (SceneResource& r : lotImposterResources(imposter)) resources.push_back({r.key, std::move(r.bytes)});
    const fs::path package = test::writePackage(h.dir / "Lots/N001_Lot1.package", resources);
    const ResourceIndex lotIndex(std::vector<fs::path>{package}, nullptr);

    const ObjectModel read = loadObjectModel(lotIndex, "#0xFFFFFFFF!imposter_cres");
    EXPECT_EQ(read.warnings, std::vector<std::string>{});
    ASSERT_EQ(read.parts.size(), imposter.model.parts.size());
    for (size_t i = 0; i < read.parts.size(); ++i) {
        SCOPED_TRACE(imposter.model.parts[i].partName);
        EXPECT_EQ(read.parts[i].partName, imposter.model.parts[i].partName);
        EXPECT_EQ(read.parts[i].mesh.positions, imposter.model.parts[i].mesh.positions);
        EXPECT_EQ(read.parts[i].mesh.uvs, imposter.model.parts[i].mesh.uvs);
        EXPECT_EQ(read.parts[i].mesh.indices, imposter.model.parts[i].mesh.indices);
        const MaterialDefinition& material = read.materials.at(read.parts[i].materialName);
        EXPECT_EQ(material.type, imposter.model.materials.at(imposter.model.parts[i].materialName).type);
        EXPECT_EQ(material.property("page"), "0");
    }
    // The textures where the view's names for the lot fall back to.
    for (const auto& [name, image] : imposter.textures) {
        const auto found = lotIndex.findByName("N001_Lot1!" + name + "_txtr", type::TXTR);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(loadTextureImage(lotIndex.readEntry(*found), &lotIndex), image) << name;
    }
}

}  // namespace
}  // namespace qvt
