// The drawn Tavis of a lot simulation: binding and unbinding, what they play for the VM's
// requests and overlays, where they stand and when their pose is carried over, the bones
// their hands reach for, and their heads turning toward what they look at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "lot/house/read_lot.h"
#include "lot/sim/head_look.h"
#include "lot/sim/lot_simulation.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "scene/animation.h"
#include "scene/character.h"
#include "scene/tavi_actor.h"
#include "tests/support/package_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

constexpr const char* kIdle = "a-idle";

test::PackageResource animationResource(const std::string& name, float length) {
    Animation clip;
    clip.name = name;
    clip.length = length;
    AnimationChannel root;
    root.name = "root";
    root.curves = {Curve{{{0, 0}, {length, 0.1f}}}};
    clip.channels = {root};
    return {test::namedKey(type::ANIM, animationResourceName(name)), writeAnimation(clip)};
}

Skeleton lookingSkeleton(bool grip = true) {
    Skeleton s;
    s.bones = {{"root", -1, {}},           {"root_rot", 0, {}},          {"spine0", 1, {{}, {0, 0, 1}}},
               {"spine1", 2, {{}, {0, 0, 0.1f}}}, {"spine2", 3, {{}, {0, 0, 0.1f}}}, {"neck", 4, {{}, {0, 0, 0.2f}}},
               {"head", 5, {{}, {0, 0, 0.1f}}}};
    if (grip) s.bones.push_back({"head_grip", 6, {{}, {0, 0, 0.1f}}});
    return s;
}

class Actors : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<test::PackageResource> code = lot.code;
        for (const auto& [name, length] : {std::pair{kIdle, 2000.0f}, {"a-wave", 1000.0f}, {"a-overlay", 800.0f}})
            code.push_back(animationResource(name, length));
        const fs::path data = test::writePackage(dir / "Data" / "objects.package", code);
        lotPath = test::writePackage(dir / "N001" / "Lots" / "N001_Lot1.package", lot.lot);
        test::writePackage(dir / "N001" / "Characters" / lot.characterFile, lot.character);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        package.emplace(lotPath);
        house = readLot(*package);
        ::testing::internal::CaptureStderr();
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        ::testing::internal::GetCapturedStderr();
        actor = std::make_unique<TaviActor>(TaviBody(lookingSkeleton()));
    }

    vm::Object& tavi() { return *simulation->vm().objectById(PlayableLot::kTavi); }

    void bind(TaviActor& a, int16_t id) {
        Character c;
        c.age = 8;  // an adult
        c.gender = 1;
        ::testing::internal::CaptureStderr();
        simulation->attach(a, id, c, kIdle);
        ::testing::internal::GetCapturedStderr();
    }

    test::TempDir dir;
    const PlayableLot lot = test::playableLot();
    fs::path lotPath;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot house;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<TaviActor> actor;
};

TEST_F(Actors, AttachBindsDetachDropsAndStaleBindingsAreNamed) {
    tavi().person->data[vm::person::LifeStage] = 0;
    bind(*actor, PlayableLot::kTavi);
    EXPECT_EQ(tavi().person->data[vm::person::LifeStage], 19) << "an adult's from the character";
    EXPECT_EQ(tavi().person->data[vm::person::Gender], 1);
    bind(*actor, PlayableLot::kTavi);
    bind(*actor, 999);  // no such object: nothing
    EXPECT_EQ(simulation->actors().size(), 2u);
    EXPECT_TRUE(simulation->staleActors().empty());
    EXPECT_TRUE(actor->poseHook) << "the head look";

    tavi().creationSerial += 1;  // the id now another object's
    EXPECT_EQ(simulation->staleActors(), (std::vector<int16_t>{PlayableLot::kTavi, PlayableLot::kTavi}));
    simulation->detach(PlayableLot::kTavi);
    EXPECT_TRUE(simulation->actors().empty()) << "both bindings of the id";
    EXPECT_FALSE(simulation->stayInWorld.hasPlaced(PlayableLot::kTavi));
}

