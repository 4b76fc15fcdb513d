#include <limits>

#include "res/warn_once.h"
#include "tests/vm/animation_rig.h"
#include "vm/animation/animation_list.h"
#include "vm/animation/scripted_walk.h"
#include "vm/code_library.h"
#include "vm/state/animation_request.h"
#include "vm/state/animation_restore.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kPlayTree = 0x1001;

// A person whose tree plays a-wave (1000 ms, events at 300 and 800) through Animate Tavi
// with the event tree, without its blend-in.
TestLot restoreLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.strings(kLotGroup, kAdultAnimationList, test::StringTableBuilder().add("a-wave").add("a-bow"));
    lot.strings(kGlobalGroup, kAdultAnimationList, test::StringTableBuilder().add("a-sit").add("a-wave"));
    lot.animation(animationOf("a-wave", 1000, {{300, "event=1"}, {800, "event=2"}}));
    lot.tree(kLotGroup, kPlayTree,
             BhavAssembler("play").instruction(106, taviAnimation(0, 0x81).word(4, kEventTree).byte(2, 0x80),
                                               Target::returnTrue(), Target::returnFalse()));
    return lot;
}

struct Played {
    Object* me = nullptr;
    Thread thread;
};

// The person's thread waits in Animate Tavi; its main animation is then forgotten, as in a
// VM that has just restored its threads.
Played waitingThread(AnimationRig& rig) {
    Played p{&rig.person(), {}};
    p.thread = rig.vm().makeThread(p.me->id, kPlayTree, {}, 0, 0);
    rig.vm().runThread(p.thread, kInstructionBudget);
    EXPECT_TRUE(p.me->animation.main.playing());
    p.me->animation.main = MainAnimation{};
    return p;
}

TEST(RestoreMainAnimation, RebuildsTheAnimationTheThreadWaitsFor) {
    AnimationRig rig(restoreLot());
    Played p = waitingThread(rig);
    const int32_t token = p.thread.frames.back().animationToken;
    ASSERT_NE(token, 0);
    const SavedMainAnimation saved{token, "a-wave", 400, 2.0f, 0.0f, 1.5f, 7, 1, 12};
    ASSERT_TRUE(restoreMainAnimation(rig.vm(), p.thread, saved));
    const MainAnimation& main = p.me->animation.main;
    EXPECT_EQ(main.name, "a-wave");
    EXPECT_EQ(main.time, 400.0f);
    EXPECT_EQ(main.speed, 2.0f);
    EXPECT_FLOAT_EQ(main.msPerTick, 2000.0f / 30);
    EXPECT_EQ(main.weight, 1.0f);
    EXPECT_EQ(main.priority, 8);
    EXPECT_EQ(main.mirror, 1);
    EXPECT_EQ(main.extraId, 7);
    EXPECT_EQ(main.events, (std::vector<AnimEventKey>{{800, 2}}));
    EXPECT_EQ(main.eventTree, kEventTree);
    EXPECT_EQ(main.blendIn, 0.0f);
    EXPECT_FLOAT_EQ(main.blendOut, kDefaultBlendMs);
    EXPECT_EQ(main.blendOutNoticeSent, 0);
    EXPECT_EQ(main.ticksLeft, 9);       // 300 ms left at double speed
    EXPECT_EQ(main.ticksToReturn, 2);   // less the blend-out
    EXPECT_EQ(main.token, token);

    // The thread goes on where it was: two more runs, the blend-out on returning, and
    // event 2 left to the finishing animation.
    rig.vm().runThread(p.thread, kInstructionBudget);
    EXPECT_EQ(p.thread.state, ThreadState::Running);
    rig.vm().runThread(p.thread, kInstructionBudget);
    EXPECT_EQ(p.thread.state, ThreadState::Finished);
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{9997}));
    ASSERT_EQ(p.me->animation.finishing.size(), 1u);
    EXPECT_EQ(p.me->animation.finishing[0].events, (std::vector<AnimEventKey>{{800, 2}}));
}

