// Thumbnails and head shots drawn by a real renderer (llvmpipe through SDL's offscreen
// driver) over small packages of the project's own builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/body_parts.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "scene/tavi_body.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/front_end_package.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
#include "ui/front/head_shot.h"
#include "ui/front/offscreen_pictures.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Counts the pixels whose alpha byte is not 0; even a faintly covered edge pixel counts. The walk
// starts at byte 3 and steps by 4, so it relies on four bytes a pixel with alpha last. An empty
// image gives 0.
size_t opaquePixels(const RgbaImage& image) {
    size_t n = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] != 0;
    return n;
}

// Where the drawn pixels lie: left, top, right, bottom (exclusive); all 0 for none.
std::array<int, 4> drawnBox(const RgbaImage& image) {
    // The box starts inside out, left and top at the image's size and right and bottom at 0, so
    // the first drawn pixel replaces all four. A single pixel at (5, 7) gives {5, 7, 6, 8}.
    std::array<int, 4> box{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3]) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
            }
    // A drawn pixel makes the right edge at least 1, so 0 there means none was found, and the
    // inside-out start must not be returned.
    return box[2] == 0 ? std::array<int, 4>{} : box;
}

// The members are initialised in the order they are declared: the model is loaded from the index
// into the renderer, so both must stand above it. The pictures object keeps its state from one
// thumbnail to the next.
struct ThumbnailScene {
    test::MemoryIndex index{test::modelResources("slab", {test::quad("top", 0.5f), test::quad("bottom", 0.0f)})};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    OffscreenPictures pictures;
    int model = renderer->addModel(loadObjectModel(*index.index, "slab"), *index.index, false);
    ModelBounds bounds = ObjectModel::bounds(loadObjectModel(*index.index, "slab"));
};

TEST(ModelThumbnail, TheCameraFramesTheBoxsSphereFromAbove) {
    ModelBounds point;
    point.min = point.max = {1, 2, 3};
    const RenderCamera camera = thumbnailCamera(point);
    // A point is a sphere of 0.5: the eye stands 0.5 / sin 15 x 1.05 from it.
    const float w = 0.5f / std::sin(0.2617994f) * 1.05f;
    // The view matrix takes the world to the camera, so the fourth column of its inverse is the
    // eye's place in the world.
    const simd_float4x4 inverse = Mat4::inverse(camera.view);
    const simd_float3 eye{inverse.columns[3].x, inverse.columns[3].y, inverse.columns[3].z};
    // Thumbnails are taken 5000 units away from the scene in x and y, so the point (1, 2, 3) is
    // looked for at (-4999, -4998, 3).
    const simd_float3 centre{1 - 5000, 2 - 5000, 3};
    EXPECT_NEAR(m4::length(m4::sub(eye, centre)), w, 1e-2);
    EXPECT_GT(eye.x, centre.x);
    EXPECT_GT(eye.z, centre.z);
    // The angle of 15 degrees is half the field of view, which makes the scale about 3.73. The
    // same half angle gives the distance above, so the sphere just fits, with 5 percent to spare.
    EXPECT_NEAR(camera.projection.columns[0].x, 1 / std::tan(0.2617994f), 1e-5);
    EXPECT_EQ(camera.projection.columns[2].w, -1);
    // This is far / (near - far), the depth term for a range of 0 to 1, with near 0.5 and far 4w +
    // 100. Here w is about 2.03, so far is about 108.1 and the term about -1.0046.
    EXPECT_NEAR(camera.projection.columns[2].z, (4 * w + 100) / (0.5f - (4 * w + 100)), 1e-4);
}

