// Probes of real frames on small targets: what lands where, in which colour.
#include <gtest/gtest.h>

#include <cstdio>

#include "render/renderer.h"
#include "tests/render/probe_support.h"
#include "scene/txtr.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/house_scene.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::pixel;
using test::Rgba;

// Opaque black. Where a quad is culled, hidden or absent, the tests read this colour back as {0,
// 0, 0, 255}, so no quad meant to be seen is drawn black over a black view.
const simd_float4 kClear{0, 0, 0, 1};

// The view is a square of the world from (0, 0) to (world, world) with y up, so a pixel (px, py)
// looks at x = (px + 0.5) / size * world and y = world - (py + 0.5) / size * world. At the
// defaults pixel (8, 16) is about (0.27, 0.48); the shadow tests use 64 pixels for 4 units, 16 to
// the unit.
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
    // The quad covers x below 0.5 and y above 0.5. Pixel (2, 2) is about (0.08, 0.92), inside it,
    // while (2, 29) is about (0.08, 0.08), below it. An image returned bottom row first would swap
    // the two.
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
    // Swapping two corners of each triangle keeps the area covered and turns only the facing. The
    // grey quad and this one are otherwise alike, so a difference in the picture comes from the
    // winding.
    back.mesh.indices = {0, 2, 1, 0, 3, 2};  // clockwise seen from the camera
    // It covers the lower half of the right side, above the culled quad at z = 0.5. The upper half
    // is left to the culled quad alone, so one column can be probed for both: row 4 where nothing
    // may show, row 28 where this one must.
    ObjectModel::Part twoSided = test::quadPart(0.5f, 0, 1, 0.5f, 0.5f, "both");
    twoSided.mesh.indices = {0, 2, 1, 0, 3, 2};
    r->addInstance(r->addModel(test::modelOf({front, back, twoSided},
                                             {{"grey", test::flat("0.5,0.5,0.5")},
                                              {"both", test::flat("0,1,0", {{"stdMatCullMode", "none"}})}}),
                               test::emptyIndex(), false),
                   {});
    const RgbaImage image = render(*r);
    // 0.5 * 255 is 127.5, which may round to 127 or 128, hence the tolerance of 1. The full and
    // zero channels below have no such doubt and are compared exactly.
    EXPECT_TRUE(test::near(pixel(image, 8, 16), {128, 128, 128, 255}, 1)) << test::text(pixel(image, 8, 16));
    EXPECT_EQ(pixel(image, 24, 4), (Rgba{0, 0, 0, 255})) << "the clockwise quad is culled";
    EXPECT_EQ(pixel(image, 24, 28), (Rgba{0, 255, 0, 255})) << "without culling it shows";
}

// Opaque meshes are drawn nearest first, so what they hide is never written; the picture
// is the one of their order.
TEST(RendererProbe, TheNearerOpaqueMeshDrawsFirstAndWhatItHidesIsNotWritten) {
    // Red at z = 0 is added before green at z = 1, so the order of adding is the reverse of the
    // order by distance. Both quads fill the view, which makes each write countable as a whole
    // frame of pixels.
    auto r = test::offscreenRenderer();
    for (const auto& [z, colour] : {std::pair{0.0f, "red"}, {1.0f, "green"}})
        r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 1, 1, z, colour)},
                                                 {{"red", test::flat("1,0,0")}, {"green", test::flat("0,1,0")}}),
                                   test::emptyIndex(), false),
                       {});
    // Seen from z = 10, green is 9 away and red 10. This sets which mesh is nearer; the camera
    // handed to renderToImage is a separate value.
    r->setCameraPosition({0.5f, 0.5f, 10, 1});
    ASSERT_TRUE(r->countFragments(true));
    const RgbaImage nearFirst = render(*r);
    // Taken as a copy before the second render, so the counts of the two frames can be set side by
    // side.
    const std::vector<uint64_t> written = r->countedFragments();
    r->setNearFirst(false);
    const RgbaImage inOrder = render(*r);
    const std::vector<uint64_t> writtenInOrder = r->countedFragments();
    // back() on an empty vector is undefined, so both lists are asserted to hold something before
    // their last entries are read.
    ASSERT_FALSE(written.empty());
    ASSERT_FALSE(writtenInOrder.empty());
    // Nearest first, green writes 32 * 32 = 1024 pixels and red behind it fails the depth test at
    // each one. In the order of adding, red writes 1024 and green then covers them with 1024 more,
    // 2048 in all.
    EXPECT_EQ(written.back(), 32u * 32u);
    EXPECT_EQ(writtenInOrder.back(), 2u * 32u * 32u);
    EXPECT_EQ(pixel(nearFirst, 16, 16), (Rgba{0, 255, 0, 255}));
    // The order may change the work but not the result, so the pixels have to match byte for byte,
    // with no tolerance.
    EXPECT_EQ(nearFirst.pixels, inOrder.pixels);
}

TEST(RendererProbe, TheNearerSurfaceWinsWhateverTheOrder) {
    auto r = test::offscreenRenderer();
    const std::map<std::string, MaterialDefinition> m{{"red", test::flat("1,0,0")}, {"green", test::flat("0,1,0")}};
    // The near red one first, then the far green one over the whole square.
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 0.5f, 1, 1, "red"), test::quadPart(0, 0, 1, 1, -1, "green")}, m),
                               test::emptyIndex(), false),
                   {});
    const RgbaImage image = render(*r);
    // At column 8, x is about 0.27 and both quads lie there, red at z = 1 over green at z = -1. At
    // column 24, x is about 0.77, past red's edge at 0.5, and green alone is left.
    EXPECT_EQ(pixel(image, 8, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 24, 16), (Rgba{0, 255, 0, 255}));
}

