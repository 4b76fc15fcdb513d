// Probes of real frames on small targets: what lands where, in which colour.
#include <gtest/gtest.h>

#include <cstdio>

#include "render/renderer.h"
#include "tests/render/probe_support.h"
#include "scene/txtr.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::pixel;
using test::Rgba;

const simd_float4 kClear{0, 0, 0, 1};

RgbaImage render(Renderer& r, int size = 32, float world = 1) {
    return r.renderToImage(size, size, test::orthoCamera(0, 0, world), kClear);
}

TEST(RendererProbe, RowZeroIsTheTopAndAWindowOfItsOwnIsMade) {
    auto r = test::offscreenRenderer();
    EXPECT_EQ(r->driverName(), "opengl");
    // The top-left quarter of the world square (y up) in red.
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0.5f, 0.5f, 1, 0, "red")}, {{"red", test::flat("1,0,0")}}),
                               test::emptyIndex(), false),
                   {});
    const RgbaImage image = render(*r);
    ASSERT_EQ(image.width, 32);
    EXPECT_EQ(pixel(image, 2, 2), (Rgba{255, 0, 0, 255})) << "the top-left";
    EXPECT_EQ(pixel(image, 29, 29), (Rgba{0, 0, 0, 255})) << "the bottom-right is the clear colour";
    EXPECT_EQ(pixel(image, 2, 29), (Rgba{0, 0, 0, 255}));
}

TEST(RendererProbe, BackFacesAreCulledUnlessTheMaterialSaysNone) {
    auto r = test::offscreenRenderer();
    ObjectModel::Part front = test::quadPart(0, 0, 0.5f, 1, 0, "grey");
    ObjectModel::Part back = test::quadPart(0.5f, 0, 1, 1, 0, "grey");
    back.mesh.indices = {0, 2, 1, 0, 3, 2};  // clockwise seen from the camera
    ObjectModel::Part twoSided = test::quadPart(0.5f, 0, 1, 0.5f, 0.5f, "both");
    twoSided.mesh.indices = {0, 2, 1, 0, 3, 2};
    r->addInstance(r->addModel(test::modelOf({front, back, twoSided},
                                             {{"grey", test::flat("0.5,0.5,0.5")},
                                              {"both", test::flat("0,1,0", {{"stdMatCullMode", "none"}})}}),
                               test::emptyIndex(), false),
                   {});
    const RgbaImage image = render(*r);
    EXPECT_TRUE(test::near(pixel(image, 8, 16), {128, 128, 128, 255}, 1)) << test::text(pixel(image, 8, 16));
    EXPECT_EQ(pixel(image, 24, 4), (Rgba{0, 0, 0, 255})) << "the clockwise quad is culled";
    EXPECT_EQ(pixel(image, 24, 28), (Rgba{0, 255, 0, 255})) << "without culling it shows";
}

TEST(RendererProbe, TheNearerSurfaceWinsWhateverTheOrder) {
    auto r = test::offscreenRenderer();
    const std::map<std::string, MaterialDefinition> m{{"red", test::flat("1,0,0")}, {"green", test::flat("0,1,0")}};
    // The near red one first, then the far green one over the whole square.
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 0.5f, 1, 1, "red"), test::quadPart(0, 0, 1, 1, -1, "green")}, m),
                               test::emptyIndex(), false),
                   {});
    const RgbaImage image = render(*r);
    EXPECT_EQ(pixel(image, 8, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 24, 16), (Rgba{0, 255, 0, 255}));
}

