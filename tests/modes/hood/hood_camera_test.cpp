// The neighborhood camera: its bounds from NeighborhoodCamera.txt, its start from the saved
// view or the middle, the pivot variable, the water under the target, and the ground
// point under a pointer ray.
#include "modes/hood/hood_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "scene/matrix.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// The block is named Neighborhood because makeHoodCamera looks for that preset; a file that holds
// only a block of another name is an error, as TheNoNeighborhoodPreset case below shows with Live.
constexpr const char* kCameras =
    "camera Neighborhood Neighborhood\n"
    "zoom 1 (100 200 400)\n"
    "fov (40)\n"
    "pitch (45) (60)\n"
    "clip 2 (5000)\n"
    "orientation 0 (45 135 225 315)\n";

// The neighborhood is 128 by 128 cells of 10 units, so it spans 0 to 1280 both ways, with the
// ground at 5 and the water at 0. dir must stay declared first, because cameras writes into it
// while the members are being initialised.
struct CameraFolder {
    test::TempDir dir{"qvt-hood-camera"};
    std::filesystem::path cameras = dir.write("Cameras/cameras.txt", kCameras);
    hood::Terrain terrain = test::flatTerrain(128, 128, 5, 0);

    // The variable belongs to the whole process, so a value from the shell or from another test
    // would move the start point. Clearing it in the destructor too covers a test that leaves
    // early.
    CameraFolder() { ::unsetenv("QVT_HOOD_PIVOT"); }
    ~CameraFolder() { ::unsetenv("QVT_HOOD_PIVOT"); }
};

TEST(HoodCamera, TheConstrainMarginsBoundTheTarget) {
    CameraFolder f;
    // The bounds come from the last line, the one with the keyword and all four numbers. Each
    // margin is a share of the 1280 units: 0.1 keeps x between 128 and 1280 - 128 = 1152, and 0.2
    // keeps y between 256 and 1280 - 256 = 1024.
    f.dir.write("Cameras/NeighborhoodCamera.txt", "# margins\nconstrain 0.1 0.2\nother 1 2 3 4\nconstrain 0.1 0.2 0.1 0.2\n");
    auto camera = makeHoodCamera(f.cameras, f.terrain, std::nullopt);
    camera->setTarget({0, 0, 0, 1});
    camera->jumpToGoal();
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().x, 128);
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().y, 256);
    camera->setTarget({5000, 5000, 0, 1});
    camera->jumpToGoal();
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().x, 1152);
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().y, 1024);
}

TEST(HoodCamera, WithoutTheConstrainFileTheWholeNeighborhoodIsOpenAndTheMiddleIsTheStart) {
    CameraFolder f;
    auto camera = makeHoodCamera(f.cameras, f.terrain, std::nullopt);
    EXPECT_FLOAT_EQ(camera->target().x, 640);
    EXPECT_FLOAT_EQ(camera->target().y, 640);
    EXPECT_FLOAT_EQ(camera->target().z, 5);
    // With no margins the target is still held to the edges: -50 becomes 0 and 2000 becomes 1280.
    camera->setTarget({-50, 2000, 0, 1});
    camera->jumpToGoal();
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().x, 0);
    EXPECT_FLOAT_EQ(camera->goalTargetPoint().y, 1280);
}

TEST(HoodCamera, NoNeighborhoodPresetIsAnError) {
    test::TempDir dir{"qvt-hood-camera"};
    const auto cameras = dir.write("cameras.txt", "camera Live Live\nzoom 1 (12 24 48)\n");
    const hood::Terrain terrain = test::flatTerrain(4, 4, 0);
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { makeHoodCamera(cameras, terrain, std::nullopt); }),
              "no Neighborhood camera in " + cameras.string());
}

TEST(HoodCamera, TheSavedViewGivesTheTargetAndTheHeading) {
    CameraFolder f;
    hood::SavedCamera saved;
    saved.zoom = 390;
    // The saved yaw is in radians while heading() answers in degrees, so half of pi must come back
    // as 90.
    saved.yaw = 3.14159265f / 2;
    saved.pivot = {300, 400, 0};
    auto camera = makeHoodCamera(f.cameras, f.terrain, saved);
    EXPECT_FLOAT_EQ(camera->target().x, 300);
    EXPECT_FLOAT_EQ(camera->target().y, 400);
    EXPECT_NEAR(camera->heading(), 90, 1e-3);
}