TEST(RendererProbe, TheFiveBlendsWithinTwo) {
    // The colour underneath, the colour drawn over it and its alpha. They repeat the strings given
    // to the materials below (\"0.2,0.4,0.6\", \"0.5,0.25,0.1\" and \"0.5\"), so a change to one
    // has to be made in both places.
    const float D[3] = {0.2f, 0.4f, 0.6f}, S[3] = {0.5f, 0.25f, 0.1f}, a = 0.5f;
    struct Case {
        const char* mode;
        // The expected result for one channel from source s, destination d and alpha a, all from 0
        // to 1. For red, s = 0.5 and d = 0.2, \"blend\" gives 0.25 + 0.1 = 0.35, \"additive\"
        // 0.45, \"addNoSrcAlphaScale\" 0.7, \"premultiplied\" 0.6 and \"multiply\" 0.1 + 0.1 =
        // 0.2.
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
        // Each mode gets an upright strip a fifth of the view wide, at z = 0 over the opaque quad
        // at z = -1. The divisor 5 and the width 0.2 go with the number of cases; another case
        // would need both changed, and the image width too.
        const float x = static_cast<float>(i) / 5;
        const std::string name = std::string("over_") + cases[i].mode;
        parts.push_back(test::quadPart(x, 0, x + 0.2f, 1, 0, name));
        materials[name] = test::flat("0.5,0.25,0.1", {{"stdMatAlphaBlendMode", cases[i].mode}, {"stdMatAlphaMultiplier", "0.5"}});
    }
    r->addInstance(r->addModel(test::modelOf(parts, materials), test::emptyIndex(), false), {});
    // Forty pixels for five strips make 8 columns a strip, so the probe at i * 8 + 4 falls near
    // the middle of its strip, away from the neighbours. Strip 2 spans x from 0.4 to 0.6 and is
    // read at column 20.
    const RgbaImage image = r->renderToImage(40, 8, test::orthoCamera(0, 0, 1), kClear);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgba got = pixel(image, static_cast<int>(i) * 8 + 4, 4);
        const auto channel = [&](int c) {
            // The cap at 1 stands for the saturation of an 8-bit target. The present colours stay
            // under it, the largest sum being 0.7. For \"blend\" in red, 0.35 * 255 = 89.25
            // becomes 89.
            return static_cast<int>(std::lround(std::min(1.0f, cases[i].blend(S[c], D[c], a)) * 255));
        };
        // The alpha is copied from the pixel read, so this comparison judges the three colour
        // channels and leaves the alpha of the target open.
        const Rgba want{channel(0), channel(1), channel(2), got.a};
        EXPECT_TRUE(test::near(got, want, 2)) << cases[i].mode << ": " << test::text(got) << " for " << test::text(want);
    }
}

// A mirror over the left half tilted to look sideways at a red square that stands on edge
// to its right: the square shows only in the mirror.
TEST(RendererProbe, AMirrorShowsWhatStandsBeforeIt) {
    auto r = test::offscreenRenderer();
    ObjectModel::Part glass = test::quadPart(0, 0, 0.5f, 1, 0, "glass");
    // The height falls from 0.25 at x = 0 to -0.25 at x = 0.5, a slope of 45 degrees with its
    // normal halfway between +x and +z. A line of sight straight down, (0, 0, -1), is turned by it
    // to (1, 0, 0), level towards the square.
    for (simd_float3& p : glass.mesh.positions) p.z = -(p.x - 0.25f);
    glass.mesh.normals.assign(4, {0.7071f, 0, 0.7071f});
    const int mirror = r->addModel(test::modelOf({glass}, {{"glass", test::material("SimpleMirrorReflection", {})}}),
                                   test::emptyIndex(), false);
    ObjectModel::Part square = test::quadPart(0, 0, 0, 0, 0, "red");
    // The square lies in the plane x = 0.75, so from above it has no width. A sight line met by
    // the mirror at x goes on at the height 0.25 - x: pixel (8, 16) has x of about 0.27 and a
    // height near -0.02, within the square's -0.2 to 0.2, and its y of 0.48 lies within 0.3 to
    // 0.7.
    square.mesh.positions = {{0.75f, 0.3f, -0.2f}, {0.75f, 0.3f, 0.2f}, {0.75f, 0.7f, 0.2f}, {0.75f, 0.7f, -0.2f}};
    square.mesh.normals.assign(4, {-1, 0, 0});  // facing the mirror; its back is culled
    const int red = r->addModel(test::modelOf({square}, {{"red", test::flat("1,0,0")}}), test::emptyIndex(), false);
    r->addInstance(mirror, {});
    r->addInstance(red, {});
    r->setCameraPosition({0.5f, 0.5f, 10, 1});
    // The size line is expected once, so the record of what was logged is cleared before the
    // capture begins; otherwise an earlier mirror in the same process could decide whether it
    // appears.
    resetMirrorSizeLogForTesting();
    testing::internal::CaptureStderr();
    const RgbaImage image = render(*r);
    // The picture of this second frame is not used. It gives the renderer a chance to log the
    // mirror again, which the last check forbids.
    render(*r);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pixel(image, 24, 16), (Rgba{0, 0, 0, 255})) << "the square itself, edge on";
    EXPECT_EQ(pixel(image, 8, 16), (Rgba{255, 0, 0, 255})) << "its reflection: " << test::text(pixel(image, 8, 16));
    // Row 2 is at y of about 0.92, above the square's top at 0.7. The mirror is there but the
    // turned sight line meets nothing, so it shows the clear colour.
    EXPECT_EQ(pixel(image, 8, 2), (Rgba{0, 0, 0, 255})) << "the mirror above the square's reflection";
    simd_float4 centre, normal;
    ASSERT_TRUE(r->mirrorPlane(centre, normal));
    EXPECT_NEAR(centre.x, 0.25f, 1e-5);
    EXPECT_NEAR(normal.z, 0.7071f, 1e-3);
    // The sizes are the extents along x, y and z. The tilt accounts for the last one: the quad was
    // made flat, and its heights now run from -0.25 to 0.25.
    const std::string line = "quolvet: mirror size world 0.50 x 1.00 x 0.50 at (0.25, 0.50, 0.00)\n";
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    // The search resumes just past the first match, so a second mirror line of any size fails the
    // test, not merely a repeat of the same one.
    EXPECT_EQ(errors.find("mirror size world", errors.find(line) + line.size()), std::string::npos) << "once: " << errors;
}