TEST(RendererProbe, TheFiveBlendsWithinTwo) {
    const float D[3] = {0.2f, 0.4f, 0.6f}, S[3] = {0.5f, 0.25f, 0.1f}, a = 0.5f;
    struct Case {
        const char* mode;
        float (*blend)(float s, float d, float a);
    } const cases[] = {
        {"blend", [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {"additive", [](float s, float d, float a) { return s * a + d; }},
        {"addNoSrcAlphaScale", [](float s, float d, float) { return s + d; }},
        {"premultiplied", [](float s, float d, float a) { return s + d * (1 - a); }},
        {"multiply", [](float s, float d, float a) { return d * s + d * (1 - a); }},
    };
    auto r = test::offscreenRenderer();
    std::vector<ObjectModel::Part> parts{test::quadPart(0, 0, 1, 1, -1, "under")};
    std::map<std::string, MaterialDefinition> materials{{"under", test::flat("0.2,0.4,0.6")}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = static_cast<float>(i) / 5;
        const std::string name = std::string("over_") + cases[i].mode;
        parts.push_back(test::quadPart(x, 0, x + 0.2f, 1, 0, name));
        materials[name] = test::flat("0.5,0.25,0.1", {{"stdMatAlphaBlendMode", cases[i].mode}, {"stdMatAlphaMultiplier", "0.5"}});
    }
    r->addInstance(r->addModel(test::modelOf(parts, materials), test::emptyIndex(), false), {});
    const RgbaImage image = r->renderToImage(40, 8, test::orthoCamera(0, 0, 1), kClear);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgba got = pixel(image, static_cast<int>(i) * 8 + 4, 4);
        const auto channel = [&](int c) {
            return static_cast<int>(std::lround(std::min(1.0f, cases[i].blend(S[c], D[c], a)) * 255));
        };
        const Rgba want{channel(0), channel(1), channel(2), got.a};
        EXPECT_TRUE(test::near(got, want, 2)) << cases[i].mode << ": " << test::text(got) << " for " << test::text(want);
    }
}

// A mirror over the left half tilted to look sideways at a red square that stands on edge
// to its right: the square shows only in the mirror.
TEST(RendererProbe, AMirrorShowsWhatStandsBeforeIt) {
    auto r = test::offscreenRenderer();
    ObjectModel::Part glass = test::quadPart(0, 0, 0.5f, 1, 0, "glass");
    for (simd_float3& p : glass.mesh.positions) p.z = -(p.x - 0.25f);
    glass.mesh.normals.assign(4, {0.7071f, 0, 0.7071f});
    const int mirror = r->addModel(test::modelOf({glass}, {{"glass", test::material("SimpleMirrorReflection", {})}}),
                                   test::emptyIndex(), false);
    ObjectModel::Part square = test::quadPart(0, 0, 0, 0, 0, "red");
    square.mesh.positions = {{0.75f, 0.3f, -0.2f}, {0.75f, 0.3f, 0.2f}, {0.75f, 0.7f, 0.2f}, {0.75f, 0.7f, -0.2f}};
    square.mesh.normals.assign(4, {-1, 0, 0});  // facing the mirror; its back is culled
    const int red = r->addModel(test::modelOf({square}, {{"red", test::flat("1,0,0")}}), test::emptyIndex(), false);
    r->addInstance(mirror, {});
    r->addInstance(red, {});
    r->setCameraPosition({0.5f, 0.5f, 10, 1});
    testing::internal::CaptureStderr();
    const RgbaImage image = render(*r);
    render(*r);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pixel(image, 24, 16), (Rgba{0, 0, 0, 255})) << "the square itself, edge on";
    EXPECT_EQ(pixel(image, 8, 16), (Rgba{255, 0, 0, 255})) << "its reflection: " << test::text(pixel(image, 8, 16));
    EXPECT_EQ(pixel(image, 8, 2), (Rgba{0, 0, 0, 255})) << "the mirror above the square's reflection";
    simd_float4 centre, normal;
    ASSERT_TRUE(r->mirrorPlane(centre, normal));
    EXPECT_NEAR(centre.x, 0.25f, 1e-5);
    EXPECT_NEAR(normal.z, 0.7071f, 1e-3);
    const std::string line = "quolvet: mirror size world 0.50 x 1.00 x 0.50 at (0.25, 0.50, 0.00)\n";
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find("mirror size world", errors.find(line) + line.size()), std::string::npos) << "once: " << errors;
}

