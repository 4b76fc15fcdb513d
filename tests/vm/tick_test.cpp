/*
 * Checks what VM::tick and VM::resetObject do to the clock, threads, objects and error log. The
 * tests build a lot in memory, open it into a LotVm and create objects; most then call tick() and
 * compare globals, thread counters and captured stderr. Small trees add to globals 20, 21 or 22,
 * so those globals count how often a tree ran. Some reset tests skip the tick and call resetObject
 * with a thread of their own, which shows the changes to that thread directly. Tests that compare
 * report-once output clear the remembered reports first, because that memory outlives a single VM.
 */
#include "tests/vm/vm_fixture.h"

#include "platform/environment.h"
#include "res/object_definition.h"
#include "res/warn_once.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

// Creates no object, so no object's Main tree runs and a tick moves little more than the clock.
// The one instruction returns true on both branches.
LotVm emptyVm() {
    return lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
}

TEST(Clock, NewVmStartsAtEightOnDayOne) {
    LotVm l = emptyVm();
    const Clock& c = l.vm->clock;
    EXPECT_EQ(c.hour, 8);
    EXPECT_EQ(c.minute, 0);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.year, 1);
    EXPECT_EQ(c.tickCount, 0u);
}

// Thirty ticks make a game minute, so one tick is two game seconds: 15 ticks put the Second global
// at 30, and 15 more carry into minute 1 and set it back to 0.
TEST(Clock, MinutesHoursAndADay) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    for (int i = 0; i < 15; ++i) vm.tick();
    EXPECT_EQ(vm.globals[global::Second], 30);
    for (int i = 0; i < 15; ++i) vm.tick();
    EXPECT_EQ(vm.clock.minute, 1);
    EXPECT_EQ(vm.clock.hour, 8);
    EXPECT_EQ(vm.globals[global::Minute], 1);
    EXPECT_EQ(vm.globals[global::Second], 0);
    EXPECT_EQ(vm.globals[global::TimeOfDay], 0);
    // Starts at 30 because that many ticks have already run. The total is 30 * 60 * 16 = 28800
    // ticks, or 16 hours, which takes the clock from 8:00 to midnight and so into day 2. The
    // DayCounter global is 1 there while clock.day is 2, since the day itself counts from 1.
    for (int i = 30; i < 30 * 60 * 16; ++i) vm.tick();
    EXPECT_EQ(vm.clock.hour, 0);
    EXPECT_EQ(vm.clock.minute, 0);
    EXPECT_EQ(vm.clock.day, 2);
    EXPECT_EQ(vm.globals[global::DayCounter], 1);
    EXPECT_EQ(vm.globals[global::DayOfWeek], 1);
    EXPECT_EQ(vm.globals[global::Hour], 0);
    EXPECT_EQ(vm.globals[global::DayOfMonth], 2);
    EXPECT_EQ(vm.globals[global::TimeOfDay], 2);
    EXPECT_EQ(vm.clock.tickCount, 30u * 60 * 16);
    EXPECT_EQ(vm.clock.completedTicks, 30u * 60 * 16);
}

// Sets the clock to the last tick of 23:59 on day 30 of month 12, so that a single tick has to
// carry through minute, hour, day, month and year at once.
TEST(Clock, MonthsHaveThirtyDays) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    vm.clock.hour = 23;
    vm.clock.minute = 59;
    vm.clock.tick = 29;
    vm.clock.day = 30;
    vm.clock.month = 12;
    vm.tick();
    EXPECT_EQ(vm.clock.day, 1);
    EXPECT_EQ(vm.clock.month, 1);
    EXPECT_EQ(vm.clock.year, 2);
    EXPECT_EQ(vm.globals[global::MonthEnded], 30);
    // Hours 5 and 6, and 17 and 18, lie on either side of a change: 5 gives 2, 6 gives 3, 17 gives
    // 0 and 18 gives 1. This agrees with the values 0 at 8:00 and 2 at midnight in the test above.
    EXPECT_EQ(timeOfDay(6), 3);
    EXPECT_EQ(timeOfDay(17), 0);
    EXPECT_EQ(timeOfDay(18), 1);
    EXPECT_EQ(timeOfDay(5), 2);
}

