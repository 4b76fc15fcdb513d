/*
 * Calls the handlers of opcodes 16, 27, 45 and 113 directly on a small lot and checks the branch
 * they return, the objects they move and the errors they throw. The fixture builds the lot, opens
 * it and then gives the VM a 10 by 10 walk map; `call` wraps one operand in a thread and
 * instruction of its own and looks the handler up by opcode. Thread and instruction are fixture
 * members, so they outlive the call that refers to them. Wrong data in an instruction is expected
 * as a thrown error, compared as text, while an ordinary refusal is expected as the False branch.
 */
#include "vm/routing/routing_primitives.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"
#include "tests/vm/primitive_rig.h"
#include "tests/vm/routing_fixture.h"
#include "vm/code_library.h"
#include "vm/routing/route_follow.h"

namespace qvt::vm::testing {
namespace {

using test::errorText;

constexpr uint16_t kBoxType = 0xA8;

// A box whose slots are a container slot and two routing slots: 0 one tile west of it
// facing 4 (the person then faces it), 1 one tile north of it facing anywhere. The global
// slot table has one routing slot two tiles east.
class RoutingPrimitives : public RoutingWorld {
protected:
    // Tests also call this between cases to get a fresh lot; references to objects of the former
    // lot must not be used after it.
    void SetUp() override { open(); }
    void open(std::function<void(TestLot&)> more = {}) {
        // These resets take no VM, so what they clear is not tied to one lot and could otherwise
        // carry over from the test before.
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        TestLot lot = test::routingLot();
        boxType(lot, kBoxType, {SlotEntry{}, routingSlot(-1, 0, 4), routingSlot(0, -1, -3)});
        slotTable(lot, kGlobalGroup, 100, {routingSlot(2, 0, -3)});
        // Additions must come before the lot is opened, and after the box and the global table, so
        // that `more` finds both in place.
        if (more) more(lot);
        l = lot.open();
        vm().setWalkMap(WalkMap(10, 10, 1, 1));
    }

    // Runs the handler directly, as the instruction of a thread of `me`.
    Exit call(Object& me, int16_t stackObject, uint16_t opcode, const test::OperandBytes& operand,
              std::vector<int16_t> params = {}, std::vector<int16_t> locals = {}) {
        thread = vm().makeThread(me.id, kPortalAction, {}, stackObject, 0);
        // The sizes given here are the valid ranges: with one parameter, parameter 1 is an error,
        // and with no locals so is local 3.
        thread.frames.back().params = std::move(params);
        thread.frames.back().locals = std::move(locals);
        instruction.opcode = opcode;
        instruction.operand = operand;
        Context context{vm(), thread, thread.frames.back(), instruction};
        return (*vm().primitives.find(opcode))(context);
    }