// A small mirror up and to the left of a perspective view, with a red post before it, a
// green wall behind it and a blue post off to the side. The frame reflects only what the
// mirror's pixels can show; a screenshot that keeps the reflection reflects the whole view.
// Both pictures are the same.
TEST(RendererProbe, TheMirrorsPartOfTheViewIsAllItsReflectionDraws) {
    auto r = test::offscreenRenderer(96, 64);
    // Culling is off because these surfaces are seen from both sides: the eye looks at them from
    // the front, while the mirror, which faces the eye, looks at the backs of the posts.
    const auto both = [](std::string rgb) { return test::flat(rgb, {{"stdMatCullMode", "none"}}); };
    // An upright rectangle in the plane of one y, facing -y towards the eye. quadPart is called
    // for its indices and other vertex data, and the four corners and normals are then replaced,
    // so the corners must keep its order around the rectangle.
    const auto upright = [](float x0, float x1, float y, float z0, float z1, std::string material) {
        ObjectModel::Part p = test::quadPart(0, 0, 0, 0, 0, std::move(material));
        p.mesh.positions = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
        p.mesh.normals.assign(4, {0, -1, 0});
        return p;
    };
    const int scene = r->addModel(test::modelOf({test::quadPart(-6, -4, 6, 6, 0, "floor"), upright(-1.2f, -0.6f, 0, 0, 2.4f, "red"),
                                                 upright(-6, 6, 3.5f, 0, 5, "green"), upright(2.5f, 3, -2, 0, 1.5f, "blue")},
                                                {{"floor", both("0.5,0.5,0.5")},
                                                 {"red", both("1,0,0")},
                                                 {"green", both("0,1,0")},
                                                 {"blue", both("0,0,1")}}),
                                  test::emptyIndex(), false);
    // The mirror's plane is y = 2.5, which puts the red post's image at y = 5. The line from the
    // eye to that image's side at x = -0.6 crosses the plane at 0.5 - 1.1 * 9.5 / 12, about -0.37,
    // so most of the post shows. The blue post's image at (2.5, 7) crosses at about 1.86, far
    // right of the glass, which ends at -0.4.
    const int mirror = r->addModel(test::modelOf({upright(-2.2f, -0.4f, 2.5f, 1.2f, 2.6f, "glass")},
                                                 {{"glass", test::material("SimpleMirrorReflection", {})}}),
                                   test::emptyIndex(), false);
    r->addInstance(scene, {});
    r->addInstance(mirror, {});
    const simd_float3 eye{0.5f, -7, 3};
    r->setCameraPosition({eye.x, eye.y, eye.z, 1});
    // The ratio 1.5 is that of the 96 by 64 target. One matrix serves both screenshots, so a
    // difference between them cannot come from the view.
    const simd_float4x4 viewProjection = test::viewProjectionOf(test::lookAtCamera(eye, {0, 1, 1.2f}, 1.5f));
    const test::TempDir dir;
    // The capture keeps the renderer's log lines out of the test output; what it gathers is thrown
    // away after the second screenshot.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(r->saveScreenshot(dir / "frame.png", viewProjection));
    // Checked between the two saves: the first must leave no reflection behind, whereas saving as
    // mirror.png puts frame_reflection.png into the same directory. After the second save the
    // check could no longer tell.
    EXPECT_FALSE(fs::exists(dir / "frame_reflection.png"));
    ASSERT_TRUE(r->saveScreenshot(dir / "mirror.png", viewProjection));
    testing::internal::GetCapturedStderr();
    const auto frame = test::readPng(dir / "frame.png"), kept = test::readPng(dir / "mirror.png"),
               reflection = test::readPng(dir / "frame_reflection.png");
    // Each picture must have been read before it is dereferenced in the loop below.
    ASSERT_TRUE(frame && kept && reflection);

    int differing = 0, redInTheMirror = 0, blueReflected = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            differing += !(pixel(*frame, x, y) == pixel(*kept, x, y));
            redInTheMirror += y < 30 && pixel(*frame, x, y) == Rgba{255, 0, 0, 255};
            blueReflected += pixel(*reflection, x, y) == Rgba{0, 0, 255, 255};
        }
    EXPECT_EQ(differing, 0) << "the same picture either way";
    EXPECT_GT(redInTheMirror, 20) << "the post shows in the mirror";
    EXPECT_EQ(pixel(*frame, 45, 10), (Rgba{0, 255, 0, 255})) << "the wall behind, beside the mirror";
    // The blue post is out of the glass's reach, so its pixels show that this reflection covers
    // more than the mirror's own part of the view. Without them the equal pictures above could
    // come from two reflections cut alike.
    EXPECT_GT(blueReflected, 10) << "the kept reflection shows the blue post, which the mirror cannot";
}