// A thread that finishes stays Finished until the next tick, which restarts it and runs it at
// once. If the restart used up a tick, global 20 would still be 1 after the second one.
TEST(Tick, FinishedMainThreadRestartsInTheSameTick) {
    BhavAssembler main("Main");
    main.expression(Operand::global(20), op::Add, Operand::literal(1), Target::returnTrue(), Target::error());
    LotVm l = lotWithMain(main).open();
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    ASSERT_TRUE(vm.startMainThread(object.id));
    vm.tick();
    EXPECT_EQ(vm.globals[20], 1);
    EXPECT_EQ(vm.mainThread(object.id)->state, ThreadState::Finished);
    vm.tick();
    EXPECT_EQ(vm.globals[20], 2);
    // The instruction count carries over the restart, one instruction from each run, while the
    // serial tells the two runs apart.
    EXPECT_EQ(vm.mainThread(object.id)->instructionCount, 2u);
    EXPECT_EQ(vm.mainThread(object.id)->serial, 2u);
}

// Instruction 0 counts the run and instruction 1 fails, as temp 9 does not exist. The failure
// happens in both ticks, but the line on stderr appears once; the error log still counts both.
TEST(Tick, FailingThreadReportsOnceAndIsReset) {
    // Without this, a report made by an earlier test in the same process could suppress the line
    // expected here.
    resetReportOnceForTesting();
    BhavAssembler main("Main");
    main.expression(Operand::global(20), op::Add, Operand::literal(1));
    main.expression(Operand::temp(9), op::Assign, Operand::literal(1), Target::returnTrue(), Target::returnTrue());
    LotVm l = lotWithMain(main).open();
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    ASSERT_TRUE(vm.startMainThread(object.id));
    ::testing::internal::CaptureStderr();
    vm.tick();
    vm.tick();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "quolvet: Loomtalk error (Temporary reference out of range. (temp 9) at 0x7F8E0001/0x1000 \"Main\" #1): "
              "object 1 (object 128) reset\n");
    const ErrorLogEntry& log = vm.errorLog[object.id];
    // The log keeps the text of the first failure with its trace, while count and tick move on
    // with later ones: two failures, the last in tick 2.
    EXPECT_EQ(log.count, 2u);
    EXPECT_EQ(log.firstText, "Temporary reference out of range. (temp 9)\n  at 0x7F8E0001/0x1000 \"Main\" #1");
    EXPECT_EQ(log.tick, 2u);
    // Reset replaced the thread: it runs from the start at each tick.
    EXPECT_EQ(vm.globals[20], 2);
    EXPECT_EQ(vm.mainThread(object.id)->state, ThreadState::Running);
    // Two ticks of two instructions each. The failing instruction is counted, and the count
    // survives the reset.
    EXPECT_EQ(vm.mainThread(object.id)->instructionCount, 4u);
}

// Main adds 1 and then takes its error exit. With resetOnError off the thread stays in the Error
// state and is not run again, so the second tick leaves global 20 at 1. The error log gets no
// entry either.
TEST(Tick, WithoutResetOnErrorAFailedThreadStays) {
    BhavAssembler main("Main");
    main.expression(Operand::global(20), op::Add, Operand::literal(1));
    main.instruction(2, {}, Target::error(), Target::error());
    LotVm l = lotWithMain(main).open();
    VM& vm = *l.vm;
    vm.resetOnError = false;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    ASSERT_TRUE(vm.startMainThread(object.id));
    vm.tick();
    vm.tick();
    EXPECT_EQ(vm.globals[20], 1);
    EXPECT_EQ(vm.mainThread(object.id)->state, ThreadState::Error);
    EXPECT_TRUE(vm.errorLog.empty());
}

// A reset without a cleanup tree puts the data words back to their starting values and runs Init,
// but keeps where the object is: facing and container survive. Word 5 stands for ordinary data and
// must go back to 0, while words 57 and 75 start at 255 rather than 0.
TEST(Tick, ResetReloadsObjectDataAndRunsInit) {
    // Init writes 5 into global 21; OBJf has no cleanup entry.
    BhavAssembler main("Main");
    main.instruction(2, {}, Target::error(), Target::error());
    TestLot lot;
    lot.tree(kLotGroup, kMainTree, main);
    lot.tree(kLotGroup, 0x1001,
             BhavAssembler("Init").expression(Operand::global(21), op::Add, Operand::literal(5), Target::returnTrue(),
                                              Target::error()));
    lot.objectType(kLotGroup, kObjectType, kObjectGuid, kMainTree, 0x1001);
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    object.data[data::Container] = 7;
    object.data[5] = 9;
    object.data[data::Facing] = 3;
    ASSERT_TRUE(vm.startMainThread(object.id));
    // Read before the tick, because the reset replaces the thread and its serial with it.
    const uint64_t failing = vm.mainThread(object.id)->serial;
    ::testing::internal::CaptureStderr();
    vm.tick();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(object.data[5], 0);
    EXPECT_EQ(object.data[data::Facing], 3);
    EXPECT_EQ(object.data[data::Container], 7);
    EXPECT_EQ(object.data[57], 255);
    EXPECT_EQ(object.data[75], 255);
    // The test wrote the container word directly, so the reset itself must have entered the object
    // in this set.
    EXPECT_TRUE(vm.containedObjects.contains(object.id));
    // Init adds 5 to a global that starts at 0, so exactly 5 means it ran once.
    EXPECT_EQ(vm.globals[21], 5);
    // The reset replaced the failed thread by a fresh one.
    EXPECT_NE(vm.mainThread(object.id)->serial, failing);
    EXPECT_EQ(vm.mainThread(object.id)->state, ThreadState::Running);
}

