// A small lot in its neighborhood, ticked for a game hour: a Tavi finds the best object for
// a function, snaps to it, picks a cup up and puts it into the object's slot, earns money,
// has two babies and counts the neighbors Set to Next finds.
#include "modes/rules/vm_services.h"
#include "res/object_definition.h"
#include "tests/support/vm_neighborhood.h"
#include "tests/vm/vm_fixture.h"
#include "vm/primitives/neighborhood.h"
#include "vm/primitives/new_characters.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::OperandBytes;

constexpr uint16_t kTaviType = 0xE0, kFridge = 0xE1, kCup = 0xE2, kTownie = 0xE3;
constexpr uint32_t kCupGuid = 0xC0FFEE01, kFridgeGuid = 0xF1D9E001;
constexpr uint16_t kTaviMain = 0x1001, kFridgeUse = 0x1002;
constexpr int kCountedNeighbors = 21;  // the global the Tavi leaves its count in

// Fills the rest of the operand with zeros. The copy has no bounds check, so the list must not be
// longer than OperandBytes.
OperandBytes bytes(std::initializer_list<uint8_t> values) {
    OperandBytes b{};
    std::copy(values.begin(), values.end(), b.begin());
    return b;
}

// Builds the Tavi's whole hour as one tree. The steps up to the twins leave through the error
// target when they fail, so a failed step shows up in the thread's state and error text instead of
// being passed over.
BhavAssembler taviMain() {
    BhavAssembler tree("Tavi main");
    tree.locals(1);
    tree.instruction(14, bytes({0, 0, 0}), Target::next(), Target::error());  // the best object for function 0
    // Keeps the fridge's id for putting the cup down, because the stack object is about to be
    // reused for finding the cup.
    tree.expression(Operand::temp(4), op::Assign, Operand::stackObjectId());
    tree.instruction(46, bytes({0, 0, 3, 0, 0, 0}), Target::next(), Target::error());  // onto its routing slot 0
    // The GUID goes into the operand low byte first: 01, EE, FF, C0.
    const uint8_t cup[] = {uint8_t(kCupGuid), uint8_t(kCupGuid >> 8), uint8_t(kCupGuid >> 16), uint8_t(kCupGuid >> 24)};
    tree.expression(Operand::stackObjectId(), op::Assign, Operand::literal(0));
    tree.instruction(31, bytes({cup[0], cup[1], cup[2], cup[3], 4}), Target::next(), Target::error());
    tree.instruction(116, bytes({0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}), Target::next(), Target::error());
    tree.instruction(116, bytes({0, 0, 0, 8, 4, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF}), Target::next(), Target::error());
    // 0xF4, 0x01 is 0x01F4, low byte first.
    tree.instruction(25, bytes({0, 0, 0xF4, 0x01, 0x2}), Target::next(), Target::error());  // earns 500
    // The stack object becomes the Tavi itself, since the new neighbor ids are written to the
    // stack object's array 0.
    tree.expression(Operand::stackObjectId(), op::Assign, Operand::objectData(data::ObjectId));
    tree.expression(Operand::temp(0), op::Assign, Operand::literal(2));
    // Temp 0 gives the number of babies. Bytes 4 and 7 name neighbors 3 and 2 as parents B and A,
    // and the three local indices are all 0, so one local is enough.
    tree.instruction(19, bytes({0, 0, 0, 7, 3, 0, 7, 2, 0, 0x07}), Target::next(), Target::error());  // twins
    tree.expression(Operand::temp(5), op::Assign, Operand::literal(0));
    tree.expression(Operand::stackObjectId(), op::Assign, Operand::literal(0));
    // Starting from stack object 0, each neighbor found adds one to temp 5; when none is left the
    // second exit ends the loop.
    tree.label("count").instruction(31, bytes({0, 0, 0, 0, 5}), Target::next(), Target::label("done"));
    tree.expression(Operand::temp(5), op::Add, Operand::literal(1), Target::label("count"), Target::label("count"));
    tree.label("done").expression(Operand::global(kCountedNeighbors), op::Assign, Operand::temp(5));
    // Param 0 is filled again before each sleep, and the loop has no way out, so the main thread
    // is still running when the test looks at it.
    tree.label("rest").expression(Operand::param(0), op::Assign, Operand::literal(30000));
    tree.instruction(0, {}, Target::label("rest"), Target::label("rest"));
    return tree;
}

