/*
 * Runs Animate Stop and Effect Stop/Start on a small test lot and checks what they leave on the
 * target object. Each test builds operands with stop or effect, passes them to rig.call, and then
 * reads the animation slots, the stopped slots, the effects or the logged events. The operands
 * point into the string lists that stopLot writes, so those entries and the expected names must
 * change together. Table cases each get their own rig, because a call changes the object's lists
 * and counters.
 */
#include "tests/vm/animation_rig.h"
#include "vm/animation/animation_list.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kAnimateStop = 108, kEffect = 112;

TestLot stopLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Entry 0 stops the slot called plain, so the part in brackets does not count towards the
    // name. Entry 1 is blank once its spaces and dot are left out.
    lot.strings(kLotGroup, kObjectAnimationList, test::StringTableBuilder().add("plain(x)").add(" . "));
    lot.strings(kLotGroup, 0x8F, test::StringTableBuilder().add("smoke").add("").add("sparks"));
    // The same list number exists in both groups with different names, so the name of a started
    // effect tells which group was used.
    lot.strings(kGlobalGroup, 0x8F, test::StringTableBuilder().add("global smoke"));
    lot.strings(kGlobalGroup, 0x95, test::StringTableBuilder().add("").add("balloon icon"));
    return lot;
}

// Animate Stop on the literal target in a mode, with the track and operand 2; mode 0 names
// entry 0 of list 0x86.
Operands stop(int16_t target, uint8_t mode, int8_t track = 0, uint8_t op2 = 0x40) {
    // Word 0, the list entry, is left at its default, and tests for another entry set it with
    // word(0, n). The track is signed, so -3 goes into byte 8 as 0xFD.
    return Operands().byte(2, op2).byte(3, 7).word(4, static_cast<uint16_t>(target)).byte(6, 0x86).byte(7, mode).byte(
        8, static_cast<uint8_t>(track));
}

AnimSlot slotOf(std::string name, uint8_t kind, uint8_t track = 0, uint8_t flag = 0) {
    AnimSlot slot;
    slot.name = std::move(name);
    slot.kind = kind;
    slot.track = track;
    slot.flag = flag;
    return slot;
}

std::vector<AnimSlot> kindsOfSlots() {
    // The reach and plain slots share kind 2. What parts them is the object's reachAnimationNames,
    // which the mode test fills with reach.
    return {slotOf("carry", 3), slotOf("reach", 2),     slotOf("plain", 2),      slotOf("idle", 4),
            slotOf("gesture", 5), slotOf("facial", 7), slotOf("facialidle", 8), slotOf("receptive", 9)};
}

std::vector<std::string> namesOf(const std::vector<AnimSlot>& slots) {
    std::vector<std::string> names;
    for (const AnimSlot& slot : slots) names.push_back(slot.name);
    return names;
}

TEST(AnimateStop, ModesChooseTheSlotsToStop) {
    using Names = std::vector<std::string>;
    const struct {
        uint8_t mode;
        Names removed;
    } cases[] = {
        {0, {"plain"}},  // list 0x86 entry 0 names it
        {1, namesOf(kindsOfSlots())},
        {3, namesOf(kindsOfSlots())},
        {2, {}},
        {4, {"carry", "reach"}},  // carries, and the reach animations of any kind
        {5, {"idle"}},
        {6, {"gesture"}},
        {7, {}},
        {8, {"plain"}},  // no kind word, and no reach animation
        {9, {"facial"}},
        {10, {"facialidle"}},
        {11, {"receptive"}},
        {12, {}},
    };
    for (const auto& c : cases) {
        AnimationRig rig(stopLot());
        Object& me = rig.person();
        me.animation.slots = kindsOfSlots();
        me.animation.reachAnimationNames = {"reach"};
        rig.on(me);
        EXPECT_EQ(rig.call(kAnimateStop, stop(me.id, c.mode)), Exit::True);
        Names kept = namesOf(kindsOfSlots());
        // Erasing from the full list keeps the order, so the check also requires that the slots
        // left over stay in their order.
        std::erase_if(kept, [&](const std::string& n) { return std::count(c.removed.begin(), c.removed.end(), n) != 0; });
        EXPECT_EQ(namesOf(me.animation.slots), kept) << int(c.mode);
        EXPECT_EQ(me.animation.stoppedSlots.size(), c.removed.size()) << int(c.mode);
        // The count goes up once for a call that stops something, not once per slot: modes 1 and 3
        // stop eight slots and still give 1.
        EXPECT_EQ(me.animation.startCount, c.removed.empty() ? 0 : 1) << int(c.mode);
    }
    // A blank entry stops nothing in mode 0.
    AnimationRig rig(stopLot());
    Object& me = rig.object();
    me.animation.slots = kindsOfSlots();
    rig.on(me);
    // Entry 1 is the blank one, so all eight slots must stay.
    rig.call(kAnimateStop, stop(me.id, 0).word(0, 1));
    EXPECT_EQ(me.animation.slots.size(), 8u);
}