// Both objects run the same failing Main, but only type 0x84 names the unreadable tree as its
// Init. An exception that escaped from the first reset would keep the second object from running
// and the tick from completing.
TEST(Tick, ABrokenInitTreeFailsTheResetNotTheTick) {
    // Main fails; the Init tree that the reset runs is not a readable BHAV.
    BhavAssembler main("Main");
    main.expression(Operand::global(20), op::Add, Operand::literal(1), Target::error(), Target::error());
    TestLot lot = lotWithMain(main);
    lot.resource({type::BHAV, kLotGroup, 0x1001, 0}, {1, 2, 3});
    lot.objectType(kLotGroup, 0x84, 5, kMainTree, 0x1001);
    lot.objectType(kLotGroup, 0x85, 6, kMainTree);
    LotVm l = lot.open();
    VM& vm = *l.vm;
    const Object& broken = vm.createObject(kLotGroup, 0x84);
    const Object& later = vm.createObject(kLotGroup, 0x85);
    ASSERT_TRUE(vm.startMainThread(broken.id));
    ASSERT_TRUE(vm.startMainThread(later.id));
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(vm.tick());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(vm.globals[20], 2);  // the next object ran too
    EXPECT_EQ(vm.clock.completedTicks, 1u);
    EXPECT_EQ(vm.mainThread(broken.id)->state, ThreadState::Running);
    // The mark that a reset is in progress has to go even when the reset fails part way.
    EXPECT_TRUE(vm.objectsBeingReset.empty());
}

