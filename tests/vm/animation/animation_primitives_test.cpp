/*
 * Checks what the animate primitives make of their operands when they start something: the errors
 * they raise, the slots, watchers and main animation they fill in, and the names they settle on. A
 * case builds a rig over a lot, loads the temps that the operand flags refer to, calls a primitive
 * by its opcode and reads the fields left on the object. One Animate Tavi test repeats the call
 * until the animation lets its thread go. The last two tests call the name and list lookups
 * directly.
 */
#include "tests/vm/animation_rig.h"
#include "vm/animation/animation_list.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kAnimateObject = 105, kAnimateTavi = 106, kAnimateOverlay = 107;

// The object type's lists 0x86 and 0x81, and the animations that exist.
TestLot animationLot() {
    // Tests address these nine entries by position, so add new ones with care: 1 is blank, 2 is
    // entry 0's name with a suffix, 3 is empty, 4 holds two names of which the first counts, 8 has
    // no animation, and 9 has to stay out of range.
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.strings(kLotGroup, kObjectAnimationList,
                test::StringTableBuilder()
                    .add("o-open")
                    .add(" . ")
                    .add("o-open@2(Carry)")
                    .add("")
                    .add("o-spin, o-other")
                    .add("o-a")
                    .add("o-b")
                    .add("o-c")
                    .add("o-missing"));
    lot.strings(kLotGroup, kAdultAnimationList, test::StringTableBuilder().add("a-wave").add("a-missing").add("."));
    lot.animation(animationOf("o-open", 1000, {{0, "event=1"}, {500, "event=2"}}))
        .animation(animationOf("o-spin", 100))
        .animation(animationOf("a-wave", 1000, {{100, "event=5"}}));
    for (const char* name : {"o-a", "o-b", "o-c"}) lot.animation(animationOf(name, 300));
    return lot;
}

TEST(AnimationPrimitives, OperandErrors) {
    // The loops value goes into temp 1 and counts where bit 0x20 of byte 2 is set. There -1 means
    // for ever, while 0 and -2 are refused. Bit 0x02 takes the speed from temp 2, which is still
    // 0.
    const struct {
        const char* what;
        uint16_t opcode;
        Operands operands;
        int16_t loops;
        std::string error;
    } cases[] = {
        {"speed 0", kAnimateObject, objectAnimation(0, 1).byte(3, 0), 0, "Animation speed cannot be zero"},
        {"speed 0 from temp 2", kAnimateOverlay, overlayAnimation(0, 1, 0x86).byte(2, 0x02), 0,
         "Animation speed cannot be zero"},
        {"Animate Tavi speed 0", kAnimateTavi, taviAnimation(0, 0x81).byte(3, 0), 0, "Animation speed cannot be zero"},
        {"loops 0", kAnimateObject, objectAnimation(0, 1).byte(2, 0x20), 0, VM::errorText(112) + " (0)"},
        {"loops -2", kAnimateOverlay, overlayAnimation(0, 1, 0x86).byte(2, 0x20), -2, VM::errorText(112) + " (-2)"},
        {"no target", kAnimateObject, objectAnimation(0, 99), 0, "Invalid object id."},
        {"index out of range", kAnimateObject, objectAnimation(9, 1), 0,
         "animation 9 out of range of list 0x86 (9)"},
        {"no list", kAnimateOverlay, overlayAnimation(0, 1, 0x99), 0, "no animation list 0x99"},
        {"empty name", kAnimateOverlay, overlayAnimation(3, 1, 0x86), 0, "Animation name is empty string."},
    };
    for (const auto& c : cases) {
        AnimationRig rig(animationLot());
        Object& me = rig.object();
        // The operands in the table were built before the rig existed and name object 1 outright.
        ASSERT_EQ(me.id, 1);
        rig.on(me);
        rig.temp(1) = c.loops;
        EXPECT_EQ(errorOf([&] { rig.call(c.opcode, c.operands); }), c.error) << c.what;
        EXPECT_TRUE(me.animation.slots.empty()) << c.what;
    }
}

