/*
 * Plays animations forward on a small test lot and checks which events they send, when, and what
 * state they leave behind. A case starts animations through the animate primitives and then calls
 * updateAnimations or a whole vm tick. Besides the event numbers held in an animation, 9997 comes
 * when the blend-out begins or a Tavi's tree is let go, 9998 at the end of a cycle and 9999 at the
 * end of the animation. A bare updateAnimations does not move the clock, so its events are logged
 * with tick 0.
 */
#include "tests/vm/animation_rig.h"
#include "platform/environment.h"
#include "vm/animation/animation_list.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kAnimateObject = 105, kAnimateTavi = 106, kAnimateOverlay = 107;

// Tests pick an entry by its position: in list 0x86, 0 is short, 1 is long, 2 has no animation
// behind its name and 3 is rise.
TestLot playbackLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.strings(kLotGroup, kObjectAnimationList,
                test::StringTableBuilder().add("short").add("long").add("missing").add("rise"));
    lot.strings(kLotGroup, kAdultAnimationList, test::StringTableBuilder().add("a-wave"));
    lot.animation(animationOf("short", 50, {{25, "event=1"}}))
        .animation(animationOf("long", 1000, {{500, "event=2"}}))
        .animation(animationOf("a-wave", 1000));
    Animation rise = animationOf("rise", 100, {{50, "event=3"}});
    // The second curve climbs from 0 to 1.5 over the 100 ms; its end value is what the watcher
    // adds to the position.
    rise.channels.push_back({"root_trans", {Curve{}, Curve{{{0, 0}, {100, 1.5f}}}}});
    lot.animation(rise);
    return lot;
}

// Animate Overlay of an entry of list 0x86 on the target with an event tree, and the loop
// count from temp 1.
Operands overlay(uint16_t index, int16_t target, int8_t speed = 32) {
    // Speed 32 is normal, 33.3 ms a tick; 64 gives 66.7 and 127 gives 132.3. Bit 0x20 of byte 2
    // selects temp 1, so temp 1 must be set before the call.
    return overlayAnimation(index, target, 0x86).byte(2, 0x20).byte(3, static_cast<uint8_t>(speed)).word(4, kEventTree);
}

TEST(AnimationPlayback, ALoopingSlotSendsEveryCycleItCompletesInATick) {
    AnimationRig rig(playbackLot());
    Object& me = rig.person();
    rig.on(me);
    rig.temp(1) = 3;
    rig.call(kAnimateOverlay, overlay(0, me.id, 127));  // 132 ms a tick over cycles of 50 ms
    rig.vm().updateAnimations();
    // Two cycles end, then the event of the third, then the blend-out begins.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{1, 9998, 1, 9998, 1, 9997}));
    rig.vm().updateAnimations();
    // The third cycle has 150 - 132.3 = 17.7 ms left, less than one tick, so its end and the
    // animation's end arrive together.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{9998, 9999}));
    EXPECT_TRUE(me.animation.slots.empty());
    EXPECT_EQ(me.animation.startCount, 2);
}

TEST(AnimationPlayback, SlotsWithoutAFiniteLoopCount) {
    AnimationRig rig(playbackLot());
    Object& thing = rig.object();
    Object& me = rig.person();
    rig.on(me);
    rig.temp(1) = -1;
    rig.call(kAnimateOverlay, overlay(1, thing.id, 64));  // loops for ever: wraps
    rig.call(kAnimateOverlay, overlay(1, thing.id, 64).byte(2, 0));
    // A start without the loop flag sets loops to 1, so the test writes the 0 straight into the
    // slot.
    thing.animation.slots[1].loops = 0;  // plays once without ending: held at its end
    rig.call(kAnimateOverlay, overlay(2, me.id));  // a person's, looping for ever, of no duration
    rig.call(kAnimateOverlay, overlay(1, me.id, 64));
    // 24 ticks of 66.7 ms make 1600 ms: the endless slot has wrapped once to 600, while the held
    // one stops at 1000.
    for (int i = 0; i < 24; ++i) rig.vm().updateAnimations();
    EXPECT_NEAR(thing.animation.slots[0].time, 600.0f, 0.01);
    EXPECT_EQ(thing.animation.slots[1].time, 1000.0f);
    // Without a duration the time stays at 0 and no codes are sent. The object's two slots carry
    // the event tree too, yet add none either.
    EXPECT_EQ(me.animation.slots[0].time, 0.0f);
    // The person's endless slot sends its event and a cycle end each time round.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{2, 9998, 2}));
}