TEST(RendererProbe, APartsOwnBaseTextureTakesItsLayersOverItInOrder) {
    // A mark over the left half, and a layer no package has.
    Txtr mark;
    mark.format = TextureFormat::rgba8;
    mark.width = mark.height = 8;
    mark.levels.emplace_back();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::array<uint8_t, 4> texel = x < 4 ? std::array<uint8_t, 4>{0, 0, 255, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
            mark.levels[0].bytes.insert(mark.levels[0].bytes.end(), texel.begin(), texel.end());
        }
    const test::MemoryIndex game({test::plainTexture("skin", 16, 16, {200, 150, 100, 255}),
                                  test::plainTexture("material", 4, 4, {255, 0, 0, 255}),
                                  {test::namedKey(type::TXTR, "mark_txtr"), writeTxtr(mark)}});
    auto r = test::offscreenRenderer();
    ObjectModel::Part part = test::quadPart(0, 0, 1, 1, 0, "skin");
    part.baseTextureOverride = "skin_txtr";
    part.compositeTextures = {"mark_txtr", "missing_txtr"};
    ObjectModel::Part plain = test::quadPart(0, 0, 1, 1, 0, "skin");
    plain.baseTextureOverride = "skin_txtr";
    const auto materials = std::map<std::string, MaterialDefinition>{
        {"skin", test::flat("1,1,1", {{"stdMatBaseTextureName", "material"}})}};
    testing::internal::CaptureStderr();
    const int composed = r->addModel(test::modelOf({part}, materials), *game.index, false);
    r->addModel(test::modelOf({part}, materials), *game.index, false);
    const int own = r->addModel(test::modelOf({plain}, materials), *game.index, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: texture missing_txtr: not found\n")
        << "once, and the composite is made once";
    const int instance = r->addInstance(composed, {});
    RgbaImage image = render(*r);
    EXPECT_EQ(pixel(image, 6, 16), (Rgba{0, 0, 255, 255})) << "the mark over the skin";
    EXPECT_EQ(pixel(image, 26, 16), (Rgba{200, 150, 100, 255})) << "the skin, not the material's texture";
    r->setInstanceModel(instance, own);
    image = render(*r);
    EXPECT_EQ(pixel(image, 6, 16), (Rgba{200, 150, 100, 255})) << "without layers the skin alone";
}

TEST(RendererProbe, ACensorBoxMakesAMosaicOfAtMostEightByEightBlocks) {
    auto r = test::offscreenRenderer();
    RgbaImage checker{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = ((x + y) % 2) ? 255 : 0;
            checker.pixels.insert(checker.pixels.end(), {v, uint8_t(x * 4), uint8_t(y * 4), 255});
        }
    r->setNamedTexture("checker_txtr", checker);
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 1, 1, 0, "checker")},
                                             {{"checker", test::flat("1,1,1", {{"stdMatBaseTextureName", "checker"}})}}),
                               test::emptyIndex(), false),
                   {});
    const auto distinct = [](const RgbaImage& image) {
        int blocksVarying = 0;
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                const Rgba first = pixel(image, bx * 8, by * 8);
                for (int i = 0; i < 64; ++i)
                    if (!(pixel(image, bx * 8 + i % 8, by * 8 + i / 8) == first)) {
                        ++blocksVarying;
                        break;
                    }
            }
        return blocksVarying;
    };
    EXPECT_EQ(distinct(render(*r, 64)), 64) << "uncensored, every block varies";
    r->setCensorBoxes({{{0, 0, -0.1f, 0}, {1, 1, 0.1f, 0}}});
    const RgbaImage censored = render(*r, 64);
    EXPECT_EQ(r->censorCount(), 1);
    EXPECT_EQ(distinct(censored), 0) << "each 8 × 8 block is one colour";
    EXPECT_NE(pixel(censored, 0, 0), pixel(censored, 63, 63)) << "the mosaic is of the picture";
}