TEST(AnimationPrimitives, SlotsOfOneNameAndOfOneObjectAreLimited) {
    AnimationRig rig(animationLot());
    Object& me = rig.object();
    rig.on(me);
    // All three entries come down to o-open, since @2 and (Carry) are cut off. A name may hold two
    // slots; the third start still returns True, so the tree carries on.
    for (uint16_t index : {0, 2, 0}) EXPECT_EQ(rig.call(kAnimateOverlay, overlayAnimation(index, me.id, 0x86)), Exit::True);
    ASSERT_EQ(me.animation.slots.size(), 2u);  // the third "o-open" starts nothing
    EXPECT_EQ(me.animation.slots[1].kind, 3);   // "(Carry)"
    EXPECT_EQ(me.animation.startCount, 2);

    // Seven more starts on top of two make nine, one above the limit of eight slots. The oldest,
    // serial 1, gives way, leaving serials 2 to 9 and a single o-open.
    for (uint16_t index : {4, 4, 5, 5, 6, 6, 7}) rig.call(kAnimateOverlay, overlayAnimation(index, me.id, 0x86));
    std::vector<std::string> names;
    std::vector<uint32_t> serials;
    for (const AnimSlot& slot : me.animation.slots) {
        names.push_back(slot.name);
        serials.push_back(slot.serial);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"o-open", "o-spin", "o-spin", "o-a", "o-a", "o-b", "o-b", "o-c"}));
    EXPECT_EQ(serials, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9}));

    // A name no package holds is counted at every start; "." is not.
    rig.call(kAnimateOverlay, overlayAnimation(8, me.id, 0x86));
    rig.call(kAnimateOverlay, overlayAnimation(8, me.id, 0x86));
    rig.call(kAnimateOverlay, overlayAnimation(1, me.id, 0x86));
    EXPECT_EQ(rig.vm().animations.missingStarts(), (std::map<std::string, uint64_t, std::less<>>{{"o-missing", 2}}));
}

TEST(AnimationPrimitives, AnimateObjectReplacesItsNameAndWatchesTheEvents) {
    AnimationRig rig(animationLot());
    int bones = 0;
    rig.vm().services.updateObjectBones = [&](VM&, Object&) { ++bones; };
    Object& me = rig.object();
    Object& other = rig.object();
    rig.on(me, other.id);
    rig.temp(1) = -1;
    // Temp 1 holds -1, so bit 0x20 asks for an endless loop; the slot records it as loopForever 1
    // with loops 0, the watcher as repeat -1.
    const Operands start = objectAnimation(0, me.id).byte(2, 0x20 | 0x80).word(4, kEventTree).byte(10, 0x80);
    rig.call(kAnimateObject, start);
    // Unlike an overlay, which may hold one name twice, Animate Object drops the running slot of
    // that name and starts afresh with a new serial.
    rig.call(kAnimateObject, start);
    EXPECT_EQ(bones, 2);
    ASSERT_EQ(me.animation.slots.size(), 1u);  // the second start replaced the first
    const AnimSlot& slot = me.animation.slots[0];
    EXPECT_EQ(slot.serial, 2u);
    EXPECT_EQ(slot.track, 2);
    EXPECT_EQ(slot.loopForever, 1);
    EXPECT_EQ(slot.loops, 0);
    EXPECT_EQ(slot.duration, 1000.0f);
    EXPECT_FLOAT_EQ(slot.msPerTick, 1000.0f / 30);
    EXPECT_EQ(slot.blendIn, 0.0f);
    EXPECT_EQ(slot.blendOut, 0.0f);
    EXPECT_EQ(slot.speedFactor, 0.0f);
    ASSERT_EQ(me.animation.watchers.size(), 1u);  // the watcher of this code owner, once
    const AnimEventWatcher& w = me.animation.watchers[0];
    EXPECT_EQ(w.name, "o-open");
    EXPECT_EQ(w.objectId, me.id);
    EXPECT_EQ(w.codeOwner, me.id);
    EXPECT_EQ(w.stackObject, other.id);
    EXPECT_EQ(w.eventTree, kEventTree);
    EXPECT_EQ(w.events, (std::vector<AnimEventKey>{{0, 1}, {500, 2}}));
    EXPECT_EQ(w.repeat, -1);

    // A blank entry does nothing at all.
    rig.call(kAnimateObject, objectAnimation(1, me.id));
    EXPECT_EQ(bones, 2);
    EXPECT_EQ(me.animation.slots.size(), 1u);
}

