#include <cmath>

#include "tests/support/vm_neighborhood.h"
#include "tests/vm/primitive_rig.h"
#include "vm/primitives/neighborhood.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kSetToNext = 31;
constexpr uint16_t kMarkedType = 0x84;  // OBJD type 13, word 8 = 1, word 45 = 5
constexpr uint32_t kMarkedGuid = 0x55667788;

TestLot setToNextLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objd(kLotGroup, kMarkedType,
             test::ObjdBuilder().wordCount(46).guid(kMarkedGuid).word(7, 13).word(8, 1).word(45, 5));
    return lot;
}

struct SetToNext : ::testing::Test {
    PrimitiveRig rig{setToNextLot()};
    VM& vm = rig.vm();
    Object& me = rig.object();
    void SetUp() override { rig.on(me); }

    Object& marked() { return vm.createObject(kLotGroup, kMarkedType); }
    // Set to Next of the type on the stack object, with the GUID and the extra filter.
    Exit next(uint8_t type, uint32_t guid = 0, uint8_t version = 1, uint8_t flags = 0, int16_t field = 0,
              int16_t value = 0) {
        return rig.call(
            kSetToNext,
            operandBytes({uint8_t(guid), uint8_t(guid >> 8), uint8_t(guid >> 16), uint8_t(guid >> 24), type, 0, 0, 0,
                          flags, uint8_t(field), uint8_t(field >> 8), uint8_t(value), uint8_t(value >> 8)}),
            version);
    }
    int16_t& stack() { return rig.frame().stackObject; }
    // Every id a loop from 0 finds, until the second branch (which must leave 0 behind).
    std::vector<int16_t> loop(uint8_t type, uint32_t guid = 0, uint8_t version = 1, uint8_t flags = 0,
                              int16_t field = 0, int16_t value = 0) {
        std::vector<int16_t> found;
        stack() = 0;
        while (next(type, guid, version, flags, field, value) == Exit::True && found.size() < 100) {
            found.push_back(stack());
        }
        EXPECT_EQ(stack(), 0);
        return found;
    }
    void loadHood() { loadNeighborhood(vm, test::smallNeighborhood()); }
};

using Ids = std::vector<int16_t>;

TEST_F(SetToNext, ObjectSearchesWalkTheObjectsInListKeyOrder) {
    Object& tavi = rig.person();
    Object& mark = marked();
    Object& second = rig.person();
    // The newest object has the lowest order key: the list runs from newest to oldest.
    EXPECT_EQ(loop(0), Ids({second.id, mark.id, tavi.id, me.id}));
    EXPECT_EQ(loop(1), Ids({second.id, tavi.id}));
    EXPECT_EQ(loop(2), Ids({mark.id, me.id}));
    EXPECT_EQ(loop(4, kObjectGuid), Ids({me.id}));
    rig.temp(0) = static_cast<int16_t>(kMarkedGuid & 0xFFFF);
    rig.temp(1) = static_cast<int16_t>(kMarkedGuid >> 16);
    EXPECT_EQ(loop(18), Ids({mark.id}));

    // Pending removal hides an object from every search.
    vm.pendingRemoval.insert(tavi.id);
    EXPECT_EQ(loop(0), Ids({second.id, mark.id, me.id}));
    EXPECT_EQ(loop(1), Ids({second.id}));
}

TEST_F(SetToNext, SortedSearchesStartAfterTheCurrentValueOrNotAtAll) {
    Object& tavi = rig.person();
    rig.person();
    stack() = me.id;  // not a person: not in the list
    EXPECT_EQ(next(1), Exit::False);
    EXPECT_EQ(stack(), 0);
    stack() = 999;
    EXPECT_EQ(next(1), Exit::False);
    // No definition has the GUID: nothing is looked at.
    EXPECT_EQ(loop(4, 0xDEADBEEF), Ids());
    // Type 18 starts over from a person that is not of the GUID.
    rig.temp(0) = static_cast<int16_t>(kObjectGuid & 0xFFFF);
    rig.temp(1) = static_cast<int16_t>(kObjectGuid >> 16);
    stack() = tavi.id;
    EXPECT_EQ(next(18), Exit::True);
    EXPECT_EQ(stack(), me.id);

    // A new person shows in the next loop: the sorted list follows the table.
    Object& third = rig.person();
    EXPECT_EQ(loop(1).front(), third.id);
}