// A resource read inside the tick that does not parse is reported once and answers as
// absent from then on; the tick never throws, whatever reads it.
TEST(Tick, ABrokenResourceIsReportedOnceAndAbsentForTheRestOfTheRun) {
    // One broken resource and the exact stderr expected over 100 ticks. The reports print group
    // and instance in decimal: 2140012545 is 0x7F8E0001, 144 is 0x90 and 4097 is 0x1001.
    struct Case {
        const char* name;
        ResourceKey key;
        std::string report;
    };
    const Case cases[] = {
        // The room refresh asks the object's OBJf for its room-change tree.
        {"OBJf", {type::OBJf, kLotGroup, 0x90, 0},
         "quolvet: object functions (OBJf) (2140012545:144): OBJf: missing 'fJBO'\n"},
        // The main tree calls a tree that does not parse.
        {"BHAV", {type::BHAV, kLotGroup, 0x1001, 0},
         "quolvet: behaviour trees (BHAV) (2140012545:4097): read past end at offset 0\n"
         "quolvet: Loomtalk error (Bad gosub tree number. (tree 0x1001 not found) at 0x7F8E0001/0x1000 \"Main\" #0): "
         "object 1 (object 144) reset\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, as the once-only memory belongs to the process and not to the lot.
        resetReportOnceForTesting();
        BhavAssembler main("Main");
        main.call(0x1001, {}, Target::returnTrue(), Target::returnTrue());
        TestLot lot;
        lot.tree(kLotGroup, kMainTree, main);
        lot.objd(kLotGroup, 0x90, ObjdBuilder().name("object 144").wordCount(64).guid(0x90));
        // The OBJf case leaves the valid functions out so that the broken resource takes their
        // place. The BHAV case needs them, since they name the Main tree that makes the failing
        // call.
        if (c.key.type != type::OBJf) lot.functions(kLotGroup, 0x90, {0, kMainTree});
        // Fills the resource with bytes of value 1: 80 of them for the OBJf, which then fails on
        // its signature, and 3 for the BHAV, which ends too early.
        lot.resource(c.key, std::vector<uint8_t>(c.key.type == type::OBJf ? 80 : 3, 1));
        LotVm l = lot.open();
        VM& vm = *l.vm;
        Object& object = vm.createObject(kLotGroup, 0x90);
        // With a broken OBJf there is no Main entry to start, so that case relies on the room
        // refresh alone.
        if (c.key.type != type::OBJf) vm.startMainThread(object.id);
        ::testing::internal::CaptureStderr();
        for (int tick = 0; tick < 100; ++tick) {
            object.data[data::RoomNumber] = static_cast<int16_t>(tick % 2 + 1);  // a room change every tick
            ASSERT_NO_THROW(vm.tick());
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(vm.clock.completedTicks, 100u);
        // Outside a tick the reader's error is remembered too: the lookup answers as absent.
        if (c.key.type == type::OBJf) {
            EXPECT_EQ(l.library->objf(kLotGroup, 0x90), nullptr);
        } else {
            EXPECT_EQ(l.library->tree(kLotGroup, 0x1001), nullptr);
        }
    }
}

// Calls resetObject on a thread that the test holds itself. The chair's use count, the use links,
// both queues and data word 34 must be cleared, while the thread gets a new serial in place and
// keeps its instruction count of 17.
TEST(Tick, ResetOfAPersonReleasesUsesAndEmptiesItsQueue) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, 0x82, 0x99, kMainTree, 0, 2);
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& tavi = vm.createObject(kLotGroup, 0x82);
    Object& partner = vm.createObject(kLotGroup, 0x82);
    Object& chair = vm.createObject(kLotGroup, kObjectType);
    Thread thread = vm.makeThread(tavi.id, kMainTree, {}, 0, 0);
    thread.instructionCount = 17;
    vm.noteObjectUse(thread, chair.id, 0);
    InteractionEntry linked;
    linked.uniqueId = 9;
    partner.personData().queue = {linked};
    InteractionEntry active;
    active.uniqueId = 1;
    // Links tavi's active entry to the entry with unique id 9 in partner's queue. Dropping the
    // active entry must take that one along.
    active.linkId = 9;
    InteractionEntry waiting;
    waiting.uniqueId = 2;
    tavi.personData().queue = {active, waiting};
    tavi.personData().activeIndex = 0;
    tavi.data[34] = 5;
    // Copied first, because resetObject overwrites the thread it is given.
    const uint64_t serial = thread.serial;
    vm.resetObject(tavi.id, thread, false);
    EXPECT_EQ(chair.data[data::InUseCount], 0);
    EXPECT_TRUE(tavi.personData().useLinks.empty());
    EXPECT_TRUE(tavi.personData().queue.empty());
    EXPECT_EQ(tavi.personData().activeIndex, -1);
    EXPECT_TRUE(partner.personData().queue.empty());  // the active entry's link went with it
    EXPECT_EQ(tavi.data[34], 0);
    EXPECT_EQ(thread.state, ThreadState::Running);
    EXPECT_GT(thread.serial, serial);
    EXPECT_EQ(thread.instructionCount, 17u);
    EXPECT_TRUE(vm.objectsBeingReset.empty());
}

// Three types cover the choices. With a cleanup tree, only that tree runs and the data stays. A
// multi-tile part without one has its data reloaded but its Init skipped. A type without a Main
// tree is left alone, and so is the thread's Error state.
TEST(Tick, ResetRunsCleanupOrInitOrNothing) {
    // Init adds 1 to global 21, cleanup 1 to global 22.
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, 0x1001,
             BhavAssembler("Init").expression(Operand::global(21), op::Add, Operand::literal(1), Target::returnTrue(),
                                              Target::error()));
    lot.tree(kLotGroup, 0x1002,
             BhavAssembler("Cleanup").expression(Operand::global(22), op::Add, Operand::literal(1), Target::returnTrue(),
                                                 Target::error()));
    lot.objd(kLotGroup, 0x84, ObjdBuilder().wordCount(64));
    // The entries are, in order, Init, Main, an empty one and cleanup. The shorter lists below
    // leave out the later ones.
    lot.functions(kLotGroup, 0x84, {0x1001, kMainTree, 0, 0x1002});
    lot.objd(kLotGroup, 0x85, ObjdBuilder().wordCount(64).word(8, 3).word(9, 1));  // a multi-tile part
    lot.functions(kLotGroup, 0x85, {0x1001, kMainTree});
    lot.objd(kLotGroup, 0x86, ObjdBuilder().wordCount(64));
    lot.functions(kLotGroup, 0x86, {0x1001});
    LotVm l = lot.open();
    VM& vm = *l.vm;

    Object& withCleanup = vm.createObject(kLotGroup, 0x84);
    withCleanup.data[5] = 9;
    Thread thread = vm.makeThread(withCleanup.id, kMainTree, {}, 0, 0);
    vm.resetObject(withCleanup.id, thread, true);
    EXPECT_EQ(withCleanup.data[5], 9);
    EXPECT_EQ(vm.globals[22], 1);
    // Init is present in this type too, so 0 shows that cleanup runs instead of it and not as
    // well.
    EXPECT_EQ(vm.globals[21], 0);

    Object& part = vm.createObject(kLotGroup, 0x85);
    part.data[5] = 9;
    vm.resetObject(part.id, thread, true);
    EXPECT_EQ(part.data[5], 0);
    EXPECT_EQ(part.data[57], 255);
    EXPECT_EQ(vm.globals[21], 0);

    Object& noMain = vm.createObject(kLotGroup, 0x86);
    noMain.data[5] = 9;
    // Set by hand so that the check below can tell an untouched thread from one that was reset to
    // Running.
    thread.state = ThreadState::Error;
    vm.resetObject(noMain.id, thread, true);
    EXPECT_EQ(noMain.data[5], 9);
    EXPECT_EQ(thread.state, ThreadState::Error);
    EXPECT_EQ(vm.globals[21], 0);
}