TEST(AnimateStop, TracksAndFlags) {
    const struct {
        int8_t track;
        uint8_t op2;
        int16_t temp3;
        std::vector<std::string> removed;
    } cases[] = {
        {0, 0x40, 0, {"t0", "t1", "t2", "t3f", "t6"}},
        {1, 0x40, 0, {"t0", "t1"}},
        {2, 0x40, 0, {"t2", "t3f"}},
        {4, 0x40, 0, {"t6"}},
        {-3, 0x00, 0, {"t0", "t1", "t2", "t6"}},  // flag 0 only
        {0, 0x01, 0, {"t3f"}},
        {2, 0x08, 1, {"t3f"}},                    // the flag from temp 3
    };
    for (const auto& c : cases) {
        AnimationRig rig(stopLot());
        Object& me = rig.person();
        me.animation.slots = {slotOf("t0", 2, 0), slotOf("t1", 2, 1), slotOf("t2", 2, 2), slotOf("t3f", 2, 3, 1),
                              slotOf("t6", 2, 6)};
        rig.on(me);
        rig.temp(3) = c.temp3;
        rig.call(kAnimateStop, stop(me.id, 1, c.track, c.op2));
        std::vector<std::string> stopped;
        // The names are tried in the order of the table, so the result does not depend on the
        // order in which slots were stopped.
        for (const char* name : {"t0", "t1", "t2", "t3f", "t6"}) {
            if (std::none_of(me.animation.slots.begin(), me.animation.slots.end(),
                             [&](const AnimSlot& s) { return s.name == name; })) {
                stopped.push_back(name);
            }
        }
        EXPECT_EQ(stopped, c.removed) << int(c.track) << " " << int(c.op2);
    }
}

TEST(AnimateStop, StoppedSlotsAreKeptForTheirFadeAndTheirTreesHearMinusOne) {
    AnimationRig rig(stopLot());
    Object& me = rig.person();
    Object& other = rig.object();
    rig.on(me);
    // The stopped list holds 32 entries and drops its oldest when full. After 33 stops serial 1 is
    // gone, so the front is serial 2 and the back is 33. Bit 0x02 gives the longer fade, and bit
    // 0x20, used in the last round, gives 0.07.
    for (int i = 0; i < 33; ++i) {
        AnimSlot slot = slotOf("s", 2);
        slot.serial = static_cast<uint32_t>(i + 1);
        me.animation.slots = {slot};
        rig.call(kAnimateStop, stop(me.id, 1, 0, 0x40 | (i == 32 ? 0x20 : 0x02)));
    }
    ASSERT_EQ(me.animation.stoppedSlots.size(), 32u);
    EXPECT_EQ(me.animation.stoppedSlots.front(), (StoppedSlot{2, 0.23333333f}));
    EXPECT_EQ(me.animation.stoppedSlots.back(), (StoppedSlot{33, 0.07f}));
    EXPECT_EQ(me.animation.startCount, 33);

    AnimSlot heard = slotOf("heard", 2);
    heard.eventTree = kEventTree;
    heard.objectId = me.id;
    heard.codeOwner = other.id;
    heard.stackObject = other.id;
    heard.time = 1250;
    heard.duration = 1000;
    heard.repeat = 3;
    // The copy is taken once every field is set, so the two slots differ in their code owner
    // alone.
    AnimSlot orphan = heard;
    orphan.codeOwner = 999;  // its code owner is gone: nothing is sent
    me.animation.slots = {heard, orphan};
    rig.call(kAnimateStop, stop(me.id, 3));
    // The 25 and the 1 fit a time of 1250 in a duration of 1000: one whole run and 25 percent of
    // the next.
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id, -1, other.id, 25, 3, 1, 0}}));
    // Neither fade bit is set in this call, so the fade is 0, and the serial is 0 because slotOf
    // leaves it at its default. The orphan is stopped like any other slot even though no event is
    // sent for it.
    EXPECT_EQ(me.animation.stoppedSlots.back(), (StoppedSlot{0, 0.0f}));
}