TEST(RendererProbe, AShadowFallsOnTheFloorAlongTheLight) {
    auto r = test::offscreenRenderer();
    LightSet bright;
    bright.ambient = {1, 1, 1, 0};
    r->setLightSets({bright});
    const int floor = r->addModel(
        test::modelOf({test::quadPart(0, 0, 4, 4, 0, "floor")},
                      {{"floor", test::material("StandardMaterial", {{"stdMatDiffCoef", "0.8,0.8,0.8"}})}}),
        test::emptyIndex(), false);
    const int caster = r->addModel(test::modelOf({test::quadPart(-0.3f, -0.3f, 0.3f, 0.3f, 1, "")}), test::emptyIndex(), false);
    r->addInstance(floor, {});
    simd_float4x4 at;
    at.columns[3] = {1.5f, 2, 0, 1};
    const int body = r->addInstance(caster, at);
    ShadowDraw shadow;
    shadow.instance = body;
    shadow.position = {1.5f, 2, 0};
    shadow.lightDirection = {1, 0, -1};
    shadow.colour = {0.3f, 0.3f, 0.3f};
    r->setShadows({shadow});
    const RgbaImage image = render(*r, 64, 4);
    EXPECT_EQ(r->shadowCount(), 1);
    const Rgba lit = pixel(image, 56, 8), under = pixel(image, 40, 32);
    EXPECT_TRUE(test::near(lit, {204, 204, 204, 255}, 1)) << test::text(lit);
    EXPECT_LT(under.r, 110) << "a metre along the light from the square a metre up: " << test::text(under);
    EXPECT_TRUE(test::near(pixel(image, 24, 32), {204, 204, 204, 255}, 1)) << "the caster itself is grey and unlit";

    std::vector<ShadowDraw> many(17, shadow);
    many[0].instance = 99;  // no such instance: uses no cell
    r->setShadows(many);
    render(*r, 64, 4);
    EXPECT_EQ(r->shadowCount(), 16) << "the seventeenth caster is not drawn";
}

TEST(RendererProbe, APictureFitsTheWindowOnBarsTransparentShownAndOpaqueSaved) {
    auto r = test::offscreenRenderer(64, 36);
    const RgbaImage picture = test::solidImage(4, 3, {200, 100, 50, 255});
    ASSERT_TRUE(r->presentImage(picture));
    const RgbaImage shown = r->shownFrame();
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 36);
    // 4:3 at a height of 36 is 48 wide: bars of 8 on either side.
    EXPECT_EQ(pixel(shown, 3, 18), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(shown, 60, 18), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(shown, 32, 18), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(pixel(shown, 9, 18), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(pixel(shown, 7, 18), (Rgba{0, 0, 0, 0}));

    const test::TempDir dir;
    ASSERT_TRUE(r->saveImageFrame(dir / "frame.png", picture));
    const auto saved = test::readPng(dir / "frame.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(pixel(*saved, 3, 18), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(*saved, 32, 18), (Rgba{200, 100, 50, 255}));
}

TEST(RendererProbe, AMissingShaderThrowsItsPathAndAnEmptySizeRendersNothing) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const test::TempDir dir;
    try {
        Renderer broken(dir.path(), 16, 16);
        ADD_FAILURE() << "no shaders, yet a renderer";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), (dir / "lot.vert.glsl").string());
    }
    auto r = test::offscreenRenderer();
    EXPECT_TRUE(r->renderToImage(0, 16, {}, kClear).pixels.empty());
}

// A texture larger than the device takes is refused with the size asked for.
TEST(RendererProbe, ATextureTooLargeNamesItsSize) {
    auto r = test::offscreenRenderer();
    const RgbaImage wide{100000, 1, std::vector<uint8_t>(400000, 255)};
    try {
        r->setLightMap(wide);
        ADD_FAILURE() << "a light map of 100000 by 1 was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("GPU texture of 100000 by 1: texture size (at most "))
            << error.what();
    }
}

}  // namespace
}  // namespace qvt