TEST(RestoreMainAnimation, RestoresNothingThatDoesNotMatch) {
    const struct {
        const char* what;
        SavedMainAnimation saved;
        int16_t tokenChange;
        bool pastBlendOut;
    } cases[] = {
        {"another token", {0, "a-wave"}, 1, false},
        {"no name", {0, ""}, 0, false},
        {"an animation no package holds", {0, "a-bow"}, 0, false},
    };
    for (const auto& c : cases) {
        AnimationRig rig(restoreLot());
        Played p = waitingThread(rig);
        SavedMainAnimation saved = c.saved;
        saved.token = p.thread.frames.back().animationToken + c.tokenChange;
        EXPECT_FALSE(restoreMainAnimation(rig.vm(), p.thread, saved)) << c.what;
        EXPECT_FALSE(p.me->animation.main.playing()) << c.what;
    }
    AnimationRig rig(restoreLot());
    Played p = waitingThread(rig);
    const SavedMainAnimation saved{p.thread.frames.back().animationToken, "a-wave", 900};
    Thread elsewhere = rig.vm().makeThread(p.me->id, kMainTree, {}, 0, 0);  // not at Animate Tavi
    elsewhere.frames.back().animationToken = saved.token;
    EXPECT_FALSE(restoreMainAnimation(rig.vm(), elsewhere, saved));
    Thread empty;
    empty.objectId = p.me->id;
    EXPECT_FALSE(restoreMainAnimation(rig.vm(), empty, saved));
    // Past its blend-out point the notice counts as sent.
    ASSERT_TRUE(restoreMainAnimation(rig.vm(), p.thread, saved));
    EXPECT_EQ(p.me->animation.main.blendOutNoticeSent, 1);
    EXPECT_EQ(p.me->animation.main.ticksToReturn, 1);
    rig.vm().removeObject(p.me->id);
    EXPECT_FALSE(restoreMainAnimation(rig.vm(), p.thread, saved));
}

TEST(ScriptedWalk, WalksAndThenPlaysTheRequestedAnimation) {
    AnimationRig rig(restoreLot());
    Object& me = rig.person();
    Object& target = rig.object();
    EXPECT_EQ(errorOf([&] { startScriptedWalk(rig.vm(), 99, target.id, 0); }), "startScriptedWalk: no object 99");

    // Location 3, direction -1 (0xFF), no animation.
    startScriptedWalk(rig.vm(), me.id, target.id, 0xFF000003);
    const Behavior* walk = rig.lot.library->tree(kLotGroup, kScriptedWalkTree);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->name, "quolvet - Scripted Walk");
    EXPECT_EQ(walk->format, 0x8007);
    ASSERT_EQ(walk->instructions.size(), 1u);
    EXPECT_EQ(walk->instructions[0].opcode, 27);
    EXPECT_EQ(walk->instructions[0].operand[2], 3);
    EXPECT_EQ(walk->instructions[0].operand[3], 0xFF);
    EXPECT_EQ(walk->instructions[0].trueTarget, BranchTarget::make(BranchTarget::ReturnTrue));
    Thread* thread = rig.vm().mainThread(me.id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->frames.back().stackObject, target.id);

    // With entry 1 of list 0x80 to play: the walk, then Animate Tavi.
    int walks = 0;
    rig.vm().registerPrimitive(27, [&](Context& c) {
        ++walks;
        EXPECT_EQ(c.frame.stackObject, target.id);
        return Exit::True;
    });
    startScriptedWalk(rig.vm(), me.id, target.id, 0x00010102);
    walk = rig.lot.library->tree(kLotGroup, kScriptedWalkTree);
    ASSERT_EQ(walk->instructions.size(), 2u);
    EXPECT_EQ(walk->instructions[0].trueTarget, BranchTarget::go(1));
    rig.vm().tick();
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(me.animation.main.name, "a-wave");
    EXPECT_TRUE(me.animation.main.playing());
}