TEST(AnimationPrimitives, AnimateOverlayTracksLoopsAndBlends) {
    // Version 0 picks the track by byte 12: 3 gives track 7 and 4 gives 0, while 0 and 0xFF give
    // 1. Version 1 picks it by byte 11, where 2 gives 5 and 0xFE gives 1, and a 1 in byte 12 turns
    // speed adjustment off, seen as speedFactor 0.
    const struct {
        uint8_t version;
        uint8_t op11;
        uint8_t op12;
        uint8_t track;
        float speedFactor;
    } tracks[] = {
        {0, 0, 0xFF, 1, 1}, {0, 0, 0, 1, 1}, {0, 0, 3, 7, 1}, {0, 0, 4, 0, 1}, {1, 2, 1, 5, 0}, {1, 0xFE, 0, 1, 1},
    };
    for (const auto& t : tracks) {
        AnimationRig rig(animationLot());
        Object& me = rig.object();
        rig.on(me);
        rig.call(kAnimateOverlay, overlayAnimation(0, me.id, 0x86).byte(11, t.op11).byte(12, t.op12), t.version);
        EXPECT_EQ(me.animation.slots.at(0).track, t.track) << int(t.op12);
        EXPECT_EQ(me.animation.slots.at(0).speedFactor, t.speedFactor) << int(t.op12);
    }

    // An endless slot has no end to fade towards, so its blend-out is 0. For the 100 ms entry the
    // two blends share the length: 49.995 + 49.995 = 99.99 ms, just under it.
    const struct {
        uint16_t index;
        int16_t loops;  // temp 1 with the loop flag; 0: no flag
        int8_t speed;
        int32_t slotLoops;
        bool forever;
        float blendIn;
        float blendOut;
    } cases[] = {
        {0, 0, 32, 1, false, kDefaultBlendMs, kDefaultBlendMs},
        {0, 3, -64, 3, false, kDefaultBlendMs, kDefaultBlendMs},
        {0, -1, 32, 0, true, kDefaultBlendMs, 0},
        // 100 ms cannot hold both blends: each takes half of it, a little less.
        {4, 0, 32, 1, false, 49.995f, 49.995f},
        {8, 2, 32, 0, false, kDefaultBlendMs, 0},  // no duration: no loops and no blend-out
    };
    for (const auto& c : cases) {
        AnimationRig rig(animationLot());
        Object& me = rig.object();
        rig.on(me);
        rig.temp(1) = c.loops;
        // With bits 0x08 and 0x02 of byte 15 set below, temp 4 turns the slot in eighths of a
        // circle, 2 giving -1.57 radians, and temp 6 lands in extra.
        rig.temp(4) = 2;
        rig.temp(6) = 77;
        Operands op = overlayAnimation(c.index, me.id, 0x86).byte(3, static_cast<uint8_t>(c.speed)).word(4, kEventTree);
        // The flag is left out for loops 0, because with it a 0 in temp 1 would raise the loop
        // count error.
        op.byte(2, c.loops != 0 ? 0x20 : 0).byte(15, 0x08 | 0x02);
        rig.call(kAnimateOverlay, op);
        const AnimSlot& slot = me.animation.slots.at(0);
        EXPECT_EQ(slot.loops, c.slotLoops) << c.index << " " << c.loops;
        EXPECT_EQ(slot.loopForever, c.forever) << c.index << " " << c.loops;
        EXPECT_NEAR(slot.blendIn, c.blendIn, 0.001) << c.index << " " << c.loops;
        EXPECT_NEAR(slot.blendOut, c.blendOut, 0.001) << c.index << " " << c.loops;
        EXPECT_FLOAT_EQ(slot.msPerTick, std::abs(c.speed) / 32.0f * 1000.0f / 30.0f);
        EXPECT_EQ(slot.extra, 77);
        EXPECT_FLOAT_EQ(slot.facing, 2 * -0.7853982f);
        EXPECT_EQ(slot.eventTree, kEventTree);
        EXPECT_EQ(slot.codeOwner, me.id);
    }
}

TEST(AnimateTavi, AMissingAnimationEndsInTheSameCall) {
    AnimationRig rig(animationLot());
    Object& me = rig.person();
    rig.on(me, 5);
    EXPECT_EQ(rig.call(kAnimateTavi, taviAnimation(1, 0x81).word(4, kEventTree)), Exit::True);
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, 9998, 5, 100, 1, 0, 0}, {me.id, 9999, 5, 100, 1, 0, 0}}));
    EXPECT_FALSE(me.animation.main.playing());
    EXPECT_TRUE(me.animation.main.name.empty());
    EXPECT_EQ(me.animation.main.token, 0);
    // The shift binds before the or, giving 0x40200000. A playing animation adds a low 1. The
    // frame keeps its token although the main animation's is back to 0.
    EXPECT_EQ(rig.thread.frames.back().animationToken, 0x40000000 | 1 << 21);
    EXPECT_EQ(rig.vm().animations.missingStarts().at("a-missing"), 1u);
    // "." is no missing name, and ends as soon.
    EXPECT_EQ(rig.call(kAnimateTavi, taviAnimation(2, 0x81)), Exit::True);
    EXPECT_EQ(rig.vm().animations.missingStarts().size(), 1u);
}