TEST(AnimateStop, AMissingTargetIsAnError) {
    AnimationRig rig(stopLot());
    Object& me = rig.person();
    rig.on(me);
    EXPECT_EQ(errorOf([&] { rig.call(kAnimateStop, stop(77, 1)); }), "Invalid object id.");
    // The target is valid here, so the call gets as far as the list, which has just the two
    // entries from stopLot.
    EXPECT_EQ(errorOf([&] { rig.call(kAnimateStop, stop(me.id, 0).word(0, 5)); }),
              "animation 5 out of range of list 0x86 (2)");
}

// Effect Stop/Start in a mode on the literal target, with the effect id and the flags.
Operands effect(uint8_t mode, int16_t target, int16_t id, uint16_t flags = 0) {
    // Flags are split over two bytes, low byte first: 0x0404 puts 0x04 in both byte 10 and byte
    // 11.
    return Operands().byte(0, mode).byte(1, 7).word(2, static_cast<uint16_t>(target)).word(4, static_cast<uint16_t>(id))
        .byte(10, static_cast<uint8_t>(flags)).byte(11, static_cast<uint8_t>(flags >> 8));
}

TEST(EffectStopStart, StartsKeepOneEntryAnIdAndFlagsButBalloonsStack) {
    AnimationRig rig(stopLot());
    Object& me = rig.object();
    rig.on(me);
    std::vector<ActiveEffect>& effects = me.effects;
    rig.call(kEffect, effect(0, me.id, 0).byte(6, 4).byte(9, 0xFE));
    // Mode 1 starts the same id with the same flags, so the entry is replaced and not added: there
    // is still one, now with serial 2 and marked warm.
    rig.call(kEffect, effect(1, me.id, 0));
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].name, "smoke");
    EXPECT_EQ(effects[0].serial, 2);
    EXPECT_EQ(effects[0].warm, 1);
    rig.call(kEffect, effect(0, me.id, 0, 0x01));  // other flags: a second entry
    EXPECT_EQ(effects[1].name, "global smoke");
    EXPECT_EQ(effects.size(), 2u);

    // The nine balloons take serials 4 to 12. With room for eight, serial 4 goes, so the first
    // balloon, behind the two other entries, has serial 5.
    for (int i = 0; i < 9; ++i) rig.call(kEffect, effect(6, me.id, 2));
    EXPECT_EQ(effects.size(), 10u);  // eight balloons: the first one went
    EXPECT_EQ(effects[2].serial, 5);
    EXPECT_EQ(effects[2].name, "sparks");
    EXPECT_EQ(effects[2].isBalloon, 1);

    rig.call(kEffect, effect(2, me.id, 2));  // stops leave balloons
    // Together the two stops clear both entries of id 0, including the one started with flags
    // 0x01, though these stops carry no flags.
    rig.call(kEffect, effect(3, me.id, 0));
    EXPECT_EQ(effects.size(), 8u);
    for (const ActiveEffect& e : effects) EXPECT_EQ(e.isBalloon, 1);
    rig.call(kEffect, effect(12, me.id, 2));
    EXPECT_EQ(effects[0].variant, 2);
    // This gives mode 14 an entry to clear besides the balloons. Its operand says id 0, yet the
    // entry of id 1 goes too.
    rig.call(kEffect, effect(0, me.id, 1));
    rig.call(kEffect, effect(14, me.id, 0));  // stops every entry but the balloons
    EXPECT_EQ(effects.size(), 8u);

    // No id: -1, or a low byte of 0xFF.
    rig.call(kEffect, effect(0, me.id, -1));
    rig.call(kEffect, effect(0, me.id, 0x01FF));
    EXPECT_EQ(effects.size(), 8u);
}

