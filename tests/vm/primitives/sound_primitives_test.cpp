/*
 * Tests the primitives that start and stop sounds, and the lookup of an object's four sound names.
 * Most tests open a lot with three tables of sound names, run single instructions as small trees,
 * and compare the events in the VM's queue with a list of expected ones. The VM also remembers for
 * an object which looped sounds it has started, and this carries over from one run to the next in
 * the same lot, so the order of runs matters. Taking the events empties the queue but leaves the
 * remembered loops alone.
 */
#include <ostream>

#include "vm/primitives/sound_primitives.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm {

// Has to stand in the namespace of SoundEvent: comparing two vectors of events finds it by
// argument-dependent lookup, which would not look in the unnamed namespace below. Volumes are
// compared exactly, which works as long as the expected events use the same constant 1.0f.
bool operator==(const SoundEvent& a, const SoundEvent& b) {
    return a.kind == b.kind && a.objectId == b.objectId && a.name == b.name && a.looped == b.looped &&
           a.volume == b.volume && a.flags == b.flags;
}

// GoogleTest finds this by the same lookup and prints events with it when a comparison fails. The
// casts to int make the flags print as a number, where a uint8_t would print as a character.
void PrintTo(const SoundEvent& e, std::ostream* out) {
    *out << "{kind " << int(e.kind) << ", object " << e.objectId << ", \"" << e.name << "\", looped " << e.looped
         << ", volume " << e.volume << ", flags " << int(e.flags) << "}";
}

namespace testing {
namespace {

constexpr uint16_t kPlayStop = 23, kStopAll = 48;
constexpr uint16_t kSoundNames = 0x4132;
constexpr uint16_t kGlobalTree = 0x100;
constexpr uint8_t kLooped = 1, kStack = 2, kStop = 0x40;

// Looped is passed apart from the flags because a sound can also loop by its name: "hum_lp" is
// expected as looped with flags 0.
SoundEvent play(int16_t object, std::string name, bool looped, uint8_t flags) {
    return {SoundEvent::Play, object, std::move(name), looped, 1.0f, flags};
}
// A stop event has looped false even when the sound was looping.
SoundEvent stop(int16_t object, std::string name, uint8_t flags) {
    return {SoundEvent::Stop, object, std::move(name), false, 1.0f, flags};
}

// The id goes into bytes 0 and 1, the flags into byte 4, the operand's scope into byte 6 and its
// value into bytes 7 and 8, low byte first. Id 12345 is 0x3039 and is stored as 0x39, 0x30.
test::OperandBytes soundOperand(int16_t id, uint8_t flags, Operand fromOperand = {}) {
    auto raw = static_cast<uint16_t>(id);
    return {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8), 0, 0, flags, 0, fromOperand.scope,
            static_cast<uint8_t>(fromOperand.value), static_cast<uint8_t>(fromOperand.value >> 8)};
}

test::StringTableBuilder numbered(const std::string& prefix, int count) {
    test::StringTableBuilder table;
    for (int i = 0; i < count; ++i) table.add(prefix + std::to_string(i));
    return table;
}

uint32_t semiGlobalGroupNamed(const std::string& name) {
    // The library decides which group a name stands for, so a throwaway lot is opened just to ask
    // it. The real fixture needs the number earlier, while its strings are still being put in.
    LotVm probe = TestLot().glob(kLotGroup, 1, name).open();
    return probe.library->semiGlobalGroup(kLotGroup);
}

// A lot with the object type's sound names, the global ones ("g0" to "g2345") and the
// semi-global ones ("s0" to "s9"); trees are put in by each test.
struct SoundLot {
    LotVm lot;
    Object* self = nullptr;
    Object* other = nullptr;
    Thread thread;

    SoundLot() {
        BhavAssembler idle("Main");
        idle.instruction(10, {}, Target::returnTrue(), Target::returnTrue());
        TestLot fixture = lotWithMain(idle);
        fixture.glob(kLotGroup, 1, "sounds semi");
        // The order gives the sound numbers: 0 door_open, 1 hum_lp, 2 lp, 3 tick. Tests also rely
        // on there being no string 7.
        fixture.strings(kLotGroup, kSoundNames,
                        test::StringTableBuilder().add("door_open").add("hum_lp").add("lp").add("tick"));
        // 2346 names make 2345 the last position, the one that id 12345 reaches.
        fixture.strings(kGlobalGroup, kSoundNames, numbered("g", 2346));
        fixture.strings(semiGlobalGroupNamed("sounds semi"), kSoundNames, numbered("s", 10));
        lot = fixture.open();
        self = &lot.vm->createObject(kLotGroup, kObjectType);
        other = &lot.vm->createObject(kLotGroup, kObjectType);
    }
    VM& vm() { return *lot.vm; }

