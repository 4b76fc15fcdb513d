/*
 * Checks how the VM creates, groups, initializes and removes objects. Small lots are assembled in
 * memory, opened as a VM and driven through createObject, instantiateObjd and runInits. Besides
 * the objects themselves, the tests look at the state that has to stay in step with them: the id
 * count, the GUID and order maps, the containment index and the Init depth. Several tests break a
 * resource or a limit on purpose and check what is left behind.
 */
#include "tests/vm/vm_fixture.h"

#include "platform/environment.h"
#include "res/byte_reader.h"
#include "res/object_definition.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

// The parts of a multi-tile object take the instances right after the master: 0x91, 0x92 and so
// on.
constexpr uint16_t kMaster = 0x90;

TEST(Objects, IdsAreTheLowestFreeAndLimited) {
    LotVm l = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
    VM& vm = *l.vm;
    // These take ids 1 to 4. Once 3 is removed it is the lowest gap and is handed out next; the
    // explicit 100 does not move the search, so the one after that is 5.
    for (int i = 0; i < 4; ++i) vm.createObject(kLotGroup, kObjectType);
    vm.removeObject(3);
    EXPECT_EQ(vm.objectById(3), nullptr);
    EXPECT_EQ(vm.createObject(kLotGroup, kObjectType).id, 3);
    EXPECT_EQ(vm.createObject(kLotGroup, kObjectType, 100).id, 100);
    EXPECT_EQ(errorOf([&] { vm.createObject(kLotGroup, kObjectType, 100); }), "object 100 already exists");
    EXPECT_EQ(vm.createObject(kLotGroup, kObjectType).id, 5);
    while (vm.objectCount < 32767) vm.allocateObjectId(0, kLotGroup, 8);
    // Ids are int16_t and start at 1, so 32767 objects use up every positive value. Removing 20000
    // then opens the only gap, which the next allocation must find.
    EXPECT_EQ(errorOf([&] { vm.allocateObjectId(0, kLotGroup, 8); }), "no free object ID (32767 objects)");
    EXPECT_EQ(vm.objects.size(), 32767u);
    vm.removeObject(20000);
    EXPECT_EQ(vm.allocateObjectId(0, kLotGroup, 8).id, 20000);
}

TEST(Objects, CreationFillsTheRecord) {
    TestLot lot;
    SlotTable slots;
    slots.version = 8;
    slots.entries.resize(3);
    // Three entries, with the one at index 1 typed 3, make the containerSlotCount of 2 checked
    // below. The chair finds this table through its word 18, which holds the table's instance
    // 0x200.
    slots.entries[1].type = 3;
    lot.objd(kLotGroup, 0x84,
             ObjdBuilder().name("Chair").wordCount(64).guid(0xABCD0001).word(56, 3).word(57, 300).word(47, 12).word(18, 0x200));
    lot.slots(kLotGroup, 0x200, slots);
    lot.objd(kLotGroup, 0x85, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2).word(56, 12));
    lot.glob(kLotGroup, 1, "SemiGlobalLib");
    lot.strings(kLotGroup + 0, 256, test::StringTableBuilder());
    LotVm l = lot.open();
    VM& vm = *l.vm;
    // At 30 ticks to the minute, 2700 ticks are 90 minutes, which leads from 08:00 to the creation
    // time checked below.
    for (int i = 0; i < 30 * 90; ++i) vm.tick();  // 09:30
    Object& chair = vm.createObject(kLotGroup, 0x84);
    EXPECT_EQ(chair.id, 1);
    EXPECT_EQ(chair.creationSerial, 1u);
    EXPECT_EQ(chair.orderKey, -1);
    // The value is 2^40 + 1. The literal has to be 64 bits wide, since shifting a 32-bit one by 40
    // is undefined.
    EXPECT_EQ(chair.secondOrderKey, static_cast<int64_t>(1 + (uint64_t{1} << 40)));
    // Word 56 asks for 3 attributes but the object gets 8, while the 12 asked for by the second
    // object are kept: 8 is a minimum. Word 57 asks for 300 arrays and is cut to 256.
    EXPECT_EQ(chair.attributes.size(), 8u);
    EXPECT_EQ(chair.arrays.size(), 256u);
    EXPECT_EQ(chair.containerSlotCount, 2);
    EXPECT_EQ(chair.word47, 12);
    EXPECT_FALSE(chair.isPerson());
    EXPECT_EQ(chair.name(), "Chair");
    EXPECT_EQ(chair.data[data::ContainerSlot], -1);
    EXPECT_EQ(chair.data[data::ObjectId], 1);
    EXPECT_EQ(chair.data[data::MultiTileLead], 1);
    EXPECT_EQ(chair.data[data::CreatedHour], 9);
    EXPECT_EQ(chair.data[data::CreatedMinute], 30);
    EXPECT_EQ(chair.data[data::CreatedDay], 1);
    EXPECT_NE(chair.semiGlobalGroup, 0u);
    EXPECT_EQ(chair.semiGlobalGroup & 0xFF000000, 0x7F000000u);
    EXPECT_EQ(vm.guidMap[0xABCD0001], std::vector<int16_t>{1});
    Object& tavi = vm.createObject(kLotGroup, 0x85);
    EXPECT_TRUE(tavi.isPerson());
    EXPECT_EQ(tavi.attributes.size(), 12u);
    // Order keys count down from -1 as objects are created.
    EXPECT_EQ(tavi.orderKey, -2);
    // An unknown OBJD throws, but an unknown GUID only gives nullptr, so callers of
    // instantiateByGuid have to check the result.
    EXPECT_EQ(errorOf([&] { vm.createObject(kLotGroup, 0x99); }), "OBJD 0x7F8E0001/0x99 not found");
    EXPECT_EQ(vm.instantiateByGuid(0x55555555), nullptr);
    EXPECT_EQ(vm.instantiateByGuid(0xABCD0001)->name(), "Chair");
}