TEST(RendererProbe, APartsOwnBaseTextureTakesItsLayersOverItInOrder) {
    // A mark over the left half, and a layer no package has.
    Txtr mark;
    mark.format = TextureFormat::rgba8;
    mark.width = mark.height = 8;
    mark.levels.emplace_back();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Opaque blue for the first four columns and fully transparent for the rest, so the
            // right half of the layer must leave what lies under it unchanged. The 64 texels are
            // appended row by row, 256 bytes in all.
            const std::array<uint8_t, 4> texel = x < 4 ? std::array<uint8_t, 4>{0, 0, 255, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
            mark.levels[0].bytes.insert(mark.levels[0].bytes.end(), texel.begin(), texel.end());
        }
    // The two base textures have distinct colours, brown for the part's own and red for the
    // material's, so a pixel tells which one was used.
    const test::MemoryIndex game({test::plainTexture("skin", 16, 16, {200, 150, 100, 255}),
                                  test::plainTexture("material", 4, 4, {255, 0, 0, 255}),
                                  {test::namedKey(type::TXTR, "mark_txtr"), writeTxtr(mark)}});
    auto r = test::offscreenRenderer();
    ObjectModel::Part part = test::quadPart(0, 0, 1, 1, 0, "skin");
    part.baseTextureOverride = "skin_txtr";
    // The second layer is in no package. It has to be passed over with a message while the first
    // one still lands on the skin.
    part.compositeTextures = {"mark_txtr", "missing_txtr"};
    ObjectModel::Part plain = test::quadPart(0, 0, 1, 1, 0, "skin");
    plain.baseTextureOverride = "skin_txtr";
    const auto materials = std::map<std::string, MaterialDefinition>{
        {"skin", test::flat("1,1,1", {{"stdMatBaseTextureName", "material"}})}};
    testing::internal::CaptureStderr();
    const int composed = r->addModel(test::modelOf({part}, materials), *game.index, false);
    // The same part again, with its return value unused. Had the composite been made anew, the
    // missing layer would be looked up and reported a second time, and the exact comparison of the
    // captured text would fail.
    r->addModel(test::modelOf({part}, materials), *game.index, false);
    const int own = r->addModel(test::modelOf({plain}, materials), *game.index, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: texture missing_txtr: not found\n")
        << "once, and the composite is made once";
    const int instance = r->addInstance(composed, {});
    RgbaImage image = render(*r);
    EXPECT_EQ(pixel(image, 6, 16), (Rgba{0, 0, 255, 255})) << "the mark over the skin";
    EXPECT_EQ(pixel(image, 26, 16), (Rgba{200, 150, 100, 255})) << "the skin, not the material's texture";
    // The instance stays and changes its model. Reading the plain skin where the mark was also
    // shows that laying the mark over it did not alter the skin texture that the two models name.
    r->setInstanceModel(instance, own);
    image = render(*r);
    EXPECT_EQ(pixel(image, 6, 16), (Rgba{200, 150, 100, 255})) << "without layers the skin alone";
}

// The terrain's keys: the base texture's coordinates scaled, clamped at the texture's edge
// on either axis, and a mask of weights that scales the alpha instead of cutting it.
TEST(RendererProbe, TextureScaleClampedAddressingAndMaskWeights) {
    // Four texels across: red, red, blue, blue.
    RgbaImage stripes{4, 1, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};
    const test::MemoryIndex game({test::textureResource("stripes", stripes)});
    const auto drawn = [&](std::vector<std::pair<std::string, std::string>> keys, ObjectModel::Part part) {
        // A renderer of its own for each draw, so that no quad from an earlier call is left in the
        // picture.
        auto r = test::offscreenRenderer();
        keys.insert(keys.begin(), {"stdMatBaseTextureName", "stripes"});
        ObjectModel model = test::modelOf({std::move(part)}, {{"m", test::flat("1,1,1", keys)}});
        r->addInstance(r->addModel(model, *game.index, false), {});
        return render(*r);
    };
    const ObjectModel::Part quad = test::quadPart(0, 0, 1, 1, 0, "m");
    // At x = 0.7, u = 0.7: blue; scaled by a half, 0.35: red.
    EXPECT_EQ(pixel(drawn({}, quad), 22, 16), (Rgba{0, 0, 255, 255}));
    // Column 22 is x of about 0.70. Over four texels that is 2.8, in the blue pair; halved it is
    // 1.4, in the red pair. Both points lie between the centres of two texels of one colour, so
    // filtering would not change them.
    EXPECT_EQ(pixel(drawn({{"osTextureScale", "0.5"}}, quad), 22, 16), (Rgba{255, 0, 0, 255}));
    // Scaled by 2, x = 0.625 reads u = 1.25: repeated, red; clamped, the blue edge.
    const std::vector<std::pair<std::string, std::string>> twice{{"osTextureScale", "2"}};
    // Column 20 is x of about 0.64, doubled to 1.28. Repeating leaves 0.28, which is red; clamping
    // holds it at the last texel, which is blue.
    EXPECT_EQ(pixel(drawn(twice, quad), 20, 16), (Rgba{255, 0, 0, 255}));
    auto clampU = twice;
    clampU.emplace_back("stdMatBaseTextureAddressingU", "clamp");
    EXPECT_EQ(pixel(drawn(clampU, quad), 20, 16), (Rgba{0, 0, 255, 255}));
    auto clampV = twice;
    clampV.emplace_back("stdMatBaseTextureAddressingV", "clamp");
    EXPECT_EQ(pixel(drawn(clampV, quad), 20, 16), (Rgba{255, 0, 0, 255})) << "v alone clamped leaves u repeating";

    // A mask of one texel of 100 over a white quad blended on black: cut away below one
    // half, or a weight of 100 / 255.
    ObjectModel::Part masked = quad;
    // An index into the model's list of masks, so it is valid only because maskedDraw pushes one
    // mask before the model is added.
    masked.maskIndex = 0;
    const auto maskedDraw = [&](std::vector<std::pair<std::string, std::string>> keys) {
        auto r = test::offscreenRenderer();
        keys.insert(keys.begin(), {"stdMatAlphaBlendMode", "blend"});
        ObjectModel model = test::modelOf({masked}, {{"m", test::flat("1,1,1", keys)}});
        model.masks.push_back({1, 1, {100}, 1, 0, 0});
        r->addInstance(r->addModel(model, test::emptyIndex(), false), {});
        return render(*r);
    };
    // 100 / 255 is about 0.39, under one half, so by default the whole quad is cut and the clear
    // colour remains. As a weight the same value gives white * 0.39 over black, which is 100 in
    // each channel.
    EXPECT_EQ(pixel(maskedDraw({}), 16, 16), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(test::near(pixel(maskedDraw({{"osMaskAlphaOnly", "true"}}), 16, 16), {100, 100, 100, 255}, 2))
        << test::text(pixel(maskedDraw({{"osMaskAlphaOnly", "true"}}), 16, 16));
}

// Water over a red floor, seen from straight above: outdoor water at the alpha of a
// shallow and of a deep corner, deep water in half the light, and a pool's surface whose
// deeper layer comes after it among the parts.
TEST(RendererProbe, WaterIsTintedShowsWhatLiesUnderItByItsAlphaAndTakesTheLightMap) {
    auto r = test::offscreenRenderer();
    const auto water = [](float x0, float y0, uint8_t alpha, float lightU, std::string material) {
        ObjectModel::Part p = test::quadPart(x0, y0, x0 + 0.5f, y0 + 0.5f, 0, std::move(material));
        // The alpha goes into the top byte over white: 64 becomes 0x40FFFFFF. It is widened to an
        // unsigned 32-bit value before the shift, as 255 << 24 does not fit a signed int.
        p.mesh.ints.assign(4, static_cast<int32_t>(uint32_t{alpha} << 24 | 0x00FFFFFFu));
        // The second coordinates address the light map set below, two texels wide: 0.25 is the
        // centre of the full one and 0.75 the centre of the one at 128. The whole quad reads one
        // point, so its light is even.
        p.mesh.uvs2.assign(4, {lightU, 0.5f});
        return p;
    };
    // The water lies at z = 0, the floor at -1 and the pool's layer at -0.5. The layer is magenta
    // and blended; drawn in the order of the parts it would cover the pool's surface and push red
    // up, which the last check would catch.
    const std::vector<ObjectModel::Part> parts{
        test::quadPart(0, 0, 1, 1, -1, "floor"),      water(0, 0, 64, 0.25f, "outdoor"),
        water(0.5f, 0, 255, 0.25f, "outdoor"),        water(0.5f, 0.5f, 255, 0.75f, "outdoor"),
        water(0, 0.5f, 255, 0.25f, "pool"),           test::quadPart(0, 0.5f, 0.5f, 1, -0.5f, "layer")};
    const std::vector<std::pair<std::string, std::string>> lit{{"qvLotSurface", "true"}};
    r->addInstance(r->addModel(test::modelOf(parts, {{"floor", test::flat("1,0,0")},
                                                      {"outdoor", test::material("TerrainWater", lit)},
                                                      {"pool", test::material("PoolWaterSurface", lit)},
                                                      {"layer", test::flat("1,0,1", {{"stdMatAlphaBlendMode", "blend"}})}}),
                               test::emptyIndex(), false),
                   {});
    r->setLightSets({LightSet{}});
    r->setLightMap({2, 1, {255, 255, 255, 255, 128, 128, 128, 255}});
    r->setCameraPosition({0.5f, 0.5f, 10, 1});
    const RgbaImage image = render(*r);
    // The four probes are the centres of the quarters. Row 24 is y of about 0.23 and row 8 about
    // 0.73, so the dim water and the pool, placed at y = 0.5 and up, are read in the upper rows.
    const Rgba shallow = pixel(image, 8, 24), deep = pixel(image, 24, 24), dim = pixel(image, 24, 8), pool = pixel(image, 8, 8);

    EXPECT_GT(deep.b, deep.g) << test::text(deep);
    EXPECT_GT(deep.g, deep.r) << test::text(deep);
    EXPECT_LT(deep.r, 60) << "deep water hides the floor: " << test::text(deep);
    EXPECT_GT(shallow.r, 150) << "shallow water shows it: " << test::text(shallow);
    EXPECT_GT(shallow.b, 0) << test::text(shallow);
    // The two quads differ in place and in the light map texel alone, and 128 / 255 is about one
    // half. The integer halves drop up to half a step, which the tolerance of 3 takes in.
    EXPECT_TRUE(test::near(dim, {deep.r / 2, deep.g / 2, deep.b / 2, dim.a}, 3))
        << "half the light map: " << test::text(dim) << " for " << test::text(deep);
    EXPECT_GT(pool.b, deep.b) << "a pool is lighter: " << test::text(pool);
    EXPECT_LT(pool.r, 120) << "its surface over its layer: " << test::text(pool);
}

// A screen's picture replaced by one of another size (a TV's first black frame, then its
// movie's) shows on the mesh already drawn with it, as one of the same size does.
TEST(RendererProbe, ANamedTextureOfAnotherSizeShowsOnTheMeshesDrawnWithIt) {
    auto r = test::offscreenRenderer();
    // The name has its picture before the model that refers to it is added. Lighting is off in
    // that material, so the pixels can be compared with the picture's own colours.
    r->setNamedTexture("screen_txtr", test::filledImage(8, 8, {0, 0, 0, 255}));
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 1, 1, 0, "screen")},
                                             {{"screen", test::flat("1,1,1", {{"stdMatBaseTextureName", "screen"},
                                                                              {"stdMatLightingEnabled", "false"}})}}),
                               test::emptyIndex(), false),
                   {});
    EXPECT_EQ(pixel(render(*r), 16, 16), (Rgba{0, 0, 0, 255}));
    // From 8 by 8 to 4 by 3: the storage made for the first picture cannot simply be filled again.
    // The model and its instance are not touched, so the mesh has to follow the name to the new
    // texture. The third picture keeps 4 by 3 and covers the other path.
    r->setNamedTexture("screen_txtr", test::filledImage(4, 3, {200, 40, 40, 255}));
    EXPECT_TRUE(test::near(pixel(render(*r), 16, 16), {200, 40, 40, 255}, 2)) << test::text(pixel(render(*r), 16, 16));
    r->setNamedTexture("screen_txtr", test::filledImage(4, 3, {40, 200, 40, 255}));
    EXPECT_TRUE(test::near(pixel(render(*r), 16, 16), {40, 200, 40, 255}, 2)) << test::text(pixel(render(*r), 16, 16));
}

