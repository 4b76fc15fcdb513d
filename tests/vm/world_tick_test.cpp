// A small lot with a walk map, ticked: motives and motive 13, a timer whose tree
// broadcasts a message whose handler removes an object, and a destination swept once no
// queue names it.
#include "res/object_definition.h"
#include "vm/removal.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::OperandBytes;

constexpr uint16_t kTavi = 0x92;
constexpr uint16_t kClock = 0x93;   // sets a timer
constexpr uint16_t kVictim = 0x94;  // removes itself when told
constexpr uint16_t kDestination = 0x95;
constexpr uint16_t kTaviMain = 0x1001;
constexpr uint16_t kClockMain = 0x1002;
constexpr uint16_t kTimerTree = 0x1003;
constexpr uint16_t kHandler = 0x1004;
constexpr uint16_t kIdle = 0x1005;

// Sleeps a tick at a time for ever.
BhavAssembler& idleLoop(BhavAssembler& tree) {
    // Parameter 0 is the countdown that instruction 0 sleeps on, so each pass sets it to 1 again.
    // The trees that use this loop declare an argument to have that parameter.
    tree.label("top").expression(Operand::param(0), op::Assign, Operand::literal(1));
    tree.instruction(0, {}, Target::label("top"), Target::label("top"));
    return tree;
}

OperandBytes motiveChange() {
    OperandBytes b{};
    b[0] = 7;
    b[1] = 7;
    b[2] = 5;   // motive 5
    b[4] = 60;  // a unit an hour: 1/30 a tick
    b[6] = 100;
    return b;
}

OperandBytes timerCreate() {
    OperandBytes b{};
    b[0] = 3;  // every 3 ticks
    // The tree's id goes in low byte first: 0x1003 is stored as 0x03, then 0x10.
    b[3] = static_cast<uint8_t>(kTimerTree);
    b[4] = static_cast<uint8_t>(kTimerTree >> 8);
    b[6] = b[9] = b[12] = 7;
    return b;
}

OperandBytes broadcastToObjects() {
    OperandBytes b{};
    b[0] = 2;  // no filter
    // This leaves the Tavi out. Of the objects on the lot, only the victim is given a handler
    // below.
    b[3] = 6;  // non-persons
    b[9] = b[12] = b[15] = 7;
    return b;
}

TEST(WorldTick, MotivesTimersMessagesRemovalAndDestinationsOnALot) {
    TestLot lot;
    BhavAssembler taviMain("Tavi main");
    taviMain.arguments(1).instruction(29, motiveChange());
    idleLoop(taviMain);
    BhavAssembler clockMain("Clock main");
    clockMain.arguments(1).instruction(122, timerCreate());
    idleLoop(clockMain);
    BhavAssembler idle("Idle");
    idle.arguments(1);
    idleLoop(idle);
    lot.tree(kLotGroup, kTaviMain, taviMain)
        .tree(kLotGroup, kClockMain, clockMain)
        .tree(kLotGroup, kIdle, idle)
        .tree(kLotGroup, kTimerTree,
              BhavAssembler("Timer").instruction(119, broadcastToObjects(), Target::returnTrue(), Target::returnTrue()))
        .tree(kLotGroup, kHandler,
              BhavAssembler("Handler").arguments(6).instruction(18, {1, 0, 1}, Target::returnTrue(), Target::returnTrue()));
    lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
    // Entry 0, the Init, is left without a tree; entry 1 is the Main that startMainThread runs.
    lot.functions(kLotGroup, kTavi, {0, kTaviMain});
    lot.objectType(kLotGroup, kClock, 0x5001, kClockMain);
    lot.objectType(kLotGroup, kDestination, kDestinationGuid, kIdle);
    lot.objd(kLotGroup, kVictim, ObjdBuilder().name("victim").wordCount(64));
    Objf victim;
    victim.name = "victim";
    // Index 36 holds the message handler, so the table needs 37 entries; the broadcast finds the
    // victim's tree there.
    victim.entries.resize(37);
    victim.entries[1].functionTree = kIdle;
    victim.entries[36].functionTree = kHandler;
    lot.objf(kLotGroup, kVictim, victim);
    LotVm l = lot.open();
    VM& vm = *l.vm;

    vm.walkMap.emplace(10, 10, 1, 1);
    // Columns 0 to 4 become room 4. The Tavi at x 2.5 stands in it, the clock and the victim at x
    // 7.5 do not.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 10; ++y) vm.walkMap->setRoom({x, y, 1}, 4);
    }
    // The key is 65536 + 4, the 4 being the Tavi's room; its score is what motive 13 is checked
    // against at the end.
    vm.rooms.baseScores[65540] = {28, 0, 2, 46, 0, 4};  // 37.5
    vm.rooms.environmentReady = true;
    Object& tavi = vm.createObject(kLotGroup, kTavi);
    vm.placeObjectAt(tavi, 2.5f, 2.5f, 1);
    Object& clock = vm.createObject(kLotGroup, kClock);
    vm.placeObjectAt(clock, 7.5f, 2.5f, 1);
    // Only the id is kept, because the object is destroyed during the test and a reference to it
    // would dangle.
    const int16_t victimId = vm.createObject(kLotGroup, kVictim).id;
    vm.placeObjectAt(*vm.objectById(victimId), 7.5f, 5.5f, 1);
    for (const int16_t id : {tavi.id, clock.id, victimId}) vm.startMainThread(id);
    const int16_t destination = vm.createObjectAt(0, 4.5f, 8.5f, 1);
    ASSERT_NE(destination, 0);
    // This entry is all that keeps the destination alive: while a queue names it as target, the
    // sweep passes it over.
    InteractionEntry goHere;
    goHere.targetId = static_cast<uint16_t>(destination);
    tavi.personData().queue.push_back(goHere);

    // The clock's Main sets the timer in tick 1, so with a period of 3 it is not due until tick 4.
    for (int i = 0; i < 3; ++i) vm.tick();
    EXPECT_NE(vm.objectById(victimId), nullptr);
    vm.tick();  // the timer fires: its message has the victim remove itself after the tick
    EXPECT_EQ(vm.objectById(victimId), nullptr);
    EXPECT_EQ(vm.mainThread(victimId), nullptr);
    EXPECT_TRUE(vm.pendingRemoval.empty());
    EXPECT_NE(vm.objectById(destination), nullptr);

    // With the queue empty nothing names the destination any more, and the next tick sweeps it.
    tavi.personData().queue.clear();
    vm.tick();
    EXPECT_EQ(vm.objectById(destination), nullptr);

    // 3 + 1 + 1 + 56 ticks make the 61 checked below.
    for (int i = 0; i < 56; ++i) vm.tick();
    EXPECT_EQ(vm.clock.tickCount, 61u);
    // 60 changes of 1/30 add up to 2.0, far below the limit of 100.
    EXPECT_NEAR(tavi.motiveAsFloat(5), 2.0f, 1e-3);  // changes from the second tick on
    EXPECT_EQ(tavi.personData().motives[13], 38);
    // The idle loop neither ended nor failed in all those ticks.
    EXPECT_EQ(vm.mainThread(tavi.id)->state, ThreadState::Running);
    EXPECT_TRUE(vm.errorLog.empty());
}

}  // namespace
}  // namespace qvt::vm::testing
