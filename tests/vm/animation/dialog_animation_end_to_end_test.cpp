// A Tavi's main tree on a test lot asks a yes/no question, waits for the answer, plays an
// animation with two events, starts and stops an overlay, and registers a tutorial step.
#include "tests/vm/animation_rig.h"
#include "vm/animation/dialog.h"
#include "vm/animation/tutorial.h"

namespace qvt::vm::testing {
namespace {

// Instructions are numbered from 0 in the order added, expressions included: the question is 2 and
// the animation 4. The test waits on these numbers, so an instruction added before them shifts it.
BhavAssembler taviScript() {
    const Operands askYesNo = Operands().byte(2, 1).byte(3, 2).byte(4, 3).byte(5, 1);
    const Operands play = taviAnimation(0, 0x81).word(4, kEventTree);
    // On itself: object data 11 is the object's own id.
    const Operands overlay = Operands().word(0, 1).byte(2, 0x20).byte(3, 32).word(4, kEventTree).byte(6, 3).word(7, 11).byte(9, 0x81);
    const Operands stopAll = Operands().byte(2, 0x40).byte(3, 3).word(4, 11).byte(7, 1);
    const Operands step = Operands().byte(0, 4).word(1, 0).word(3, 1).byte(5, 0x05).word(8, kEventTree);
    BhavAssembler a("Main");
    a.locals(2);
    // $cash:0 in the question joins locals 0 and 1 into one amount: 123 * 10000 + 4567 = 1234567,
    // shown as 1.234.567.
    a.expression(Operand::local(0), op::Assign, Operand::literal(4567));
    a.expression(Operand::local(1), op::Assign, Operand::literal(123));
    // The second button leaves by the false exit, to the label; the true exit would end the run in
    // an error.
    a.instruction(36, askYesNo, Target::error(), Target::label("no"));
    a.label("no").expression(Operand::temp(0), op::Assign, Operand::literal(2));
    a.instruction(106, play, Target::next(), Target::error());
    a.expression(Operand::temp(1), op::Assign, Operand::literal(-1));
    // Temp 1 is -1, so the overlay would loop for ever; the next instruction stops it within the
    // same tick.
    a.instruction(107, overlay, Target::next(), Target::error());
    a.instruction(108, stopAll, Target::next(), Target::error());
    a.instruction(34, step, Target::next(), Target::error());
    a.expression(Operand::param(0), op::Assign, Operand::literal(30000));
    a.label("rest").instruction(0, Operands().word(0, 0), Target::label("rest"), Target::label("rest"));
    return a;
}

TestLot taviLot() {
    TestLot lot = lotWithMain(taviScript());
    lot.strings(kLotGroup, kDialogStrings,
                test::StringTableBuilder().add("Ol\xC3\xA1 $me, voc\xC3\xAA tem $cash:0").add("Sim").add("N\xC3\xA3o"));
    lot.strings(kLotGroup, 0x81, test::StringTableBuilder().add("a-wave").add("a-hold"));
    lot.strings(kGlobalGroup, 150, test::StringTableBuilder().add("0x11").add("0x22"));
    lot.animation(animationOf("a-wave", 1000, {{300, "event=1"}, {600, "event=2"}}));
    lot.animation(animationOf("a-hold", 500));
    return lot;
}

// The tick on which a main animation advancing by normal-speed steps passes `ms`.
uint64_t ticksToReach(float ms) {
    const auto step = static_cast<float>(1000.0 / 30.0);
    float time = 0;
    uint64_t ticks = 0;
    for (; time < ms; ++ticks) time += step;
    return ticks;
}

TEST(DialogAndAnimationEndToEnd, ATavisTreeAsksThenAnimates) {
    // The records outlive a single test, so they are cleared here and again at the end.
    resetUiEffectRecordsForTesting();
    AnimationRig rig(taviLot());
    VM& vm = rig.vm();
    Object& ana = rig.person();
    ana.person->data[person::NeighborId] = 5;
    vm.neighborhood.neighbors[5].firstName = "Ana";
    ASSERT_TRUE(vm.startMainThread(ana.id));

    vm.tick();
    ASSERT_EQ(vm.dialogs.open.count(ana.id), 1u);
    Dialog& question = vm.dialogs.open.at(ana.id);
    EXPECT_EQ(question.message, "Ol\xC3\xA1 Ana, voc\xC3\xAA tem 1.234.567");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Sim", "N\xC3\xA3o"}));
    // While the question is open the clock is held and the tree stays at instruction 2, however
    // often the vm ticks.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(vm.dialogHoldsClock());
        vm.tick();
        EXPECT_EQ(vm.mainThread(ana.id)->frames.back().instructionIndex, 2);
    }
    vm.dialogs.open.at(ana.id).result = 1;  // the window's answer: the second button
    vm.tick();
    // The answer lets the tree run on to the animation in that one tick, so later times are
    // counted from here.
    const uint64_t started = vm.clock.tickCount;
    EXPECT_FALSE(vm.dialogHoldsClock());
    EXPECT_TRUE(vm.dialogs.open.empty());
    EXPECT_EQ(vm.mainThread(ana.id)->temps[0], 2);
    EXPECT_EQ(ana.animation.main.name, "a-wave");

    while (vm.mainThread(ana.id)->frames.back().instructionIndex == 4) vm.tick();
    const uint64_t returned = vm.clock.tickCount;
    EXPECT_EQ(returned - started, 23u);  // 1000 ms less the blend-out of 233.3 ms
    // Ten ticks cover the 7 of the blend-out that remain after the return.
    for (int i = 0; i < 10; ++i) vm.tick();

    using Events = std::vector<std::pair<int16_t, uint64_t>>;
    Events codes;
    for (const LoggedEvent& e : rig.events) codes.emplace_back(e.code, e.tick - started);
    // Tick 23 brings the animation's return, 9997, and then the stopped overlay's -1, in the order
    // of the instructions. The closing pair waits for tick 30, when the blend-out is over.
    EXPECT_EQ(codes, (Events{{1, ticksToReach(300)}, {2, ticksToReach(600)}, {9997, 23}, {-1, 23}, {9998, 30}, {9999, 30}}));
    EXPECT_TRUE(ana.animation.finishing.empty());
    EXPECT_TRUE(ana.animation.slots.empty());
    EXPECT_EQ(ana.animation.stoppedSlots.size(), 1u);

    // The tutorial step the tree registered runs its tree when the interface event comes.
    rig.events.clear();
    TutorialController tutorial;
    // The indices 0 and 1 in the step's operands pick 0x11 and 0x22 from global list 150, and the
    // event has to carry that pair.
    EXPECT_TRUE(tutorial.onEvent(vm, 0x11, 0x22));
    EXPECT_EQ(tutorial.steps(), (std::vector<TutorialController::Pair>{{0x11, 0x22}}));
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].object, ana.id);
    EXPECT_EQ(uiEffectRecords().size(), 1u);
    resetUiEffectRecordsForTesting();
}

}  // namespace
}  // namespace qvt::vm::testing