    Thread thread;
    Behavior::Instruction instruction;
};

// A set bit closes its direction. The search tries the wanted direction, then one up, one down,
// two up and so on, modulo 8: mask 0x1C closes 2, 3 and 4, so from 3 it passes over 4 and 2 and
// takes 5. With everything closed the wanted direction is returned wrapped, 9 as 1, and -1 counts
// as 7.
TEST(NearestAllowedDirection, FirstOpenDirectionOutwards) {
    struct Case {
        uint8_t mask;
        int dir, expected;
    } cases[] = {{255, 9, 1},          {0, 3, 3},           {1 << 3, 3, 4},    {(1 << 3) | (1 << 4), 3, 2},
                 {0x1C, 3, 5},         {0x7F, 3, 7},        {0x7F, -1, 7},     {0xFE, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(nearestAllowedDirection(c.mask, c.dir), c.expected) << int(c.mask) << " " << c.dir;
}

TEST_F(RoutingPrimitives, FindLocationForNearAndInLine) {
    struct Case {
        const char* name;
        uint8_t mode, flags;
        int refFacing;
        float x, y;
        int facing;
    } cases[] = {
        {"mode 0: ring 1, x then y ascending", 0, 0, 2, 3.5f, 3.5f, 6},
        {"flag 0x40 starts a tile ahead, which is free", 0, 0x40, 4, 5.5f, 4.5f, 6},
        {"mode 3 along the facing, never its own tile", 3, 0, 4, 5.5f, 4.5f, 4},
        {"mode 4 across it", 4, 0, 4, 4.5f, 3.5f, 6},
    };
    for (const Case& c : cases) {
        // Without a new lot the chairs of the case before would still occupy tiles and change
        // which one is found first.
        SetUp();
        Object& reference = place(kChairType, 4.5f, 4.5f, 1, c.refFacing);
        Object& mover = place(kChairType, 8.5f, 8.5f, 1, 6);
        // Starts in a container so that the last check shows that being placed on a tile clears
        // it. The mover also starts with facing 6, so the 4 expected in mode 3 cannot be left over
        // from before.
        mover.data[data::Container] = 3;
        const Exit exit = call(reference, mover.id, 16, operandBytes({c.mode, 0, c.flags, 0}));
        EXPECT_EQ(exit, Exit::True) << c.name;
        EXPECT_EQ(mover.x, c.x) << c.name;
        EXPECT_EQ(mover.y, c.y) << c.name;
        EXPECT_EQ(mover.data[data::Facing], c.facing) << c.name;
        EXPECT_EQ(mover.data[data::Container], 0) << c.name;
    }
}

TEST_F(RoutingPrimitives, FindLocationForRoomsAndRemoval) {
    // The reference's room is its own tile: mode 2 never leaves it, mode 0 does in its
    // second sub-pass.
    map().setRoom({4, 4, 1}, 2);
    Object& reference = place(kChairType, 4.5f, 4.5f);
    Object& mover = place(kChairType, 8.5f, 8.5f);
    // Room 2 holds just the reference's tile, so a search kept to that room has nowhere to put the
    // mover.
    EXPECT_EQ(call(reference, mover.id, 16, operandBytes({2})), Exit::False);
    EXPECT_EQ(call(reference, mover.id, 16, operandBytes({0})), Exit::True);
    EXPECT_EQ(mover.x, 3.5f);
    // Mode 1 takes the mover out of the world: position and room become -1, and the route given
    // here must be dropped with them.
    mover.route.emplace();
    EXPECT_EQ(call(reference, mover.id, 16, operandBytes({1})), Exit::True);
    EXPECT_EQ(mover.x, -1);
    EXPECT_EQ(mover.data[data::RoomNumber], -1);
    EXPECT_FALSE(mover.route);
    // A reference out of the world gives the second branch.
    EXPECT_EQ(call(mover, reference.id, 16, operandBytes({0})), Exit::False);
}

TEST_F(RoutingPrimitives, FindLocationForRoutingSlots) {
    // The box faces 2, where slot offsets apply unturned: slot 0's (-1, 0) takes (4.5, 4.5) to
    // (3.5, 4.5).
    Object& box = place(kBoxType, 4.5f, 4.5f, 1, 2);
    Object& mover = place(kChairType, 8.5f, 8.5f);
    // Mode 7, literal slot 0: its point west of the box, its facing passed through the mask.
    EXPECT_EQ(call(box, mover.id, 16, operandBytes({7, 0, 0, 1 << 4, 0, 0, 0, 0, 0, 0, 0, 0})), Exit::True);
    EXPECT_EQ(mover.x, 3.5f);
    EXPECT_EQ(mover.y, 4.5f);
    // The slot asks for facing 4, but the operand's fourth byte closes that direction, so the next
    // one tried, 5, is used.
    EXPECT_EQ(mover.data[data::Facing], 5);
    // Mode 5 from a parameter, mode 8 the global table.
    EXPECT_EQ(call(box, mover.id, 16, operandBytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {1}), Exit::True);
    // Byte 10 is 0 and names parameter 0, whose value 1 selects slot 1 at (0, -1): 4.5 - 1 = 3.5.
    EXPECT_EQ(mover.y, 3.5f);
    EXPECT_EQ(call(box, mover.id, 16, operandBytes({8})), Exit::True);
    // The global slot lies at (2, 0), so 4.5 + 2 = 6.5.
    EXPECT_EQ(mover.x, 6.5f);
    // A slot index equal to the count of routing slots is out of range.
    EXPECT_EQ(errorText([&] { call(box, mover.id, 16, operandBytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0})); }),
              VMError(27, "routing slot 2 of 2").what());
    EXPECT_EQ(errorText([&] { call(box, mover.id, 16, operandBytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}), {0}); }),
              VMError(8, "parameter 1").what());
}

TEST_F(RoutingPrimitives, FindLocationForErrors) {
    Object& reference = place(kChairType, 4.5f, 4.5f);
    struct Case {
        const char* name;
        test::OperandBytes operand;
        int16_t stackObject;
        std::string error;
    } cases[] = {
        {"mode 9", operandBytes({9}), reference.id, "Find Location For: mode 9 not implemented"},
        {"no stack object", operandBytes({0}), 0, VMError(21, "Find Location For").what()},
        {"flag 8, no such mover", operandBytes({0, 0, 8, 0, 7, 44, 0}), 0, VMError(23, "object 44").what()},
        {"flag 1, local out of range", operandBytes({0, 3, 1}), reference.id, VMError(51, "local 3").what()},
        {"mode 3 without reference", operandBytes({3, 0, 8, 0, 7, 1, 0, 7, 0, 0}), 0,
         VMError(61, "Find Location For").what()},
    };
    // A single lot serves these cases, since a case is expected to end in an error and not in a
    // placed object.
    for (const Case& c : cases) {
        EXPECT_EQ(errorText([&] { call(reference, c.stackObject, 16, c.operand); }), c.error) << c.name;
    }
    vm().walkMap.reset();
    EXPECT_EQ(errorText([&] { call(reference, reference.id, 16, operandBytes({0})); }), "no world (positions need a lot)");
}