TEST(RendererProbe, ACensorBoxMakesAMosaicOfAtMostEightByEightBlocks) {
    auto r = test::offscreenRenderer();
    RgbaImage checker{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Red flips from texel to texel, so each 8 by 8 block varies, while green and blue
            // climb across the picture up to 63 * 4 = 252, which still fits a byte. The climb
            // keeps the averages of far blocks apart.
            const uint8_t v = ((x + y) % 2) ? 255 : 0;
            checker.pixels.insert(checker.pixels.end(), {v, uint8_t(x * 4), uint8_t(y * 4), 255});
        }
    r->setNamedTexture("checker_txtr", checker);
    r->addInstance(r->addModel(test::modelOf({test::quadPart(0, 0, 1, 1, 0, "checker")},
                                             {{"checker", test::flat("1,1,1", {{"stdMatBaseTextureName", "checker"}})}}),
                               test::emptyIndex(), false),
                   {});
    // Counts the blocks in which some pixel differs from the block's first one. The single index i
    // walks a block as column i % 8 and row i / 8, and the break makes a block count once however
    // many pixels differ.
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
    // The baseline: 64 pixels over a 64-texel picture keep the checker visible. Without it, a
    // count of 0 below could come from a picture that was flat already.
    EXPECT_EQ(distinct(render(*r, 64)), 64) << "uncensored, every block varies";
    // The box spans the whole view and a little above and below the quad at z = 0, so all 64
    // blocks fall inside it.
    r->setCensorBoxes({{{0, 0, -0.1f, 0}, {1, 1, 0.1f, 0}}});
    const RgbaImage censored = render(*r, 64);
    EXPECT_EQ(r->censorCount(), 1);
    EXPECT_EQ(distinct(censored), 0) << "each 8 × 8 block is one colour";
    EXPECT_NE(pixel(censored, 0, 0), pixel(censored, 63, 63)) << "the mosaic is of the picture";
}

