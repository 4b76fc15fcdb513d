/*
 * Drives two person primitives through a test rig, Look At and Age, and checks the state they
 * leave on the person. A Look At call packs its operand with look() and runs on the rig's current
 * object; the outcome shows in the exit, in the stored request and turn rate, or in the error
 * text. Because the clock moves only when a test moves it, the per-tick limit can be checked
 * exactly. Age is checked by life stage, one motive and the outfit source.
 */
#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kLookAt = 110, kAge = 117;
constexpr uint8_t kLiteral = 7;

// Look At the object: flags, rate bytes 4-5, hold time bytes 6-7, rate flags byte 15.
test::OperandBytes look(int16_t target, uint8_t flags, uint16_t rates, int16_t holdMs, uint8_t rateFlags = 0) {
    // Two-byte values go low byte first: rates 0x2D14 become byte 4 = 0x14 and byte 5 = 0x2D. Byte
    // 15 is set separately because the list covers just bytes 0 to 7.
    test::OperandBytes bytes = operandBytes(
        {flags, kLiteral, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8), static_cast<uint8_t>(rates),
         static_cast<uint8_t>(rates >> 8), static_cast<uint8_t>(holdMs), static_cast<uint8_t>(holdMs >> 8)});
    bytes[15] = rateFlags;
    return bytes;
}

// The rig must stay the first member, since the two references are initialized from it.
struct LookAtTest : ::testing::Test {
    PrimitiveRig rig;
    Object& tavi = rig.person();
    Object& tv = rig.object();
    void SetUp() override {
        tv.x = tv.y = 3;
        rig.on(tavi);
    }
    LookAtState& state() { return tavi.person->lookAt; }
};

TEST_F(LookAtTest, StoresTheRequest) {
    rig.vm().clock.tickCount = 12;
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0x06, 0x2D14, 1000)), Exit::True);
    ASSERT_TRUE(state().request);
    // Rate bytes are stored doubled: 0x14 = 20 gives a target turn rate of 40, and 0x2D = 45 a
    // turn rate of 90. The hold of 1000 ms also appears as 30 ticks, and 12 is the tick of the
    // call.
    EXPECT_EQ(*state().request, (LookAtRequest{tv.id, 12, 30, 40, 90, 1000, 1, 1, 1}));
    EXPECT_EQ(state().turnRate, 90);
}

TEST_F(LookAtTest, HoldTimes) {
    // At 30 ticks a second 33 ms is 0.99 of a tick and drops to 0. Negative times are stored as -1
    // with no ticks, so -40 ends up the same as -1.
    const std::pair<int16_t, std::pair<int32_t, int32_t>> cases[] = {
        {-1, {-1, 0}}, {1000, {1000, 30}}, {33, {33, 0}}, {-40, {-1, 0}}};
    for (const auto& [hold, expected] : cases) {
        rig.vm().clock.tickCount++;
        ASSERT_EQ(rig.call(kLookAt, look(tv.id, 0, 0x0101, hold)), Exit::True);
        EXPECT_EQ(state().request->holdMs, expected.first) << hold;
        EXPECT_EQ(state().request->holdTicks, expected.second) << hold;
    }
}

TEST_F(LookAtTest, VersionZeroRateIsHalvedToOneByte) {
    // The word is halved, cut to a byte and doubled: 91 gives 45, then 90; 600 gives 300, cut to
    // 44, then 88; -2 gives -1, cut to 255, then 510.
    const std::pair<int16_t, uint16_t> cases[] = {{91, 90}, {600, 88}, {-2, 510}};
    for (const auto& [rate, expected] : cases) {
        rig.vm().clock.tickCount++;
        ASSERT_EQ(rig.call(kLookAt, look(tv.id, 0, static_cast<uint16_t>(rate), 0), 0), Exit::True) << rate;
        EXPECT_EQ(state().request->targetTurnRate, expected) << rate;
        EXPECT_EQ(state().request->turnRate, expected) << rate;
    }
    // Bit 3 takes both rates from temp 1 in version 0.
    rig.temp(1) = 33;
    // The odd 33 comes through unchanged, so a rate from a temp is neither halved nor doubled; the
    // 600 in the operand is ignored.
    rig.call(kLookAt, look(tv.id, 0x08, 600, 0), 0);
    EXPECT_EQ(state().request->targetTurnRate, 33);
    EXPECT_EQ(state().request->turnRate, 33);
    // Later versions: rate flags bit 0 takes the turn rate from temp 2.
    rig.temp(2) = 70;
    rig.call(kLookAt, look(tv.id, 0, 0x0505, 0, 0x1));
    EXPECT_EQ(state().request->targetTurnRate, 10);
    EXPECT_EQ(state().request->turnRate, 70);
}