TEST(AnimateTavi, AKnownAnimationHoldsItsThreadForItsTicksLessTheBlendOut) {
    AnimationRig rig(animationLot());
    Object& me = rig.person();
    rig.on(me);
    rig.temp(3) = 1;
    // Mirrored by temp 3, priority 2, weight 0.5, facing by temp 4.
    rig.temp(4) = 1;
    // Bits 0x01 and 0x04 of byte 8 make the call read temps 3 and 4. The 2 in byte 12 is stored as
    // priority 4, the 50 in byte 13 as weight 0.5.
    const Operands op = taviAnimation(0, 0x81).word(4, kEventTree).byte(8, 0x01 | 0x04).byte(12, 2).byte(13, 50);
    EXPECT_EQ(rig.call(kAnimateTavi, op), Exit::Yield);
    const MainAnimation& main = me.animation.main;
    EXPECT_EQ(main.name, "a-wave");
    // 1000 ms at 33.3 ms a tick are 30 ticks; the thread waits for 23 of them and the last 7 are
    // the blend-out.
    EXPECT_EQ(main.ticksLeft, 30);
    EXPECT_EQ(main.ticksToReturn, 23);  // (1000 - 233.3) ms
    EXPECT_EQ(main.mirror, 1);
    EXPECT_EQ(main.priority, 4);
    EXPECT_FLOAT_EQ(main.weight, 0.5f);
    EXPECT_FLOAT_EQ(main.facing, -0.7853982f);
    EXPECT_EQ(main.token, 0x40000000 | 1 << 21 | 1);
    EXPECT_EQ(rig.thread.frames.back().animationToken, main.token);
    EXPECT_TRUE(rig.events.empty());

    // Starts at 1 for the call above, which already yielded. Repeating the call continues the
    // animation instead of restarting it, and the 24th call is the first that does not yield.
    int yields = 1;
    while (rig.call(kAnimateTavi, op) == Exit::Yield) ++yields;
    EXPECT_EQ(yields, 23);
    // Event 5 at 100 ms, then 9997 when Animate Tavi returns; the rest goes on finishing.
    EXPECT_EQ(rig.takeCodes(), (std::vector<int16_t>{5, 9997}));
    EXPECT_FALSE(me.animation.main.playing());
    EXPECT_FLOAT_EQ(me.animation.main.weight, 0.5f);
    ASSERT_EQ(me.animation.finishing.size(), 1u);
    EXPECT_EQ(me.animation.finishing[0].ticksLeft, 7);
    EXPECT_EQ(me.animation.finishing[0].name, "a-wave");
}

TEST(AnimateTavi, StartsInStepWithASyncInstantOnlyWithin140Ms) {
    // An instant 100 ms ahead starts the animation at -100, so that its time 0 falls on the
    // instant; one 140 ms ago starts it 140 ms in. At 141 the gap is too wide and it starts at 0.
    // The instant is used up in all three cases.
    for (const auto& [instant, time] : {std::pair{100.0, -100.0f}, std::pair{-140.0, 140.0f}, std::pair{141.0, 0.0f}}) {
        AnimationRig rig(animationLot());
        Object& me = rig.person();
        rig.on(me);
        me.animation.main.syncFirst = instant;  // the clock stands at 0 ms
        rig.call(kAnimateTavi, taviAnimation(0, 0x81).byte(8, 0x02));
        EXPECT_FLOAT_EQ(me.animation.main.time, time) << instant;
        EXPECT_EQ(me.animation.main.syncFirst, kNoSyncInstant);
    }
}