// The cup stands in the tray and the tray on the table, so the cup must take the table's place,
// not just the tray's. The sync also drops ids from the set when the object does not exist or its
// container word is 0.
TEST(Tick, ContainedObjectsFollowTheirOutermostContainer) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    Object& table = vm.createObject(kLotGroup, kObjectType);
    Object& tray = vm.createObject(kLotGroup, kObjectType);
    Object& cup = vm.createObject(kLotGroup, kObjectType);
    Object& loose = vm.createObject(kLotGroup, kObjectType);
    table.x = 3.5f;
    table.y = 4.25f;
    table.level = 2;
    table.altitude = 1.5f;
    table.data[data::Facing] = 6;
    table.data[data::RoomNumber] = 9;
    tray.data[data::Container] = table.id;
    cup.data[data::Container] = tray.id;
    loose.data[data::Container] = 0;
    // Writing the container word does not enter an object in the set, so the test does it by hand.
    for (Object* o : {&tray, &cup, &loose}) vm.containedObjects.insert(o->id);
    vm.containedObjects.insert(50);  // no such object
    vm.syncContainedPositions();
    EXPECT_FALSE(vm.containedObjects.contains(50));
    for (Object* o : {&tray, &cup}) {
        EXPECT_EQ(o->x, 3.5f);
        EXPECT_EQ(o->y, 4.25f);
        EXPECT_EQ(o->level, 2);
        EXPECT_EQ(o->altitude, 1.5f);
        EXPECT_EQ(o->data[data::Facing], 6);
        EXPECT_EQ(o->data[data::RoomNumber], 9);
    }
    EXPECT_FALSE(vm.containedObjects.contains(loose.id));
    EXPECT_EQ(loose.x, 0.0f);
    // A self-containing object is left where it is; a cycle stops after eight steps.
    tray.data[data::Container] = cup.id;
    // The table is now outside the loop of tray and cup. Moving it to 8 shows whether the cup
    // still follows it.
    table.x = 8;
    tray.x = cup.x = 1;
    vm.syncContainedPositions();
    EXPECT_NE(cup.x, 8.0f);
}

// The chair has one use record, but its count is forced to 3, so tick 1 reports the mismatch. Tick
// 2 is the one chosen by the second variable and lists the record itself. The closing $ in the
// pattern requires that the third tick adds nothing.
TEST(Tick, RecordDiagnostics) {
    // In this style the child process starts the test program afresh instead of going on from a
    // plain fork. The environment overrides sit inside the tested statement, so they apply to that
    // child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            env::ScopedOverride records("QVT_DEBUG_RECORDS", "1");
            env::ScopedOverride at("QVT_DEBUG_RECORDS_AT", "2");
            TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
            lot.objd(kLotGroup, 0x82, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
            LotVm l = lot.open();
            VM& vm = *l.vm;
            Object& person = vm.createObject(kLotGroup, 0x82);
            Object& chair = vm.createObject(kLotGroup, kObjectType);
            Thread t = vm.makeThread(person.id, kMainTree, {}, 0, 0);
            vm.noteObjectUse(t, chair.id, 0);
            chair.data[data::InUseCount] = 3;
            vm.tick();
            vm.tick();
            vm.tick();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "t1 records: object 2 \\(object 128\\) data 62 = 3, 1 records\n"
        "t2 record: 1 -> 2 \\(object 128\\) depth 1\n$");
}

}  // namespace
}  // namespace qvt::vm::testing