TEST(ModelThumbnail, RepeatedPicturesMatchAndTheRendererDoesNotGrow) {
    ThumbnailScene s;
    // Counted before the first picture, because that one adds the model's instance.
    const int instances = s.renderer->instanceCount();
    const RgbaImage first = renderModelThumbnail(*s.renderer, s.pictures, s.model, s.bounds, 48);
    ASSERT_EQ(first.width, 48);
    EXPECT_GT(opaquePixels(first), 100u);
    // The box fits the picture with room on every side.
    const std::array<int, 4> box = drawnBox(first);
    // Right and bottom are exclusive, so less than 48 means that column and row 47 are empty, just
    // as more than 0 means that column and row 0 are.
    EXPECT_GT(box[0], 0);
    EXPECT_GT(box[1], 0);
    EXPECT_LT(box[2], 48);
    EXPECT_LT(box[3], 48);
    const RgbaImage second = renderModelThumbnail(*s.renderer, s.pictures, s.model, s.bounds, 48);
    EXPECT_EQ(first, second);
    // Two pictures add one instance between them: the first stores it under the model's number in
    // thumbnailInstances and the second takes it from there. An instance for each picture would
    // make this + 2.
    EXPECT_EQ(s.renderer->instanceCount(), instances + 1);
    // The instance is left collapsed to a point at the origin.
    const RenderInstance* left = s.renderer->instance(s.pictures.thumbnailInstances.at(s.model));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->transform, collapsedTransform());
    // A size of 0 gives an empty image and no failure.
    EXPECT_TRUE(renderModelThumbnail(*s.renderer, s.pictures, s.model, s.bounds, 0).empty());
}

TEST(ModelThumbnail, TheSceneNeitherShowsInItNorChangesForIt) {
    ThumbnailScene s;
    // The reference picture, taken while the scene has no instance of its own. The later one must
    // equal it pixel for pixel.
    const RgbaImage alone = renderModelThumbnail(*s.renderer, s.pictures, s.model, s.bounds, 48);
    // The scene's own instance of the same model, where the scene puts it.
    const int sceneInstance = s.renderer->addInstance(s.model, placementMatrix({}, {2, 2, 0}));
    const int lightSets = static_cast<int>(s.renderer->lightSets().size());
    EXPECT_EQ(renderModelThumbnail(*s.renderer, s.pictures, s.model, s.bounds, 48), alone);
    // The thumbnail shares the model with the scene, so only the thumbnail's own instance may be
    // moved. The scene's must stand where it was put.
    EXPECT_EQ(s.renderer->instance(sceneInstance)->transform, placementMatrix({}, {2, 2, 0}));
    EXPECT_EQ(static_cast<int>(s.renderer->lightSets().size()), lightSets);
}

TEST(ModelThumbnail, PartsPutTogetherDrawAsOneModelOnce) {
    ThumbnailScene s;
    // A report made earlier in the same process would not be printed again, so the memory of
    // reports is cleared first. Otherwise the result would depend on which tests ran before.
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    // The part that cannot be loaded stands between two good ones, which shows that it is reported
    // and skipped and that the parts after it are still added.
    const std::optional<RgbaImage> picture = renderPartsThumbnail(
        *s.renderer, s.pictures, *s.index.index, {{"slab", {0, 0, 0}}, {"missing", {}}, {"slab", {1, 0, 0}}}, 48);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(picture);
    EXPECT_GT(opaquePixels(*picture), 100u);
    EXPECT_NE(err.find("quolvet: parts thumbnail (missing): "), std::string::npos) << err;
    // Read after the first parts picture, which may add a model. The second has other parts and
    // must still get by with the same number of models.
    const int models = s.renderer->modelCount();
    renderPartsThumbnail(*s.renderer, s.pictures, *s.index.index, {{"slab", {0, 0, 0}}}, 48);
    EXPECT_EQ(s.renderer->modelCount(), models);
    // When no part loads the result is nullopt, which a caller can tell from a picture with
    // nothing on it.
    EXPECT_FALSE(renderPartsThumbnail(*s.renderer, s.pictures, *s.index.index, {{"missing", {}}}, 48));
}

