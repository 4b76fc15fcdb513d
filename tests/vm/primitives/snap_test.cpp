/*
 * Tests the snap primitive on a lot with a counter at (3.5, 3.5), its own slot table and a global
 * one. A test packs slot, mode and flags into operand bytes, runs the call on a mover through the
 * rig, then reads the mover's position and the failure number left in its data. Tests that need
 * rooms or walls put in a walk map first; the others run without one. The mover keeps its state
 * between calls, so later checks in a test build on earlier snaps.
 */
#include "vm/primitives/snap.h"

#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kSnap = 46;
constexpr uint16_t kCounter = 0xA0;

// Type 3 is what snap's slot numbers count; a default SlotEntry takes no number.
SlotEntry routing(float x, float y, uint32_t flags = 0, int32_t facing = -3) {
    SlotEntry entry;
    entry.type = 3;
    entry.x = x;
    entry.y = y;
    entry.flags = flags;
    entry.facing = facing;
    return entry;
}

TestLot snapLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    SlotTable slots;
    slots.version = 8;
    // Routing slots 0 to 4 among two container slots.
    slots.entries = {SlotEntry{},      routing(0, 1),           SlotEntry{}, routing(1, 0), routing(0.81f, 0),
                     routing(0.7f, 0), routing(2, 0, 0x1000, 4)};
    lot.slots(kLotGroup, 0x310, slots);
    // Word 18 holds 0x310, the id the slot table was stored under. The two must stay equal for the
    // counter to find its slots.
    lot.objd(kLotGroup, kCounter, test::ObjdBuilder().name("Counter").wordCount(64).guid(0xC0C0).word(18, 0x310));
    SlotTable global;
    global.version = 8;
    // Slot 0 of mode 4. From y 3.5 it leads to 2.5, while the counter's own slot 0 leads to 4.5,
    // so a mix-up of the two tables shows.
    global.entries = {routing(0, -1)};
    lot.slots(kGlobalGroup, 100, global);
    return lot;
}

// Snap of the slot number in the mode, with the flags.
test::OperandBytes snapOf(int16_t slot, uint16_t mode, uint16_t flags = 0) {
    // Three 16-bit fields, low byte first: slot -1 becomes 0xFF, 0xFF and mode 3 becomes 3, 0.
    return operandBytes(
        {uint8_t(slot), uint8_t(slot >> 8), uint8_t(mode), uint8_t(mode >> 8), uint8_t(flags), uint8_t(flags >> 8)});
}

struct SnapTest : ::testing::Test {
    // Members are built in the order they are declared: the rig first, then the VM reference taken
    // from it, then the counter made in that VM.
    PrimitiveRig rig{snapLot()};
    VM& vm = rig.vm();
    Object& counter = vm.createObject(kLotGroup, kCounter);
    void SetUp() override {
        counter.x = counter.y = 3.5f;
        counter.level = 1;
        counter.data[data::Facing] = 2;  // slot offsets as they stand
    }
    // The mover snaps to the counter.
    Exit snapTo(Object& mover, int16_t slot, uint16_t mode, uint16_t flags = 0) {
        rig.on(mover, counter.id);
        return rig.call(kSnap, snapOf(slot, mode, flags));
    }
    Object& placed(float x, float y, bool person = false) {
        Object& o = person ? rig.person() : rig.object();
        o.x = x;
        o.y = y;
        o.level = 1;
        return o;
    }
    int16_t failure(const Object& o) const { return o.data[data::LastSnapFailure]; }
};