TEST(LifeStages, TheHooksReportBits) {
    for (const auto& [value, stage] : {std::pair<int16_t, unsigned>{0, 32}, {1, 32}, {2, 1}, {3, 2}, {15, 2}, {16, 4},
                                       {18, 4}, {19, 8}, {50, 8}, {51, 16}})
        EXPECT_EQ(reportedLifeStage(value), stage) << value;
    EXPECT_EQ(overlayTrack(1234567), 234667);
    EXPECT_EQ(overlayTrack(7), 107);
}

TEST_F(Actors, FollowsTheVmsRequestsAndOverlaysAndStaysWithItsPerson) {
    // The lot scene starts the idle as it places the body.
    TrackRequest looping;
    looping.loop = true;
    actor->body.queueTimedEvent(0, actor->body.animation(*index, kIdle), looping);
    bind(*actor, PlayableLot::kTavi);
    double wall = 0;
    const auto frame = [&] {
        wall += 1.0 / 30;
        simulation->advance(wall);
        actor->update(simulation->simTime);
    };
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FLOAT_EQ(actor->body.x, tavi().x);
    EXPECT_FLOAT_EQ(actor->body.y, tavi().y);
    EXPECT_TRUE(simulation->stayInWorld.hasPlaced(PlayableLot::kTavi));
    ASSERT_NE(actor->body.animator.playing(-1), nullptr);
    EXPECT_EQ(actor->body.animator.playing(-1)->name, kIdle);

    // The VM asks for a wave: it plays above the idle, and the idle comes back after it.
    static const Behavior tree;
    vm::MainAnimation& main = tavi().animation.main;
    main.name = "a-wave";
    main.tree = &tree;
    main.token = 7;
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(actor->body.animator.playing(1), nullptr);
    EXPECT_EQ(actor->body.animator.playing(1)->name, "a-wave");
    main = {};
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(actor->body.animator.playing(1), nullptr) << "the request's track ended";
    EXPECT_EQ(actor->body.animator.playing(-1)->name, kIdle);

    // An overlay of key 1234567 plays on track 234667, and ends when the VM stops it.
    vm::AnimSlot slot;
    slot.name = "a-overlay";
    slot.serial = 1234567;
    slot.loops = 1;
    tavi().animation.slots.push_back(slot);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(actor->body.animator.playing(234667), nullptr);
    tavi().animation.slots.clear();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(actor->body.animator.playing(234667), nullptr);

    // A move across the room: drawn at its new place at once, its pose carried over.
    const int before = actor->body.animator.rebaseCount();
    tavi().x += 3;
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_FLOAT_EQ(actor->body.x, tavi().x);
    EXPECT_EQ(actor->body.animator.rebaseCount(), before + 1) << "once, in the frame of the jump";
}

// Stay in the world: 1.5 of translation and exactly a radian of turn are no jump; more is.
TEST(StayInWorld, TheJumpLimits) {
    struct Case {
        float move;
        float turn;
        bool rebased;
    };
    for (const Case& c : {Case{1.5f, 0, false}, Case{1.51f, 0, true}, Case{0, 1.0f, false}, Case{0, 1.01f, true}}) {
        TaviActor actor{TaviBody(lookingSkeleton())};
        StayInWorld stay;
        TaviMotionSample move;
        move.sampleCount = 2;
        move.current.animationName = "still";
        // Placed where the lot scene says: first at the origin, then moved and turned.
        Xform at;
        stay.placementOverride = [&](int16_t, double) { return at; };
        stay.place(5, actor, move, 0, 1, 0.1f, 0, 0);
        at = {{0, 0, std::sin(c.turn / 2), std::cos(c.turn / 2)}, {c.move, 0, 0}};
        stay.place(5, actor, move, 0.1, 1, 0.1f, 0, 0);
        stay.place(5, actor, move, 0.2, 1, 0.1f, 0, 0);
        EXPECT_EQ(actor.body.animator.rebaseCount(), c.rebased ? 1 : 0) << c.move << " " << c.turn;
        EXPECT_FLOAT_EQ(actor.body.x, c.move) << "drawn at the new place";
    }
}