// A master (word 8 = 7, word 9 = 0xFFFF) with three parts; the part at `leadPart` is marked
// as the lead (word 61).
TestLot multiTileLot(int leadPart, uint16_t initTree = 0) {
    TestLot lot;
    lot.tree(kLotGroup, kMainTree, BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objd(kLotGroup, kMaster, ObjdBuilder().name("Table").wordCount(64).word(8, 7).word(9, 0xFFFF).guid(0x7AB1E000));
    for (int i = 0; i < 3; ++i) {
        ObjdBuilder part;
        // Sub-indices run from 1 to 3, so no part here has sub-index 0. A leadPart of -1 matches
        // no part and leaves all of them unmarked.
        part.name("Table part " + std::to_string(i)).wordCount(64).word(8, 7).word(9, static_cast<uint16_t>(i + 1));
        part.guid(0x7AB1E001 + i);
        if (i == leadPart) part.word(61, 1);
        lot.objd(kLotGroup, static_cast<uint16_t>(kMaster + 1 + i), part);
        lot.functions(kLotGroup, static_cast<uint16_t>(kMaster + 1 + i), {initTree, kMainTree});
    }
    return lot;
}

TEST(Objects, MultiTileMasterCreatesEveryPartLedByOne) {
    LotVm l = multiTileLot(1).open();
    VM& vm = *l.vm;
    Object& lead = vm.instantiateObjd(kLotGroup, kMaster);
    // Part 1 is the marked one, at instance 0x92. It is created first and takes id 1, so part 0
    // follows as object 2; the master itself becomes no object.
    EXPECT_EQ(lead.instance, kMaster + 2);
    EXPECT_EQ(vm.objects.size(), 3u);
    for (const auto& [id, object] : vm.objects) EXPECT_EQ(object->data[data::MultiTileLead], lead.id) << id;
    EXPECT_EQ(vm.objectById(2)->instance, kMaster + 1);
    EXPECT_EQ(vm.leadDefinition(*vm.objectById(2))->name, "Table");
    // Object 2 is passed along because both reads below look at it, not at the lead. It is part 0
    // with GUID 0x7AB1E001, hence 0xE001; the lead's own would give 0xE002. Field 2 + 12 is
    // definition word 12.
    Thread thread = vm.makeThread(lead.id, kMainTree, {}, 2, 0);
    Behavior::Instruction in;
    Context c{vm, thread, thread.frames.back(), in};
    EXPECT_EQ(c.evaluate(51, 2 + 12), 0xE000);  // the master's GUID, low word
    EXPECT_EQ(c.evaluate(21, 2 + 12), 0xE001);  // the part's own
}

TEST(Objects, MultiTileLeadChoice) {
    // Without a marked part the first with sub-index 0 leads; here none has it, so the first.
    LotVm l = multiTileLot(-1).open();
    EXPECT_EQ(l.vm->instantiateObjd(kLotGroup, kMaster).instance, kMaster + 1);

    TestLot noParts;
    noParts.objd(kLotGroup, kMaster, ObjdBuilder().wordCount(64).word(8, 7).word(9, 0xFFFF));
    LotVm empty = noParts.open();
    EXPECT_EQ(errorOf([&] { empty.vm->instantiateObjd(kLotGroup, kMaster); }),
              "multi-tile OBJD 0x7F8E0001/0x90 has no parts");
}

// A marked part is chosen first, then one with sub-index 0. Only if that choice has no Main does
// the search go on: a part with negative word 6, then the first part with a Main, else the choice
// stays. In the third case part 0 is marked but has no Main, and part 2 wins by its word 6 of -1
// although part 1 does have a Main.
TEST(Objects, MultiTileLeadFallsBackWhenTheChosenPartHasNoMain) {
    struct PartSpec {
        uint16_t subIndex;
        bool marked;
        int16_t word6;
        bool main;
    };
    struct Case {
        const char* what;
        std::vector<PartSpec> parts;
        uint16_t lead;  // index into parts
    };
    const std::vector<Case> cases = {
        {"sub-index 0 leads", {{1, false, 0, true}, {0, false, 0, true}, {2, false, 0, true}}, 1},
        {"mark beats sub-index 0", {{0, false, 0, true}, {1, true, 0, true}}, 1},
        {"no Main: negative word 6", {{1, true, 0, false}, {2, false, 0, true}, {3, false, -1, false}}, 2},
        {"no Main: first with Main", {{1, true, 0, false}, {2, false, 0, false}, {3, false, 0, true}}, 2},
        {"nobody has Main: the choice stays", {{1, false, 0, false}, {0, false, 0, false}}, 1},
    };
    for (const Case& c : cases) {
        TestLot lot;
        lot.tree(kLotGroup, kMainTree, BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kMaster, ObjdBuilder().wordCount(64).word(8, 7).word(9, 0xFFFF));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const PartSpec& p = c.parts[i];
            const auto instance = static_cast<uint16_t>(kMaster + 1 + i);
            ObjdBuilder part;
            part.wordCount(64).word(8, 7).word(9, p.subIndex).word(6, static_cast<uint16_t>(p.word6));
            if (p.marked) part.word(61, 1);
            lot.objd(kLotGroup, instance, part);
            lot.functions(kLotGroup, instance, {0, static_cast<uint16_t>(p.main ? kMainTree : 0)});
        }
        LotVm l = lot.open();
        const Object& lead = l.vm->instantiateObjd(kLotGroup, kMaster);
        EXPECT_EQ(lead.instance, kMaster + 1 + c.lead) << c.what;
        // Whichever part leads is created first, so its id is 1 even when it is last in the list.
        EXPECT_EQ(lead.id, 1) << c.what;
        EXPECT_EQ(l.vm->objects.size(), c.parts.size()) << c.what;
    }
}