TEST_F(SetToNext, PredicatesOfTheListSearches) {
    Object& a = rig.object();
    Object& b = marked();
    a.data[59] = 4;
    a.data[data::RoomNumber] = 7;
    b.data[77] = 1;
    rig.frame().params[0] = 4;
    rig.temp(0) = 4;
    EXPECT_EQ(loop(6), Ids({a.id}));
    EXPECT_EQ(loop(12), Ids({a.id}));
    EXPECT_EQ(loop(16), Ids({b.id}));
    EXPECT_EQ(loop(27), Ids({b.id}));
    rig.temp(0) = 7;
    EXPECT_EQ(loop(25), Ids({a.id}));
    rig.temp(0) = 5;
    EXPECT_EQ(loop(37), Ids({b.id}));
    rig.temp(0) = 0;  // definitions of 45 words or fewer read 0
    EXPECT_EQ(loop(37), Ids({a.id, me.id}));
}

TEST_F(SetToNext, TheExtraFilterNeedsALaterInstructionAndAFieldBelow88) {
    Object& a = rig.object();
    a.data[40] = 9;
    EXPECT_EQ(loop(0, 0, 1, 0x2, 40, 9), Ids({a.id}));
    EXPECT_EQ(loop(0, 0, 0, 0x2, 40, 9), Ids({a.id, me.id}));  // version 0 ignores it
    EXPECT_EQ(loop(0, 0, 1, 0x2, 88, 0), Ids());
    EXPECT_EQ(loop(0, 0, 1, 0x2, -1, 0), Ids());
    EXPECT_EQ(loop(1, 0, 1, 0x2, 40, 9), Ids());
}

TEST_F(SetToNext, PartsOfAMultiTileObject) {
    Object& lead = rig.object();
    Object& part = rig.object();
    Object& other = rig.object();
    part.data[data::MultiTileLead] = lead.id;
    stack() = lead.id;
    EXPECT_EQ(next(3), Exit::True);
    EXPECT_EQ(stack(), part.id);
    EXPECT_EQ(next(3), Exit::True);  // round again from the lowest id
    EXPECT_EQ(stack(), lead.id);
    stack() = other.id;  // alone, and its definition has no word 8
    EXPECT_EQ(next(3), Exit::False);
    Object& mark = marked();
    stack() = mark.id;  // alone, word 8 above 0: itself
    EXPECT_EQ(next(3), Exit::True);
    EXPECT_EQ(stack(), mark.id);
    stack() = 999;
    EXPECT_EQ(next(3), Exit::False);
}

TEST_F(SetToNext, ObjectsOnTheSameTile) {
    Object& a = rig.object();
    Object& b = rig.object();
    Object& held = rig.object();
    a.x = b.x = 2.5f;
    a.y = b.y = 3.5f;
    a.level = b.level = 1;
    held.data[data::Container] = b.id;
    held.data[data::ContainerSlot] = 0;
    held.x = 2.5f;
    held.y = 3.5f;
    held.level = 1;
    vm.containedObjects.insert(held.id);
    stack() = a.id;
    EXPECT_EQ(next(8), Exit::True);
    EXPECT_EQ(stack(), b.id);
    EXPECT_EQ(next(8), Exit::True);
    EXPECT_EQ(stack(), held.id);  // contents follow their container
    EXPECT_EQ(next(8), Exit::True);
    EXPECT_EQ(stack(), a.id);

    b.x = 5.5f;
    stack() = a.id;
    EXPECT_EQ(next(8), Exit::True);  // alone: itself
    EXPECT_EQ(stack(), a.id);
    me.x = -1;
    stack() = me.id;
    EXPECT_EQ(next(8), Exit::False);
    EXPECT_EQ(stack(), me.id);  // no write
}