TEST(AnimationPlayback, SpeedAdjustmentRescalesWhatIsAdjustable) {
    const struct {
        int16_t adjust;
        float factor;
        // Normal speed needs 30 ticks, and the factor divides them: 30 / 1.5 = 20. The blend-out
        // takes 7 ticks at any of these factors, so 20 - 7 = 13 remain until the return.
        int32_t ticksLeft;
        int32_t ticksToReturn;  // less the blend-out of 233.3 ms
    } cases[] = {{100, 2.0f, 15, 8}, {-100, 0.5f, 60, 53}, {50, 1.5f, 20, 13}, {0, 1.0f, 30, 23}};
    for (const auto& c : cases) {
        AnimationRig rig(playbackLot());
        Object& me = rig.person();
        rig.on(me);
        rig.call(kAnimateOverlay, overlay(1, me.id).byte(2, 0));
        rig.call(kAnimateOverlay, overlay(1, me.id).byte(2, 0).byte(12, 1), 1);  // not adjustable
        rig.call(kAnimateTavi, taviAnimation(0, 0x81));
        me.data[85] = c.adjust;
        rig.vm().applySpeedAdjust();
        rig.vm().applySpeedAdjust();  // a second pass changes nothing more
        const float normal = 1000.0f / 30;
        EXPECT_FLOAT_EQ(me.animation.slots[0].msPerTick, normal * c.factor) << c.adjust;
        EXPECT_FLOAT_EQ(me.animation.slots[1].msPerTick, normal) << c.adjust;
        const MainAnimation& main = me.animation.main;
        EXPECT_FLOAT_EQ(main.speed, c.factor) << c.adjust;
        EXPECT_EQ(main.ticksLeft, c.ticksLeft) << c.adjust;
        EXPECT_EQ(main.ticksToReturn, c.ticksToReturn) << c.adjust;
    }
}

TEST(AnimationPlayback, AWatcherSendsItsEventsThenRaisesItsObject) {
    AnimationRig rig(playbackLot());
    int bones = 0;
    rig.vm().services.updateObjectBones = [&](VM&, Object&) { ++bones; };
    Object& me = rig.object();
    me.x = 3.5f;
    me.y = 4.5f;
    me.data[data::Facing] = 2;
    Object& part = rig.object();
    part.data[data::MultiTileLead] = me.id;
    part.x = 3.5f;
    part.y = 5.5f;
    rig.on(me);
    rig.call(kAnimateObject, objectAnimation(3, me.id).word(4, kEventTree));
    EXPECT_EQ(bones, 1);
    rig.vm().updateAnimations();
    EXPECT_TRUE(rig.events.empty());
    rig.vm().updateAnimations();
    // The second tick stands at 66.7 of 100 ms. The 66 is a percentage, not a time: the 1000 ms
    // animation in the next test reports 100 at its end.
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, 3, 0, 66, 1, 0, 0}}));
    rig.events.clear();
    rig.vm().updateAnimations();
    rig.vm().updateAnimations();  // past 100 ms: the end
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, 9999, 0, 100, 1, 0, 0}}));
    EXPECT_TRUE(me.animation.watchers.empty());
    // Raised by 1.5 along facing 2 (0, +1), the whole group.
    EXPECT_FLOAT_EQ(me.y, 6.0f);
    EXPECT_FLOAT_EQ(part.y, 7.0f);
    EXPECT_FLOAT_EQ(me.x, 3.5f);
    // The slot of an object plays on, held at its end.
    ASSERT_EQ(me.animation.slots.size(), 1u);
    EXPECT_EQ(me.animation.slots[0].time, 100.0f);
}