TEST(Objects, BrokenSlotTableLeavesNoObject) {
    TestLot lot;
    lot.objd(kLotGroup, 0x84, ObjdBuilder().name("Shelf").wordCount(64).guid(0x5).word(18, 0x200));
    // Three bytes are too few for a slot table, so creation fails while the object is being
    // filled. The object, its count and its entries in both maps must all be gone afterwards.
    lot.resource({type::SLOT, kLotGroup, 0x200, 0}, {1, 2, 3});
    LotVm l = lot.open();
    VM& vm = *l.vm;
    EXPECT_THROW(vm.createObject(kLotGroup, 0x84), FormatError);
    EXPECT_TRUE(vm.objects.empty());
    EXPECT_EQ(vm.objectCount, 0u);
    EXPECT_TRUE(vm.guidMap.empty());
    EXPECT_TRUE(vm.orderMap.empty());
}

TEST(Objects, BrokenSemiGlobalTablesLeaveNoTrace) {
    // A failed allocation must not skip its id or spend the serial and order counters.
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup + 1, kObjectType, 7, kMainTree);
    // The broken GLOB sits in a group of its own, so the same VM can still create a good object
    // from kLotGroup and show that the counters did not move.
    lot.resource({type::GLOB, kLotGroup + 1, 1, 0}, {1, 2, 3});
    LotVm l = lot.open();
    VM& vm = *l.vm;
    EXPECT_THROW(vm.createObject(kLotGroup + 1, kObjectType), FormatError);
    EXPECT_TRUE(vm.objects.empty());
    const Object& object = vm.createObject(kLotGroup, kObjectType);
    EXPECT_EQ(object.id, 1);
    EXPECT_EQ(object.creationSerial, 1u);
    EXPECT_EQ(object.orderKey, -1);
}