TEST_F(SetToNext, NeighborTilesAroundTheLocalsObjectInItsRoom) {
    vm.walkMap.emplace(8, 8, 1, 1);
    rig.frame().locals = {0};
    Object& center = rig.object();
    rig.frame().locals[0] = center.id;
    center.x = center.y = 3.5f;
    center.level = 1;
    auto at = [&](float x, float y) -> Object& {
        Object& o = rig.object();
        o.x = x;
        o.y = y;
        o.level = 1;
        return o;
    };
    Object& east = at(4.5f, 3.5f);
    Object& south = at(3.5f, 4.5f);
    Object& other = at(3.5f, 4.6f);  // the last of that tile is the one found
    Object& west = at(2.5f, 3.2f);
    vm.walkMap->setRoom({2, 3, 1}, 5);  // west lies in another room
    at(4.5f, 4.5f);                     // diagonal: never looked at
    EXPECT_EQ(loop(9), Ids({east.id, other.id}));
    stack() = south.id;
    EXPECT_EQ(next(9), Exit::False);  // after (-1, 0), only (0, -1) is left: empty
    vm.walkMap->setRoom({2, 3, 1}, 0);
    EXPECT_EQ(loop(9), Ids({east.id, other.id, west.id}));

    rig.frame().locals[0] = 999;
    EXPECT_EQ(errorOf([&] { next(9); }), VMError(10, "Set to Next 9: object 999 does not exist").what());
}

TEST_F(SetToNext, ObjectsNearTheLocalsObject) {
    rig.frame().locals = {0};
    Object& center = rig.object();
    rig.frame().locals[0] = center.id;
    center.x = center.y = 3.5f;
    center.level = 1;
    Object& near = rig.object();
    near.x = 4.9f;
    near.y = 2.1f;
    near.level = 1;
    Object& far = rig.object();
    far.x = 5.1f;
    far.y = 3.5f;
    far.level = 1;
    Object& above = rig.object();
    above.x = above.y = 3.5f;
    above.level = 2;
    Object& held = rig.object();
    held.x = held.y = 3.5f;
    held.level = 1;
    held.data[data::Container] = center.id;
    EXPECT_EQ(loop(34), Ids({near.id}));
    center.x = -1;
    EXPECT_EQ(loop(34), Ids());
}

TEST_F(SetToNext, NeighborhoodSearches) {
    loadHood();
    vm.neighborhood.neighbors.at(3).guid = vm.neighborhood.neighbors.at(4).guid;
    const uint32_t caio = test::kNeighborGuid + 4;
    EXPECT_EQ(loop(5), Ids({2, 3, 4}));
    EXPECT_EQ(loop(7, caio), Ids({3, 4}));
    rig.temp(0) = 1;
    EXPECT_EQ(loop(17), Ids({2, 3}));
    EXPECT_EQ(loop(11), Ids({5, 12, 20}));

    rig.temp(0) = 2;
    EXPECT_EQ(loop(31), Ids({3}));  // spouses
    EXPECT_EQ(loop(21), Ids({4}));  // parents
    rig.temp(0) = 4;
    EXPECT_EQ(loop(23), Ids({2}));  // children
    vm.neighborhood.familyTies[4].siblings = {1, 6};
    EXPECT_EQ(loop(22), Ids({1, 6}));
    rig.temp(0) = 99;
    EXPECT_EQ(loop(21), Ids());

    // Relationship searches from temp 0: value 3 not 0 (28), value 0 above temp 1 (35),
    // value 1 sharing a bit with temp 1 (36).
    vm.relationships[{{1, 2}, {1, 4}}] = {10, 0x10, 0, 1};
    rig.temp(0) = 2;
    rig.temp(1) = 5;
    EXPECT_EQ(loop(28), Ids({3, 4}));
    EXPECT_EQ(loop(35), Ids({4}));
    rig.temp(1) = 0x13;
    EXPECT_EQ(loop(36), Ids({3, 4}));
    rig.temp(0) = 99;
    EXPECT_EQ(loop(28), Ids());
    EXPECT_EQ(loop(36), Ids());
}