TEST(HoodCamera, TheNearestZoomLevelTakesTheLowerOfTwoEquallyNear) {
    CameraConfig preset;
    preset.zoomLevels = {100, 200, 400};
    preset.defaultZoom = 1;
    // 150 is 50 away from both 100 and 200, so the lower index wins; 151 is 49 from 200 and 51
    // from 100. With no levels at all the answer is defaultZoom.
    EXPECT_EQ(nearestZoomIndex(preset, 150), 0u);
    EXPECT_EQ(nearestZoomIndex(preset, 151), 1u);
    EXPECT_EQ(nearestZoomIndex(preset, 5000), 2u);
    preset.zoomLevels.clear();
    EXPECT_EQ(nearestZoomIndex(preset, 150), 1u);
}

// A lone number is dropped as a whole: "100" leaves x at the middle, 640, instead of moving it to
// 100.
TEST(HoodCamera, ThePivotVariableNeedsBothNumbers) {
    CameraFolder f;
    ::setenv("QVT_HOOD_PIVOT", "100", 1);
    EXPECT_FLOAT_EQ(makeHoodCamera(f.cameras, f.terrain, std::nullopt)->target().x, 640);
    ::setenv("QVT_HOOD_PIVOT", "100,200", 1);
    auto camera = makeHoodCamera(f.cameras, f.terrain, std::nullopt);
    EXPECT_FLOAT_EQ(camera->target().x, 100);
    EXPECT_FLOAT_EQ(camera->target().y, 200);
}

TEST(HoodCamera, ATargetOverWaterStandsAtTheWaterLevel) {
    CameraFolder f;
    // The target takes the higher of ground and water: 3 over a bed at -10 here, but 5 where the
    // ground stands above water at 0.
    f.terrain = test::flatTerrain(128, 128, -10, 3);
    EXPECT_FLOAT_EQ(makeHoodCamera(f.cameras, f.terrain, std::nullopt)->target().z, 3);
}

TEST(HoodCamera, AMalformedConstrainLineFailsItsNumberConversion) {
    EXPECT_THROW(parseCameraConstrain("constrain a b c d\n"), std::invalid_argument);
    EXPECT_EQ(parseCameraConstrain(""), (std::array<float, 4>{}));
}

TEST(HoodGround, ARayDownHitsTheGroundAndOneAwayFindsNothing) {
    const hood::Terrain terrain = test::flatTerrain(16, 16, 5, 0);
    const auto hit = pickGround(terrain, {80, 80, 100}, {0.3f, 0.1f, -1});
    ASSERT_TRUE(hit);
    // The ray drops 95 units, from 100 to the ground at 5, and moves 0.3 and 0.1 sideways for each
    // unit of drop, so it lands near (108.5, 89.5).
    EXPECT_NEAR(hit->x, 80 + 0.3f * 95, 0.05f);
    EXPECT_NEAR(hit->y, 80 + 0.1f * 95, 0.05f);
    // Looking up over the neighborhood, and out of it.
    EXPECT_FALSE(pickGround(terrain, {80, 80, 100}, {0, 0, 1}));
    EXPECT_FALSE(pickGround(terrain, {-10, -10, 100}, {-1, -1, 0}));
    // A zero direction stays where it is and finds nothing above the ground.
    EXPECT_FALSE(pickGround(terrain, {80, 80, 100}, {0, 0, 0}));
}