TEST(Objects, InitsRunOnTheGroupAndStartMainThreads) {
    // Init counts its runs in global 20; Main sets global 21.
    TestLot lot = multiTileLot(0, 0x1001);
    lot.tree(kLotGroup, 0x1001,
             BhavAssembler("Init").expression(Operand::global(20), op::Add, Operand::literal(1), Target::returnTrue(),
                                              Target::error()));
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& lead = vm.instantiateObjd(kLotGroup, kMaster);
    const int16_t excluded[] = {3};
    // The call names only the lead but covers its whole group. Of the three parts object 3 is
    // excluded, so two Inits run, two results are kept and two main threads start.
    vm.runInits(lead.id, excluded);
    EXPECT_EQ(vm.globals[20], 2);
    EXPECT_EQ(vm.pendingInitResults.size(), 2u);
    EXPECT_EQ(vm.threads.size(), 2u);
    EXPECT_EQ(vm.mainThread(3), nullptr);
    EXPECT_EQ(vm.initDepth, 0);
}

TEST(Objects, LongInitTreeRunsToTheEnd) {
    // 1500 instructions: a single budget of 1000 would cut it off.
    TestLot lot;
    BhavAssembler init("Init");
    init.label("top").expression(Operand::global(20), op::IncrementLess, Operand::literal(750), Target::label("top"),
                                 Target::returnTrue());
    // Main shares the Init tree, so the final 750 also shows that runInits starts the main thread
    // without running it: one more pass would have made it 751.
    lot.tree(kLotGroup, 0x1001, init).tree(kLotGroup, kMainTree, init);
    lot.objectType(kLotGroup, kObjectType, 1, kMainTree, 0x1001);
    LotVm l = lot.open();
    Object& object = l.vm->createObject(kLotGroup, kObjectType);
    l.vm->instructionBudget = 1000;
    l.vm->runInits(object.id);
    EXPECT_EQ(l.vm->globals[20], 750);
    ASSERT_EQ(l.vm->pendingInitResults.size(), 1u);
    EXPECT_EQ(l.vm->pendingInitResults[0].state, ThreadState::Finished);
}