    // Runs one instruction of `opcode` in a private tree of the object, or in a global
    // tree when `global` is set.
    void run(uint16_t opcode, const test::OperandBytes& operand, int16_t stackObject = 0, bool global = false) {
        BhavAssembler tree("sound");
        // The two exits end the tree with different results, so the check of finalResult below
        // shows that the primitive itself returned true.
        tree.instruction(opcode, operand, Target::returnTrue(), Target::returnFalse());
        uint16_t id = global ? kGlobalTree : 0x1001;
        // Each call puts its tree under the same id as the last one of its kind, so one lot can
        // run any number of instructions in turn.
        lot.library->putTree(global ? kGlobalGroup : kLotGroup, id, tree.behavior());
        thread = vm().makeThread(self->id, id, {}, stackObject, 0);
        vm().runThread(thread, kInstructionBudget);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
        ASSERT_EQ(thread.finalResult, 1);
    }
    std::vector<SoundEvent> takeEvents() {
        std::vector<SoundEvent> events(vm().soundEvents.begin(), vm().soundEvents.end());
        vm().soundEvents.clear();
        return events;
    }
};

using Events = std::vector<SoundEvent>;

TEST(PlayStopSoundEvent, PlainSoundIsQueuedAndNotRemembered) {
    SoundLot s;
    s.run(kPlayStop, soundOperand(0, 0));
    s.run(kPlayStop, soundOperand(0, 0));
    EXPECT_EQ(s.takeEvents(), (Events{play(s.self->id, "door_open", false, 0), play(s.self->id, "door_open", false, 0)}));
    // Uses count, since operator[] would add an empty entry and change the state being checked.
    EXPECT_EQ(s.vm().loopedSounds.count(s.self->id), 0u);
}

TEST(PlayStopSoundEvent, LoopedSoundStartsOnceUntilStopped) {
    SoundLot s;
    int16_t me = s.self->id;
    s.run(kPlayStop, soundOperand(1, 0));  // "hum_lp" loops by its name
    s.run(kPlayStop, soundOperand(1, 0));
    EXPECT_EQ(s.takeEvents(), (Events{play(me, "hum_lp", true, 0)}));
    EXPECT_EQ(s.vm().loopedSounds[me], (std::set<std::string>{"hum_lp"}));

    // The stop takes "hum_lp" out of the remembered set; otherwise the play after it would be
    // dropped as a repeat.
    s.run(kPlayStop, soundOperand(1, kStop));
    s.run(kPlayStop, soundOperand(1, 0));
    EXPECT_EQ(s.takeEvents(), (Events{stop(me, "hum_lp", kStop), play(me, "hum_lp", true, 0)}));

    s.run(kPlayStop, soundOperand(3, kLooped));  // "tick" loops by its flag
    s.run(kPlayStop, soundOperand(2, 0));        // "lp" is too short to loop by its name
    EXPECT_EQ(s.takeEvents(), (Events{play(me, "tick", true, kLooped), play(me, "lp", false, 0)}));
    EXPECT_EQ(s.vm().loopedSounds[me], (std::set<std::string>{"hum_lp", "tick"}));
}

TEST(PlayStopSoundEvent, StopOfASoundNeverStartedIsQueued) {
    SoundLot s;
    s.run(kPlayStop, soundOperand(3, kStop));
    EXPECT_EQ(s.takeEvents(), (Events{stop(s.self->id, "tick", kStop)}));
    // The stop leaves an entry for the object although nothing was started. Only the entry is
    // checked here, not what it holds.
    EXPECT_EQ(s.vm().loopedSounds.count(s.self->id), 1u);
}

TEST(PlayStopSoundEvent, IdRangesNameTheOwnerGlobalAndSemiGlobalTables) {
    struct Case {
        int16_t id;
        Operand fromOperand;
        const char* name;
    } cases[] = {
        {3, {}, "tick"},
        {12345, {}, "g2345"},
        {10000, {}, "g0"},
        {20003, {}, "s3"},
        // Negative ids take the operand's value in the range they choose.
        {-1, Operand::literal(2), "lp"},
        {-9999, Operand::literal(1), "hum_lp"},
        {-10000, Operand::literal(2345), "g2345"},
        {-19999, Operand::literal(7), "g7"},
        {-20000, Operand::literal(9), "s9"},
        {-32768, Operand::literal(4), "s4"},
    };
    // From 0 the id is a position in the owner's table, from 10000 in the global one and from
    // 20000 in the semi-global one, less the start of the range: 12345 - 10000 = 2345. Negative
    // ids split at -10000 and -20000 and only choose the table.
    for (const Case& c : cases) {
        // A fresh lot for each case, so that no loop remembered from an earlier case can hold back
        // an event.
        SoundLot s;
        s.run(kPlayStop, soundOperand(c.id, 0, c.fromOperand));
        Events events = s.takeEvents();
        ASSERT_EQ(events.size(), 1u) << c.id;
        EXPECT_EQ(events[0].name, c.name) << c.id;
    }
}

TEST(PlayStopSoundEvent, FramesCodeGroupAnswersWhenTheOwnersTableHasNothing) {
    // The search goes on to the group of the running tree. That is the global group in the first
    // run and the object's own group, already searched, in the second.
    SoundLot s;
    // Run from a global tree: the owner's table has no string 7, the global one has.
    s.run(kPlayStop, soundOperand(7, 0), 0, true);
    EXPECT_EQ(s.takeEvents(), (Events{play(s.self->id, "g7", false, 0)}));
    // From a private tree there is no fallback with a string 7.
    s.run(kPlayStop, soundOperand(7, 0));
    // The instruction still returned true, as run checks: a sound without a name is no error.
    EXPECT_TRUE(s.takeEvents().empty());
}

TEST(PlayStopSoundEvent, NamesComeFromTheCodeOwnersGroup) {
    // The thread object's group names sound 0 "door_open"; the code owner's group "bell".
    constexpr uint32_t kOwnerGroup = 0x7F8E0003;
    BhavAssembler idle("Main");
    idle.instruction(10, {}, Target::returnTrue(), Target::returnTrue());
    TestLot fixture = lotWithMain(idle);
    fixture.strings(kLotGroup, kSoundNames, test::StringTableBuilder().add("door_open"));
    fixture.objectType(kOwnerGroup, 0x81, 0x5151, 0);
    fixture.strings(kOwnerGroup, kSoundNames, test::StringTableBuilder().add("bell"));
    BhavAssembler tree("sound");
    tree.instruction(kPlayStop, soundOperand(0, 0), Target::returnTrue(), Target::returnFalse());
    // The global group has no sound names in this lot, so "bell" can come only from the owner's
    // group.
    fixture.tree(kGlobalGroup, kGlobalTree, tree);
    LotVm lot = fixture.open();
    VM& vm = *lot.vm;
    int16_t me = vm.createObject(kLotGroup, kObjectType).id;
    int16_t owner = vm.createObject(kOwnerGroup, 0x81).id;
    // The last argument is the code owner. The thread still runs on the first object, so the event
    // carries that object's id with a name from the owner's group.
    Thread thread = vm.makeThread(me, kGlobalTree, {}, 0, owner);
    vm.runThread(thread, kInstructionBudget);
    ASSERT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
    EXPECT_EQ(std::vector<SoundEvent>(vm.soundEvents.begin(), vm.soundEvents.end()),
              (Events{play(me, "bell", false, 0)}));
}

TEST(PlayStopSoundEvent, UnnamedSoundsAreCountedAndQueueNothing) {
    SoundLot s;
    s.run(kPlayStop, soundOperand(50, 0));
    s.run(kPlayStop, soundOperand(50, 0));
    s.run(kPlayStop, soundOperand(22000, 0));
    // An operand value above 9999 names nothing whatever table would hold it.
    s.run(kPlayStop, soundOperand(-1, 0, Operand::literal(12000)));
    EXPECT_TRUE(s.takeEvents().empty());
    // The keys are full ids, 22000 and not position 2000. For id -1 the key is the operand's
    // value, 12000, which as a plain id would have found "g2000".
    EXPECT_EQ(s.vm().missingSoundCounts, (std::map<int32_t, uint64_t>{{50, 2}, {12000, 1}, {22000, 1}}));
}

TEST(PlayStopSoundEvent, StackObjectFlagChoosesTheEventsObject) {
    SoundLot s;
    int16_t me = s.self->id, other = s.other->id;
    s.run(kPlayStop, soundOperand(0, kStack), other);
    s.run(kPlayStop, soundOperand(0, kStack), 0);    // no stack object: the thread object
    s.run(kPlayStop, soundOperand(0, kStack), 999);  // a stack object that does not exist
    s.run(kPlayStop, soundOperand(0, 0xFF), other);  // 255 ignores the stack object bit
    // The events keep the operand's flags byte even where the thread object stands in. 0xFF
    // includes the stop bit, so the last event is a stop.
    EXPECT_EQ(s.takeEvents(), (Events{play(other, "door_open", false, kStack), play(me, "door_open", false, kStack),
                                      play(me, "door_open", false, kStack), stop(me, "door_open", 0xFF)}));
}

TEST(PlayStopSoundEvent, QueueKeepsTheNewest256) {
    // temp 0 counts 0 to 256; each round plays sound "g<temp 0>".
    BhavAssembler loop("sounds");
    loop.label("top").instruction(kPlayStop, soundOperand(-10000, 0, Operand::temp(0)));
    // Raises temp 0, then goes back while it is below 257. That makes 257 plays, one more than the
    // queue holds, so "g0" drops out.
    loop.expression(Operand::temp(0), op::IncrementLess, Operand::literal(257), Target::label("top"),
                    Target::returnTrue());
    SoundLot s;
    s.lot.library->putTree(kLotGroup, 0x1001, loop.behavior());
    Thread thread = s.vm().makeThread(s.self->id, 0x1001, {}, 0, 0);
    // The loop takes 2 x 257 = 514 instructions, which must fit into the budget for the thread to
    // finish in this one call.
    s.vm().runThread(thread, kInstructionBudget);
    ASSERT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
    ASSERT_EQ(s.vm().soundEvents.size(), kSoundEventLimit);
    EXPECT_EQ(s.vm().soundEvents.front().name, "g1");
    EXPECT_EQ(s.vm().soundEvents.back().name, "g256");
}

TEST(StopAllSounds, ForgetsTheObjectsLoopsAndQueuesOneEvent) {
    SoundLot s;
    int16_t me = s.self->id, other = s.other->id;
    s.run(kPlayStop, soundOperand(1, 0));
    s.run(kPlayStop, soundOperand(1, kStack), other);
    // Drops the two play events, so that the list compared below holds stop events only.
    s.takeEvents();

    s.run(kStopAll, {1, 0}, other);
    EXPECT_EQ(s.vm().loopedSounds.count(other), 0u);
    EXPECT_EQ(s.vm().loopedSounds.count(me), 1u);
    s.run(kStopAll, {0, 1}, 0);  // no stack object: the thread object
    // With a zero operand the thread object is chosen although a stack object is given. Its loops
    // are already gone, yet an event is queued again, hence "mine" twice.
    s.run(kStopAll, {0, 0}, other);
    EXPECT_EQ(s.vm().loopedSounds.count(me), 0u);
    SoundEvent all{SoundEvent::StopAll, other, "", false, 1.0f, 0};
    SoundEvent mine{SoundEvent::StopAll, me, "", false, 1.0f, 0};
    EXPECT_EQ(s.takeEvents(), (Events{all, mine, mine}));
    // Its looped sound can be started again.
    s.run(kPlayStop, soundOperand(1, 0));
    EXPECT_EQ(s.takeEvents(), (Events{play(me, "hum_lp", true, 0)}));
}

TEST(ObjectSoundNames, LeavesPlaceholderNamesAndMissingPositionsEmpty) {
    BhavAssembler idle("Main");
    idle.instruction(10, {}, Target::returnTrue(), Target::returnTrue());
    TestLot fixture = lotWithMain(idle);
    fixture.objectType(kLotGroup, 0x81, 0x5151, kMainTree);
    // Past the three English names, the Portuguese one is not taken.
    fixture.strings(kLotGroup, 0x94,
                    test::StringTableBuilder().add("walk").add("destination").add("source").add("andar", 35));
    // The second type starts with a placeholder and has five names. The blank keeps its position,
    // so "step" stays second, and the fifth name is past the end of the array.
    fixture.objectType(0x7F8E0002, 0x82, 0x5252, 0);
    fixture.strings(0x7F8E0002, 0x94,
                    test::StringTableBuilder().add("dest").add("step").add("run").add("jump").add("fifth"));
    LotVm lot = fixture.open();
    VM& vm = *lot.vm;
    EXPECT_EQ(objectSoundNames(vm, vm.createObject(kLotGroup, 0x81)),
              (std::array<std::string, 4>{"walk", "", "", ""}));
    EXPECT_EQ(objectSoundNames(vm, vm.createObject(0x7F8E0002, 0x82)),
              (std::array<std::string, 4>{"", "step", "run", "jump"}));
    // Without a table 0x94 the result is four empty names, not an error.
    TestLot bare = lotWithMain(idle);
    LotVm none = bare.open();
    EXPECT_EQ(objectSoundNames(*none.vm, none.vm->createObject(kLotGroup, kObjectType)),
              (std::array<std::string, 4>{}));
}

}  // namespace
}  // namespace testing
}  // namespace qvt::vm