TEST(AnimationPlayback, AFinishingAnimationEndsWhenItsTicksAreUsed) {
    AnimationRig rig(playbackLot());
    Object& me = rig.person();
    rig.on(me);
    const Operands op = taviAnimation(0, 0x81).word(4, kEventTree);
    while (rig.call(kAnimateTavi, op) == Exit::Yield) {
    }
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{9997}));
    rig.vm().updateAnimations();  // the tick of the hand-over
    ASSERT_EQ(me.animation.finishing.size(), 1u);
    EXPECT_EQ(me.animation.finishing[0].ticksLeft, 7);
    // These are whole ticks that move the clock, so the seventh is logged as tick 7; the six
    // before it must send nothing.
    for (int i = 0; i < 6; ++i) rig.vm().tick();
    EXPECT_TRUE(rig.events.empty());
    rig.vm().tick();
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, 9998, 0, 100, 1, 0, 7}, {me.id, 9999, 0, 100, 1, 0, 7}}));
    EXPECT_TRUE(me.animation.finishing.empty());
}

TEST(AnimationPlayback, EventsOfGoneObjectsAndFailingTreesAreSkipped) {
    AnimationRig rig(playbackLot());
    Object& me = rig.person();
    Object& owner = rig.object();
    Object& later = rig.person();
    rig.on(me);
    rig.temp(1) = 1;
    rig.call(kAnimateOverlay, overlay(0, me.id, 127));
    rig.call(kAnimateOverlay, overlay(0, later.id, 127));
    // One slot gets a code owner that can be removed while the animated person stays, the other an
    // event tree that cannot be found.
    me.animation.slots[0].codeOwner = owner.id;
    later.animation.slots[0].eventTree = 0x0301;  // no such tree
    const int16_t laterId = later.id;
    // The first event removes the code owner: the slot's other events are skipped.
    rig.vm().registerPrimitive(kTestOpcode, [&](Context& c) {
        rig.events.push_back({c.thread.objectId, c.frame.params[0]});
        c.vm.removeObject(owner.id);
        return Exit::True;
    });
    rig.vm().updateAnimations();
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, 1}}));
    // The later person's slot still runs to its end, so neither the removal nor the failing tree
    // stops the update of the others.
    EXPECT_TRUE(rig.vm().objectById(laterId)->animation.slots.empty());
}

TEST(AnimationPlayback, AnEventTreeMayRemoveAnObjectStillToBeUpdated) {
    AnimationRig rig(playbackLot());
    Object& first = rig.person();
    Object& second = rig.person();
    // The id is kept apart because the reference to second is dead once the handler has removed
    // the object.
    const int16_t secondId = second.id;
    rig.on(first);
    rig.temp(1) = 1;
    rig.call(kAnimateOverlay, overlay(0, first.id, 127));
    rig.call(kAnimateOverlay, overlay(0, secondId, 127));
    rig.vm().registerPrimitive(kTestOpcode, [&](Context& c) {
        rig.events.push_back({c.thread.objectId, c.frame.params[0]});
        c.vm.removeObject(secondId);
        return Exit::True;
    });
    rig.vm().updateAnimations();
    EXPECT_EQ(rig.vm().objectById(secondId), nullptr);
    for (const LoggedEvent& e : rig.events) EXPECT_EQ(e.object, first.id);
}

TEST(AnimationPlayback, TheDebugSwitchPrintsEachEvent) {
    AnimationRig rig(playbackLot());
    Object& me = rig.person();
    rig.on(me, 4);
    const env::ScopedOverride debug("QVT_DEBUG_ANIM_EVENTS", "1");
    ::testing::internal::CaptureStderr();
    // word(0, 2) replaces the index 0 given first. Entry 2 has no animation, so both closing
    // events are sent inside this call and no tick is needed.
    rig.call(kAnimateTavi, taviAnimation(0, 0x81).word(4, kEventTree).byte(6, 0x86).word(0, 2));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "anim event: object 1 tree 0x0300 code 1 stack object 4 params 9998 4 100 1 0\n"
              "anim event: object 1 tree 0x0300 code 1 stack object 4 params 9999 4 100 1 0\n");
}

}  // namespace
}  // namespace qvt::vm::testing