// The thread restore's hooks: a saved request plays again as a slot from its saved time,
// a carried object's follows its holder's, and the request the waiting frame names
// becomes the main animation again instead of a slot.
TEST(RestoreAnimationRequests, SlotsCarriedObjectsAndTheWaitedOnAnimation) {
    AnimationRig rig(restoreLot());
    Played p = waitingThread(rig);
    Object& cup = rig.object();
    p.me->animation.stoppedSlots.push_back({3, 0.2f});
    p.me->animation.slots.emplace_back().name = "old";
    clearAnimationLists(rig.vm(), *p.me);
    EXPECT_TRUE(p.me->animation.slots.empty());
    EXPECT_TRUE(p.me->animation.stoppedSlots.empty());

    AnimationRequest wave;
    wave.id = 0x20000005;
    wave.name = "a-wave";
    wave.target = cup.id;
    wave.owner = p.me->id;
    wave.saved.timeMs = 1300;  // the second cycle
    wave.saved.speed = 2.0f;
    wave.saved.repeatCount = 3;
    startAnimationRequest(rig.vm(), *p.me, wave);
    AnimationRequest unknown = wave;
    unknown.name = "a-none";
    startAnimationRequest(rig.vm(), *p.me, unknown);
    ASSERT_EQ(p.me->animation.slots.size(), 1u);
    const AnimSlot& slot = p.me->animation.slots[0];
    EXPECT_EQ(slot.requestId, 0x20000005u);
    EXPECT_EQ(slot.time, 1300.0f);
    EXPECT_EQ(slot.cycle, 1);
    EXPECT_EQ(slot.loops, 3);
    EXPECT_FLOAT_EQ(slot.msPerTick, 2000.0f / 30);
    EXPECT_EQ(slot.duration, 1000.0f);
    EXPECT_EQ(slot.events, (std::vector<AnimEventKey>{{800, 2}}));
    EXPECT_EQ(slot.stackObject, cup.id);

    AnimationRequest carried = wave;
    carried.id = 0x20000006;
    carried.saved.timeMs = 0;
    startAnimationRequest(rig.vm(), cup, carried);
    attachCarriedObject(rig.vm(), cup, "a-wave", p.me->id, cup.id, p.me->id, cup.id, 0, 0);
    ASSERT_EQ(cup.animation.slots.size(), 1u);
    EXPECT_EQ(cup.animation.slots[0].time, 1300.0f);
    EXPECT_EQ(cup.animation.slots[0].stackObject, p.me->id);

    AnimationRequest waited = wave;
    waited.id = static_cast<uint32_t>(p.thread.frames.back().animationToken);
    waited.saved.timeMs = 400;
    startAnimationRequest(rig.vm(), *p.me, waited);
    ASSERT_EQ(p.me->animation.slots.size(), 2u);
    p.thread.frames.back().animationToken = 0;  // a restored frame keeps only its request id
    EXPECT_EQ(rebindAnimation(rig.vm(), p.thread, waited), 1);
    EXPECT_EQ(p.me->animation.main.name, "a-wave");
    EXPECT_EQ(p.me->animation.main.time, 400.0f);
    EXPECT_EQ(p.me->animation.main.token, static_cast<int32_t>(waited.id));
    EXPECT_EQ(p.me->animation.slots.size(), 1u);
    waited.name = "a-none";
    EXPECT_EQ(rebindAnimation(rig.vm(), p.thread, waited), 0);
}

// Times, speeds and weights of a damaged save that are not finite are taken as 0 (a speed
// of 0 plays at the normal speed, a weight of 0 at full weight), the person reported once,
// and the animations play on.
TEST(RestoreAnimationRequests, NumbersThatAreNotFiniteAreTakenAsZero) {
    resetReportOnceForTesting();
    AnimationRig rig(restoreLot());
    Played p = waitingThread(rig);
    AnimationRequest wave;
    wave.id = 0x20000005;
    wave.name = "a-wave";
    wave.owner = p.me->id;
    wave.saved.timeMs = std::numeric_limits<float>::quiet_NaN();
    wave.saved.speed = std::numeric_limits<float>::infinity();
    ::testing::internal::CaptureStderr();
    startAnimationRequest(rig.vm(), *p.me, wave);
    ASSERT_EQ(p.me->animation.slots.size(), 1u);
    EXPECT_EQ(p.me->animation.slots[0].time, 0.0f);
    EXPECT_FLOAT_EQ(p.me->animation.slots[0].msPerTick, 1000.0f / 30);

    AnimationRequest waited = wave;
    waited.id = static_cast<uint32_t>(p.thread.frames.back().animationToken);
    waited.saved.timeMs = -std::numeric_limits<float>::infinity();
    waited.saved.speed = std::numeric_limits<float>::infinity();
    waited.saved.auxValue = 0x7FC00000;  // the weight's bits: NaN
    p.thread.frames.back().animationToken = 0;
    EXPECT_EQ(rebindAnimation(rig.vm(), p.thread, waited), 1);
    const MainAnimation& main = p.me->animation.main;
    EXPECT_EQ(main.time, 0.0f);
    EXPECT_EQ(main.speed, 1.0f);
    EXPECT_EQ(main.weight, 1.0f);
    for (int tick = 0; tick < 1000; ++tick) rig.vm().tick();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "quolvet: person data (" + std::to_string(p.me->id) + "): ";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

}  // namespace
}  // namespace qvt::vm::testing
