/*
 * Checks that a saved lot can be put back into a running VM: call stacks, object data, timers,
 * effects, clock, animations and global objects. A test opens a small lot, makes the live objects
 * it needs, then describes the save as ObjectSavedState records, mostly gathered in a LotObjects.
 * Records and live objects meet by id, so the objects have to be made before the restore runs. The
 * restore functions write into the VM, and the thread tests also read the counts and failures left
 * in a ResumeReport. Both fixtures open a new lot for each test, so VM state does not carry over
 * between tests.
 */
#include "vm/state/thread_restore.h"

#include "res/object_definition.h"
#include "res/warn_once.h"
#include "vm/primitives/timers.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

constexpr uint16_t kPersonType = 0x82;
constexpr uint16_t kWideTree = 0x1001;   // 3 arguments, 2 locals
constexpr uint16_t kLoadTree = 0x1002;   // OBJf entry 2: global 20 = global 20 * 10 + own id
constexpr uint16_t kFailingLoad = 0x1003;
constexpr uint16_t kInitTree = 0x1004;   // attribute 0 = 5
constexpr uint16_t kEmptyTree = 0x1005;
constexpr uint16_t kLoadingType = 0x84;  // Init, Main and the load tree
constexpr uint16_t kBrokenLoadType = 0x85;

// Sleeps a tick, twice, and again: Sleep waits while its parameter counts down.
BhavAssembler idle(const char* name) {
    // The last node leads back to node 0 on both exits, so the tree never returns by itself and a
    // thread running it keeps its frame. Its five nodes are 0 to 4, which makes 4 the last node a
    // saved frame of Main may name.
    return BhavAssembler(name)
        .expression(Operand::param(0), op::Assign, Operand::literal(1))
        .instruction(0)
        .expression(Operand::param(0), op::Assign, Operand::literal(1))
        .instruction(0, {}, Target::node(0), Target::node(0));
}

// A codeOwner of 0 stands for the object that owns the thread; another value names the object
// whose code the frame runs, and that object must exist when the stack is restored.
SavedFrame frame(uint16_t tree, uint16_t node, int16_t codeOwner = 0) {
    SavedFrame f;
    f.treeId = tree;
    f.node = node;
    f.codeOwner = codeOwner;
    return f;
}

ObjectSavedState stateOf(int16_t id, std::vector<SavedFrame> frames = {}) {
    ObjectSavedState s;
    s.id = id;
    s.frames = std::move(frames);
    return s;
}

// The person part is applied only while hasPersonPart is set; a test clears it to show that the
// live person then keeps its values.
ObjectSavedState personStateOf(int16_t id, std::vector<SavedFrame> frames = {}) {
    ObjectSavedState s = stateOf(id, std::move(frames));
    s.kind = 2;
    s.isPerson = true;
    s.hasPersonPart = true;
    return s;
}