TEST_F(SnapTest, PlacesByModeWithoutAWalkMap) {
    Object& mover = placed(0.5f, 0.5f);
    // Values that a snap has to reset, so that the checks after the loop cannot pass on the
    // defaults of a new object.
    mover.altitude = 2;
    mover.data[data::Container] = 9;
    const struct {
        int16_t slot;
        uint16_t mode;
        int16_t facing;
        float x, y;
    } cases[] = {
        {1, 3, 2, 4.5f, 3.5f},                         // the second routing slot, past a container slot
        {0, 3, 2, 3.5f, 4.5f}, {1, 3, 0, 3.5f, 4.5f},  // turned with the counter's facing
        {1, 3, 4, 3.5f, 2.5f}, {0, 4, 2, 3.5f, 2.5f},  // the global table's slot
        {0, 2, 4, 4.5f, 3.5f},                         // the tile in front
        {0, 2, 1, 2.5f, 4.5f},
    };
    // Slot 1 is offset (1, 0). At facing 2 it gives (4.5, 3.5); at facing 0 the offset turns to
    // (0, 1) and gives (3.5, 4.5); at facing 4 it turns to (0, -1) and gives (3.5, 2.5). In mode
    // 2, facing 1 is a diagonal and steps a whole tile on both axes, to (2.5, 4.5).
    for (const auto& c : cases) {
        counter.data[data::Facing] = c.facing;
        EXPECT_EQ(snapTo(mover, c.slot, c.mode), Exit::True) << c.slot << " " << c.mode;
        EXPECT_NEAR(mover.x, c.x, 1e-5) << c.slot << " " << c.mode << " " << c.facing;
        EXPECT_NEAR(mover.y, c.y, 1e-5) << c.slot << " " << c.mode << " " << c.facing;
    }
    EXPECT_EQ(mover.level, 1);
    EXPECT_EQ(mover.altitude, -1000.0f);
    EXPECT_EQ(mover.data[data::Container], 0);
    EXPECT_EQ(mover.data[data::ContainerSlot], -1);
    EXPECT_EQ(failure(mover), 0);
    mover.route.emplace();
    EXPECT_EQ(snapTo(mover, 1, 3), Exit::True);
    EXPECT_FALSE(mover.route);

    // Mode 0 reads the slot number from a parameter; flag bit 3 from temp 0.
    counter.data[data::Facing] = 2;
    // The operand's slot field is an index here: parameter 1 holds 1, so routing slot 1 is used.
    rig.on(mover, counter.id, {0, 1});
    EXPECT_EQ(rig.call(kSnap, snapOf(1, 0)), Exit::True);
    EXPECT_EQ(mover.x, 4.5f);
    // The operand still says slot 1, which would give y 3.5; the 0 in temp 0 takes its place and
    // slot 0 gives 4.5.
    rig.temp(0) = 0;
    EXPECT_EQ(rig.call(kSnap, snapOf(1, 3, 0x8)), Exit::True);
    EXPECT_EQ(mover.y, 4.5f);
}

TEST_F(SnapTest, IntoTheContainersSlotZero) {
    Object& mover = placed(0.5f, 0.5f);
    mover.route.emplace();
    mover.routeActive = true;
    EXPECT_EQ(snapTo(mover, 0, 1), Exit::True);
    EXPECT_FALSE(mover.route);  // a held object walks no route
    EXPECT_FALSE(mover.routeActive);
    EXPECT_EQ(mover.data[data::Container], counter.id);
    EXPECT_EQ(mover.x, 3.5f);
    EXPECT_EQ(snapTo(mover, 0, 1), Exit::True);  // already there itself
    // A second object finds the slot held. Flag 0x2 changes the failure number from 14 to 1, but
    // the call returns false either way.
    Object& other = placed(0.5f, 0.5f);
    EXPECT_EQ(snapTo(other, 0, 1), Exit::False);
    EXPECT_EQ(failure(other), 14);
    EXPECT_EQ(snapTo(other, 0, 1, 0x2), Exit::False);
    EXPECT_EQ(failure(other), 1);  // soft
}

TEST_F(SnapTest, ATargetOutOfTheWorldFailsSoftly) {
    Object& mover = placed(0.5f, 0.5f);
    // The offsets tried below all run along y at facing 2, so x stays at -1 in each mode.
    counter.x = -1;
    for (uint16_t mode : {0, 2, 3, 4}) {
        mover.data[data::LastSnapFailure] = 0;
        rig.on(mover, counter.id, {0});
        EXPECT_EQ(rig.call(kSnap, snapOf(0, mode)), Exit::False) << mode;
        EXPECT_EQ(failure(mover), 14) << mode;
        EXPECT_EQ(rig.call(kSnap, snapOf(0, mode, 0x2)), Exit::False) << mode;
        EXPECT_EQ(failure(mover), 1) << mode;
    }
    EXPECT_EQ(mover.x, 0.5f);
}

TEST_F(SnapTest, WalkMapTestsAndTheirFailureNumbers) {
    vm.walkMap.emplace(8, 8, 1, 1);
    Object& mover = placed(4.5f, 6.5f);
    // Test only leaves the mover where it is.
    EXPECT_EQ(snapTo(mover, 1, 3, 0x10), Exit::True);
    EXPECT_EQ(mover.y, 6.5f);
    EXPECT_EQ(failure(mover), 0);

    vm.walkMap->setRoom({4, 3, 1}, 2);  // the slot's tile lies in another room
    EXPECT_EQ(snapTo(mover, 1, 3, 0x10), Exit::False);
    EXPECT_EQ(failure(mover), 4);
    // The mover's tile joins room 2 as well, so the rooms at both ends agree and the wall is what
    // stops the move.
    vm.walkMap->setRoom({4, 6, 1}, 2);
    vm.walkMap->setRoom({4, 5, 1}, 2);
    vm.walkMap->addWall(1, 4, 5, 5, 5, false);  // across the straight line
    EXPECT_EQ(snapTo(mover, 1, 3, 0x10), Exit::False);
    EXPECT_EQ(failure(mover), 10);
    // A fresh map drops the rooms and the wall, which leaves the box as the only obstacle.
    vm.walkMap.emplace(8, 8, 1, 1);
    Object& box = placed(4.5f, 3.5f);  // the place is taken: never soft
    EXPECT_EQ(snapTo(mover, 1, 3, 0x12), Exit::False);
    EXPECT_EQ(failure(mover), 14);
    box.x = 6.5f;
    EXPECT_EQ(snapTo(mover, 1, 3), Exit::True);
    EXPECT_EQ(mover.y, 3.5f);

    // At 7.5 + 1 = 8.5 the slot is past a map eight tiles wide.
    counter.x = 7.5f;  // the slot lies beyond the lot's edge
    mover.x = 7.5f;
    mover.y = 6.5f;
    EXPECT_EQ(snapTo(mover, 1, 3), Exit::False);
    EXPECT_EQ(failure(mover), 4);
}

