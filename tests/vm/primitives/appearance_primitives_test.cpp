/*
 * Exercises two VM primitives, Change Light and Change Outfit, by packing their operand bytes and
 * running them through a rig. The light tests first pin the fade arithmetic by itself, then check
 * that a call stores a fade under a light's name and that its level is read back at the clock's
 * current tick. The outfit test sends one person through a chain of calls whose result stays in
 * the person's data words. Several expectations there rest on what the call before left behind, so
 * the order of the calls matters.
 */
#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kChangeLight = 111, kChangeOutfit = 121;
constexpr uint8_t kLiteral = 7;

// The name byte of the operand indexes this table: 1 is "lamp", 2 is "candle". Entry 0 is empty on
// purpose, so that a name which exists but is blank can be tested.
TestLot lotWithLightNames() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.strings(kLotGroup, 0x8E, test::StringTableBuilder().add("").add("lamp").add("candle"));
    return lot;
}

// Change Light of the object with the id, the duration, the level and the name index.
test::OperandBytes light(int16_t id, uint16_t duration, uint8_t level, uint8_t name, uint8_t flags = 0) {
    // Byte 1 holds the flags, bytes 2 to 4 the object as scope, low and high byte, bytes 5 and 6
    // the duration with its low byte first, byte 7 the level and byte 8 the name index.
    return operandBytes({0, flags, kLiteral, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                         static_cast<uint8_t>(duration), static_cast<uint8_t>(duration >> 8), level, name});
}

TEST(LightFade, FadesLinearlyAndHoldsItsTarget) {
    // The fields are from, to, start tick and duration. At tick 45, 5 of 10 ticks have passed, so
    // the level is 0 + 100 * 5 / 10 = 50.
    const LightFade fade{0, 100, 40, 10};
    EXPECT_EQ(fade.levelAt(40), 0);
    EXPECT_EQ(fade.levelAt(45), 50);
    EXPECT_EQ(fade.levelAt(50), 100);
    EXPECT_EQ(fade.levelAt(900), 100);
    // The change is truncated, not the sum: -33.3 becomes -33 and 100 - 33 is 67, where cutting
    // 66.7 would give 66.
    EXPECT_EQ((LightFade{100, 0, 0, 3}).levelAt(1), 67);  // 100 - 33.3, truncated toward zero
    // With a duration of zero the target holds from the start tick itself.
    EXPECT_EQ((LightFade{0, 70, 5, 0}).levelAt(5), 70);
    EXPECT_EQ(LightFade{}.levelAt(7), 0);
}

TEST(ChangeLight, LevelsAreClampedAndTakenFromTemps) {
    struct Case {
        uint8_t level;
        uint8_t flags;
        int16_t temp0;
        int expected;
    };
    // A literal level above 100 gives 50, not 100. With flag 0x2 the level comes from temp 0 and
    // the literal is ignored: -5 is raised to 0 and 77 passes unchanged.
    const Case cases[] = {{100, 0, 0, 100}, {101, 0, 0, 50}, {255, 0, 0, 50}, {0, 0x2, -5, 0}, {0, 0x2, 77, 77}};
    for (const Case& c : cases) {
        PrimitiveRig rig(lotWithLightNames());
        Object& lamp = rig.object();
        rig.on(lamp, lamp.id);
        rig.temp(0) = c.temp0;
        // Duration 0 makes the level readable in the same tick, and name index 255 addresses the
        // lights without a name.
        EXPECT_EQ(rig.call(kChangeLight, light(lamp.id, 0, c.level, 255, c.flags)), Exit::True);
        EXPECT_EQ(rig.vm().lightLevel(lamp, ""), c.expected) << int(c.level) << " " << c.temp0;
    }
}

TEST(ChangeLight, NewFadeStartsFromTheLevelReachedAndAllLightsChange) {
    PrimitiveRig rig(lotWithLightNames());
    Object& lamp = rig.object();
    rig.on(lamp, lamp.id);
    VM& vm = rig.vm();
    // -1 tells that neither the light asked for nor the overall one has been set.
    EXPECT_EQ(vm.lightLevel(lamp, ""), -1);
    rig.call(kChangeLight, light(lamp.id, 10, 100, 1));  // "lamp" over 10 ticks
    EXPECT_EQ(lamp.lights.size(), 1u);
    EXPECT_EQ(vm.lightLevel(lamp, ""), -1);  // only a named light
    vm.clock.tickCount = 5;
    EXPECT_EQ(vm.lightLevel(lamp, "lamp"), 50);
    rig.call(kChangeLight, light(lamp.id, 10, 0, 1));
    // At tick 5 the first fade had reached 50, so the second is stored as from 50, to 0, start 5,
    // length 10. Starting from the old target of 100 would make the light jump.
    EXPECT_EQ(lamp.lights.at("lamp"), (LightFade{50, 0, 5, 10}));

    // No name: every light, then the overall one, which a missing name falls back to.
    rig.temp(1) = -3;
    // Flag 0x1 is set while temp 1 holds -3. The stored duration is 0 and not negative, so level
    // 30 shows at once.
    rig.call(kChangeLight, light(lamp.id, 0, 30, 255, 0x1));
    EXPECT_EQ(vm.lightLevel(lamp, "lamp"), 30);
    EXPECT_EQ(vm.lightLevel(lamp, "candle"), 30);
    EXPECT_EQ(lamp.lights.at("").durationTicks, 0);
}