// Shared lot for the thread and object state tests. Object types differ in which functions they
// have, so a test picks the behaviour it needs by the type it passes to make().
class ThreadRestore : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(idle("Main"));
        lot.tree(kLotGroup, kWideTree, idle("wide").arguments(3).locals(2));
        lot.tree(kLotGroup, kLoadTree,
                 BhavAssembler("load")
                     .expression(Operand::global(20), op::Multiply, Operand::literal(10))
                     .expression(Operand::global(20), op::Add, Operand::objectData(data::ObjectId), Target::returnTrue(),
                                 Target::returnTrue()));
        // Both exits lead to the error target, so a run of this tree fails whatever its
        // instruction returns.
        lot.tree(kLotGroup, kFailingLoad, BhavAssembler("fails").instruction(2, {}, Target::error(), Target::error()));
        lot.tree(kLotGroup, kInitTree,
                 BhavAssembler("init").expression(Operand::attribute(0), op::Assign, Operand::literal(5),
                                                  Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kPersonType, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        // The function list is positional: init, main, then load. A 0 leaves a function out, as
        // the broken type does for its init, and a shorter list has no load function.
        lot.functions(kLotGroup, kPersonType, {kInitTree, kMainTree});
        lot.objd(kLotGroup, kLoadingType, ObjdBuilder().name("loading").wordCount(64));
        lot.functions(kLotGroup, kLoadingType, {kInitTree, kMainTree, kLoadTree});
        lot.objd(kLotGroup, kBrokenLoadType, ObjdBuilder().name("broken").wordCount(64));
        lot.functions(kLotGroup, kBrokenLoadType, {0, kMainTree, kFailingLoad});
        l = lot.open();
        // Put straight into the library once the lot is open: a tree without instructions. The
        // restore is expected to treat it like a missing tree, since no node in it could be
        // resumed.
        l.library->putTree(kLotGroup, kEmptyTree, Behavior{});
    }
    VM& vm() { return *l.vm; }
    Object& make(int16_t id, uint16_t type = kObjectType) { return vm().createObject(kLotGroup, type, id); }
    // The saved lot of the states, each listed in the module in the order given.
    static LotObjects savedLot(std::vector<ObjectSavedState> states) {
        // The pairs keep the order given by the caller while the objects end up sorted by id, so
        // the two lists may differ in order. The ids have to be read before the states are moved
        // away. Sorting also lets a test reach object 1 as objects[0] afterwards.
        LotObjects saved;
        for (const ObjectSavedState& s : states) saved.pairs.push_back({static_cast<uint32_t>(s.id), 0});
        saved.objects = std::move(states);
        std::sort(saved.objects.begin(), saved.objects.end(),
                  [](const ObjectSavedState& a, const ObjectSavedState& b) { return a.id < b.id; });
        return saved;
    }
    ResumeReport restore(const LotObjects& saved) {
        ResumeReport report;
        restoreThreads(report, vm(), saved);
        return report;
    }
    // A fresh main thread: one frame of Main at its first node.
    bool hasFreshMain(int16_t id) {
        // Checking the frame count as well as tree and node tells a new thread from a restored one
        // whose bottom frame happens to be Main at node 0.
        const Thread* t = vm().mainThread(id);
        return t && t->frames.size() == 1 && t->frames[0].treeId == kMainTree && t->frames[0].instructionIndex == 0;
    }

    LotVm l;
};

