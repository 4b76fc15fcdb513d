// A whole scene built in code through the screenshot and the offscreen render, compared
// with the expected pictures of tests/render/expected region by region. tools/remake-images
// writes them anew from this build's frames; each run leaves its own frames in the
// temporary folder "qvt-rendered-scene" to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "lot/effects/effect_system.h"
#include "render/renderer.h"
#include "scene/matrix.h"
#include "tests/render/probe_support.h"
#include "tests/support/effect_builders.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The size divides evenly into the comparison's regions of 20 × 15 pixels: 16 across and 12 down.
// The expected pictures have this size too, so a change here calls for new ones.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A box of outward faces, counter-clockwise seen from outside.
ObjectModel::Part boxPart(simd_float3 lo, simd_float3 hi, std::string material) {
    ObjectModel::Part p;
    p.partName = "box";
    p.materialName = std::move(material);
    // Corners go counter-clockwise as seen along -n, so that (b - a) × (c - a) points the same way
    // as n. Every face has four vertices of its own, because a corner shared by three faces could
    // hold only one normal: a box comes to 24 vertices and 36 indices.
    const auto face = [&](simd_float3 a, simd_float3 b, simd_float3 c, simd_float3 d, simd_float3 n) {
        // Taken before the corners are pushed. For the third face it is 8, which gives the
        // triangles 8, 9, 10 and 8, 10, 11.
        const uint32_t first = static_cast<uint32_t>(p.mesh.positions.size());
        for (const simd_float3& v : {a, b, c, d}) {
            p.mesh.positions.push_back(v);
            p.mesh.normals.push_back(n);
        }
        p.mesh.uvs.insert(p.mesh.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        p.mesh.indices.insert(p.mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    face({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
    face({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, {0, 0, -1});
    face({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
    face({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0});
    face({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0});
    face({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {-1, 0, 0});
    return p;
}

RgbaImage sparkImage() {
    RgbaImage image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Distance from the centre of the image in units of 8 pixels. At (7, 7) it is about
            // 0.09, giving an alpha of 232; at the corner (0, 0) it is about 1.33, and the max
            // keeps the negative result from being cast to an unsigned byte.
            const float d = std::hypot(x - 7.5f, y - 7.5f) / 8;
            const uint8_t a = static_cast<uint8_t>(255 * std::max(0.0f, 1 - d));
            image.pixels.insert(image.pixels.end(), {255, 220, 120, a});
        }
    return image;
}

RgbaImage floorImage() {
    RgbaImage image{32, 32, {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Squares of 8 pixels, four to a side: (0, 0) is dark, (8, 0) light and (8, 8) dark
            // again.
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            image.pixels.insert(image.pixels.end(), {uint8_t(dark ? 205 : 230), uint8_t(dark ? 195 : 215), uint8_t(dark ? 170 : 185), 255});
        }
    return image;
}

// The picture shared by the first two tests. Each builds its own, so nothing one test does to the
// renderer reaches the other. The constructor leaves everything set but draws no frame; the tests
// do that through the screenshot or the offscreen render.
struct Scene {
    std::unique_ptr<Renderer> r = test::offscreenRenderer(kWidth, kHeight);
    RenderCamera camera = test::lookAtCamera({3, -3.5f, 4.5f}, {3, 2.5f, 0.6f}, float(kWidth) / kHeight);

    Scene() {
        using test::flat;
        using test::material;
        LightSet set;
        set.ambient = {0.35f, 0.35f, 0.4f, 0};
        DirectionalLight sun;
        sun.direction = {0.31f, -0.51f, 0.8f, 0};
        sun.color = {0.7f, 0.7f, 0.6f, 0};
        set.directionalLights = {sun};
        // The same set goes in both places, so the lighting doesn't depend on which of them is
        // used.
        r->setLightSets({set, set});
        // Registered with the suffix, while the floor's material below names plain "tiles". Rename
        // both together.
        r->setNamedTexture("tiles_txtr", floorImage());

        // Adds a model with a single instance moved to `at`, and returns the instance's index, not
        // the model's; the shadow below needs the former.
        const auto add = [&](ObjectModel model, simd_float3 at = {}) {
            simd_float4x4 m;
            m.columns[3] = {at.x, at.y, at.z, 1};
            return r->addInstance(r->addModel(model, test::emptyIndex(), false), m);
        };
        add(test::modelOf({test::quadPart(0, 0, 6, 6, 0, "tiles")},
                          {{"tiles", material("StandardMaterial", {{"stdMatBaseTextureName", "tiles"}})}}));
        // The quad's size doesn't matter, since its positions and normals are replaced at once;
        // the rest of the part is kept. The new corners stand upright at y = 5.5 and are wound to
        // face -y, towards the camera at y = -3.5.
        ObjectModel::Part glass = test::quadPart(0, 0, 0, 0, 0, "mirror");
        glass.mesh.positions = {{1, 5.5f, 0.3f}, {3, 5.5f, 0.3f}, {3, 5.5f, 2.3f}, {1, 5.5f, 2.3f}};
        glass.mesh.normals.assign(4, {0, -1, 0});
        add(test::modelOf({glass, boxPart({0.9f, 5.5f, 0.2f}, {3.1f, 5.7f, 0.3f}, "frame")},
                          {{"mirror", material("SimpleMirrorReflection", {})},
                           {"frame", material("StandardMaterial", {{"stdMatDiffCoef", "0.4,0.3,0.2"}})}}));
        // Modelled around its own origin and moved by its instance, unlike the other boxes, whose
        // corners are already scene coordinates.
        const int caster = add(test::modelOf({boxPart({-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1.2f}, "red")},
                                             {{"red", material("StandardMaterial", {{"stdMatDiffCoef", "0.9,0.2,0.15"}})}}),
                               {4, 2, 0});
        add(test::modelOf({boxPart({1.5f, 2, 0}, {2.5f, 3, 1}, "glass")},
                          {{"glass", material("StandardMaterial", {{"stdMatDiffCoef", "0.2,0.5,1"},
                                                                   {"stdMatAlphaBlendMode", "blend"},
                                                                   {"stdMatAlphaMultiplier", "0.5"}})}}));
        add(test::modelOf({boxPart({4.7f, 3.7f, 0}, {5.3f, 4.3f, 0.8f}, "green")},
                          {{"green", flat("0.1,0.8,0.2")}}));

        ShadowDraw shadow;
        shadow.instance = caster;
        // Must equal the caster's translation above.
        shadow.position = {4, 2, 0};
        // The sun's direction with its signs turned, so that it points down. Followed from the
        // middle of the caster's top, (4, 2, 1.2), it meets the floor at about (3.54, 2.77).
        shadow.lightDirection = {-0.31f, 0.51f, -0.8f};
        shadow.outside = true;
        shadow.colour = {0.45f, 0.45f, 0.55f};
        r->setShadows({shadow});
        // The same two corners as the green box, which stands at the origin's transform; move one
        // and the other must follow.
        r->setCensorBoxes({{{4.7f, 3.7f, 0, 0}, {5.3f, 4.3f, 0.8f, 0}}});

        r->addEffectIcon("spark", sparkImage());
        static const char* const kSpark = "spark";
        std::vector<fx::EffectDraw> draws;
        // One turn of a spiral around the red box's axis: 12 steps of 0.52 make 6.24, just short
        // of 2π. It climbs from z = 1.5, a little above the box's top at 1.2, to 2.38.
        for (int i = 0; i < 12; ++i) {
            fx::EffectDraw d;
            d.position = {4 + 0.35f * std::cos(i * 0.52f), 2 + 0.35f * std::sin(i * 0.52f), 1.5f + 0.08f * i};
            d.size = d.height = 0.35f;
            d.shape = kSpark;
            d.drawType = 4;  // additive
            // Draws 0 to 5 form group 0 and 6 to 11 group 1, both with the same centre.
            d.group = i / 6;
            d.groupCentre = {4, 2, 1.6f};
            draws.push_back(d);
        }
        r->setEffectDraws(draws, &test::emptyIndex());

        // Alpha 0 everywhere leaves the scene visible except under the bar drawn next, which
        // covers x 8 to 87 and y 8 to 27.
        RgbaImage overlay{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 0)};
        for (int y = 8; y < 28; ++y)
            for (int x = 8; x < 88; ++x) {
                // Four bytes a pixel, row by row: the bar's first pixel, (8, 8), starts at byte (8
                // * 320 + 8) * 4 = 10272.
                uint8_t* p = &overlay.pixels[(size_t(y) * kWidth + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = 180;
            }
        r->setOverlayImage(overlay, 0, 0, kWidth, kHeight);
        // The eye given to lookAtCamera above, repeated because the position is set apart from the
        // view matrix. The two must agree.
        r->setCameraPosition({3, -3.5f, 4.5f, 1});
        r->setViewMatrix(camera.view);
    }
};

// Regions of 20 × 15 pixels: each channel's mean difference at most 3, and at most a
// twentieth of a region's pixels more than 24 apart.
void expectLike(const RgbaImage& actual, const std::string& name) {
    // An empty list means the pictures match. Each fault is a failure that doesn't stop the test,
    // so one run reports them all and the checks after this call still happen.
    const std::vector<std::string> faults =
        test::compareWithExpected(actual, test::sourceFolder("tests/render/expected"), name, "qvt-rendered-scene");
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(RenderedScene, TheScreenshotShowsTheSceneWithItsOverlay) {
    Scene scene;
    // A folder of its own: the shared one of the actual images may be written by another
    // run at the same time.
    const test::TempDir folder;
    const fs::path shot = folder / "mirror_shot.png";
    // Keeps what is written to stderr while saving out of the test's output; the captured text is
    // dropped.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(scene.r->saveScreenshot(shot, test::viewProjectionOf(scene.camera)));
    testing::internal::GetCapturedStderr();
    // The counts match what Scene handed over: the twelve sparks count singly, not as their two
    // groups.
    EXPECT_EQ(scene.r->shadowCount(), 1);
    EXPECT_EQ(scene.r->censorCount(), 1);
    EXPECT_EQ(scene.r->effectDrawCount(), 12);
    const auto image = test::readPng(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(test::pixel(*image, 0, 0).a, 255) << "screenshots are opaque";
    expectLike(*image, "scene_screenshot.png");
    // The reflection's name is fixed and not derived from the screenshot's, so two such
    // screenshots in one folder would share it.
    const auto reflection = test::readPng(folder / "frame_reflection.png");
    ASSERT_TRUE(reflection) << "a path with \"mirror\" writes the reflection beside it";
    expectLike(*reflection, "scene_reflection.png");
}

TEST(RenderedScene, TheOffscreenRenderHasNoOverlayAndItsOwnClearColour) {
    Scene scene;
    testing::internal::CaptureStderr();
    const RgbaImage image = scene.r->renderToImage(kWidth, kHeight, scene.camera, {0.1f, 0.1f, 0.15f, 1});
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(image.width, kWidth);
    expectLike(image, "scene_offscreen.png");
    // The overlay's bar at the top-left is in the screenshot only.
    EXPECT_LT(test::pixel(image, 20, 16).r, 100);
}

// The effects runtime's draws as the renderer gets them: white steam rising from a point
// above a dark floor, a ring of orange sparks added on top, and a flat decal under them.
TEST(RenderedScene, AnEffectsParticlesRiseAboveItsPlacement) {
    using namespace fx;
    EffectLibrary lib;
    ParticleDesc steam = test::steadyParticles(40, 1.5f);
    steam.emitter.box1 = {{-0.1f, -0.1f, 1}, {0.1f, 0.1f, 1}};
    steam.emitter.range3 = {0.6f, 0.8f};
    steam.curve1.values = {0.15f, 0.45f};
    steam.alphaCurve.values = {0.8f, 0};
    ParticleDesc sparks = test::burstParticles(12, 2, 10);
    // Added to the flags that burstParticles has already set, which stay.
    sparks.flags |= 0x40;  // outward from where each is born
    sparks.emitter.box2 = {{-0.4f, -0.4f, 0}, {0.4f, 0.4f, 0}};
    sparks.emitter.range3 = {0.3f, 0.3f};
    sparks.curve1.values = {0.12f};
    sparks.vectorCurve1.values = {{1, 0.5f, 0.1f}};
    sparks.drawType = 4;  // additive
    DecalDesc scorch = test::decalOf(0);
    scorch.sizeCurve.values = {1.2f};
    scorch.colorCurve.values = {{0.1f, 0.1f, 0.1f}};
    scorch.alphaCurve.values = {0.8f};
    // The components below refer to these by position: particles 0 is the steam, 1 the sparks.
    // Reordering the list would swap their offsets.
    lib.particles = {steam, sparks};
    lib.decals = {scorch};
    EffectComponent raised = test::componentOf(kind::Particles, 0);
    raised.offset = {0, 0, 0.5f};
    EffectComponent ring = test::componentOf(kind::Particles, 1);
    ring.offset = {0, 0, 0.3f};
    test::addEffect(lib, "steam", {test::componentOf(kind::Decal, 0), raised, ring});
    EffectSystem system(lib, 1);
    EffectTransform at;
    at.position = {3, 3, 0};
    // Without a running effect there would be nothing to collect, so the test stops here.
    ASSERT_NE(system.start("steam", at, false), kNoEffect);
    // Fixed steps, 45 of 1/30 or 1.5 in all, keep the state independent of how fast the test runs.
    for (int frame = 0; frame < 45; ++frame) system.update(1.0f / 30);
    std::vector<EffectDraw> draws;
    system.collectDraws(draws);
    // Stops before a nearly empty system is rendered and compared.
    ASSERT_GT(draws.size(), 40u);

    auto r = test::offscreenRenderer(kWidth, kHeight);
    LightSet set;
    set.ambient = {0.6f, 0.6f, 0.6f, 0};
    r->setLightSets({set, set});
    simd_float4x4 identity;
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 6, 6, 0, "floor")}, {{"floor", test::flat("0.15,0.15,0.2")}}),
                               test::emptyIndex(), false),
                   identity);
    // The only link between the two halves of the test: the system is not updated again, so the
    // picture shows this one moment.
    r->setEffectDraws(draws, &test::emptyIndex());
    const RenderCamera camera = test::lookAtCamera({3, -2, 2.5f}, {3, 3, 1.2f}, float(kWidth) / kHeight);
    r->setCameraPosition({3, -2, 2.5f, 1});
    r->setViewMatrix(camera.view);
    testing::internal::CaptureStderr();
    const RgbaImage image = r->renderToImage(kWidth, kHeight, camera, {0.05f, 0.05f, 0.08f, 1});
    testing::internal::GetCapturedStderr();
    expectLike(image, "effect_particles.png");

    // The column above the effect is light; the floor beside it stays dark.
    const auto project = [&](simd_float3 p) {
        // Dividing by w gives -1 to 1 across the picture, which is then scaled to pixels; y is
        // turned over because clip space points up and image rows run down. An x of 0 becomes
        // column 160, a y of 0.5 row 45. Nothing is clamped, so a point must be in view.
        const simd_float4 clip = m4::apply(test::viewProjectionOf(camera), {p.x, p.y, p.z, 1});
        return std::pair<int, int>{static_cast<int>((clip.x / clip.w + 1) / 2 * kWidth),
                                   static_cast<int>((1 - clip.y / clip.w) / 2 * kHeight)};
    };
    // Straight above the placement at (3, 3, 0). The second point is at the same y but 2.5 to the
    // side, still on the floor, which ends at x = 6.
    const auto [cx, cy] = project({3, 3, 1.1f});
    const auto [fx, fy] = project({5.5f, 3, 0});
    // Compares two pixels of the same frame, so it holds the steam to being brighter even when the
    // expected picture is made anew.
    EXPECT_GT(test::pixel(image, cx, cy).r, test::pixel(image, fx, fy).r + 60);
}

}  // namespace
}  // namespace qvt