TEST(RendererProbe, AShadowFallsOnTheFloorAlongTheLight) {
    auto r = test::offscreenRenderer();
    LightSet bright;
    // Full ambient light brings the floor to its own diffuse colour: 0.8 * 255 = 204, the value
    // expected wherever no shadow falls.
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
    // Falling 1 from the caster's height moves the shadow 1 along x, from (1.5, 2) to (2.5, 2). At
    // 16 pixels to the unit that is column 40, row (4 - 2) * 16 = 32, the pixel read as under.
    shadow.lightDirection = {1, 0, -1};
    shadow.colour = {0.3f, 0.3f, 0.3f};
    r->setShadows({shadow});
    const RgbaImage image = render(*r, 64, 4);
    EXPECT_EQ(r->shadowCount(), 1);
    const Rgba lit = pixel(image, 56, 8), under = pixel(image, 40, 32);
    EXPECT_TRUE(test::near(lit, {204, 204, 204, 255}, 1)) << test::text(lit);
    EXPECT_LT(under.r, 110) << "a metre along the light from the square a metre up: " << test::text(under);
    EXPECT_TRUE(test::near(pixel(image, 24, 32), {204, 204, 204, 255}, 1)) << "the caster itself is grey and unlit";

    // Seventeen shadows with the first one pointing at no instance leave sixteen that can be
    // drawn. A count of 16 shows that the bad entry took no place from the others.
    std::vector<ShadowDraw> many(17, shadow);
    many[0].instance = 99;  // no such instance: uses no cell
    r->setShadows(many);
    render(*r, 64, 4);
    EXPECT_EQ(r->shadowCount(), 16) << "the seventeenth caster is not drawn";
}