TEST_F(ThreadRestore, ASavedStackResumesFrameByFrame) {
    make(1);
    make(2);
    SavedFrame bottom = frame(kMainTree, 2);
    bottom.stackObject = 2;
    // The saved word is unsigned and is read back as a signed number: 0xFFFFFFFE becomes an
    // instructionState of -2.
    bottom.frameWord = 0xFFFFFFFE;
    SavedFrame middle = frame(kWideTree, 1, 2);  // the code of object 2
    // Fewer parameters than the tree's three, so the restore has to pad with zeros; the next frame
    // saves five, more than tree or minimum asks for, and must keep them.
    middle.params = {7, 8};
    middle.locals = {1, 2, 3};
    SavedFrame top = frame(kWideTree, 3);  // its own code
    top.params = {1, 2, 3, 4, 5};
    ObjectSavedState state = stateOf(1, {bottom, middle, top});
    // The last temp goes through the same change of sign: 0xFFFF comes back as -1.
    state.temps = {1, 2, 3, 4, 5, 6, 7, 0xFFFF};
    // Taken before the restore because serials are not saved: the rebuilt thread takes the next
    // one and moves the VM's counter along with it.
    const uint64_t serialBefore = vm().threadSerial;

    const ResumeReport report = restore(savedLot({state}));
    EXPECT_EQ(report.resumed, 1u);
    EXPECT_TRUE(report.failures.empty());
    const Thread* t = vm().mainThread(1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->serial, serialBefore + 1);
    EXPECT_EQ(vm().threadSerial, t->serial);
    EXPECT_EQ(t->temps, (std::array<int16_t, 8>{1, 2, 3, 4, 5, 6, 7, -1}));
    ASSERT_EQ(t->frames.size(), 3u);
    EXPECT_EQ(t->frames[0].instructionIndex, 2);
    EXPECT_EQ(t->frames[0].stackObject, 2);
    EXPECT_EQ(t->frames[0].instructionState, -2);
    // The bottom frame saved no parameters and still gets the minimum of four, filled with zeros.
    EXPECT_EQ(t->frames[0].params, (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(t->frames[1].codeOwner, 2);
    EXPECT_EQ(t->frames[1].params, (std::vector<int16_t>{7, 8, 0, 0}));  // the tree's 3, then at least 4
    EXPECT_EQ(t->frames[1].locals, (std::vector<int16_t>{1, 2, 3}));     // longer than the tree's 2: kept
    EXPECT_EQ(t->frames[2].codeOwner, 1);
    EXPECT_EQ(t->frames[2].params.size(), 5u);
    EXPECT_EQ(t->frames[2].locals, (std::vector<int16_t>{0, 0}));
    // The frame must point at the library's own tree object, not at a copy, so the pointers
    // themselves are compared.
    EXPECT_EQ(t->frames[2].tree, l.library->tree(kLotGroup, kWideTree));
}

TEST_F(ThreadRestore, AStackThatNoLongerFitsIsDroppedForAFreshMain) {
    struct Case {
        std::vector<SavedFrame> frames;
        const char* failure;  // null: resumes
    };
    // Read from the library so the boundary cases follow the tree: a node equal to the length is
    // refused, and length - 1 is the last one that resumes.
    const uint16_t mainLength = static_cast<uint16_t>(l.library->tree(kLotGroup, kMainTree)->instructions.size());
    const std::vector<Case> cases = {
        {{}, "no saved tree stack"},
        {{frame(kMainTree, 0), frame(kMainTree, 0, 99)}, "a frame runs the code of a missing object"},
        {{frame(0x1555, 0)}, "a frame's tree is missing"},
        {{frame(kEmptyTree, 0)}, "a frame's tree is missing"},
        {{frame(0x20, 0)}, "a frame's tree is missing"},  // a primitive's number
        {{frame(kMainTree, mainLength)}, "a frame's node is past its tree"},
        {{frame(kMainTree, mainLength - 1)}, nullptr},
        // Only the first failing frame is reported.
        {{frame(kMainTree, 0), frame(kMainTree, 9), frame(0x1555, 0)}, "a frame's node is past its tree"},
        {std::vector<SavedFrame>(1000, frame(kMainTree, 1)), nullptr},
        {std::vector<SavedFrame>(1001, frame(kMainTree, 1)), "the saved tree stack is too deep"},
        {[] {
             // With 1001 frames and a bad last one, the missing tree is reported instead of the
             // depth. Frames are therefore checked before the depth limit, and the order of these
             // checks decides which reason the report holds.
             std::vector<SavedFrame> deep(1001, frame(kMainTree, 1));
             deep.back() = frame(0x1555, 0);
             return deep;
         }(),
         "a frame's tree is missing"},
    };
    // Each case gets its own object, with id = case index + 1, so a single restore covers the
    // whole table and also shows that a bad stack does not disturb the others. Ids run from 1 to
    // 11, which leaves 99 free as the missing code owner.
    std::vector<ObjectSavedState> states;
    std::map<std::string, uint64_t> failures;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto id = static_cast<int16_t>(i + 1);
        make(id);
        states.push_back(stateOf(id, cases[i].frames));
        // Failures are counted by reason. The missing tree comes up four times: the unknown
        // number, the empty tree, the primitive's number and the deep stack with a bad end.
        if (cases[i].failure) ++failures[cases[i].failure];
    }
    const ResumeReport report = restore(savedLot(states));
    EXPECT_EQ(report.failures, failures);
    // Two of the eleven cases have no failure: the last valid node and the 1000 frames. The other
    // nine objects must each get a fresh main thread, so a failed restore never leaves an object
    // without one.
    EXPECT_EQ(report.resumed, 2u);
    EXPECT_EQ(report.freshMains, cases.size() - 2);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto id = static_cast<int16_t>(i + 1);
        const Thread* t = vm().mainThread(id);
        ASSERT_TRUE(t) << i;
        if (cases[i].failure) {
            EXPECT_TRUE(hasFreshMain(id)) << i;
        } else {
            EXPECT_EQ(t->frames.size(), cases[i].frames.size()) << i;
        }
    }
    // A restored stack of 1000 frames may still grow to the live limit of 1001.
    Thread& deep = *vm().mainThread(9);
    // Object 9 is the ninth case, the one with 1000 frames. This call pushes frame 1001, which
    // reaches kMaxFrames exactly. A change to the order of the cases has to change this id too.
    vm().callTree(deep, 9, kMainTree, {});
    EXPECT_EQ(deep.frames.size(), kMaxFrames);
}