TEST(HeadShotPose, TheHashOfTheFileNameChoosesTheFirstOfNinePoses) {
    EXPECT_EQ(fnv1a32(""), 2166136261u);
    // One byte takes one round of FNV-1a: an exclusive or with the byte, then a multiplication by
    // the prime 16777619, cut to 32 bits.
    EXPECT_EQ(fnv1a32("a"), 0xE40C292Cu);
    const uint32_t h = fnv1a32("N001_User00001.package");
    const std::vector<std::string> poses = headShotPoseCandidates('a', true, h);
    ASSERT_EQ(poses.size(), 10u);
    char first[32];
    // The remainder is 0 to 7 and the names count from 1, so a hash of 7 gives 08 and a hash of 8
    // gives 01 again.
    std::snprintf(first, sizeof first, "a-UIpose-F%02u", h % 8 + 1);
    EXPECT_EQ(poses[0], first);
    // With nine tries over eight poses the first comes round again.
    EXPECT_EQ(poses[8], poses[0]);
    EXPECT_EQ(poses[9], "a-idle-neutral-armsSide-wtC-breatheLoop");
    // The letter's case belongs to the name: a small m for 'p', a capital M for 'c'.
    EXPECT_EQ(headShotPoseCandidates('p', false, 0)[0], "p-UIpose-m01");
    EXPECT_EQ(headShotPoseCandidates('c', false, 7)[0], "c-UIpose-M08");
    // The names for 'b' have no F or M and wrap over fewer numbers: 5 % 8 + 1 would give 06, not
    // 02.
    EXPECT_EQ(headShotPoseCandidates('b', true, 5)[0], "b-UIpose-02");
    EXPECT_EQ(headShotPoseCandidates('b', true, 5)[9], "b-floor-idle-loopBreathe");
    EXPECT_EQ(headShotPoseCandidates('c', true, 0)[9], "c-idle-neutral-armsSide-wtC-breatheLoop50");
    EXPECT_EQ(headShotPoseCandidates('p', true, 0)[9], "p-idle-neutral-breatheLoop-MORV");
}

// A Tavi of the builders' parts with the pie-menu scene and its UI pose.
struct HeadScene {
    // The folder is declared first because the paths below are built from it. It is also destroyed
    // last, after the index and the renderer.
    test::TempDir dir{"qvt-head"};
    fs::path character = dir / "Characters" / "N001_User00001.package";
    std::unique_ptr<ResourceIndex> index;
    std::vector<BodyPart> parts;
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    OffscreenPictures pictures;

    // The package must be on disk before the index is made over Res, and the index must exist
    // before the parts are loaded from it. The character lies outside Res and is handed over by
    // its path. The two flags leave out the scene's lights or the UI pose.
    explicit HeadScene(bool withScene = true, bool withPose = true) {
        std::vector<test::PackageResource> game = test::taviPartResources();
        if (withPose) game.push_back(test::adultUiPoseResource());
        if (withScene)
            for (test::PackageResource& r : test::headSceneResources(test::demoHeadLights())) game.push_back(std::move(r));
        test::writePackage(dir / "Res" / "Game.package", game);
        test::writePackage(character, test::taviCharacterResources());
        index = std::make_unique<ResourceIndex>(dir / "Res", "English");
        parts = loadBodyParts(*index);
    }
    // Uses the members as they stand at the call, so a test can point character at another file or
    // set light sets first.
    std::optional<RgbaImage> shot(int size = 64) {
        return renderTaviHead(*renderer, pictures, *index, parts, character, size, dir / "Res");
    }
};