TEST_F(SetToNext, ObjectsOfACharactersGuid) {
    loadHood();
    Object& tavi = rig.person();
    tavi.person->data[89] = static_cast<int16_t>(kObjectGuid & 0xFFFF);
    tavi.person->data[90] = static_cast<int16_t>(kObjectGuid >> 16);
    stack() = tavi.id;
    EXPECT_EQ(next(14), Exit::True);
    EXPECT_EQ(stack(), me.id);
    stack() = me.id;
    EXPECT_EQ(errorOf([&] { next(14); }), VMError(28, "object " + std::to_string(me.id)).what());

    stack() = 2;  // Ana's character is not on the lot
    EXPECT_EQ(next(15), Exit::False);
    EXPECT_EQ(stack(), 0);
    vm.neighborhood.neighbors.at(2).personData[89] = static_cast<int16_t>(kMarkedGuid & 0xFFFF);
    vm.neighborhood.neighbors.at(2).personData[90] = static_cast<int16_t>(kMarkedGuid >> 16);
    Object& mark = marked();
    stack() = 2;
    EXPECT_EQ(next(15), Exit::True);
    EXPECT_EQ(stack(), mark.id);
    stack() = 99;
    EXPECT_EQ(errorOf([&] { next(15); }), VMError(55, "neighbor 99").what());
}

TEST_F(SetToNext, TestsThatOnlyBranch) {
    loadHood();
    Object& tavi = rig.person();
    const struct {
        uint8_t type;
        int16_t stack;
        Exit exit;
    } cases[] = {
        {10, me.id, Exit::False}, {26, me.id, Exit::True},   {26, 999, Exit::False},   {29, 2, Exit::True},
        {29, 99, Exit::False},    {30, tavi.id, Exit::True}, {30, me.id, Exit::False}, {30, 999, Exit::False},
    };
    for (const auto& c : cases) {
        stack() = c.stack;
        EXPECT_EQ(next(c.type), c.exit) << int(c.type) << " " << c.stack;
        EXPECT_EQ(stack(), c.stack) << int(c.type);
    }
}

TEST_F(SetToNext, AnExplicitTargetIsReadAndWritten) {
    Object& other = rig.object();
    rig.temp(2) = other.id;
    test::OperandBytes bytes = operandBytes({0, 0, 0, 0, 0x80, 8, 0, 2});
    EXPECT_EQ(rig.call(kSetToNext, bytes), Exit::True);
    EXPECT_EQ(rig.temp(2), me.id);
    EXPECT_EQ(rig.call(kSetToNext, bytes), Exit::False);
    EXPECT_EQ(rig.temp(2), 0);
}

TEST_F(SetToNext, SearchesThatDoNotExist) {
    for (uint8_t type : {13, 19, 20, 24, 32, 33}) {
        EXPECT_EQ(errorOf([&] { next(type); }),
                  "Set to Next: search type " + std::to_string(type) + " not implemented");
    }
    for (uint8_t type : {38, 127}) {
        EXPECT_EQ(errorOf([&] { next(type); }), VMError(30, "Set to Next type " + std::to_string(type)).what());
    }
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

// A loop of Set to Next over objects it creates, as a tree that makes one object per step
// does: each new object goes first in the list, the next step starts after it. The lists
// follow the table by insertions and lookups, so n steps cost about n log n list steps,
// never a rebuild of the whole list (n^2 log n).
TEST(SetToNextLists, CreationsInALoopCostNLogNListSteps) {
    auto stepsOf = [](int n) {
        PrimitiveRig rig{setToNextLot()};
        VM& vm = rig.vm();
        rig.on(rig.object());
        const uint64_t before = vm.searchLists.steps();
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(rig.call(kSetToNext, operandBytes({0, 0, 0, 0, 0})), Exit::True);
            rig.frame().stackObject = vm.createObject(kLotGroup, kMarkedType).id;
        }
        return static_cast<double>(vm.searchLists.steps() - before);
    };
    // Each step inserts into the lists of every object and of the GUID and looks up where
    // the walk goes on: a few comparisons per level of the lists.
    double previous = 0;
    for (const int n : {500, 2000, 8000}) {
        SCOPED_TRACE(n);
        const double steps = stepsOf(n);
        EXPECT_LE(steps, 8.0 * n * std::log2(n));
        // Four times the creations, a little over four times the steps (n^2 would be 16).
        if (previous > 0) {
            EXPECT_LT(steps / previous, 6.0);
        }
        previous = steps;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