TEST_F(ThreadRestore, UseLinksFollowTheRebuiltThreadOrAreGivenBack) {
    make(1, kPersonType);
    make(2, kPersonType);
    make(3);
    ObjectSavedState resumed = personStateOf(1, {frame(kMainTree, 0), frame(kMainTree, 1)});
    // Read as object 3, frame depth 2, flag 1. Depth 2 is the upper of the two saved frames, so
    // the link should last until that frame is popped.
    resumed.useLinks = {{3, 2, 1}};
    // The two shorts land crosswise to what their letters suggest: A becomes nestedUseMark and B
    // becomes useMark. Different values make a swap show up.
    resumed.personShortA = 7;
    resumed.personShortB = 9;
    ObjectSavedState dropped = personStateOf(2, {frame(0x1555, 0)});
    dropped.useLinks = {{3, 1, 0}, {44, 1, 0}};  // a link to a missing object is only dropped
    ObjectSavedState chair = stateOf(3, {frame(kMainTree, 0)});
    // stateOf leaves the object data empty, so it must be given a size before a word in it can be
    // set.
    chair.objectData.assign(88, 0);
    chair.objectData[data::InUseCount] = 2;  // one link of each person

    const ResumeReport report = restore(savedLot({resumed, dropped, chair}));
    // Object state is applied to all three, including the person whose stack was refused; a
    // dropped thread costs the object its call stack but not its data.
    EXPECT_EQ(report.objectsWithStateApplied, 3u);
    const PersonRecord& person = vm().objectById(1)->personData();
    ASSERT_EQ(person.useLinks.size(), 1u);
    EXPECT_EQ(person.useLinks[0].object, 3);
    EXPECT_EQ(person.useLinks[0].frameDepth, 2);
    EXPECT_EQ(person.useLinks[0].flag, 1u);
    // The saved link carries no serial, so the rebuilt one must take that of the new thread.
    EXPECT_EQ(person.useLinks[0].threadSerial, vm().mainThread(1)->serial);
    EXPECT_EQ(person.useMark, 9);
    EXPECT_EQ(person.nestedUseMark, 7);
    EXPECT_TRUE(vm().objectById(2)->personData().useLinks.empty());
    // Saved as 2, one for each person. The refused stack gives its use back, 2 - 1 = 1, while the
    // resumed person still holds the other. Without this the chair would stay in use with nobody
    // to release it.
    EXPECT_EQ(vm().objectById(3)->data[data::InUseCount], 1);
    // The rebuilt link ends with the frame that made it.
    vm().popFramesTo(*vm().mainThread(1), 1);
    // Popping down to one frame removes depth 2, and the link made there goes with it: 1 - 1 = 0.
    EXPECT_EQ(vm().objectById(3)->data[data::InUseCount], 0);
}

