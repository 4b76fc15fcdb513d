// Placement's services to a loaded lot: objects made off the lot, groups lifted out of
// play, the lot's value and its objects' daily loss.
#include <gtest/gtest.h>

#include <vector>

#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/vm_services.h"
#include "res/object_definition.h"
#include "tests/support/test_lot.h"

namespace qvt {
namespace {

using test::BhavAssembler;
using test::kLotGroup;
using test::ObjdBuilder;
using test::Operand;
using test::Target;
namespace op = test::op;

// The 0x1000s name script trees and the 0x80s object definitions, all in kLotGroup. The definition
// ids must stay distinct, since lot() also adds them to 0xA0000000 to make each guid.
constexpr uint16_t kMain = 0x1000, kInit = 0x1001, kLifting = 0x1002, kEnding = 0x1003, kCutout = 0x1004;
constexpr uint16_t kLamp = 0x80, kTableLead = 0x81, kTablePart = 0x83, kTableMaster = 0x82, kDoor = 0x84,
                   kCatalog = 0x85, kUncounted = 0x86, kBuilt = 0x87, kTavi = 0x88;
// Indexes into an object definition's words, so they must stay below the 80 words that the
// definitions here are given.
constexpr size_t kPriceWord = 16, kStepWord = 33, kSecondStepWord = 34, kKeepsWord = 35, kFloorWord = 36,
                 kFlagsWord = 38, kArchitectureWord = 67;
// An index into a live object's data, unlike the definition words above.
constexpr int kCountFlags = 43;

// Global 20 records the order in which OBJf 49 ran (ten times, plus the object's id);
// global 21 counts OBJf 3.
BhavAssembler lifting() {
    // Multiplying before adding appends each id as a decimal digit: ids 3, 1, 2 run in that order
    // leave 3, then 31, then 312. The expected value in the lifting test uses the same formula, so
    // it also holds for ids above 9. Both exits return true, so the result of the last expression
    // cannot fail the tree.
    return BhavAssembler("lifting")
        .expression(Operand::global(20), op::Multiply, Operand::literal(10))
        .expression(Operand::global(20), op::Add, Operand::objectData(vm::data::ObjectId), Target::returnTrue(), Target::returnTrue());
}

// Builds a fresh lot with all the trees and types below. Main's second instruction sends both
// results back to node 0, so the tree never returns and a main thread started on it is still there
// when a test looks for it.
test::LotVm lot() {
    test::TestLot lot;
    lot.tree(kLotGroup, kMain,
             BhavAssembler("Main")
                 .expression(Operand::param(0), op::Assign, Operand::literal(30))
                 .instruction(0, {}, Target::node(0), Target::node(0)));
    // The 7 in attribute 0 is the trace that Init ran. The cut-out tree reads the same attribute,
    // so a test of doors must set it itself after creating the door.
    lot.tree(kLotGroup, kInit,
             BhavAssembler("Init").expression(Operand::attribute(0), op::Assign, Operand::literal(7),
                                              Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, kLifting, lifting());
    lot.tree(kLotGroup, kEnding,
             BhavAssembler("ending").expression(Operand::global(21), op::Add, Operand::literal(1),
                                                Target::returnTrue(), Target::returnTrue()));
    // How much wall a door cuts out: its attribute 0.
    lot.tree(kLotGroup, kCutout,
             BhavAssembler("cutout").expression(Operand::temp(0), op::Assign, Operand::attribute(0),
                                                Target::returnTrue(), Target::returnTrue()));
    // The position in this list is the function number. Function 49 is the highest one needed,
    // hence 50 entries, and the unused ones keep tree 0.
    std::vector<uint16_t> functions(50, 0);
    functions[0] = kInit;
    functions[1] = kMain;
    functions[3] = kEnding;
    functions[48] = kCutout;
    functions[49] = kLifting;
    Objf objf;
    for (uint16_t tree : functions) objf.entries.push_back({0, tree});
    // Finishes a definition with what all types share: 80 words, two attributes (Init writes
    // attribute 0) and the same function table. A type therefore differs just by the words set in
    // its own call.
    const auto type = [&](uint16_t instance, ObjdBuilder objd) {
        lot.objd(kLotGroup, instance, objd.wordCount(80).word(objd_word::AttributeCount, 2).guid(0xA0000000u + instance));
        lot.objf(kLotGroup, instance, objf);
    };
    // 40000 lies above 32767, the most a signed word holds, so this type exercises the limit on
    // prices.
    type(kLamp, ObjdBuilder().name("Lamp").word(kPriceWord, 40000));
    // The three table definitions form one group through the shared MasterId 0x10. The lead and
    // the part have different prices, 100 and 60, so a test can tell whether the lead got its own
    // price, the part's or the sum of 160.
    type(kTableLead, ObjdBuilder().name("Table").word(objd_word::MasterId, 0x10).word(kPriceWord, 100));
    type(kTablePart,
         ObjdBuilder().name("Table part").word(objd_word::MasterId, 0x10).word(objd_word::SubIndex, 1).word(kPriceWord, 60));
    // SubIndex 0xFFFF marks the master. Creating from it yields two objects, the lead and the
    // part, and none for the master itself.
    type(kTableMaster, ObjdBuilder()
                           .name("Table master")
                           .word(objd_word::MasterId, 0x10)
                           .word(objd_word::SubIndex, 0xFFFF)
                           .word(kArchitectureWord, 0));
    // The door leaves kArchitectureWord unset, yet the lot value test expects it under
    // architecture: its type 11 is enough.
    type(kDoor, ObjdBuilder().name("Door").word(objd_word::Type, 11));
    type(kCatalog, ObjdBuilder().name("Catalog").word(objd_word::Type, 7));
    type(kUncounted, ObjdBuilder().name("Uncounted").word(kFlagsWord, 0x400));
    type(kBuilt, ObjdBuilder().name("Built").word(kArchitectureWord, 1));
    type(kTavi, ObjdBuilder().name("Tavi").word(objd_word::Type, 2));
    return lot.open();
}

// Each test gets its own VM from lot(), so ids, globals and counted values start afresh and no
// test depends on another.
class OffLot : public ::testing::Test {
protected:
    // Runs before each test body, so a test can afterwards replace a single service, as two of
    // them do with buildCatalogWallCost.
    void SetUp() override { placement::installVmServices(vm.services); }

    // Puts an object on the ground level without any placement test, so several may share a tile.
    // The value is written after creation and replaces whatever the price gave, also when it is
    // the default 0. Callers keep the returned reference while creating more objects, so creation
    // must not move existing ones.
    vm::Object& at(uint16_t instance, float x, float y, int16_t value = 0) {
        vm::Object& object = vm.createObject(kLotGroup, instance);
        object.x = x;
        object.y = y;
        object.level = 1;
        object.data[placement::kValueWord] = value;
        return object;
    }
    // Being contained is recorded in three places that must agree: the container's id, the
    // position of -1 and the VM's set of contained objects.
    void putIn(vm::Object& object, const vm::Object& container) {
        object.data[vm::data::Container] = container.id;
        object.x = object.y = -1;
        vm.containedObjects.insert(object.id);
    }

    // Must be declared before vm, which binds to the VM it owns. Members are initialized in the
    // order of declaration.
    test::LotVm l = lot();
    vm::VM& vm = *l.vm;
};

TEST_F(OffLot, CreatedGroupsWaitParkedWithTheirInitsRunAndTheirPrices) {
    const int16_t lead = placement::createOffLot(vm, kLotGroup, kTableMaster);
    std::vector<int16_t> parts;
    for (const vm::Object* object : vm.objectTable) {
        // The table can have empty places, so null entries are skipped.
        if (object) parts.push_back(object->id);
    }
    ASSERT_EQ(parts.size(), 2u);
    // Checks that the returned id is the group's lead as its parts record it, not simply the id of
    // the first object made.
    EXPECT_EQ(lead, vm.objectById(parts[0])->data[vm::data::MultiTileLead]);
    for (int16_t id : parts) {
        const vm::Object& part = *vm.objectById(id);
        EXPECT_EQ(part.x, -1.0f);
        EXPECT_EQ(part.y, -1.0f);
        EXPECT_EQ(part.level, 0);
        EXPECT_EQ(part.altitude, -1000.0f);
        EXPECT_EQ(part.data[vm::data::ContainerSlot], -1);
        EXPECT_EQ(part.attributes[0], 7);
        // Init has run but no main thread exists: a group made off the lot waits until something
        // starts it.
        EXPECT_FALSE(vm.mainThread(id));
    }
    EXPECT_EQ(vm.objectById(lead)->data[placement::kValueWord], 100);

    // A price past the signed word is worth the most a word holds.
    const int16_t lamp = placement::createOffLot(vm, kLotGroup, kLamp);
    // Without the limit, 40000 stored in a signed word would turn into -25536.
    EXPECT_EQ(vm.objectById(lamp)->data[placement::kValueWord], 32767);
    // An instance with no definition raises an error instead of returning an id that names
    // nothing.
    EXPECT_THROW(placement::createOffLot(vm, kLotGroup, 0x99), vm::VMError);
}

TEST_F(OffLot, LiftingEndsTheGroupAndWhatItHoldsAfterTheirContentsAndRemovesThem) {
    const int16_t lead = placement::createOffLot(vm, kLotGroup, kTableMaster);
    vm::Object& lamp = at(kLamp, 2.5f, 2.5f);
    putIn(lamp, *vm.objectById(lead));
    vm::Object& tavi = at(kTavi, 1.5f, 1.5f);
    // Threads are started for all objects, Tavi included, so that the checks below can tell
    // removed threads from ones that never existed.
    for (vm::Object* object : vm.objectTable) {
        if (object) vm.startMainThread(object->id);
    }
    // The link carries the serial of Tavi's main thread, so it has to be made after the threads
    // start. Lifting the lamp must drop this link and leave that thread running.
    tavi.personData().useLinks.push_back({lamp.id, 1, 0, vm.mainThread(tavi.id)->serial});
    // Cleared so that finding it true at the end shows that lifting counted the lot again.
    vm.lotValues.counted = false;

    std::vector<int16_t> parts;
    for (const vm::Object* object : vm.objectTable) {
        if (object && object->data[vm::data::MultiTileLead] == lead && object->id != lead) parts.push_back(object->id);
    }
    ASSERT_EQ(parts.size(), 1u);
    // Copied now because lifting destroys the lamp, and the reference must not be read afterwards.
    const int16_t lampId = lamp.id;
    placement::liftObject(vm, lead);
    // The lamp inside the lead first, then the lead, then the other part; then all of them
    // leave the VM.
    EXPECT_EQ(vm.globals[20], (lampId * 10 + lead) * 10 + parts[0]);
    // One ending each for the lamp, the lead and the other part.
    EXPECT_EQ(vm.globals[21], 3);
    for (int16_t id : {lampId, lead, parts[0]}) {
        EXPECT_FALSE(vm.objectById(id));
        EXPECT_FALSE(vm.mainThread(id));
    }
    EXPECT_TRUE(vm.mainThread(tavi.id));
    EXPECT_TRUE(tavi.personData().useLinks.empty());
    EXPECT_TRUE(vm.lotValues.counted);
}

TEST_F(OffLot, TheLotValueCountsWhatIsInPlayAsArchitectureOrFurnishings) {
    vm.services.buildCatalogWallCost = [](const ResourceIndex&) { return 50; };
    const vm::Object& table = at(kTableLead, 1.5f, 1.5f, 300);
    putIn(at(kLamp, 0, 0, 20), table);                         // held on the lot: counted
    const vm::Object& parked = at(kLamp, -1, -1, 1000);        // parked: not
    putIn(at(kLamp, 0, 0, 1000), parked);                      // held by a parked one: not
    at(kBuilt, 3.5f, 3.5f, 2000);                              // architecture
    vm::Object& door = at(kDoor, 4.5f, 4.5f, 500);             // architecture, with its cut-out
    // The same 0x10 that keeps the lamp below out of both sums does not keep the door out.
    door.data[kCountFlags] = 0x10;
    // A cut-out answer of 4 is worth two walls, here 2 * 50 = 100 on top of the door's own 500.
    door.attributes[0] = 4;
    at(kCatalog, 1.5f, 2.5f, 9999);                            // never counted
    at(kUncounted, 1.5f, 3.5f, 9999);                          // never counted
    at(kLamp, 5.5f, 5.5f, 7777).data[kCountFlags] = 0x10;      // neither
    vm::Object& part = at(kTablePart, 2.5f, 1.5f, 5555);        // not the group's lead
    // at() makes a single object, so the part is tied to the table's group by hand.
    part.data[vm::data::MultiTileLead] = table.id;
    at(kTavi, 6.5f, 6.5f, 4444);                               // Tavis are not things

    // Globals 46 and 47 hold one amount split into thousands and the rest: 12 and 345 stand for
    // 12345.
    vm.globals[46] = 12;
    vm.globals[47] = 345;
    placement::lotObjectValues(vm);
    EXPECT_EQ(vm.lotValues.architecture, 2000 + 500 + 2 * 50);
    EXPECT_EQ(vm.lotValues.furnishings, 320);
    // The total uses the same split: 2600 + 320 = 2920 gives 2 and 920.
    EXPECT_EQ(vm.globals[48], 2);
    EXPECT_EQ(vm.globals[49], 920);
    // The value as first counted stays.
    vm.globals[46] = 99;
    placement::lotObjectValues(vm);
    // The second count takes the amount from the value kept by the first, so the 99 written in
    // between is overwritten with 12 again.
    EXPECT_EQ(vm.lotValues.first, 12345);
    EXPECT_EQ(vm.globals[46], 12);
    EXPECT_EQ(vm.globals[47], 345);
}

TEST_F(OffLot, ADoorCutsOutTheWallItsFunctionAnswers) {
    int asked = 0;
    // The comma counts the call and then returns 50.
    vm.services.buildCatalogWallCost = [&](const ResourceIndex&) { return ++asked, 50; };
    vm::Object& door = at(kDoor, 1.5f, 1.5f);
    // An answer of 4 is worth two walls, 3 and 2 are worth one, and 1 and the out-of-range 5 are
    // worth nothing.
    for (const auto& [answer, value] : {std::pair{4, 100}, {3, 50}, {2, 50}, {1, 0}, {5, 0}}) {
        door.attributes[0] = static_cast<int16_t>(answer);
        EXPECT_EQ(vm.wallCutoutValue(door.id), value) << answer;
    }
    // The wall's cost is looked up once and kept, although three of the five answers need it.
    EXPECT_EQ(asked, 1);
    // Without the function the door cuts out nothing.
    EXPECT_EQ(vm.wallCutoutValue(at(kTavi, 2.5f, 2.5f).id), 0);
}

TEST_F(OffLot, EachDayValuesFallByTheirStepToTheirFloor) {
    struct Case {
        uint16_t step, secondStep, keeps, floor;
        int16_t value, expected;
    };
    // Third row: 65 - 10 = 55 lies below the floor, so 60 is kept. Fourth row: with no step at
    // all, 50 still rises to the floor of 60.
    const std::vector<Case> cases = {
        {10, 0, 0, 0, 100, 90},   // the first step
        {0, 5, 0, 0, 100, 95},    // else the second
        {10, 0, 0, 60, 65, 60},   // not below the floor
        {0, 0, 0, 60, 50, 60},    // and up to it
        {10, 0, 1, 0, 100, 100},  // kept
        {0, 0, 0, 0, 100, 100},   // no step, no floor
    };
    // The steps and floors live in the definition, so each case needs a definition of its own and
    // the fixture's lot is not used.
    test::TestLot lot;
    std::vector<int16_t> ids;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        lot.objd(kLotGroup, static_cast<uint16_t>(0x90 + i),
                 ObjdBuilder()
                     .wordCount(80)
                     .word(kStepWord, c.step)
                     .word(kSecondStepWord, c.secondStep)
                     .word(kKeepsWord, c.keeps)
                     .word(kFloorWord, c.floor));
    }
    test::LotVm days = lot.open();
    for (size_t i = 0; i < cases.size(); ++i) {
        vm::Object& object = days.vm->createObject(kLotGroup, static_cast<uint16_t>(0x90 + i));
        // On the lot, not parked, because the total checked at the end counts objects in play
        // alone.
        object.x = object.y = 1.5f;
        object.data[placement::kValueWord] = cases[i].value;
        ids.push_back(object.id);
    }
    placement::depreciate(*days.vm);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(days.vm->objectById(ids[i])->data[placement::kValueWord], cases[i].expected) << i;
    }
    EXPECT_TRUE(days.vm->lotValues.counted);
    // The new values add up to 505. That is below a thousand, so global 49 holds the whole sum,
    // which shows the count ran after the values fell.
    EXPECT_EQ(days.vm->globals[49], 90 + 95 + 60 + 60 + 100 + 100);
}

}  // namespace
}  // namespace qvt
