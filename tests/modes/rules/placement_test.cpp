/*
 * Exercises the placement rules on a small lot built in memory, from turning tile offsets up to
 * moving objects. The lot description is opened into a VM, and the fixture makes one table and one
 * cup there; tests then write object data words directly to set up their cases. Slot checks answer
 * with a code, where 0 accepts and any other number is the reason for refusing. Moving an object
 * takes two calls: a position is tested first, and the result, which a test may still change, is
 * then applied.
 */
#include "modes/rules/placement.h"

#include <gtest/gtest.h>

#include "modes/rules/placement_rules.h"
#include "modes/rules/vm_services.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

using test::BhavAssembler;
using test::kLotGroup;
using test::Operand;
using test::Target;

constexpr uint16_t kTableId = 0x80, kCupId = 0x81, kSofaLeftId = 0x82, kSofaRightId = 0x83, kSofaMasterId = 0x84;
constexpr uint16_t kPlacedTree = 0x1001;

// A table with container slots of heights 2, 13 and 20 (and a routing slot among them); a
// cup; a sofa of two parts side by side, the right one on the level above.
test::TestLot placementLot() {
    test::TestLot lot;
    SlotTable slots;
    slots.version = 8;
    // The tests number container slots only. Entry 1 gets type 3 and is passed over, so slot 0 is
    // entry 0 (height 2), slot 1 is entry 2 (height 13) and slot 2 is entry 3 (height 20).
    slots.entries.resize(4);
    slots.entries[0].height = 2;
    slots.entries[1].type = 3;
    slots.entries[2].height = 13;
    slots.entries[3].height = 20;
    lot.slots(kLotGroup, 0x300, slots);
    // Word 18 must match the id under which the slot table was added above, or the table would
    // have no slots.
    lot.objd(kLotGroup, kTableId, test::ObjdBuilder().name("Table").wordCount(64).guid(0x7AB1E000).word(18, 0x300));
    // Function 9 marks attribute 0 when the table has been placed.
    lot.tree(kLotGroup, kPlacedTree,
             BhavAssembler("Placed").expression(Operand::attribute(0), test::op::Assign, Operand::literal(9),
                                                Target::returnTrue(), Target::returnTrue()));
    // The position in the list is the function number: nine zeros come first, so the tree lands at
    // 9.
    lot.functions(kLotGroup, kTableId, {0, 0, 0, 0, 0, 0, 0, 0, 0, kPlacedTree});
    lot.objd(kLotGroup, kCupId, test::ObjdBuilder().name("Cup").wordCount(64).guid(0xC0FFEE00));
    // Word 8 carries the same 7 in the master and both parts, which ties them together. Word 9 is
    // 0xFFFF for the master and a packed tile offset for a part.
    lot.objd(kLotGroup, kSofaMasterId,
             test::ObjdBuilder().name("Sofa").wordCount(64).guid(0x50FA0000).word(8, 7).word(9, 0xFFFF));
    lot.objd(kLotGroup, kSofaLeftId, test::ObjdBuilder().name("Sofa L").wordCount(64).word(8, 7).word(9, 0x0000));
    // Offset 0x0001 is x 1, y 0, and word 54 raises this part one level above the lead.
    lot.objd(kLotGroup, kSofaRightId,
             test::ObjdBuilder().name("Sofa R").wordCount(64).word(8, 7).word(9, 0x0001).word(54, 1));
    return lot;
}

struct Placement : ::testing::Test {
    // The members depend on each other in this order: vm is reached through lot, and both objects
    // are created through vm.
    test::LotVm lot = placementLot().open();
    vm::VM& vm = *lot.vm;
    vm::Object& table = vm.createObject(kLotGroup, kTableId);
    vm::Object& cup = vm.createObject(kLotGroup, kCupId);
};

TEST(Offsets, TurnAQuarterForEveryTwoFacings) {
    // Facings wrap at 8 in both directions, so 9 becomes 1 and -1 becomes 7.
    EXPECT_EQ(normalizeFacing(9), 1);
    EXPECT_EQ(normalizeFacing(-1), 7);
    // The low byte is x and the high byte is y: 0x0201 is (1, 2).
    EXPECT_EQ(rotateOffset(0x0201, 0), (std::pair{1, 2}));
    // A quarter turn takes (x, y) to (y, -x). Facing 7 counts as three quarters, since 7 / 2
    // rounds down, giving (2, -1), (-1, -2) and then (-2, 1).
    EXPECT_EQ(rotateOffset(0x0201, 2), (std::pair{2, -1}));
    EXPECT_EQ(rotateOffset(0x0201, 4), (std::pair{-1, -2}));
    EXPECT_EQ(rotateOffset(0x0201, 7), (std::pair{-2, 1}));
    // The bytes are signed, so a high byte of 0xFF is y -1.
    EXPECT_EQ(rotateOffset(0xFF01, 0), (std::pair{1, -1}));
    // 0xFFFF is the master's marker and not an offset; read as (-1, -1) it would turn into (-1, 1)
    // here.
    EXPECT_EQ(rotateOffset(0xFFFF, 2), (std::pair{0, 0}));
}