TEST_F(ThreadRestore, ObjectStateCopiesDataTimersAndThePersonPart) {
    Object& object = make(1);
    Object& person = make(2, kPersonType);
    ObjectSavedState saved = stateOf(1);
    // A fill value other than zero lets a single word, such as word 40 below, prove that the data
    // was copied.
    saved.objectData.assign(113, 3);
    saved.objectData[data::Container] = 2;
    saved.attributes = {4, 5, 6, 7, 8, 9, 10, 11, 12};  // one more than the definition's 8
    saved.arrays = {{1, 2}, {3}};
    // Runs parallel to the arrays: entry 0 is the iterator of array 0, so {1, 2} comes back with
    // its iterator at 1.
    saved.arrayWords = {1, 0};
    saved.tokenWords = {1, 0x2233, 4, 0x5566};
    saved.tokenShort = 0x77;
    saved.tokenList = {8, 9};
    SavedTimer timer;
    // The numbered timer fields map by position: word 1 to id, word 2 to tree, the short to
    // creator, word 3 to remaining and word 4 to interval. Distinct values expose a mix-up.
    timer.timerWord1 = 12;
    timer.timerWord2 = 0x1000;
    timer.timerShort = 2;
    timer.timerWord3 = 30;
    timer.timerWord4 = 60;
    timer.timerWord5 = kTimerRepeats;
    timer.timerShorts = {1, 2, 3, 4, 5, 6, 7, 8};
    saved.timers = {timer};
    applyObjectState(vm(), object, saved);
    EXPECT_EQ(object.data[40], 3);
    EXPECT_EQ(object.attributes.size(), 9u);
    EXPECT_EQ(object.attributes[8], 12);
    ASSERT_GE(object.arrays.size(), 2u);
    EXPECT_EQ(object.arrays[0].words, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(object.arrays[0].iterator, 1);
    EXPECT_EQ(object.token.word1, 0x2233);
    EXPECT_EQ(object.token.word3, 0x5566);
    EXPECT_EQ(object.token.properties, (std::vector<int16_t>{8, 9}));
    ASSERT_EQ(object.timers.size(), 1u);
    EXPECT_EQ(object.timers[0].id, 12);
    EXPECT_EQ(object.timers[0].tree, 0x1000);
    EXPECT_EQ(object.timers[0].creator, 2);
    EXPECT_EQ(object.timers[0].remaining, 30u);
    EXPECT_EQ(object.timers[0].interval, 60u);
    // Applying the state must also enter the object in the VM's own sets: it now has a timer, lies
    // in container 2 and has changed. The object's fields alone would not show whether that
    // happened.
    EXPECT_TRUE(vm().timerObjects.contains(1));
    EXPECT_TRUE(vm().containedObjects.contains(1));
    EXPECT_TRUE(vm().changedObjects.contains(1));

    ObjectSavedState tavi = personStateOf(2);
    tavi.personData.assign(204, 0);
    tavi.personData[person::FamilyId] = 17;
    for (size_t m = 0; m < 16; ++m) {
        // The two motive lists get different values for each index, so neither a shifted index nor
        // a swap of the lists can pass.
        tavi.motives[m] = static_cast<float>(m) + 0.5f;
        tavi.secondMotives[m] = -static_cast<float>(m);
    }
    tavi.motives[1] = -2.5f;
    // Entry indexes run from 0 to 15. Of these four, 3 and 15 are kept in their saved order, and
    // the ones just outside the range at either end are dropped.
    tavi.personTriples = {{3, 1.5f, 2.5f}, {16, 0, 0}, {-1, 0, 0}, {15, 4, 5}};
    applyObjectState(vm(), person, tavi);
    const PersonRecord& record = person.personData();
    EXPECT_EQ(record.data[person::FamilyId], 17);
    EXPECT_EQ(record.motives[0], 1);   // 0.5 rounds away from zero
    EXPECT_EQ(record.motives[1], -3);
    // The whole number in the record is rounded to -3, but the fraction is kept beside it and this
    // read still gives -2.5.
    EXPECT_FLOAT_EQ(person.motiveAsFloat(1), -2.5f);
    EXPECT_FLOAT_EQ(record.motiveShadow.settled[5], -5.0f);
    ASSERT_EQ(record.entries.size(), 2u);  // indexes 16 and -1 are no entries
    EXPECT_EQ(record.entries[0].index, 3);
    EXPECT_FLOAT_EQ(record.entries[0].second, 2.5f);
    EXPECT_EQ(record.entries[1].index, 15);

    // Without its person part nothing of the person is taken.
    ObjectSavedState unread = personStateOf(2);
    unread.hasPersonPart = false;
    applyObjectState(vm(), person, unread);
    // These are the values from the previous call; the empty person data in this state must not
    // overwrite them.
    EXPECT_EQ(person.personData().data[person::FamilyId], 17);
    EXPECT_EQ(person.personData().motives[1], -3);
}

TEST(ApplyLotState, TheClockFollowsTheSavedGlobalsWithinRange) {
    struct Case {
        const char* label;
        size_t count;
        // The indexes used here are hour 0, day 1, minute 5, seconds 6, month 7 and year 8. The
        // clock needs nine globals to reach the year, so a save with eight leaves it at its
        // starting values.
        std::map<size_t, int16_t> globals;
        int hour, minute, tick, day, month, year;
    };
    // A tick covers two seconds, so second 30 gives tick 15 and second 90 stops at 29. Hour 30
    // becomes 23, minute -5 becomes 0 and month 13 becomes 12. The year has no such range: -7 is
    // kept.
    const Case cases[] = {
        {"8 globals change nothing", 8, {{0, 14}, {5, 30}}, 8, 0, 0, 1, 1, 1},
        {"in range", 9, {{0, 14}, {5, 30}, {6, 30}, {1, 12}, {7, 4}, {8, 3}}, 14, 30, 15, 12, 4, 3},
        {"hour 30, minute -5", 54, {{0, 30}, {5, -5}}, 23, 0, 0, 1, 1, 0},
        {"second 90, day -1, month 13", 54, {{6, 90}, {1, -1}, {7, 13}, {8, -7}}, 0, 0, 29, 1, 12, -7},
    };
    for (const Case& c : cases) {
        LotVm l = TestLot().open();
        LotObjects saved;
        // Globals a case does not name stay 0. That is below the range of day and month, which is
        // why the third case expects 1 for both.
        saved.globals.assign(c.count, 0);
        for (const auto& [i, v] : c.globals) saved.globals[i] = static_cast<uint16_t>(v);
        applyLotState(*l.vm, saved);
        const Clock& clock = l.vm->clock;
        EXPECT_EQ(clock.hour, c.hour) << c.label;
        EXPECT_EQ(clock.minute, c.minute) << c.label;
        EXPECT_EQ(clock.tick, c.tick) << c.label;
        EXPECT_EQ(clock.day, c.day) << c.label;
        EXPECT_EQ(clock.month, c.month) << c.label;
        EXPECT_EQ(clock.year, c.year) << c.label;
        if (c.count >= 9) {
            // The corrected hour must also be in the globals, not just in the clock: a saved 30
            // has to read 23 in both places. The case with eight globals is left out because no
            // clock is taken from it.
            EXPECT_EQ(l.vm->globals[global::Hour], c.hour) << c.label;
        }
    }

    LotVm l = TestLot().open();
    LotObjects saved;
    saved.globals.assign(60, 0);
    // Each word past the clock's holds its own index, so one look at global 53 shows both that it
    // was copied and that it landed in the right place.
    for (size_t i = 9; i < 60; ++i) saved.globals[i] = static_cast<uint16_t>(i);
    saved.simulatorRead = true;
    saved.tickCount = 0xFFFFFFFF;  // negative: none
    saved.lotValue = 1500;
    saved.furnishingsValue = 900;
    saved.fixturesValue = 600;
    // A value other than zero beforehand shows that a negative saved count resets the ticks
    // instead of leaving them alone.
    l.vm->clock.completedTicks = 77;
    applyLotState(*l.vm, saved);
    EXPECT_EQ(l.vm->globals[53], 53);
    EXPECT_EQ(l.vm->clock.completedTicks, 0u);
    EXPECT_EQ(l.vm->lotValues.first, 1500);
    // The saved fixtures value is what the VM calls architecture; 600 and 900 differ so that a
    // swap would be noticed.
    EXPECT_EQ(l.vm->lotValues.architecture, 600);
    EXPECT_EQ(l.vm->lotValues.furnishings, 900);
    EXPECT_TRUE(l.vm->lotValues.counted);
    saved.tickCount = 4321;
    applyLotState(*l.vm, saved);
    EXPECT_EQ(l.vm->clock.completedTicks, 4321u);
}

TEST_F(ThreadRestore, EffectsTakeTheirIndexFromTheEffectsTablesAndStopAt64) {
    TestLot lot = lotWithMain(idle("Main"));
    lot.strings(kLotGroup, 0x8F, test::StringTableBuilder().add("smoke").add("sparkle"));
    lot.strings(kGlobalGroup, 0x8F, test::StringTableBuilder().add("a").add("b").add("glow"));
    // Replaces the lot opened by SetUp with one that has effect tables. It has to come before
    // make(), since objects belong to the VM of the lot that is open at that time.
    l = lot.open();
    Object& object = make(1);
    ObjectSavedState saved = stateOf(1);
    // "sparkle" is entry 1 of the lot's table. "glow" is not there and is found as entry 2 of the
    // global table. "nowhere" is in neither, so it keeps its name with index -1. The entry without
    // a name is skipped.
    saved.namedValues = {{"sparkle", "blue", {}}, {"", "skipped", {}}, {"glow", "", {}}, {"nowhere", "x", {}}};
    vm().effectSerial = 10;
    restoreEffects(vm(), object, saved);
    ASSERT_EQ(object.effects.size(), 3u);
    EXPECT_EQ(object.effects[0].effectId, 1);
    EXPECT_EQ(object.effects[0].iconName, "blue");
    EXPECT_EQ(object.effects[0].serial, 11);
    EXPECT_EQ(object.effects[1].effectId, 2);  // the global table's
    EXPECT_EQ(object.effects[2].effectId, -1);
    EXPECT_EQ(object.effects[2].name, "nowhere");
    // Serials count up from 10, and the skipped entry uses none: the three effects get 11, 12 and
    // 13.
    EXPECT_EQ(object.effects[2].serial, 13);

    // One place is left below the limit, so the first saved effect fits and the rest are dropped.
    // The call after that finds the list full and adds nothing.
    object.effects.resize(63);
    restoreEffects(vm(), object, saved);
    EXPECT_EQ(object.effects.size(), 64u);
    EXPECT_EQ(object.effects.back().name, "sparkle");
    restoreEffects(vm(), object, saved);
    EXPECT_EQ(object.effects.size(), 64u);
}

TEST_F(ThreadRestore, LoadRunsGoContainersFirstAndKeepTheirFailures) {
    // Object 1 lies inside object 2, so running in the order of ids or of the module list would be
    // wrong; the container has to run first.
    make(1, kLoadingType).data[data::Container] = 2;
    make(2, kLoadingType);
    make(3, kBrokenLoadType);
    make(4);  // no load function
    const LotObjects saved = savedLot({stateOf(1, {frame(kMainTree, 0)}), stateOf(2, {frame(kMainTree, 0)}),
                                       stateOf(3, {frame(kMainTree, 0)}), stateOf(4, {frame(kMainTree, 0)})});
    // The saved object data puts 1 into 2 again.
    LotObjects withData = saved;
    withData.objects[0].objectData.assign(88, 0);
    withData.objects[0].objectData[data::Container] = 2;
    // The load tree adds this word to global 20, so the zero-filled data has to carry the id
    // again.
    withData.objects[0].objectData[data::ObjectId] = 1;
    withData.objects[1].objectData.assign(88, 0);
    withData.objects[1].objectData[data::ObjectId] = 2;
    const ResumeReport report = restore(withData);
    // Three objects have a load function. The failing one counts as a run as well and is also
    // listed among the failures.
    EXPECT_EQ(report.loadRuns, 3u);
    // The load tree writes the order of the runs as decimal digits: 0 * 10 + 2 = 2, then 2 * 10 +
    // 1 = 21. The opposite order would give 12.
    EXPECT_EQ(vm().globals[20], 21);  // 2 before 1
    ASSERT_EQ(report.failedLoadRuns.size(), 1u);
    EXPECT_EQ(report.failedLoadRuns[0].objectId, 3);

    vm().loadFunctionsOnResume = false;
    EXPECT_EQ(restore(withData).loadRuns, 0u);
}

TEST_F(ThreadRestore, AnimationsOfExcludedIdClassesAreNotStartedAgain) {
    make(1, kPersonType);
    ObjectSavedState tavi = personStateOf(1, {frame(kMainTree, 0)});
    // The four requests differ only in their id, chiefly in its high bits, so the id alone decides
    // which two are started again.
    for (const uint32_t id : {0x00000011u, 0x40000002u, 0xA0000003u, 0x60000004u}) {
        ChoreoRequestRecord request;
        request.kind = 1;
        request.requestId = id;
        request.animName = "a-walk";
        tavi.choreographyRequests.push_back(request);
    }
    LotObjects saved = savedLot({tavi});
    saved.maxRequestCounter = 42;
    vm().animationSerial = 50;
    // The serial is raised to the saved counter when it is lower and otherwise kept: 50 stays 50
    // against 42, while 3 becomes 42. Starting the two animations again does not move it either.
    EXPECT_EQ(restore(saved).animationsRestarted, 2u);
    EXPECT_EQ(vm().animationSerial, 50u);  // never lowered
    vm().animationSerial = 3;
    restore(saved);
    EXPECT_EQ(vm().animationSerial, 42u);
}

TEST_F(ThreadRestore, FreshModeRunsInitsAndStartsEveryMain) {
    make(1, kLoadingType).data[data::InUseCount] = 4;
    make(2, kPersonType);
    make(3);  // not in the saved state: left alone
    ObjectSavedState tavi = personStateOf(2, {frame(0x1555, 0)});
    tavi.motives[7] = 42.0f;
    // Node 3 would resume normally and the other stack names a missing tree. Fresh mode looks at
    // neither, so there is nothing resumed and no failure to report.
    LotObjects saved = savedLot({stateOf(1, {frame(kMainTree, 3)}), tavi});
    ResumeReport report;
    resumeSavedLot(report, vm(), saved, true);
    EXPECT_EQ(report.freshMains, 2u);
    EXPECT_EQ(report.resumed, 0u);
    EXPECT_TRUE(report.failures.empty());
    // The use count of 4 belonged to threads that are not brought back, so it has to return to 0.
    EXPECT_EQ(vm().objectById(1)->data[data::InUseCount], 0);
    EXPECT_EQ(vm().objectById(1)->attributes[0], 5);
    EXPECT_EQ(vm().objectById(2)->attributes[0], 5);
    EXPECT_EQ(vm().objectById(3)->attributes[0], 0);
    // Init ran for this person, yet the saved motive is there: fresh mode discards the stacks but
    // keeps the person's state.
    EXPECT_EQ(vm().objectById(2)->personData().motives[7], 42);
    EXPECT_TRUE(hasFreshMain(1));
    EXPECT_TRUE(hasFreshMain(2));
    EXPECT_FALSE(vm().mainThread(3));
    // Object 1 has a load function, but in this mode its init runs in place of it.
    EXPECT_EQ(report.loadRuns, 0u);
}

// Lot with three global kinds: a plain one, one with the catalog flag set, and one that cannot be
// made. The tests watch which objects loadGlobalObjects removes and which it makes.
class GlobalObjects : public ::testing::Test {
protected:
    static constexpr uint16_t kController = 0x90, kFlagged = 0x91, kPartless = 0x92;
    static constexpr uint32_t kControllerGuid = 0xC0000001, kFlaggedGuid = 0xC0000002, kPartlessGuid = 0xC0000003;

    void SetUp() override {
        TestLot lot = lotWithMain(idle("Main"));
        for (const auto& [instance, guid, flag] : {std::tuple{kController, kControllerGuid, 0},
                                                   std::tuple{kFlagged, kFlaggedGuid, 1}}) {
            lot.objd(kLotGroup, instance,
                     ObjdBuilder()
                         .name("global")
                         .wordCount(64)
                         .word(objd_word::Type, 7)
                         .word(objd_word::CategoryMask, 1)
                         .word(objd_word::CatalogFlag, static_cast<uint16_t>(flag))
                         .guid(guid));
            lot.functions(kLotGroup, instance, {0, kMainTree});
        }
        // A global kind whose master has no parts cannot be made.
        lot.objd(kLotGroup, kPartless,
                 ObjdBuilder()
                     .name("partless")
                     .wordCount(64)
                     .word(objd_word::Type, 7)
                     .word(objd_word::CategoryMask, 1)
                     .word(objd_word::MasterId, 0x30)
                     .word(objd_word::SubIndex, 0xFFFF)
                     .guid(kPartlessGuid));
        l = lot.open();
        // Stands in for the lifting service: it records the id, so a test can see which object was
        // chosen, and then really removes it, so that the VM's maps follow.
        l.vm->services.liftObject = [this](VM& vm, int16_t id) {
            lifted.push_back(id);
            vm.removeObject(id);
        };
        l.vm->services.createOffLot = [](VM& vm, uint32_t group, uint16_t instance) {
            Object& object = vm.instantiateObjd(group, instance);
            // Coordinates of -1 put the new object off the lot.
            object.x = object.y = -1;
            return object.id;
        };
    }

    LotVm l;
    std::vector<int16_t> lifted;
};

TEST_F(GlobalObjects, OneOfEachKindStaysAndMissingOnesAreMadeOffTheLot) {
    VM& vm = *l.vm;
    vm.createObject(kLotGroup, kController, 3);
    vm.createObject(kLotGroup, kController, 5);
    // The report is given once per process, so an earlier one would silence it here; the reset has
    // to come before the capture.
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadGlobalObjects(vm, false), 1u);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("global object"), std::string::npos);
    // Of the two controllers the one with the lower id stays and 5 is lifted. The flagged kind has
    // no object yet, so it is the one object made.
    EXPECT_EQ(lifted, (std::vector<int16_t>{5}));
    EXPECT_TRUE(vm.objectById(3));
    const std::vector<int16_t> made = vm.guidMap.at(kFlaggedGuid);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(vm.globalObjects.contains(made[0]));
    EXPECT_TRUE(vm.mainThread(made[0]));
    // createObject does not start a thread, and the object that was kept is not given one here;
    // the newly made one is.
    EXPECT_FALSE(vm.mainThread(3));  // kept as it is
}

TEST_F(GlobalObjects, FreshModeDropsTheFlaggedKindWithoutMakingIt) {
    VM& vm = *l.vm;
    vm.createObject(kLotGroup, kFlagged, 2);
    vm.createObject(kLotGroup, kController, 4);
    EXPECT_EQ(loadGlobalObjects(vm, true), 0u);
    // The catalog flag decides: the flagged object goes and is not made again, while controller 4
    // stays.
    EXPECT_EQ(lifted, (std::vector<int16_t>{2}));
    EXPECT_TRUE(vm.objectById(4));
    // No empty list may remain under the guid once its last object is gone, so the key itself is
    // checked.
    EXPECT_EQ(vm.guidMap.count(kFlaggedGuid), 0u);
}

}  // namespace
}  // namespace qvt::vm::testing