TEST(HeadShotLights, TheSceneGivesItsDirectionalLightsPlacedAndOverridden) {
    HeadScene s;
    LightAttributeOverrides overrides;
    // Overrides go by the light's name, then the attribute's. The intensity scales the colour: the
    // fill light's red of 0.6 becomes 1.2.
    overrides["filllight"]["intensity"] = {2};
    overrides["keylight"]["color"] = {0.5f, 0.25f};  // fewer than three: kept as the light's
    const std::vector<HeadRigLight> rig = readHeadSceneLights(*s.index, overrides);
    ASSERT_EQ(rig.size(), 2u);
    EXPECT_EQ(rig[0].name, "keylight");
    EXPECT_NEAR(rig[0].colour.x, 1.0f, 1e-6);
    EXPECT_NEAR(rig[0].colour.z, 0.85f, 1e-6);
    EXPECT_EQ(rig[0].colour.w, 0);
    EXPECT_NEAR(rig[1].colour.x, 2 * 0.6f, 1e-6);
    // The lights' directions come back at unit length, so the expected one is normalised too: 0.35
    // becomes about 0.348.
    const simd_float3 key = m4::normalise(simd_float3{0.35f, 0.8f, 0.5f});
    EXPECT_NEAR(rig[0].direction.x, key.x, 1e-4);
    EXPECT_NEAR(rig[0].direction.y, key.y, 1e-4);
    EXPECT_NEAR(rig[0].direction.z, key.z, 1e-4);
    // Without the scene in the package the rig is empty, and nothing is thrown.
    EXPECT_TRUE(readHeadSceneLights(*HeadScene(false).index, {}).empty());
}

TEST(HeadShotLights, ParentLinksThatLoopEndWhereTheyComeRound) {
    // The root turns everything a quarter about z; its parent is the first light's node
    // (which does not turn), and that one lies under the root.
    const simd_float3 fill = m4::normalise(simd_float3{-0.9f, 0.3f, 0.1f});
    const std::vector<test::HeadSceneLight> lights = {{"A", {}, {1, 0, 1, 1, 1}},
                                                      {"B", {test::turnFromUp(fill.x, fill.y, fill.z), {}}, {1, 0, 1, 1, 1}}};
    // A quaternion holds the sine and cosine of half the angle, so 45 degrees here make a quarter
    // turn. The last list gives each node's parent: B goes from node 2 to 0 to 1, whose parent 0
    // has been visited, and stops there.
    test::MemoryIndex scene(
        test::headSceneResources(lights, {{0, 0, std::sin(0.7853982f), std::cos(0.7853982f)}, {}}, {1, 0, 0}));
    const std::vector<HeadRigLight> rig = readHeadSceneLights(*scene.index, {});
    ASSERT_EQ(rig.size(), 2u);
    // Each turned by the root once: (x, y) becomes (-y, x).
    EXPECT_NEAR(rig[0].direction.z, 1, 1e-4);
    // This light shows how often the root was applied. Once gives about (-0.31, -0.94); twice
    // would give (0.94, -0.31). The first light lies on the z axis, which no turn about z moves.
    EXPECT_NEAR(rig[1].direction.x, -fill.y, 1e-4);
    EXPECT_NEAR(rig[1].direction.y, fill.x, 1e-4);
}

TEST(HeadShotLights, ARotationNotOfUnitLengthStillGivesAUnitDirection) {
    // The root's quaternion three times too long; stored rotations are not checked.
    const float s = 3 * std::sin(0.7853982f), c = 3 * std::cos(0.7853982f);
    const std::vector<test::HeadSceneLight> lights = {{"A", {}, {1, 0, 1, 1, 1}}};
    test::MemoryIndex scene(test::headSceneResources(lights, {{0, 0, s, c}, {}}));
    const std::vector<HeadRigLight> rig = readHeadSceneLights(*scene.index, {});
    ASSERT_EQ(rig.size(), 1u);
    // Turning a vector as q v q* scales it by the square of q's length, so a factor of 3 would
    // stretch it 9 times if nothing were normalised.
    EXPECT_NEAR(m4::length(rig[0].direction), 1, 1e-5);
    EXPECT_NEAR(rig[0].direction.z, 1, 1e-4);
}