TEST_F(Placement, GroupsAreTheLeadAndItsPartsInTableOrder) {
    vm::Object& left = vm.createObject(kLotGroup, kSofaLeftId);
    vm::Object& right = vm.createObject(kLotGroup, kSofaRightId);
    // Only the right part names a lead, yet asking for either part must give the same list.
    right.data[vm::data::MultiTileLead] = left.id;
    EXPECT_EQ(groupParts(vm, right.id), (std::vector<int16_t>{left.id, right.id}));
    EXPECT_EQ(groupParts(vm, left.id), (std::vector<int16_t>{left.id, right.id}));
    EXPECT_EQ(groupParts(vm, cup.id), (std::vector<int16_t>{cup.id}));
    cup.data[vm::data::MultiTileLead] = 999;  // a lead that is gone: the asked object is kept
    EXPECT_EQ(groupParts(vm, cup.id), (std::vector<int16_t>{cup.id}));
    EXPECT_TRUE(groupParts(vm, 999).empty());
}

TEST_F(Placement, SlotChecks) {
    EXPECT_EQ(containerSlots(vm, table).size(), 3u);
    EXPECT_TRUE(containerSlots(vm, cup).empty());
    // Word 27 is the size of the object and word 28 the size its container accepts.
    cup.data[27] = 5;
    table.data[28] = 5;  // as big as the slot holds: accepted
    cup.data[4] = 0x2;   // fits height 2
    EXPECT_EQ(checkSlot(vm, cup, table, 0), 0);
    EXPECT_EQ(checkSlot(vm, cup, table, 1), 0);  // height 13 fits everything
    // Bit 0x2 in word 4 admits the cup to height 2 but not to height 20, hence 37.
    EXPECT_EQ(checkSlot(vm, cup, table, 2), 37);
    // Valid slots are 0 to 2; a number past either end gives 14.
    EXPECT_EQ(checkSlot(vm, cup, table, 3), 14);
    EXPECT_EQ(checkSlot(vm, cup, table, -1), 14);
    cup.data[4] = 0;
    EXPECT_EQ(checkSlot(vm, cup, table, 0), 37);
    EXPECT_EQ(checkSlot(vm, cup, table, 1), 0);
    table.data[28] = 4;
    // Size 5 no longer goes into 4, which gives 15.
    EXPECT_EQ(checkSlot(vm, cup, table, 1), 15);
    // Put back so that size does not answer the checks that follow.
    table.data[28] = 5;

    vm::Object& saucer = vm.createObject(kLotGroup, kCupId);
    putInSlot(vm, saucer, table, 1);
    EXPECT_EQ(checkSlot(vm, cup, table, 1), 12);
    EXPECT_EQ(checkSlot(vm, saucer, table, 1), 0);  // its own slot
    // A part that is not its group's lead answers that before anything else.
    cup.data[vm::data::MultiTileLead] = table.id;
    // The saucer still fills slot 1, which alone would give 12, so 17 shows that the lead is
    // checked first.
    EXPECT_EQ(checkSlot(vm, cup, table, 1), 17);
    cup.data[vm::data::MultiTileLead] = cup.id;
    // Never into itself, or into what it holds.
    EXPECT_EQ(checkSlot(vm, table, table, 1), 12);
    vm::Object& tray = vm.createObject(kLotGroup, kTableId);
    putInSlot(vm, tray, table, 2);
    // The tray stands in the table, so putting the table in the tray would close a loop of
    // containers.
    EXPECT_EQ(checkSlot(vm, table, tray, 1), 12);
}

TEST_F(Placement, PutInSlotTakesTheContainersPlace) {
    table.x = 3.5f;
    table.y = 4.25f;
    table.level = 2;
    table.altitude = 1.5f;
    table.position5 = 7;
    table.data[vm::data::RoomNumber] = 6;
    table.data[vm::data::Facing] = 2;
    EXPECT_EQ(putInSlot(vm, cup, table, 1), 2);
    EXPECT_EQ(cup.data[vm::data::Container], table.id);
    EXPECT_EQ(cup.data[vm::data::ContainerSlot], 1);
    // Containment is recorded in three places that must agree: the two data words of the object
    // and this set in the VM.
    EXPECT_TRUE(vm.containedObjects.contains(cup.id));
    EXPECT_EQ(cup.x, 3.5f);
    EXPECT_EQ(cup.y, 4.25f);
    EXPECT_EQ(cup.level, 2);
    EXPECT_EQ(cup.altitude, 1.5f);
    EXPECT_EQ(cup.position5, 7u);
    EXPECT_EQ(cup.data[vm::data::RoomNumber], 6);
    EXPECT_EQ(vm.objectInContainerSlot(table.id, 1), cup.id);
}