// Person names: adult forms for teens and elders, letters for animations of two Tavis.
TEST(AnimationNames, PersonAndTaviToTaviNames) {
    TestLot lot = animationLot();
    lot.animation(animationOf("t-drink", 100)).animation(animationOf("e2o-sit", 100));
    lot.animation(animationOf("a2c-hug", 100)).animation(animationOf("a2a-hug", 100));
    AnimationRig rig(lot);
    // Stage 16 tries the t form and 51 the e form, and takes it if such an animation exists: t-eat
    // does not, so a-eat stays. Stages 27 and 3 keep the name. In the last row the blanks, @3,
    // (idle) and the part after the comma are cut off first.
    const struct {
        int16_t stage;
        const char* entry;
        const char* name;
    } cases[] = {
        {16, "a-drink", "t-drink"},  {16, "a-eat", "a-eat"},   {27, "a-drink", "a-drink"}, {3, "a-drink", "a-drink"},
        {51, "a2o-sit", "e2o-sit"},  {51, "a-sit", "a-sit"},   {16, " a-drink@3 (idle), x", "t-drink"},
    };
    for (const auto& c : cases) EXPECT_EQ(personAnimationName(rig.vm(), rig.person(c.stage), c.entry), c.name) << c.entry;
    EXPECT_EQ(errorOf([&] { personAnimationName(rig.vm(), rig.person(), " (idle)"); }), "Animation name is empty string.");

    Object& teen = rig.person(16);
    auto pairName = [&](int16_t partnerStage, const char* entry) {
        Object& partner = rig.person(partnerStage);
        rig.on(teen, partner.id);
        Context context{rig.vm(), rig.thread, rig.thread.frames.back(), rig.instruction};
        return taviToTaviAnimationName(context, teen, entry);
    };
    EXPECT_EQ(pairName(3, "hug"), "a2c-hug");  // (t, c) unknown, (a, c) known
    EXPECT_EQ(pairName(27, "hug"), "a2a-hug");
    EXPECT_EQ(pairName(3, "kiss"), "t2c-kiss");  // nothing known: the pair's own letters
    // The partner of the running interaction comes first: its icon, else its target.
    Object& queued = rig.person(27);
    teen.person->queue.push_back({});
    teen.person->queue[0].targetId = static_cast<uint16_t>(queued.id);
    teen.person->activeIndex = 0;
    // The stack object is a child, which would give a2c-hug; a2a shows that the adult in the queue
    // was used.
    EXPECT_EQ(pairName(3, "hug"), "a2a-hug");

    Object& thing = rig.object();
    // The icon outranks the target, and a plain object there is an error: neither the target nor
    // the stack object is tried in its place.
    teen.person->queue[0].iconId = thing.id;
    const std::string error = errorOf([&] { pairName(3, "hug"); });
    // Built after the failing call, because pairName puts a new partner on the stack and the text
    // carries that partner's id.
    EXPECT_EQ(error, VM::errorText(90) + " (Tavi-to-Tavi animation without a Tavi: stack object " +
                         std::to_string(rig.thread.frames.back().stackObject) + ", target " + std::to_string(thing.id) +
                         ")");
    // No object has the id 999, so the text reports target 0 instead of the id.
    teen.person->queue[0].iconId = 999;
    EXPECT_NE(errorOf([&] { pairName(3, "hug"); }).find(", target 0)"), std::string::npos);
}

TEST(AnimationLists, AgeListsFallBackToTheAdultForms) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // List 0x80 stands for the list of the person's age and is not read itself; this entry would
    // turn up in the results if it were.
    lot.strings(kGlobalGroup, kAgeAnimationList, test::StringTableBuilder().add("never read"));
    lot.strings(kGlobalGroup, 0x81, test::StringTableBuilder().add("a-sit").add("a-stand").add("a-lie"));
    lot.strings(kGlobalGroup, 0x8A, test::StringTableBuilder().add("t-sit").add("."));  // teens
    lot.strings(kGlobalGroup, 0x82, test::StringTableBuilder().add("c-sit"));           // children
    lot.animation(animationOf("c-sit", 100)).animation(animationOf("t-sit", 100));
    const struct {
        int16_t stage;
        int index;
        const char* entry;
    } cases[] = {
        {16, 0, "t-sit"},    // the teen's own, known
        {16, 1, "a-stand"},  // blank: the adult form
        {16, 2, "a-lie"},    // past the teen's list
        {3, 0, "c-sit"},     {3, 1, "a-stand"},  {27, 2, "a-lie"},
    };
    AnimationRig rig(lot);
    for (const auto& c : cases) {
        Object& p = rig.person(c.stage);
        rig.on(p);
        Context context{rig.vm(), rig.thread, rig.thread.frames.back(), rig.instruction};
        EXPECT_EQ(animationFromList(context, p, kAgeAnimationList, c.index), c.entry) << c.stage << " " << c.index;
    }
    Object& p = rig.person(16);
    rig.on(p);
    Context context{rig.vm(), rig.thread, rig.thread.frames.back(), rig.instruction};
    // Index 3 is past both the teen's list and the adult one. The message names list 0x80, as
    // asked for, but its count of 3 is the adult list's.
    EXPECT_EQ(errorOf([&] { animationFromList(context, p, kAgeAnimationList, 3); }),
              "animation 3 out of range of list 0x80 (3)");
}

}  // namespace
}  // namespace qvt::vm::testing