// The IK bones of another bound Tavi, in the asking Tavi's frame; a body rebuilt in place
// with other bones is searched again rather than read at a kept index.
TEST_F(Actors, IkBonesFollowARebuiltBody) {
    bind(*actor, PlayableLot::kTavi);
    TaviActor other{TaviBody(lookingSkeleton())};
    other.body.x = 2;
    other.update(0);
    actor->update(0);
    const int16_t otherId = PlayableLot::kChair;  // any id the VM has
    bind(other, otherId);
    const auto bones = simulation->ikObjectBones(*actor, otherId);
    ASSERT_TRUE(bones);
    const std::optional<Xform> head = bones(nameInstanceHighId("head"));
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->translation.x, 2 - actor->body.x, 1e-5f);
    EXPECT_NEAR(head->translation.z, 1.5f, 1e-5f);
    EXPECT_FALSE(bones(nameInstanceHighId("tail")));
    EXPECT_FALSE(bones(nameInstanceHighId("tail"))) << "answered from the cache";

    // Rebuilt in place: fewer bones, "head" first.
    Skeleton small;
    small.bones = {{"head", -1, {{}, {0, 0, 0.5f}}}};
    other.body.assign(TaviBody(small));
    other.body.x = 2;
    other.update(0);
    const std::optional<Xform> again = bones(nameInstanceHighId("head"));
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->translation.z, 0.5f, 1e-5f);

    EXPECT_FALSE(simulation->ikObjectBones(*actor, 0)) << "no object";
    EXPECT_FALSE(simulation->ikObjectBones(*actor, PlayableLot::kTavi)(nameInstanceHighId("head")))
        << "its own IK object gives no target";
}

// The head turns toward a target at the request's rate, holds, and turns back.
TEST(HeadLook, TurnsHoldsAndTurnsBack) {
    TaviActor actor{TaviBody(lookingSkeleton())};
    HeadLook look(actor);
    ASSERT_TRUE(look.usable());
    vm::LookAtRequest request;
    request.serial = 1;
    request.targetTurnRate = 0;  // 90 degrees a second
    request.holdMs = -1;         // until the request ends
    const LookTarget left{{-5, 0, 1.4f}, true};  // the body faces +y: a quarter turn left
    std::vector<Xform> pose = actor.body.skeleton().restXforms();
    EXPECT_FALSE(look.setRequest(&request, left, 0));
    look.apply(pose, 0);
    EXPECT_EQ(look.state(), look_state::Towards);
    for (int ms = 100; ms <= 10000; ms += 100) {
        pose = actor.body.skeleton().restXforms();
        look.apply(pose, ms / 1000.0);
    }
    EXPECT_EQ(look.state(), look_state::Holding);
    EXPECT_NEAR(look.twist(), 80 * 3.14159265f / 180, 1e-3f) << "90 less the margin";
    const std::vector<Xform> model = actor.body.skeleton().modelXforms(pose);
    const simd_float3 ahead = Quat::rotate(model[6].rotation, {0, 1, 0});
    EXPECT_LT(ahead.x, -0.9f) << "the head faces left";

    EXPECT_TRUE(look.setRequest(nullptr, left, 0));
    for (int ms = 10100; ms <= 20000; ms += 100) {
        pose = actor.body.skeleton().restXforms();
        look.apply(pose, ms / 1000.0);
    }
    EXPECT_EQ(look.state(), look_state::Idle);
    EXPECT_FLOAT_EQ(look.twist(), 0);

    // Straight behind: held at 90 degrees, with the debug line saying so.
    TaviActor other{TaviBody(lookingSkeleton())};
    HeadLook behind(other);
    request.serial = 2;
    behind.setRequest(&request, {{0.5f, -5, 1.4f}, true}, 0);
    for (int ms = 0; ms <= 10000; ms += 100) {
        pose = other.body.skeleton().restXforms();
        behind.apply(pose, ms / 1000.0);
    }
    EXPECT_NEAR(std::fabs(behind.twist()), 1.5707964f, 1e-4f);

    TaviActor gripless{TaviBody(lookingSkeleton(false))};
    EXPECT_FALSE(HeadLook(gripless).usable()) << "without head_grip the head never turns";
}

}  // namespace
}  // namespace qvt
