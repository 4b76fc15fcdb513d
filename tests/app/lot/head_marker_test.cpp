/*
 * Runs the head marker against an offscreen renderer and reads the result back from the renderer's
 * instance, and checks that a test effect is started only once. A marker is loaded first, which
 * gives it an instance; updateHeadMarker then chooses its model and placeHeadMarker its position
 * for the frame. A marker that should not show is moved to z -1000 and has no placement. The game
 * data is a small in-memory index holding two gem models.
 */
#include "app/lot/head_marker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/effects/effect_system.h"
#include "lot/view/tavi_actor.h"
#include "render/renderer.h"
#include "tests/support/effect_builders.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// A diamond from z 0.1 to 0.5: its lowest point is its base.
MeshData diamond(float size) {
    // Size changes only the width, so the two gems differ as models but share the same base
    // height.
    MeshData mesh;
    mesh.name = "gem";
    mesh.positions = {{0, 0, 0.1f}, {size, 0, 0.3f}, {0, size, 0.3f}, {0, 0, 0.5f}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    return mesh;
}

std::vector<test::PackageResource> markerGame() {
    std::vector<test::PackageResource> resources = test::modelResources("plumbob", {diamond(0.1f)});
    // The temporary vector lives until the loop ends, so its elements can be moved out instead of
    // copied.
    for (test::PackageResource& r : test::modelResources("plumbob_gold", {diamond(0.2f)})) resources.push_back(std::move(r));
    return resources;
}

// A Tavi-like actor: a body of one bone whose posed copy reaches 1.8 up.
TaviActor standingActor(simd_float3 at) {
    Skeleton skeleton;
    skeleton.bones.push_back({"root", -1, {}});
    TaviBody body(std::move(skeleton));
    ObjectModel model;
    model.parts.emplace_back();
    model.parts.back().mesh.positions = {{0, 0, 0}, {0.2f, 0, 1.8f}, {0, 0.2f, 0.9f}};
    body.attachModel(std::move(model));
    body.x = at.x;
    body.y = at.y;
    body.z = at.z;
    return TaviActor(std::move(body));
}

class Marker : public ::testing::Test {
protected:
    test::MemoryIndex game{markerGame()};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    // Built from the index and the renderer, so it must stay declared after both: members are
    // initialised in the order of their declaration.
    HeadMarker marker{*game.index, *renderer};
    TaviActor tavi = standingActor({2, 3, 0.5f});

    // Column 3 of the transform is the translation. Call it only after a successful load, since
    // without one instance() is -1.
    float markerZ() const { return renderer->instance(marker.instance())->transform.columns[3].z; }
};

TEST_F(Marker, ItHoversOverTheSelectedTavisHeadAndTurns) {
    ASSERT_TRUE(marker.load());
    EXPECT_FLOAT_EQ(marker.baseHeight(), 0.1f);
    EXPECT_EQ(marker.shownModel(), "plumbob");
    marker.placeHeadMarker(0, nullptr, true, false);  // no Tavi selected
    EXPECT_FLOAT_EQ(markerZ(), -1000);
    EXPECT_FALSE(marker.placement());

    marker.placeHeadMarker(1.158, &tavi, true, false);
    ASSERT_TRUE(marker.placement());
    const Xform& at = *marker.placement();
    EXPECT_FLOAT_EQ(at.translation.x, 2);
    EXPECT_FLOAT_EQ(at.translation.y, 3);
    // Feet at 0.5, the head 1.8 above them and a gap of 0.2 make 2.5. Taking off the gem's base of
    // 0.1 gives 2.4, which puts its lowest point, not its origin, 0.2 over the head.
    EXPECT_NEAR(at.translation.z, 0.5f + 1.8f + 0.2f - 0.1f, 1e-5f);
    // Half a turn in 1.158 s: the quaternion of 180 degrees about z.
    EXPECT_NEAR(std::fabs(at.rotation.z), 1.0f, 1e-5f);
    // A quaternion holds half the angle, so for 180 degrees w is cos 90 = 0 and z is 1 or -1. Both
    // signs mean the same rotation, which is why z is compared by its absolute value.
    EXPECT_NEAR(at.rotation.w, 0.0f, 1e-5f);
    EXPECT_NEAR(markerZ(), at.translation.z, 1e-5f);

    // Each row fails one condition alone: not placed, hidden, or not enabled. The marker was
    // showing just before, so the first row also proves that an old placement is cleared.
    for (const auto& [placed, hidden, enabled] : {std::tuple{false, false, true}, {true, true, true}, {true, false, false}}) {
        marker.enabled = enabled;
        marker.placeHeadMarker(2, &tavi, placed, hidden);
        EXPECT_FLOAT_EQ(markerZ(), -1000);
        EXPECT_FALSE(marker.placement());
    }
}

TEST_F(Marker, TheVmsMarkerModelIsShownAndAFailedOneReportedOnce) {
    ASSERT_TRUE(marker.load());
    const int plain = renderer->instanceModel(marker.instance());
    std::string named = "plumbob_gold";
    // Captures the name by reference, so assigning to named later changes what the marker is told
    // to show. The id is ignored.
    marker.attachedModel = [&](int16_t) { return std::optional<std::string>(named); };
    marker.updateHeadMarker(3);
    EXPECT_EQ(marker.shownModel(), "plumbob_gold");
    const int gold = renderer->instanceModel(marker.instance());
    EXPECT_NE(gold, plain);

    named = "plumbob_missing";
    ::testing::internal::CaptureStderr();
    // Two updates with the same missing name: the single newline at the very end of the captured
    // text proves that the second one stayed silent. The gold model must stay in place meanwhile.
    marker.updateHeadMarker(3);
    marker.updateHeadMarker(3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("quolvet: head marker plumbob_missing: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(marker.shownModel(), "plumbob_gold");
    EXPECT_EQ(renderer->instanceModel(marker.instance()), gold);

    // The callback would still answer plumbob_missing, so getting the default here shows that its
    // answer does not count for id 0.
    marker.updateHeadMarker(0);  // none selected: the default again, from the cache
    EXPECT_EQ(marker.shownModel(), "plumbob");
    EXPECT_EQ(renderer->instanceModel(marker.instance()), plain);
}

TEST(HeadMarkerLoad, WithoutItsModelTheMarkerNeverShows) {
    test::MemoryIndex empty{{}};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    HeadMarker marker{*empty.index, *renderer};
    ::testing::internal::CaptureStderr();
    // The failed load leaves no instance. Placing the marker afterwards, with a Tavi and all
    // conditions met, must still do nothing.
    EXPECT_FALSE(marker.load());
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("quolvet: head marker plumbob: ", 0), 0u);
    TaviActor tavi = standingActor({1, 1, 0});
    marker.placeHeadMarker(1, &tavi, true, false);
    EXPECT_EQ(marker.instance(), -1);
    EXPECT_FALSE(marker.placement());
}

}  // namespace
}  // namespace qvt

namespace qvt {
namespace {

TEST(TestEffect, OneAtATimeAndOnlyWhileItRuns) {
    fx::EffectLibrary library;
    library.particles.push_back(test::steadyParticles(10, 10));
    test::addEffect(library, "steam", {test::componentOf(fx::kind::Particles, 0)});
    fx::EffectSystem effects(library, 1);
    TestEffect test;
    // A failed start must not count as running, or the valid one after it would be refused.
    EXPECT_FALSE(test.startTestEffect(effects, "no-such-effect"));
    EXPECT_TRUE(test.startTestEffect(effects, "steam"));
    EXPECT_EQ(test.running, "steam");
    // Refused because steam is still running; the count below shows that no second copy was
    // started.
    EXPECT_FALSE(test.startTestEffect(effects, "steam"));
    EXPECT_EQ(effects.runningCount(), 1u);
}

}  // namespace
}  // namespace qvt