// Each floor takes only the shadows that reach it, yet the second caster's shadow still
// falls on the floor that only it reaches, in its own colour.
TEST(RendererProbe, EachShadowFallsOnTheFloorsWithinItsReach) {
    auto r = test::offscreenRenderer();
    LightSet bright;
    bright.ambient = {1, 1, 1, 0};
    r->setLightSets({bright});
    const MaterialDefinition grey = test::material("StandardMaterial", {{"stdMatDiffCoef", "0.8,0.8,0.8"}});
    const int floors = r->addModel(
        test::modelOf({test::quadPart(0, 0, 4, 2, 0, "floor", "near"), test::quadPart(0, 2, 4, 4, 0, "floor", "far")},
                      {{"floor", grey}}),
        test::emptyIndex(), false);
    const int caster = r->addModel(test::modelOf({test::quadPart(-0.3f, -0.3f, 0.3f, 0.3f, 1, "")}), test::emptyIndex(), false);
    r->addInstance(floors, {});
    std::vector<ShadowDraw> shadows;
    // With a half width of 0.3 the shadows cover y from 0.5 to 1.1 and from 2.9 to 3.5. Each stays
    // clear of the seam at y = 2, so each reaches one of the two floor parts.
    for (const float y : {0.8f, 3.2f}) {
        simd_float4x4 at;
        at.columns[3] = {1.5f, y, 0, 1};
        ShadowDraw shadow;
        shadow.instance = r->addInstance(caster, at);
        shadow.position = {1.5f, y, 0};
        shadow.lightDirection = {1, 0, -1};
        shadow.colour = y < 2 ? simd_float3{0.3f, 0.3f, 0.3f} : simd_float3{0.2f, 0.2f, 0.6f};
        shadows.push_back(shadow);
    }
    r->setShadows(shadows);
    const RgbaImage image = render(*r, 64, 4);
    ASSERT_EQ(r->shadowCount(), 2);
    // A metre along the light from each square: (2.5, 0.8) and (2.5, 3.2).
    const Rgba near = pixel(image, 40, 51), far = pixel(image, 40, 13);
    EXPECT_LT(near.r, 110) << test::text(near);
    EXPECT_TRUE(near.r == near.b) << "the first caster's grey: " << test::text(near);
    EXPECT_LT(far.r, 110) << test::text(far);
    // The first shadow is an even grey, so a clear lead of blue over red here can come only from
    // the second one's colour. A floor given the wrong shadow, or the wrong colour for it, would
    // fail.
    EXPECT_GT(far.b, far.r + 40) << "the second caster's blue: " << test::text(far);
    EXPECT_TRUE(test::near(pixel(image, 56, 32), {204, 204, 204, 255}, 1)) << "between them, lit";
}

// A floor far wider than the shadow on it takes the shadow only within the pixels where it
// can fall; the picture is the one it takes over all of them, from above and aslant.
TEST(RendererProbe, AShadowTakenOnlyWhereItCanFallGivesTheSamePicture) {
    auto r = test::offscreenRenderer(96, 96);
    LightSet bright;
    bright.ambient = {1, 1, 1, 0};
    r->setLightSets({bright});
    const int floor = r->addModel(
        test::modelOf({test::quadPart(-20, -20, 20, 20, 0, "floor")},
                      {{"floor", test::material("StandardMaterial", {{"stdMatDiffCoef", "0.8,0.8,0.8"}})}}),
        test::emptyIndex(), false);
    const int caster = r->addModel(test::modelOf({test::quadPart(-0.3f, -0.3f, 0.3f, 0.3f, 1, "")}), test::emptyIndex(), false);
    r->addInstance(floor, {});
    simd_float4x4 at;
    at.columns[3] = {1.5f, 2, 0, 1};
    ShadowDraw shadow;
    shadow.instance = r->addInstance(caster, at);
    shadow.position = {1.5f, 2, 0};
    shadow.lightDirection = {1, 0.5f, -1};
    shadow.colour = {0.3f, 0.3f, 0.3f};
    r->setShadows({shadow});
    // The first view looks down almost along z, its target 0.01 off the point below the eye, since
    // a view exactly along the up axis leaves a look-at no sideways direction. The second looks
    // across the floor, where the shadow's outline on screen is foreshortened.
    for (const RenderCamera& camera : {test::lookAtCamera({2, 2, 12}, {2, 2.01f, 0}, 1, 0.8f, 100),
                                       test::lookAtCamera({-3, -4, 3}, {2, 2, 0}, 1, 0.9f, 100)}) {
        // The switch is the one thing changed between the two renders. It is set afresh on each
        // pass, because the previous pass left it off.
        r->setShadowPixels(true);
        const RgbaImage within = r->renderToImage(96, 96, camera, {0, 0, 0, 1});
        r->setShadowPixels(false);
        const RgbaImage everywhere = r->renderToImage(96, 96, camera, {0, 0, 0, 1});
        ASSERT_EQ(r->shadowCount(), 1);
        // Two empty images would compare equal, so the first must hold pixels before the
        // comparison means anything.
        ASSERT_FALSE(within.empty());
        int shaded = 0;
        for (size_t i = 0; i < everywhere.pixels.size(); i += 4) shaded += everywhere.pixels[i] < 150;
        EXPECT_GT(shaded, 20) << "the shadow shows";
        EXPECT_EQ(within.pixels, everywhere.pixels);
    }
}