TEST(HeadShot, TheTaviIsDrawnLitAndTheRendererIsLeftAsItWas) {
    HeadScene s;
    const std::optional<RgbaImage> first = s.shot();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->width, 64);
    EXPECT_GT(opaquePixels(*first), 400u);
    // Without light sets before, none after.
    EXPECT_TRUE(s.renderer->lightSets().empty());
    // Counted after the first shot, which may add the head's model and instance. The next shot
    // must use them again.
    const int models = s.renderer->modelCount(), instances = s.renderer->instanceCount();
    EXPECT_EQ(s.shot(), first);
    EXPECT_EQ(s.renderer->modelCount(), models);
    EXPECT_EQ(s.renderer->instanceCount(), instances);
    // The head's model is emptied between shots: nothing of it is drawn.
    EXPECT_FALSE(s.renderer->modelBounds(s.pictures.headModel)->valid);
}

TEST(HeadShot, WithEveryLightSetTakenTheHeadIsLitBySetZero) {
    HeadScene s;
    // As many sets as the renderer holds, so there is no room to append one for the head, and it
    // falls back to index 0.
    std::vector<LightSet> full(kMaxLightSets);
    full[0].ambient = {1, 1, 1, 0};
    s.renderer->setLightSets(full);
    ASSERT_TRUE(s.shot());
    EXPECT_EQ(s.renderer->lightSets().size(), kMaxLightSets);
    EXPECT_EQ(s.renderer->instance(s.pictures.headInstance)->lightSet, 0);
    // One set fewer: the head takes the last index, and the sets come back as they were.
    full.pop_back();
    s.renderer->setLightSets(full);
    ASSERT_TRUE(s.shot());
    // The head's own set was appended at this index for the shot and removed afterwards. The
    // instance keeps the index, which is how the test can still see it.
    EXPECT_EQ(s.renderer->instance(s.pictures.headInstance)->lightSet, static_cast<int>(kMaxLightSets) - 1);
    EXPECT_EQ(s.renderer->lightSets().size(), kMaxLightSets - 1);
}

TEST(HeadShot, WithoutAPoseTheRestPoseIsDrawnAfterOneReport) {
    resetReportOnceForTesting();
    HeadScene s(true, false);
    // The adult idle is there: it is the tenth candidate.
    TaviBody body = TaviBody::build(*s.index, s.parts, s.character, 1);
    // The nine UI poses are missing from this package, so success here means that the whole list
    // was tried down to the idle.
    EXPECT_TRUE(chooseHeadShotPose(body, *s.index, 'a', true, "x.package"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(chooseHeadShotPose(body, *s.index, 'b', true, "x.package"));
    EXPECT_FALSE(chooseHeadShotPose(body, *s.index, 'b', true, "y.package"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The report goes by the age letter and F, not by the file, so the second file adds no line.
    // Comparing the whole text proves that there is just one.
    EXPECT_EQ(err, "quolvet: head shot pose (bF): none of the poses loads\n");
}

TEST(HeadShot, ACharacterThatFailsGivesNoPictureAndOneReport) {
    resetReportOnceForTesting();
    HeadScene s;
    s.character = s.dir / "Characters" / "Broken.package";
    s.dir.write("Characters/Broken.package", "not a package");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.shot());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("quolvet: head shot (Broken.package): "), std::string::npos) << err;
    // The failing path, too, must leave no light set behind.
    EXPECT_TRUE(s.renderer->lightSets().empty());
}

TEST(HeadShot, TheDebugSwitchWritesEachShot) {
    HeadScene s;
    const fs::path written = s.dir / "head.png";
    // The override ends with this object, so the variable does not reach the tests that follow.
    const env::ScopedOverride debug("QVT_HEAD_DEBUG", written.string());
    ::testing::internal::CaptureStderr();
    const std::optional<RgbaImage> image = s.shot(32);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(image);
    EXPECT_TRUE(fs::is_regular_file(written));
    EXPECT_NE(err.find("head rig light keylight dir ("), std::string::npos) << err;
}

}  // namespace
}  // namespace qvt