// Each part's tile is the lead's plus its sub-index turned with the facing, on the level of
// its level offset; a precise position moves every part alike.
TEST_F(Placement, PartsTurnWithTheFacingAndFollowThePrecisePosition) {
    // Levels 1 and 2 exist in this lot and level 3 does not, which the last check relies on.
    vm.walkMap.emplace(6, 6, 1, 2);
    vm::Object& left = vm.createObject(kLotGroup, kSofaLeftId);
    vm::Object& right = vm.createObject(kLotGroup, kSofaRightId);
    right.data[vm::data::MultiTileLead] = left.id;
    for (vm::Object* part : {&left, &right}) part->data[4] = 1;

    // Facing 10 is passed on purpose; the result must hold it wrapped to 2.
    vm::PlacementResult placed = testPlacement(vm, left.id, {2, 3, 1}, 10, false, vm::ObjectPosition{2.25f, 3.75f, 1});
    EXPECT_TRUE(placed.ok) << placed.reason;
    EXPECT_EQ(placed.facing, 2);
    ASSERT_EQ(placed.parts.size(), 2u);
    // Facing 2 turns the right part's offset (1, 0) into (0, -1); it stands a level up.
    EXPECT_EQ(placed.parts[1].x, 2);
    EXPECT_EQ(placed.parts[1].y, 2);
    EXPECT_EQ(placed.parts[1].level, 2);
    // The lead's 3.75 moves by the turned offset -1 to 2.75, and level 1 rises to 2.
    EXPECT_EQ(placed.parts[1].explicitPosition, (vm::ObjectPosition{2.25f, 2.75f, 2, -1000.0f, 0}));
    // The position is filled in although the flag is false, so one does not imply the other.
    EXPECT_FALSE(placed.parts[1].hasExplicitPosition);
    // At facing 2 from (2, 0) the right part would stand at y -1.
    EXPECT_EQ(testPlacement(vm, left.id, {2, 0, 1}, 2, false, {}).reason, "out of the lot");
    // The lead itself fits on level 2, but the right part would need level 3, and one part that
    // fails refuses the whole group.
    EXPECT_EQ(testPlacement(vm, left.id, {2, 3, 2}, 0, false, {}).reason, "level out of the lot");
}

TEST_F(Placement, ApplyingMovesEveryPartAndRunsItsPlacedFunction) {
    vm.walkMap.emplace(6, 6, 1, 1);
    table.data[4] = cup.data[4] = 1;
    // The room is set on the target tile beforehand, because the table must take its room number
    // from there.
    vm.walkMap->setRoom({4, 1, 1}, 3);
    vm::PlacementResult result = testPlacement(vm, table.id, {4, 1, 1}, 6, false, {});
    ASSERT_TRUE(result.ok);
    applyPlacement(vm, table.id, result);
    // An object without a precise position stands in the middle of its tile: 4 becomes 4.5.
    EXPECT_EQ(table.x, 4.5f);
    EXPECT_EQ(table.y, 1.5f);
    EXPECT_EQ(table.level, 1);
    EXPECT_EQ(table.altitude, -1000.0f);
    EXPECT_EQ(table.data[vm::data::Facing], 6);
    EXPECT_EQ(table.data[vm::data::RoomNumber], 3);
    EXPECT_EQ(table.data[vm::data::ContainerSlot], -1);
    EXPECT_EQ(table.attributes[0], 9);

    // A result that names a container puts the object there.
    result = testPlacement(vm, cup.id, {0, 0, 1}, 0, false, {});
    // The container wins over the tested tile: the cup ends at the table's x of 4.5 and in its
    // room 3, not at tile (0, 0).
    result.container = table.id;
    result.slot = 2;
    applyPlacement(vm, cup.id, result);
    EXPECT_EQ(cup.data[vm::data::Container], table.id);
    EXPECT_EQ(cup.data[vm::data::ContainerSlot], 2);
    EXPECT_EQ(cup.x, 4.5f);
    EXPECT_EQ(cup.data[vm::data::RoomNumber], 3);
}

TEST_F(Placement, TheInstallerFillsTheVmsEntries) {
    vm::Services services;
    installVmServices(services);
    // Stops the test if an entry is unset, since the lines below call through two of them.
    ASSERT_TRUE(services.testPlacement && services.applyPlacement && services.checkSlot && services.putInSlot &&
                services.groupParts);
    EXPECT_EQ(services.groupParts(vm, cup.id), (std::vector<int16_t>{cup.id}));
    EXPECT_EQ(services.checkSlot(vm, cup, table, 9), 14);
}

}  // namespace
}  // namespace qvt::placement