// A posed body is drawn where its pose puts it, though its rest pose lies out of view.
TEST(RendererProbe, APosedMeshIsDrawnWhereItsPoseLies) {
    auto r = test::offscreenRenderer();
    ObjectModel rest = test::modelOf({test::quadPart(5, 5, 6, 6, 0, "red")}, {{"red", test::flat("1,0,0")}});
    // The last argument is true here and false in the other tests; this is also the one model
    // whose meshes are replaced after it was added.
    const int model = r->addModel(rest, test::emptyIndex(), true);
    r->addInstance(model, {});
    EXPECT_EQ(pixel(render(*r), 16, 16), (Rgba{0, 0, 0, 255})) << "at rest, out of view";
    ObjectModel posed = rest;
    // The copy keeps the parts, indices and materials of the rest pose and moves the positions
    // alone, from 5 to 6 on both axes into the view from 0 to 1.
    posed.parts[0].mesh.positions = test::quadPart(0, 0, 1, 1, 0).mesh.positions;
    // The instance is not added again. If the renderer went on judging visibility by the extent of
    // the rest pose, the mesh would be left out and the pixel would stay black.
    r->updateModelMeshes(model, posed);
    EXPECT_EQ(pixel(render(*r), 16, 16), (Rgba{255, 0, 0, 255})) << "posed over the whole view";
}

TEST(RendererProbe, APictureFitsTheWindowOnBarsTransparentShownAndOpaqueSaved) {
    auto r = test::offscreenRenderer(64, 36);
    const RgbaImage picture = test::filledImage(4, 3, {200, 100, 50, 255});
    ASSERT_TRUE(r->presentImage(picture));
    const RgbaImage shown = r->shownFrame();
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 36);
    // 4:3 at a height of 36 is 48 wide: bars of 8 on either side.
    EXPECT_EQ(pixel(shown, 3, 18), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(shown, 60, 18), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(shown, 32, 18), (Rgba{200, 100, 50, 255}));
    // Columns 7 and 9 stand on either side of the picture's left edge at 8, so a shift of two
    // pixels in the fit shows up in one of them.
    EXPECT_EQ(pixel(shown, 9, 18), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(pixel(shown, 7, 18), (Rgba{0, 0, 0, 0}));

    const test::TempDir dir;
    ASSERT_TRUE(r->saveImageFrame(dir / "frame.png", picture));
    const auto saved = test::readPng(dir / "frame.png");
    ASSERT_TRUE(saved);
    // The same bar that read as transparent on the window is opaque black in the file; only its
    // alpha differs, from 0 to 255.
    EXPECT_EQ(pixel(*saved, 3, 18), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(*saved, 32, 18), (Rgba{200, 100, 50, 255}));
}

TEST(RendererProbe, AMissingShaderThrowsItsPathAndAnEmptySizeRendersNothing) {
    // This renderer is constructed directly, without the helper, so SDL's driver is chosen here,
    // before the constructor runs. The final 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const test::TempDir dir;
    try {
        Renderer broken(dir.path(), 16, 16);
        ADD_FAILURE() << "no shaders, yet a renderer";
    } catch (const std::runtime_error& error) {
        // The directory is empty, and the message must be the path of the missing shader and
        // nothing else. An exception of another type is not caught here and fails the test.
        EXPECT_EQ(std::string(error.what()), (dir / "lot.vert.glsl").string());
    }
    auto r = test::offscreenRenderer();
    // A width of 0 gives an image without pixels and no exception, with a default camera that is
    // never meant to show anything.
    EXPECT_TRUE(r->renderToImage(0, 16, {}, kClear).pixels.empty());
}

// A texture larger than the device takes is refused with the size asked for.
TEST(RendererProbe, ATextureTooLargeNamesItsSize) {
    auto r = test::offscreenRenderer();
    // 100000 * 1 * 4 = 400000 bytes, so the pixels match the stated size and the refusal can only
    // be about the width.
    const RgbaImage wide{100000, 1, std::vector<uint8_t>(400000, 255)};
    try {
        r->setLightMap(wide);
        ADD_FAILURE() << "a light map of 100000 by 1 was taken";
    } catch (const std::runtime_error& error) {
        // Just the start of the message is compared, because the limit that follows \"at most\"
        // depends on the device.
        EXPECT_TRUE(std::string(error.what()).starts_with("GPU texture of 100000 by 1: texture size (at most "))
            << error.what();
    }
}

}  // namespace
}  // namespace qvt