TEST_F(LookAtTest, TwentyFiveATickPerPerson) {
    for (int i = 0; i < 25; ++i) ASSERT_EQ(rig.call(kLookAt, look(tv.id, 0, 0x0101, 0)), Exit::True) << i;
    // The 26th call on the same tick throws; moving the clock by one tick starts a new count.
    EXPECT_EQ(errorOf([&] { rig.call(kLookAt, look(tv.id, 0, 0x0101, 0)); }),
              "Attempted too many look_at requests in one simulator turn on this Tavi (Look At)");
    rig.vm().clock.tickCount++;
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0, 0x0101, 0)), Exit::True);
}

TEST_F(LookAtTest, StopRateOnlyAndRefusals) {
    rig.call(kLookAt, look(tv.id, 0, 0x0101, 0));
    // Rate only: the request stays.
    rig.call(kLookAt, look(999, 0x80, 0x0303, 0));
    EXPECT_TRUE(state().request);
    // Flag 0x80 never looks up target 999, which names no object; rate byte 3 becomes 6.
    EXPECT_EQ(state().turnRate, 6);
    // Another room: second branch, the request stays.
    tv.data[data::RoomNumber] = 4;
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0, 0x0101, 0)), Exit::False);
    EXPECT_EQ(state().request->serial, 1);
    // Flag 0x20 lifts the room check. The serial goes from 1 to 2, so the refused call in between
    // used none up.
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0x20, 0x0101, 0)), Exit::True);
    EXPECT_EQ(state().request->serial, 2);
    // Out of the world but held: accepted; on the floor out of the world: cleared.
    tv.x = -1;
    tv.data[data::Container] = tavi.id;
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0x20, 0x0101, 0)), Exit::True);
    tv.data[data::Container] = 0;
    EXPECT_EQ(rig.call(kLookAt, look(tv.id, 0x20, 0x0101, 0)), Exit::False);
    EXPECT_FALSE(state().request);
    // Stop never reads the target.
    rig.call(kLookAt, look(tv.id, 0x20, 0x0101, 0));
    tv.x = 1;
    EXPECT_EQ(rig.call(kLookAt, look(999, 0x01, 0x0202, 0)), Exit::True);
    EXPECT_FALSE(state().request);
    EXPECT_EQ(state().turnRate, 4);
}

TEST_F(LookAtTest, Errors) {
    EXPECT_EQ(errorOf([&] { rig.call(kLookAt, look(999, 0, 0x0101, 0)); }),
              "Could not find object reference. (Look At: object 999)");
    // A zero rate fails even for a stop.
    EXPECT_EQ(errorOf([&] { rig.call(kLookAt, look(0, 0x01, 0x0100, 0)); }),
              "Turn rate must be positive (Look At: 0, 2 degrees a second)");
    // Look At acts on the object that runs it, so here the TV is the one refused.
    rig.on(tv);
    EXPECT_EQ(errorOf([&] { rig.call(kLookAt, look(tavi.id, 0, 0x0101, 0)); }),
              "3D object is not a person. (Look At)");
}

TEST(Age, LifeStagesAndTheFifthMotive) {
    PrimitiveRig rig;
    Object& tavi = rig.person();
    PersonRecord& person = *tavi.person;
    rig.on(tavi);
    const std::pair<uint8_t, int16_t> stages[] = {{0, 19}, {1, 3}, {2, 2}, {3, 16}, {4, 51}, {13, 0}, {14, 19}};
    for (const auto& [kind, stage] : stages) {
        // A nonzero value before each call proves that the 0 found afterwards was written by Age.
        person.data[person::OutfitSourceLow] = 5;
        EXPECT_EQ(rig.call(kAge, operandBytes({kind})), Exit::True);
        EXPECT_EQ(person.data[person::LifeStage], stage) << int(kind);
        // Kinds 0 and 14 both give stage 19; motive 5 is what tells them apart.
        EXPECT_EQ(person.motives[5], kind == 14 ? 1 : 0) << int(kind);
        EXPECT_EQ(person.data[person::OutfitSourceLow], 0);
    }
    const PersonRecord before = person;
    // Kind 5 is not among the listed kinds: the call still exits true but leaves the person's data
    // as it was.
    EXPECT_EQ(rig.call(kAge, operandBytes({5})), Exit::True);
    EXPECT_EQ(person.data, before.data);
    // Not a person: nothing.
    Object& chair = rig.object();
    rig.on(chair);
    EXPECT_EQ(rig.call(kAge, operandBytes({3})), Exit::True);
}

}  // namespace
}  // namespace qvt::vm::testing