TEST(ChangeLight, Errors) {
    PrimitiveRig rig(lotWithLightNames());
    Object& lamp = rig.object();
    rig.on(lamp, lamp.id);
    EXPECT_EQ(errorOf([&] { rig.call(kChangeLight, light(99, 0, 1, 255)); }), "Could not find object reference");
    // The blank entry 0 is refused just like index 9, which lies past the end of the table;
    // neither is taken as "no name".
    EXPECT_EQ(errorOf([&] { rig.call(kChangeLight, light(lamp.id, 0, 1, 0)); }),
              "Change Light: no light name 0 in STR# 0x8E");
    EXPECT_EQ(errorOf([&] { rig.call(kChangeLight, light(lamp.id, 0, 1, 9)); }),
              "Change Light: no light name 9 in STR# 0x8E");
    // The three failing calls must throw before they store a fade, or a broken operand would leave
    // an entry behind.
    EXPECT_TRUE(lamp.lights.empty());
}

// Change Outfit of the person with the id: flags, kind byte, source bytes.
test::OperandBytes outfit(int16_t person, uint8_t flags, uint8_t kind, uint32_t source = 0) {
    // Bytes 1 to 3 name temp 2 (scope 8, index 2) as the other place to take the kind from, bytes
    // 4 to 7 are the source with its low byte first, byte 8 is the literal kind, and bytes 9 to 11
    // are the person.
    return operandBytes({flags, 8, 2, 0, static_cast<uint8_t>(source), static_cast<uint8_t>(source >> 8),
                         static_cast<uint8_t>(source >> 16), static_cast<uint8_t>(source >> 24), kind, kLiteral,
                         static_cast<uint8_t>(person), static_cast<uint8_t>(person >> 8)});
}

TEST(ChangeOutfit, SourcesKindsAndErrors) {
    PrimitiveRig rig;
    Object& tavi = rig.person();
    Object& shirt = rig.object();
    auto& data = tavi.person->data;
    const auto source = [&] {
        // Word 120 is the high half and word 119 the low one. Both go through uint16_t first,
        // since a negative low half would be sign-extended and overwrite the high half with ones.
        return static_cast<uint32_t>(static_cast<uint16_t>(data[120])) << 16 | static_cast<uint16_t>(data[119]);
    };

    rig.on(tavi, shirt.id);
    EXPECT_EQ(rig.call(kChangeOutfit, outfit(tavi.id, 0x03, 5, 0xCAFE0001)), Exit::True);
    EXPECT_EQ(source(), kObjectGuid);  // bit 0 wins over bit 1
    EXPECT_EQ(data[person::OutfitKind], 5);

    rig.call(kChangeOutfit, outfit(tavi.id, 0x02, 6, 0xCAFE0001));
    EXPECT_EQ(source(), 0xCAFE0001u);

    // Temps compose as unsigned halves, a negative low half included.
    rig.temp(0) = static_cast<int16_t>(0xABCD);
    rig.temp(1) = 0x1234;
    rig.call(kChangeOutfit, outfit(tavi.id, 0x40, 6));
    EXPECT_EQ(source(), 0x1234ABCDu);

    // Bit 0 without a stack object chooses nothing; bit 5 clears; bit 4 keeps the kind.
    rig.on(tavi, 0);
    // 0x13 also has bit 1 set, yet the literal 0x77 is not used as a fallback: once bit 0 is set,
    // a missing stack object leaves the source as it was.
    rig.call(kChangeOutfit, outfit(tavi.id, 0x13, 9, 0x77));
    EXPECT_EQ(source(), 0x1234ABCDu);
    EXPECT_EQ(data[person::OutfitKind], 6);
    rig.call(kChangeOutfit, outfit(tavi.id, 0x31, 9));
    EXPECT_EQ(source(), 0u);
    EXPECT_EQ(data[person::OutfitKind], 6);

    // Bit 2: the kind from the operand of bytes 1-3 (temp 2).
    rig.temp(2) = 11;
    // 11 from temp 2 replaces the literal kind 9.
    rig.call(kChangeOutfit, outfit(tavi.id, 0x04, 9));
    EXPECT_EQ(data[person::OutfitKind], 11);

    EXPECT_EQ(errorOf([&] { rig.call(kChangeOutfit, outfit(99, 0, 1)); }), "Change Outfit: the Tavi does not exist");
    EXPECT_EQ(errorOf([&] { rig.call(kChangeOutfit, outfit(shirt.id, 0, 1)); }), "Change Outfit: not a person");
}

}  // namespace
}  // namespace qvt::vm::testing
