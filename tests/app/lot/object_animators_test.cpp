/*
 * Drives ObjectAnimators with a one-triangle door whose "hinge" bone slides along x, and reads the
 * result back from the bone and an offscreen renderer. The source callback tells the animators
 * what an object looks like; starting an animation on a known object makes its actor, and redirect
 * reports that actor once. Tests then call update with absolute times in seconds and compare the
 * hinge's x with the value the curve has there.
 */
#include "app/lot/object_animators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/animation.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

MeshData doorTriangle() {
    MeshData mesh;
    mesh.name = "door";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}};
    mesh.normals = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

// The hinge swings out 1 along x over a second.
Animation swing() {
    Animation a;
    a.name = "door-open";
    a.length = 1000;
    AnimationChannel hinge;
    hinge.name = "hinge";
    hinge.curves.resize(1);
    // Key times and the length are in milliseconds, while starts and updates take seconds: 0.5 s
    // after the start is key time 500, so x is 0.5.
    hinge.curves[0].keys = {{0, 0}, {1000, 1}};
    a.channels.push_back(hinge);
    return a;
}

std::vector<test::PackageResource> doorGame() {
    std::vector<test::PackageResource> resources =
        test::modelResources("door_demo", {doorTriangle()}, {}, {{"root", -1, {}}, {"hinge", 0, {}}});
    // The key is derived from the same name the tests pass to startAnimation. Only "door-open" is
    // stored, so other names fail to load.
    resources.push_back({test::namedKey(type::ANIM, animationResourceName("door-open")), writeAnimation(swing())});
    return resources;
}

class Animators : public ::testing::Test {
protected:
    // Declaration order matters: the animators are constructed from the index and the renderer, so
    // both must come before them.
    test::MemoryIndex game{doorGame()};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    ObjectAnimators animators{*game.index, *renderer};
    std::vector<std::pair<int16_t, const TaviActor*>> redirected;

    void SetUp() override {
        animators.source = [](int16_t id) -> std::optional<AnimatedObjectSource> {
            if (id != 4) return std::nullopt;
            AnimatedObjectSource door;
            door.model = "door_demo";
            door.position = {2, 3, 0};
            // A quaternion with the sine and cosine of 45 degrees in z and w is a quarter turn
            // about z, hence the facing of pi / 2 expected below.
            door.rotation = {0, 0, std::sin(std::numbers::pi_v<float> / 4), std::cos(std::numbers::pi_v<float> / 4)};
            return door;
        };
        animators.redirect = [this](int16_t id, TaviActor* actor) { redirected.emplace_back(id, actor); };
    }
    float hingeX(const TaviActor& actor) {
        return actor.body.modelBones()[static_cast<size_t>(actor.body.skeleton().boneIndex("hinge"))].translation.x;
    }
};

TEST_F(Animators, TheFirstStartMakesAnAnimatorThatIsDrawnInsteadOfTheObject) {
    ::testing::internal::CaptureStderr();
    animators.startAnimation(9, "door-open", 0);  // nothing drawn: nothing animates
    EXPECT_EQ(animators.animator(9), nullptr);
    animators.startAnimation(4, "door-open", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const TaviActor* door = animators.animator(4);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected[0], std::make_pair(int16_t{4}, door));
    EXPECT_EQ(renderer->instanceModel(door->rendererInstance), door->rendererModel);
    EXPECT_FLOAT_EQ(door->body.x, 2);
    EXPECT_NEAR(door->body.facing, std::numbers::pi / 2, 1e-5);

    animators.update(0.5);
    EXPECT_NEAR(hingeX(*door), 0.5f, 1e-4f);
    animators.startAnimation(4, "door-open", 1.0);  // the same animator plays again
    EXPECT_EQ(redirected.size(), 1u);

    const int model = door->rendererModel;
    // The rebuild swaps the renderer model but keeps the actor at its address: the door pointer
    // taken earlier is read again afterwards.
    animators.rebuildBody(4);
    EXPECT_NE(animators.animator(4)->rendererModel, model);
    EXPECT_EQ(renderer->instanceModel(door->rendererInstance), door->rendererModel);
}

TEST_F(Animators, AKeyedStartPlaysOnItsOwnTrackUntilItsStop) {
    animators.startAnimation(4, "door-open", false, 0x40000005, true, 0);
    EXPECT_EQ(ObjectAnimators::trackOfKey(0x40000005), 6);
    // A looping start at 0 is 0.25 s into its second pass at 1.25 s, so the hinge is at 0.25;
    // without the loop it would be past its last key.
    animators.update(1.25);
    const TaviActor& door = *animators.animator(4);
    EXPECT_NEAR(hingeX(door), 0.25f, 1e-4f);  // looping
    animators.stopAnimation(4, 0x40000005, 1.5);
    animators.update(2.0);
    EXPECT_NEAR(hingeX(door), 0.0f, 1e-4f);
}

TEST_F(Animators, AFailureIsReportedOncePerObjectAndName) {
    ::testing::internal::CaptureStderr();
    animators.startAnimation(4, "door-close", 0);
    animators.startAnimation(4, "door-close", 1);
    animators.startAnimation(4, "door-slam", 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const size_t firstEnd = err.find('\n');
    EXPECT_EQ(err.rfind("quolvet: object 4: door-close: ", 0), 0u) << err;
    // The second report must begin right after the first one's newline, so the repeated
    // "door-close" wrote nothing in between.
    EXPECT_EQ(err.find("quolvet: object 4: door-slam: ", firstEnd), firstEnd + 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// The lot's bone overrides hold the bones still while no animation moves them.
TEST_F(Animators, TheLotsPoseHoldsTheBonesAtRest) {
    animators.source = [](int16_t) -> std::optional<AnimatedObjectSource> {
        AnimatedObjectSource door;
        door.model = "door_demo";
        // One transform per bone in skeleton order: the root stays at identity and the hinge is
        // moved 0.75 along x.
        door.pose = {Xform{}, Xform{{}, {0.75f, 0, 0}}};
        return door;
    };
    ::testing::internal::CaptureStderr();
    // The animation can't be loaded, yet the object still gets its animator, which shows the pose
    // alone.
    animators.startAnimation(5, "none-such", 0);
    animators.update(0.5);
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(animators.animator(5), nullptr);
    EXPECT_NEAR(hingeX(*animators.animator(5)), 0.75f, 1e-5f);
}

}  // namespace
}  // namespace qvt