TEST(LotHour, ATaviUsesTheBestObjectEarnsAndHasBabies) {
    TestLot lot;
    lot.tree(kLotGroup, kTaviMain, taviMain());
    lot.objd(kLotGroup, kTaviType, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2).word(57, 1));
    lot.functions(kLotGroup, kTaviType, {0, kTaviMain});
    lot.tree(kLotGroup, kFridgeUse,
             BhavAssembler("Use").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    SlotTable slots;
    slots.version = 8;
    slots.entries.resize(2);
    // The slot the Tavi snaps to. With the fridge at y 5.5, an offset of -1 puts the Tavi at 4.5;
    // entry 0 keeps its defaults and ends up holding the cup.
    slots.entries[1].type = 3;
    slots.entries[1].y = -1;  // in front, toward -y at facing 2
    lot.slots(kLotGroup, 0x330, slots);
    // Word 18 carries 0x330, the id the slot table was added under.
    lot.objd(kLotGroup, kFridge, ObjdBuilder().name("Fridge").wordCount(64).guid(kFridgeGuid).word(18, 0x330));
    Objf fridgeFunctions;
    fridgeFunctions.entries.resize(19);
    fridgeFunctions.entries[18].functionTree = kFridgeUse;
    lot.objf(kLotGroup, kFridge, fridgeFunctions);
    lot.objd(kLotGroup, kCup, ObjdBuilder().name("Cup").wordCount(64).guid(kCupGuid));
    lot.objd(kLotGroup, kTownie, ObjdBuilder().name("Townie").wordCount(64).guid(0x7FD96B54).word(objd_word::Type, 2));
    LotVm l = lot.open();
    VM& vm = *l.vm;
    // This state lives outside the VM, so it is reset before the run and again at the end to keep
    // tests independent.
    resetNewCharacterState();

    vm.walkMap.emplace(10, 10, 1, 1);
    placement::installVmServices(vm.services);
    loadNeighborhood(vm, test::smallNeighborhood());
    vm.setLot(12, 0);
    vm.animations.add(test::animationOf("a2o-floor-get", 1000, {{400, "event=0"}}));
    vm.animations.add(test::animationOf("a2o-floor-put", 500, {{300, "event=0"}}));

    auto place = [&](Object& object, float x, float y) {
        object.x = x;
        object.y = y;
        object.level = 1;
        object.altitude = -1000.0f;
    };
    Object& fridge = vm.createObject(kLotGroup, kFridge);
    place(fridge, 5.5f, 5.5f);
    fridge.data[data::Facing] = 2;
    fridge.data[31] = 40;  // how well it serves function 0
    Object& cup = vm.createObject(kLotGroup, kCup);
    // One tile from where the Tavi will stand, on the side away from the fridge.
    place(cup, 5.5f, 3.5f);
    Object& tavi = vm.createObject(kLotGroup, kTaviType);
    place(tavi, 2.5f, 2.5f);
    // Makes the Tavi neighbor 2, the same neighbor the tree names as parent A.
    tavi.person->data[person::NeighborId] = 2;
    ASSERT_TRUE(vm.startMainThread(tavi.id));

    // 30 ticks a game minute for 60 minutes, 1800 in all, which brings the clock to 9.
    for (int tick = 0; tick < 30 * 60; ++tick) vm.tick();

    EXPECT_EQ(vm.clock.hour, 9);
    const Thread* main = vm.mainThread(tavi.id);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->state, ThreadState::Running) << main->errorText;
    EXPECT_EQ(tavi.x, 5.5f);
    EXPECT_EQ(tavi.y, 4.5f);
    EXPECT_EQ(cup.data[data::Container], fridge.id);
    EXPECT_EQ(vm.objectInContainerSlot(fridge.id, 0), cup.id);
    EXPECT_FALSE(tavi.person->reach);
    EXPECT_EQ(vm.familyFunds(1), 123456 + 500);
    // 123956 splits into 12 ten-thousands and 3956; the low global holds the 3956.
    EXPECT_EQ(vm.globals[global::FundsLow], 3956);
    // Three neighbors came with the neighborhood and the twins add two, with the next free ids 5
    // and 6.
    ASSERT_EQ(vm.neighborhood.neighbors.size(), 5u);
    EXPECT_EQ(vm.neighborhood.neighbors.at(5).firstParent, 2);
    EXPECT_EQ(vm.neighborhood.neighbors.at(6).secondParent, 3);
    EXPECT_EQ(tavi.array(0).words, std::vector<int16_t>({5, 6}));
    // Counted after the births, so the twins are included.
    EXPECT_EQ(vm.globals[kCountedNeighbors], 5);
    resetNewCharacterState();
}

}  // namespace
}  // namespace qvt::vm::testing