TEST(Objects, InitsNestAtMostEightDeep) {
    // Init creates another object of its type and runs its Inits, without end.
    TestLot lot;
    lot.tree(kLotGroup, 0x1001,
             BhavAssembler("Init").instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnTrue()));
    // Without a Main tree no main threads come into play, only nested Inits.
    lot.objectType(kLotGroup, kObjectType, 1, 0, 0x1001);
    LotVm l = lot.open();
    VM& vm = *l.vm;
    int deepest = 0;
    std::string failure;
    vm.registerPrimitive(kTestOpcode, [&](Context& c) {
        // The depth already counts the Init that is running, so the first handler sees 1.
        deepest = std::max(deepest, c.vm.initDepth);
        Object& child = c.vm.createObject(kLotGroup, kObjectType);
        try {
            c.vm.runInits(child.id);
        } catch (const VMError& e) {
            // The innermost failure is caught first, and keeping only the first message preserves
            // it.
            if (failure.empty()) failure = e.what();
            throw;
        }
        return Exit::True;
    });
    Object& first = vm.createObject(kLotGroup, kObjectType);
    // The handlers rethrow, yet this outermost call has to return normally: an exception leaving
    // it would fail the test.
    vm.runInits(first.id);
    EXPECT_EQ(deepest, 8);
    EXPECT_EQ(failure, "objects created by Inits nest too deep");
    EXPECT_EQ(vm.initDepth, 0);
    // The first object plus one child from each of the eight handlers. The ninth object exists,
    // but its Inits were refused.
    EXPECT_EQ(vm.objects.size(), 9u);
}

TEST(Objects, ContainerSlotsAndRemoval) {
    LotVm l = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
    VM& vm = *l.vm;
    Object& box = vm.createObject(kLotGroup, kObjectType);
    Object& item = vm.createObject(kLotGroup, kObjectType);
    item.data[data::Container] = box.id;
    item.data[data::ContainerSlot] = 2;
    // The test writes the container fields directly, so it must also enter the item in the index
    // that goes with them.
    vm.containedObjects.insert(item.id);
    EXPECT_EQ(vm.objectInContainerSlot(box.id, 2), item.id);
    // An id of 0 means no object: it is the answer for an empty slot, for container 0 and for a
    // negative slot.
    EXPECT_EQ(vm.objectInContainerSlot(box.id, 1), 0);
    EXPECT_EQ(vm.objectInContainerSlot(0, 2), 0);
    EXPECT_EQ(vm.objectInContainerSlot(box.id, -1), 0);
    vm.pendingRemoval.insert(item.id);
    // An item waiting for removal no longer counts as being in its slot, although it still exists
    // and its fields are unchanged.
    EXPECT_EQ(vm.objectInContainerSlot(box.id, 2), 0);
    vm.removeObject(item.id);
    // The literal 2 is the item's id; the reference must not be used once the object is removed.
    EXPECT_FALSE(vm.containedObjects.contains(2));
    EXPECT_TRUE(vm.guidMap[kObjectGuid] == std::vector<int16_t>{1});
    EXPECT_EQ(vm.orderMap.size(), 1u);
}

TEST(Objects, ArraysAndDefinitionFields) {
    LotVm l = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
    Object& object = l.vm->createObject(kLotGroup, kObjectType);
    EXPECT_EQ(errorOf([&] { object.array(0); }), "Bad Object Array (array 0 of 0)");
    // Fields 0 and 1 come before the definition's words, and field 2 + n is word n. Reading past
    // the last word gives 0, while a negative field or a missing definition throws.
    EXPECT_EQ(object.definitionField(0), 138);
    EXPECT_EQ(object.definitionField(1), 0);
    EXPECT_EQ(object.definitionField(2 + 7), 4);
    EXPECT_EQ(object.definitionField(2 + 500), 0);
    EXPECT_EQ(errorOf([&] { object.definitionField(-1); }), "definition field -1 out of range");
    object.definition = nullptr;
    EXPECT_EQ(errorOf([&] { object.definitionField(0); }), "object 1 has no definition");
}

TEST(Objects, ContainmentCheckStopsOnAMissingIndexEntry) {
    // The switch is read once per process: the child must start afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    env::ScopedOverride check("QVT_CHECK_CONTAINED", "1");
    // The threadsafe style runs this test again from its start in the child process, so the
    // override above is in place there before the VM is built. Container 5 is set without an entry
    // in containedObjects, which is the mismatch the check reports before it ends the process.
    EXPECT_DEATH(
        {
            LotVm l = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
            Object& object = l.vm->createObject(kLotGroup, kObjectType);
            object.data[data::Container] = 5;
            l.vm->checkContainment();
        },
        "object 1 is in container 5 but not in the containment index");
}

}  // namespace
}  // namespace qvt::vm::testing