TEST_F(SnapTest, PersonsKeepOffWallsAndEachOther) {
    vm.walkMap.emplace(8, 8, 1, 1);
    vm.walkMap->addWall(1, 4, 3, 4, 4, false);  // the -x edge of the slots' tile
    Object& tavi = placed(4.5f, 6.5f, true);
    // Slot 3 puts the person at 3.5 + 0.7 = 4.2, slot 2 at 4.31, with the wall at x = 4. The limit
    // is thus pinned only between 0.2 and 0.31.
    EXPECT_EQ(snapTo(tavi, 3, 3, 0x10), Exit::False);  // 0.2 from the wall
    EXPECT_EQ(failure(tavi), 10);
    EXPECT_EQ(snapTo(tavi, 2, 3, 0x10), Exit::True);  // 0.31 from it
    // With this flag the place refused above is accepted, though the wall still stands.
    tavi.person->data[person::Flags] = 0x4;
    EXPECT_EQ(snapTo(tavi, 3, 3, 0x10), Exit::True);

    Object& other = placed(4.5f, 3.75f, true);
    EXPECT_EQ(snapTo(tavi, 1, 3), Exit::False);  // 0.25 apart
    EXPECT_EQ(failure(tavi), 14);
    // Now 0.29 apart, which is enough.
    other.y = 3.79f;
    EXPECT_EQ(snapTo(tavi, 1, 3), Exit::True);
    other.y = 3.6f;
    other.data[data::Flags] = 0x10;  // may pass through others
    EXPECT_EQ(snapTo(tavi, 1, 3, 0x10), Exit::True);
}

TEST_F(SnapTest, AMultiTileObjectTurnsItsPartsWithIt) {
    vm.walkMap.emplace(10, 10, 1, 1);
    Object& lead = placed(1.5f, 1.5f);
    Object& part = placed(2.5f, 1.5f);
    part.data[data::MultiTileLead] = lead.id;
    lead.data[data::Facing] = part.data[data::Facing] = 2;
    // Index 6 counts every table entry, while snap's slot 4 counts routing entries alone; both
    // mean the entry at (2, 0).
    const RouteGoals goals = vm.routeGoals(vm.library.slot(kLotGroup, 0x310)->entries[6], counter, false, lead.id);
    ASSERT_FALSE(goals.goals.empty());
    EXPECT_EQ(snapTo(lead, 4, 3), Exit::True);
    EXPECT_FLOAT_EQ(lead.x, goals.goals.front().x);
    EXPECT_EQ(lead.data[data::Facing], 4);
    // Turned by -90 degrees about the lead's old place: (1, 0) becomes (0, -1).
    EXPECT_NEAR(part.x, lead.x, 1e-5);
    EXPECT_NEAR(part.y, lead.y - 1, 1e-5);
    EXPECT_EQ(part.data[data::Facing], 4);
}

TEST_F(SnapTest, Errors) {
    Object& mover = placed(0.5f, 0.5f);
    // Routing slots run from 0 to 4. A number outside them throws, unlike a blocked place, which
    // returns False and leaves a failure number.
    EXPECT_EQ(errorOf([&] { snapTo(mover, 5, 3); }), VMError(27, "routing slot 5").what());
    EXPECT_EQ(errorOf([&] { snapTo(mover, -1, 3); }), VMError(27, "routing slot -1").what());
    EXPECT_EQ(errorOf([&] { snapTo(mover, 0, 5); }), "Snap: slot scope 5 not implemented");
    rig.on(mover, 999);
    EXPECT_EQ(errorOf([&] { rig.call(kSnap, snapOf(0, 3)); }), VMError(21, "Snap").what());
}

}  // namespace
}  // namespace qvt::vm::testing