// Every step of 2 up to 3999 (given up past 2000 off the neighborhood), then 12 halvings:
// what pickGround answers while taking only the steps that can matter.
std::optional<simd_float2> everyStep(const hood::Terrain& terrain, simd_float3 eye, simd_float3 direction) {
    const simd_float3 d = m4::normalise(direction);
    const float X = 10.0f * static_cast<float>(terrain.cellsX), Y = 10.0f * static_cast<float>(terrain.cellsY);
    // near is the last distance found above the ground and far the first at or under it; -1 means
    // no such step yet.
    float near = 0, far = -1;
    for (float t = 1; t <= 3999 && far < 0; t += 2) {
        const simd_float3 p = m4::add(eye, m4::scale(d, t));
        // An eye outside may still come in, so being off the neighborhood ends the search only
        // past 2000. The ray from x = -3000 is still near -1009 by then and finds nothing; the one
        // from x = -200 comes in after about 209.
        if ((p.x < 0 || p.x > X || p.y < 0 || p.y > Y) && t > 2000) return std::nullopt;
        if (!(p.x < 0 || p.x > X || p.y < 0 || p.y > Y) && hoodGroundHeight(terrain, p.x, p.y) >= p.z) far = t;
        else near = t;
    }
    if (far < 0) return std::nullopt;
    if (far == 1) near = 0;
    // Halving a step of 2 twelve times leaves 2 / 4096, about 0.0005. The answer is far, so it
    // lies on the ground side of the crossing.
    for (int i = 0; i < 12; ++i) {
        const float middle = (near + far) / 2;
        const simd_float3 p = m4::add(eye, m4::scale(d, middle));
        (hoodGroundHeight(terrain, p.x, p.y) >= p.z ? far : near) = middle;
    }
    const simd_float3 hit = m4::add(eye, m4::scale(d, far));
    return simd_float2{hit.x, hit.y};
}

TEST(HoodGround, SkippedStepsNeverMoveAHit) {
    hood::Terrain terrain = test::flatTerrain(16, 16, 5, 2);
    for (uint32_t j = 0; j < terrain.rows; ++j)
        for (uint32_t i = 0; i < terrain.columns; ++i)
            terrain.heights[j * terrain.columns + i] =
                i < 4 || j > 12 ? 35 : 5 + 30 * std::sin(0.7f * static_cast<float>(i)) * std::cos(0.5f * static_cast<float>(j));
    // The ceiling may not lie below the highest ground, which is 35 here, or steps skipped above
    // it could miss the plateau.
    const float ceiling = groundCeiling(terrain);
    EXPECT_GE(ceiling, 35);
    // A plateau at the ceiling along two edges, hills between. Steep and shallow rays, from
    // high above, beside and under the ceiling, over a hill's edge, off the neighborhood and
    // back, past it, up, and nowhere; then a spread from all sides.
    std::vector<std::pair<simd_float3, simd_float3>> rays = {
        {{80, 80, 400}, {0.3f, 0.1f, -1}},     {{10, 10, 3000}, {0.05f, 0.04f, -1}}, {{-200, 80, 150}, {1, 0.05f, -0.3f}},
        {{-3000, 80, 400}, {1, 0, -0.1f}},     {{30, 150, 36}, {0.5f, -0.7f, -0.05f}}, {{213, 213, 211}, {-0.22f, -0.77f, -0.6f}},
        {{-10, 80, 20}, {1, 0, 0}},            {{80, 80, 400}, {0, 0, 1}},          {{80, 80, 400}, {0, 0, 0}}};
    uint32_t seed = 7;
    const auto next = [&seed](float low, float high) {
        // The multiplication wraps, as unsigned arithmetic may. The upper 24 bits fit a float
        // exactly, and divided by 2^24 they give a share from 0 to just under 1, the same sequence
        // on each run.
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 400; ++i) {
        const simd_float3 eye{next(-400, 560), next(-400, 560), next(-20, 600)};
        const simd_float3 aim{next(-20, 180), next(-20, 180), next(0, 40)};
        rays.push_back({eye, m4::sub(aim, eye)});
    }
    int hits = 0;
    for (const auto& [eye, direction] : rays) {
        const auto expected = everyStep(terrain, eye, direction);
        // An infinite top lies above any step, so no step can be skipped for its height; the
        // answer must be the same as with the real ceiling.
        for (const float top : {ceiling, std::numeric_limits<float>::infinity()}) {
            const auto hit = pickGround(terrain, eye, direction, top);
            ASSERT_EQ(hit.has_value(), expected.has_value()) << eye.x << " " << eye.y << " " << eye.z;
            if (!hit) continue;
            // The comparison is exact on purpose: pickGround has to test the same distances with
            // the same arithmetic as everyStep, not merely land close by.
            EXPECT_EQ(hit->x, expected->x);
            EXPECT_EQ(hit->y, expected->y);
            ++hits;
        }
    }
    // A hit counts once for each top, so more than 200 of the 409 rays must reach the ground;
    // agreement on misses alone would prove little.
    EXPECT_GT(hits, 400);
}

}  // namespace
}  // namespace qvt