TEST_F(RoutingPrimitives, PlacingAGroupIsAllOrNothing) {
    Object& lead = place(kChairType, 2.5f, 2.5f);
    Object& part = place(kChairType, 3.5f, 2.5f);
    part.data[data::MultiTileLead] = lead.id;
    // The lead carries its own id as well, so both members of the group name the same lead.
    lead.data[data::MultiTileLead] = lead.id;
    place(kChairType, 6.5f, 5.5f);  // on the part's tile beside (5, 5)
    // The part keeps its offset of one tile in x, so it would land on the occupied (6, 5). The
    // lead's own tile is free, yet neither object may move.
    EXPECT_FALSE(placeObjectOnTile(vm(), lead, {5, 5, 1}, 4));
    EXPECT_EQ(lead.x, 2.5f);
    EXPECT_EQ(part.x, 3.5f);
    EXPECT_TRUE(placeObjectOnTile(vm(), lead, {5, 6, 1}, 4));
    EXPECT_EQ(lead.x, 5.5f);
    EXPECT_EQ(part.x, 6.5f);
    EXPECT_EQ(part.y, 6.5f);
    EXPECT_EQ(part.data[data::Facing], 4);
}

TEST_F(RoutingPrimitives, SnapIntoFailuresAndRoutes) {
    Object& me = place(kChairType, 1.5f, 1.5f);
    Object& object = place(kChairType, 2.5f, 1.5f);
    Object& container = place(kChairType, 3.5f, 1.5f);
    int refusal = 0;
    // Captures `refusal` by reference, so assigning it later changes the answer of the service
    // already installed.
    vm().services.checkSlot = [&](VM&, Object&, Object&, int) { return refusal; };
    // With no such service installed, the container still has to be recorded on the object, which
    // the check after the real snap reads back.
    vm().services.putInSlot = {};
    const auto snap = [&](uint8_t flags, uint8_t slot = 0) {
        // An object is given as 7, low byte, high byte; the slot is byte 6 and the flags byte 9.
        // The high bytes are fixed at 0, so this works for ids up to 255.
        return call(me, 0, 113, operandBytes({7, uint8_t(object.id), 0, 7, uint8_t(container.id), 0, slot, 0, 0, flags}));
    };
    object.route.emplace();
    EXPECT_EQ(snap(2), Exit::True);  // a test: nothing moves
    EXPECT_TRUE(object.route);
    EXPECT_EQ(snap(0), Exit::True);
    EXPECT_EQ(object.data[data::Container], container.id);
    EXPECT_FALSE(object.route);
    refusal = 5;
    EXPECT_EQ(snap(0), Exit::False);
    // The service's 5 is stored as 7: the recorded reason is the primitive's own number, not the
    // service's.
    EXPECT_EQ(me.data[data::LastSnapFailure], 7);
    EXPECT_EQ(errorText([&] { snap(8); }), "Snap Into: flags 0x8 not implemented");
    // An object that does not exist is an error, unlike a refused slot, which takes the False
    // branch.
    EXPECT_EQ(errorText([&] { call(me, 0, 113, operandBytes({7, 60, 0, 7, uint8_t(container.id), 0})); }),
              VMError(23, "Snap Into").what());
}

// A slot scope or location that is not handled, or a slot past the end of its table, throws. A
// missing stack object is an ordinary False, for both primitives.
TEST_F(RoutingPrimitives, WalkingPrimitiveErrors) {
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    Object& box = place(kBoxType, 6.5f, 1.5f);
    EXPECT_EQ(errorText([&] { call(tavi, box.id, 45, operandBytes({0, 0, 3, 0})); }),
              "Go To Routing Slot: slot scope 3 not implemented");
    EXPECT_EQ(errorText([&] { call(tavi, box.id, 45, operandBytes({5, 0, 1, 0})); }),
              "Invalid routing slot specified (slot 5 of 2)");
    EXPECT_EQ(errorText([&] { call(tavi, box.id, 45, operandBytes({1, 0, 2, 0})); }),
              "Invalid routing slot specified (global slot 1 of 1)");
    EXPECT_EQ(errorText([&] { call(tavi, box.id, 27, operandBytes({0, 0, 8, 0})); }),
              "Go To Relative Position: location 8/direction 0 not implemented");
    EXPECT_EQ(call(tavi, 0, 45, operandBytes({0, 0, 1, 0})), Exit::False);
    EXPECT_EQ(call(tavi, 0, 27, operandBytes({0, 0, 0, 0})), Exit::False);
    // Coordinates of -1 take the person out of the world, and routing from there throws instead of
    // returning False.
    vm().placeObjectAt(tavi, -1, -1, 1);
    EXPECT_EQ(errorText([&] { call(tavi, box.id, 45, operandBytes({0, 0, 1, 0})); }),
              "Trying to route while out of world.");
}

}  // namespace
}  // namespace qvt::vm::testing