TEST(EffectStopStart, TheListHoldsAtMost64) {
    AnimationRig rig(stopLot());
    Object& me = rig.object();
    rig.on(me);
    // Ids past the end of the name list still take an entry. The 65th start is refused and nothing
    // older is dropped, so the last id is 63, but the serial has counted it and stands at 65.
    for (int16_t id = 0; id < 65; ++id) rig.call(kEffect, effect(0, me.id, id));
    ASSERT_EQ(me.effects.size(), 64u);
    EXPECT_EQ(me.effects.back().effectId, 63);
    EXPECT_EQ(rig.vm().effectSerial, 65);
    EXPECT_EQ(errorOf([&] { rig.call(kEffect, effect(0, 99, 1)); }), "Invalid object id.");
}

TEST(EffectStopStart, TheFlagsChooseTheOptionalValues) {
    const struct {
        uint16_t flags;
        int16_t iconFrame, thumbnailObject;
        int32_t thumbnailGuid;
        int16_t portraitTavi, valueE, valueF;
        uint8_t fSet;
        int16_t valueG;
        const char* iconName;
    } cases[] = {
        {0x1000 | 0x04, 0, 0, 0, 0, 66, 0, 0, 0, ""},
        {0x04 | 0x400, 0, 0, 0x00050004, 0, 0, 0, 0, 0, ""},
        {0x04 | 0x100, 0, 1, 0, 0, 0, 0, 0, 0, ""},
        {0x04, 0, 321, 0, 0, 0, 0, 0, 0, ""},
        {0x20, 321, 0, 0, 0, 0, 0, 0, 0, "balloon icon"},
        {0x10, 0, 0, 0, 321, 0, 0, 0, 0, ""},
        {0x2000, 0, 0, 0, 0, 0, 321, 1, 5, ""},
    };
    for (const auto& c : cases) {
        AnimationRig rig(stopLot());
        Object& me = rig.object();
        rig.on(me);
        rig.temp(4) = 4;
        rig.temp(5) = 5;
        rig.temp(6) = 66;
        // All cases use the same operands and temps, so a difference between rows comes from the
        // flags alone.
        rig.call(kEffect, effect(0, me.id, 0, c.flags).byte(12, 7).word(13, 321).byte(15, 1));
        const ActiveEffect& e = me.effects.at(0);
        EXPECT_EQ(e.iconFrame, c.iconFrame) << c.flags;
        EXPECT_EQ(e.thumbnailObject, c.thumbnailObject) << c.flags;
        EXPECT_EQ(e.thumbnailGuid, c.thumbnailGuid) << c.flags;
        EXPECT_EQ(e.portraitTavi, c.portraitTavi) << c.flags;
        EXPECT_EQ(e.valueE, c.valueE) << c.flags;
        EXPECT_EQ(e.valueF, c.valueF) << c.flags;
        EXPECT_EQ(e.valueFSet, c.fSet) << c.flags;
        EXPECT_EQ(e.valueG, c.valueG) << c.flags;
        EXPECT_EQ(e.iconName, c.iconName) << c.flags;
        EXPECT_EQ(e.flags, c.flags);
    }
    // The effect id from temp 0.
    AnimationRig rig(stopLot());
    Object& me = rig.object();
    rig.on(me);
    rig.temp(0) = 2;
    // The operand says id 0, but flag 0x08 takes the id from temp 0, so entry 2, sparks, is
    // started and not smoke.
    rig.call(kEffect, effect(0, me.id, 0, 0x08));
    EXPECT_EQ(me.effects.at(0).effectId, 2);
    EXPECT_EQ(me.effects.at(0).name, "sparks");
}

}  // namespace
}  // namespace qvt::vm::testing
