/*
 * Assembles small behavior trees, puts them in a test package, opens it and runs threads on the
 * resulting VM to pin down how the interpreter steps, calls, returns and fails. Most cases follow
 * one path: build the trees, create an object, make a thread on it, run it, then read the thread's
 * state, temps, frames and error text. Temps belong to the thread and are shared by its frames,
 * which is how a callee reports what it saw. Primitives and observers have to be registered on the
 * VM before the run that should meet them. Failures inside a tree are left on the thread as a
 * state and a text, so the tests read them there.
 */
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

// Bundles an opened lot with one object and one thread on it. The lot is opened first because the
// object and the thread both come from its VM, and the object pointer refers to something the VM
// holds. Each Running opens the fixture anew, so blocks that share a TestLot do not share VM state
// or primitives.
struct Running {
    LotVm lot;
    Object* object = nullptr;
    Thread thread;

    explicit Running(const TestLot& fixture, uint16_t tree = kMainTree) : lot(fixture.open()) {
        object = &lot.vm->createObject(kLotGroup, kObjectType);
        thread = lot.vm->makeThread(object->id, tree, {}, 0, 0);
    }
    VM& vm() { return *lot.vm; }
    void run(uint32_t budget = kInstructionBudget) { vm().runThread(thread, budget); }
};

TEST(Interpreter, TreeComputingWithExpressionOverAPackage) {
    // temp 0 = 1; loop: temp 1 += temp 0, temp 0 += 1, while temp 0 < 11; result in local 0.
    BhavAssembler main("Main");
    main.locals(1);
    main.expression(Operand::temp(0), op::Assign, Operand::literal(1));
    main.label("loop").expression(Operand::temp(1), op::Add, Operand::temp(0));
    // Adds 1 to temp 0 and then compares it with 11. The loop body therefore runs for 1 to 10, and
    // the tenth increment makes 11, which is not less, so control falls through with 1 + 2 + ... +
    // 10 = 55 in temp 1.
    main.expression(Operand::temp(0), op::IncrementLess, Operand::literal(11), Target::label("loop"), Target::next());
    main.expression(Operand::local(0), op::Assign, Operand::temp(1));
    main.expression(Operand::local(0), op::Equal, Operand::literal(55), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main));
    uint64_t observed = 0;
    // The observer is called once per executed instruction, so its count has to agree with the
    // thread's own counter.
    r.vm().instructionObserver = [&](Thread&, Frame&, const Behavior::Instruction&) { ++observed; };
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.finalResult, 1);
    EXPECT_EQ(r.thread.temps[1], 55);
    // One assignment, ten rounds of two instructions, then the copy to local 0 and the final
    // comparison: 23 in all.
    EXPECT_EQ(r.thread.instructionCount, 1 + 10 * 2 + 2u);
    EXPECT_EQ(observed, r.thread.instructionCount);
}

TEST(Interpreter, ImmediateReturnFinishesInOneInstruction) {
    BhavAssembler main("Main");
    // Temps of a new thread are zero, so the comparison holds and the true exit ends the thread.
    main.expression(Operand::temp(0), op::Equal, Operand::literal(0), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main));
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished);
    EXPECT_EQ(r.thread.finalResult, 1);
    EXPECT_EQ(r.thread.instructionCount, 1u);
    EXPECT_TRUE(r.thread.frames.empty());
}

TEST(Interpreter, EndlessRecursionOverflowsAtTheThousandAndSecondFrame) {
    BhavAssembler main("Main");
    // Both exits return true, but neither is reached: each call pushes another frame of the same
    // tree until the limit refuses one.
    main.call(kMainTree, {}, Target::returnTrue(), Target::returnTrue());
    Running r(lotWithMain(main));
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Error);
    EXPECT_EQ(firstLine(r.thread.errorText), "Stack overflow. (stack overflow: max stack depth exceeded)");
    // The refused call adds no frame, so the stack stays at the limit. With 8 frames named and 993
    // counted in the trace, that is 1001 frames.
    EXPECT_EQ(r.thread.frames.size(), kMaxFrames);
    // The trace names the 8 innermost frames and counts the rest.
    EXPECT_NE(r.thread.errorText.find("\n  at 0x7F8E0001/0x1000 \"Main\" #0"), std::string::npos);
    EXPECT_NE(r.thread.errorText.find("\n  ... 993 more frames"), std::string::npos);
}

TEST(Interpreter, LoopSpendsTheBudget) {
    BhavAssembler main("Main");
    // An addition leaves by its true exit, so the loop never ends by itself. The error exit would
    // show up as a different message.
    main.label("top").expression(Operand::temp(0), op::Add, Operand::literal(1), Target::label("top"), Target::error());
    Running r(lotWithMain(main));
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Error);
    EXPECT_EQ(firstLine(r.thread.errorText), "instruction budget exhausted (100000)");
    EXPECT_EQ(r.thread.instructionCount, 100000u);
    // The temp is a signed 16-bit word and wraps: 100000 - 2 * 65536 = -31072. The cast applies
    // the same wrap to the expected value.
    EXPECT_EQ(r.thread.temps[0], static_cast<int16_t>(100000));
}

TEST(Interpreter, CallsAndReturnsSpendTheBudgetOneInstructionEach) {
    constexpr uint16_t kSub = 0x1001;
    BhavAssembler main("Main");
    // Both exits lead back to the call, so the callee's result has no influence on the loop.
    main.label("top").call(kSub, {}, Target::label("top"), Target::label("top"));
    BhavAssembler sub("Sub");
    sub.expression(Operand::temp(0), op::Add, Operand::literal(1), Target::returnTrue(), Target::returnFalse());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, kSub, sub);
    // One round is two instructions, the call and the addition, and the return costs nothing
    // extra. A budget of 1000 ends after 500 additions with Main alone on the stack; 1001 pays for
    // one more call, whose callee is pushed but has not run.
    for (const uint32_t budget : {1000u, 1001u}) {
        Running r(lot);
        r.run(budget);
        EXPECT_EQ(firstLine(r.thread.errorText), "instruction budget exhausted (" + std::to_string(budget) + ")");
        EXPECT_EQ(r.thread.instructionCount, budget);
        EXPECT_EQ(r.thread.temps[0], static_cast<int16_t>(budget / 2));
        EXPECT_EQ(r.thread.frames.size(), 1 + budget % 2) << budget;  // the last call's frame is on
    }
}

TEST(Interpreter, YieldStopsAndRunsTheSameInstructionAgain) {
    BhavAssembler main("Main");
    main.expression(Operand::temp(0), op::Add, Operand::literal(1));
    main.instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main));
    int calls = 0;
    // The first two calls yield and the third succeeds, so three runs are needed to get past this
    // instruction.
    r.vm().registerPrimitive(kTestOpcode, [&](Context&) { return ++calls < 3 ? Exit::Yield : Exit::True; });
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Running);
    // A yield leaves the index on the yielding instruction, so the next run enters the handler
    // again and does not start the tree over.
    EXPECT_EQ(r.thread.frames.back().instructionIndex, 1);
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Running);
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished);
    EXPECT_EQ(calls, 3);
    // A value of 1 after three runs shows that the addition before the yielding instruction was
    // not repeated.
    EXPECT_EQ(r.thread.temps[0], 1);
    // The VM's serial rises once per run, and the thread keeps the serial of the run it last took
    // part in.
    EXPECT_EQ(r.lot.vm->runSerial, 3u);
    EXPECT_EQ(r.thread.lastRunSerial, 3u);
}

TEST(Interpreter, ExitTwoAndErrorBranchFail) {
    BhavAssembler main("Main");
    // The error target sits on the true exit, so a handler that succeeds still fails the thread.
    // The blocks below tell that apart from a handler that returns an error and one that throws.
    main.instruction(kTestOpcode, {}, Target::error(), Target::returnFalse());
    {
        Running r(lotWithMain(main));
        r.vm().registerPrimitive(kTestOpcode, [](Context&) { return Exit::True; });
        r.run();
        EXPECT_EQ(r.thread.errorText, "error branch taken\n  at 0x7F8E0001/0x1000 \"Main\" #0");
    }
    {
        Running r(lotWithMain(main));
        r.vm().registerPrimitive(kTestOpcode, [](Context&) { return Exit::Error; });
        r.run();
        EXPECT_EQ(firstLine(r.thread.errorText), "primitive prim_0x3C returned error");
    }
    {
        Running r(lotWithMain(main));
        // An exception leaving a handler must not leave runThread. It becomes the thread's error,
        // with the exception's message as the first line.
        r.vm().registerPrimitive(kTestOpcode, [](Context&) -> Exit { throw std::out_of_range("library failure"); });
        r.run();
        EXPECT_EQ(r.thread.state, ThreadState::Error);
        EXPECT_EQ(firstLine(r.thread.errorText), "library failure");
    }
}

TEST(Interpreter, TreeCallArguments) {
    // The callee copies its params 0..3 into temps 4..7 and returns false.
    BhavAssembler callee("Callee");
    callee.arguments(2);
    for (int i = 0; i < 4; ++i) callee.expression(Operand::temp(4 + i), op::Assign, Operand::param(i));
    // Temp 0 is 10 in each case that calls this tree, never -1, so the callee returns false and
    // the caller has to take its false exit.
    callee.expression(Operand::temp(0), op::Equal, Operand::literal(-1), Target::returnTrue(), Target::returnFalse());

    struct Case {
        const char* name;
        std::function<void(BhavAssembler&)> call;
        std::array<int16_t, 4> expected;
        size_t params;
    };
    // The callee declares two arguments but gets four words. Literal words are passed as they
    // stand up to the fourth, so the 5 is dropped. Operands are evaluated for the declared count:
    // temp 2 gives 30, the literal gives 77, the third operand is skipped and the rest is zero.
    const Case cases[] = {
        {"literal words", [](BhavAssembler& a) { a.call(0x1001, {7, -2, 9, 11, 5}, Target::returnTrue(), Target::label("f")); },
         {7, -2, 9, 11}, 4},
        {"temps", [](BhavAssembler& a) { a.callWithTemps(0x1001, Target::returnTrue(), Target::label("f")); },
         {10, 20, 30, 40}, 4},
        {"operands", [](BhavAssembler& a) {
             a.callWithOperands(0x1001, {Operand::temp(2), Operand::literal(77), Operand::literal(5)},
                                Target::returnTrue(), Target::label("f"));
         },
         {30, 77, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        BhavAssembler main("Main");
        main.expression(Operand::temp(0), op::Assign, Operand::literal(10));
        main.expression(Operand::temp(1), op::Assign, Operand::literal(20));
        main.expression(Operand::temp(2), op::Assign, Operand::literal(30));
        main.expression(Operand::temp(3), op::Assign, Operand::literal(40));
        c.call(main);
        // Returns false on both exits. A call that wrongly took its true exit would end the thread
        // with 1, which is what the check on finalResult detects.
        main.label("f").expression(Operand::temp(0), op::Equal, Operand::temp(0), Target::returnFalse(), Target::returnFalse());
        TestLot lot = lotWithMain(main);
        lot.tree(kLotGroup, 0x1001, callee);
        Running r(lot);
        size_t seenParams = 0;
        r.vm().instructionObserver = [&](Thread& thread, Frame& frame, const Behavior::Instruction&) {
            // Counting at the callee's first instruction reads the parameters as the call set them
            // up, before the callee has done anything.
            if (frame.treeId == 0x1001 && frame.instructionIndex == 0) seenParams = thread.frames.back().params.size();
        };
        r.run();
        EXPECT_EQ(r.thread.state, ThreadState::Finished) << c.name << ": " << r.thread.errorText;
        EXPECT_EQ(r.thread.finalResult, 0) << c.name;  // took the call's false branch
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.thread.temps[4 + i], c.expected[i]) << c.name << " " << i;
        EXPECT_EQ(seenParams, c.params) << c.name;
    }
}

TEST(Interpreter, TreeCallPassesBetweenFourAndEightWords) {
    // The callee records how many params it got and its params 0 and 5 in temps 5 to 7.
    struct Case {
        uint8_t calleeArguments;
        bool operands;
        size_t params;
        int16_t param0;
        int16_t param5;
    };
    // The declared count is clamped to between 4 and 8 for the words taken from the call, and a
    // larger count is filled up with zeros. With 10 declared, parameters 0 to 7 carry the literals
    // and 8 and 9 are zero, so parameter 5 is still 6.
    const Case cases[] = {
        {6, false, 6, 1, 6},    // six literal words
        {10, false, 10, 1, 6},  // eight words, then zeros up to the callee's count
        {10, true, 10, 0, 0},   // above 8 arguments nothing is evaluated
        {0, true, 4, 0, 0},     // no arguments: nothing is evaluated, 4 words passed
    };
    for (const Case& c : cases) {
        BhavAssembler callee("Callee");
        callee.arguments(c.calleeArguments);
        callee.expression(Operand::temp(6), op::Assign, Operand::param(0));
        // Parameter 5 exists when more than five were passed. For the four-word case the callee
        // reads parameter 0 again, and the last check below makes the same choice.
        callee.expression(Operand::temp(7), op::Assign, Operand::param(c.params > 5 ? 5 : 0), Target::returnTrue(),
                          Target::error());
        BhavAssembler main("Main");
        if (c.operands) {
            main.callWithOperands(0x1001, {Operand::literal(9), Operand::literal(9)}, Target::returnTrue(),
                                  Target::error());
        } else {
            main.call(0x1001, {1, 2, 3, 4, 5, 6, 8, 8}, Target::returnTrue(), Target::error());
        }
        TestLot lot = lotWithMain(main);
        lot.tree(kLotGroup, 0x1001, callee);
        Running r(lot);
        size_t seen = 0;
        r.vm().instructionObserver = [&](Thread& thread, Frame& frame, const Behavior::Instruction&) {
            if (frame.treeId == 0x1001) seen = thread.frames.back().params.size();
        };
        r.run();
        const std::string name = std::to_string(c.calleeArguments) + (c.operands ? " operands" : " words");
        EXPECT_EQ(r.thread.state, ThreadState::Finished) << name << ": " << r.thread.errorText;
        EXPECT_EQ(seen, c.params) << name;
        EXPECT_EQ(r.thread.temps[6], c.param0) << name;
        EXPECT_EQ(r.thread.temps[7], c.params > 5 ? c.param5 : c.param0) << name;
    }
}

TEST(Interpreter, CallFailures) {
    {
        BhavAssembler main("Main");
        main.call(0x1005, {}, Target::returnTrue(), Target::returnTrue());
        Running r(lotWithMain(main));
        r.run();
        EXPECT_EQ(firstLine(r.thread.errorText), "Bad gosub tree number. (tree 0x1005 not found)");
    }
    {
        BhavAssembler main("Main");
        main.call(0x1001, {}, Target::returnTrue(), Target::returnTrue());
        TestLot lot = lotWithMain(main);
        // The tree is found but has no first instruction to run. That is reported under the stack
        // overflow heading, not as a bad tree number.
        lot.tree(kLotGroup, 0x1001, BhavAssembler("Empty"));
        Running r(lot);
        r.run();
        EXPECT_EQ(firstLine(r.thread.errorText), "Stack overflow. (tree 0x1001 has no instructions)");
    }
    {
        // A semi-global call from an object whose group has no semi-global group.
        BhavAssembler main("Main");
        main.call(0x2001, {}, Target::returnTrue(), Target::returnTrue());
        Running r(lotWithMain(main));
        r.run();
        EXPECT_EQ(firstLine(r.thread.errorText), "Bad gosub tree number. (tree 0x2001 not found)");
    }
    {
        // A thread made on a missing tree is a failed thread, not an exception.
        Running r(lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())), 0x1234);
        EXPECT_EQ(r.thread.state, ThreadState::Error);
        // The whole text is compared here, not just its first line: the thread has no frame yet,
        // so no trace follows the message.
        EXPECT_EQ(r.thread.errorText, "Bad gosub tree number. (tree 0x1234 not found)");
    }
}

TEST(Interpreter, UnimplementedOpcodes) {
    const std::pair<uint16_t, const char*> cases[] = {
        {52, "Primitive not supported for this type of object. (opcode 0x34)"},
        {126, "Primitive not supported for this type of object. (opcode 0x7E)"},
        {127, "primitive 0x7F (prim_0x7F) not implemented"},
        {200, "primitive 0xC8 (prim_0xC8) not implemented"},
        {255, "primitive 0xFF (prim_0xFF) not implemented"},
    };
    for (const auto& [opcode, expected] : cases) {
        BhavAssembler main("Main");
        main.instruction(opcode, {}, Target::returnTrue(), Target::returnTrue());
        Running r(lotWithMain(main));
        r.run();
        EXPECT_EQ(firstLine(r.thread.errorText), expected);
        // Opcodes 52 and 126 are refused as unsupported and not counted. From 127 on the opcode is
        // reported as not implemented and tallied in unimplementedCounts.
        EXPECT_EQ(r.vm().unimplementedCounts.count(opcode), opcode >= 127 ? 1u : 0u) << opcode;
    }
}

TEST(Interpreter, TreeIdRangesPickTheGroupAndFramesInheritTheStackObject) {
    BhavAssembler main("Main");
    // Sets the caller's stack object before the call so that the frames pushed later can be seen
    // to inherit it.
    main.expression(Operand::stackObjectId(), op::Assign, Operand::literal(7));
    main.call(0x0100, {}, Target::returnTrue(), Target::returnTrue());
    TestLot fixture = lotWithMain(main);
    fixture.glob(kLotGroup, 1, "Semi");
    Running r(fixture);
    const uint32_t semi = r.lot.library->semiGlobalGroup(kLotGroup);
    ASSERT_NE(semi, 0u);
    // The same ids in the other groups: the range alone decides where a tree comes from.
    auto named = [](const char* name) {
        // The tree fails on its first instruction whichever exit is taken, so a run that reaches
        // it stops there and the trace names it.
        return BhavAssembler(name).instruction(2, {}, Target::error(), Target::error()).behavior();
    };
    for (uint32_t group : {kGlobalGroup, kLotGroup, semi}) {
        const std::string suffix = group == kGlobalGroup ? "g" : group == kLotGroup ? "p" : "s";
        // The ids lie on both sides of the range limits. The suffix in each name records the group
        // the tree was stored in, so a lookup in the wrong group shows in the name. 0x1000 is left
        // out, which keeps Main in place.
        for (uint16_t id : {0x00FF, 0x0100, 0x0FFF, 0x1FFF, 0x2000, 0xFFFF}) {
            r.lot.library->putTree(group, id, named((hexString(id) + suffix).c_str()));
        }
    }
    // Replaces the global 0x0100 stored by the loop above, so it has to come after it. Calling
    // 0x2000 from global code checks that the semi-global range is still resolved through the
    // object's group.
    r.lot.library->putTree(kGlobalGroup, 0x0100,
                           BhavAssembler("Global").call(0x2000, {}, Target::returnTrue(), Target::returnTrue()).behavior());
    // 0x00FF is stored in three groups and still not found: ids below 0x0100 do not name trees.
    // 0x0FFF is the last global id, 0x1000 to 0x1FFF belong to the object's own group, and from
    // 0x2000 on the semi-global group is used.
    const std::tuple<uint16_t, uint32_t, const char*> cases[] = {
        {0x00FF, 0, nullptr},          {0x0FFF, kGlobalGroup, "0xFFFg"}, {0x1000, kLotGroup, "Main"},
        {0x1FFF, kLotGroup, "0x1FFFp"}, {0x2000, semi, "0x2000s"},        {0xFFFF, semi, "0xFFFFs"},
    };
    for (const auto& [id, group, name] : cases) {
        const auto [foundGroup, tree] = r.vm().findTree(*r.object, id);
        EXPECT_EQ(foundGroup, group) << id;
        EXPECT_EQ(tree ? tree->name : "(none)", name ? name : "(none)") << id;
    }

    std::vector<int16_t> stackObjects;
    r.vm().instructionObserver = [&](Thread&, Frame& frame, const Behavior::Instruction&) {
        stackObjects.push_back(frame.stackObject);
    };
    r.run();
    char semiText[16];
    // The semi-global group's number comes from the library, so the expected trace is put together
    // at run time.
    std::snprintf(semiText, sizeof semiText, "0x%08X", semi);
    EXPECT_EQ(r.thread.errorText, "error branch taken\n  at " + std::string(semiText) +
                                      "/0x2000 \"0x2000s\" #0\n  at 0x7FD46CD0/0x0100 \"Global\" #0\n"
                                      "  at 0x7F8E0001/0x1000 \"Main\" #1");
    // The observer runs before the instruction takes effect. Main's first instruction is seen with
    // 0, then Main's call, Global and the semi-global tree are each seen with 7.
    EXPECT_EQ(stackObjects, (std::vector<int16_t>{0, 7, 7, 7}));
}

TEST(Interpreter, ReturnsBranchInTheCallerAndHonourForcedResults) {
    BhavAssembler callee("Callee");
    callee.instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnFalse());
    BhavAssembler main("Main");
    // A true result goes on to the assignment, a false one ends the thread at once. Temp 0
    // therefore tells which exit the caller took.
    main.call(0x1001, {}, Target::next(), Target::returnFalse());
    main.expression(Operand::temp(0), op::Assign, Operand::literal(1), Target::returnTrue(), Target::error());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, 0x1001, callee);
    {
        Running r(lot);
        r.vm().registerPrimitive(kTestOpcode, [](Context&) { return Exit::True; });
        r.run();
        EXPECT_EQ(r.thread.finalResult, 1);
        EXPECT_EQ(r.thread.temps[0], 1);
    }
    {
        Running r(lot);
        r.vm().registerPrimitive(kTestOpcode, [](Context& c) {
            // The frame's forced result replaces the handler's own. The handler answers true, but
            // the callee returns 0, so the caller takes its false exit and temp 0 stays 0.
            c.frame.forcedResultFlag = 1;
            c.frame.forcedResultValue = 0;
            return Exit::True;
        });
        r.run();
        EXPECT_EQ(r.thread.finalResult, 0);
        EXPECT_EQ(r.thread.temps[0], 0);
    }
    {
        // A frame returning into the thread leaves its result pending and the call runs again.
        Running r(lot);
        r.vm().registerPrimitive(kTestOpcode, [](Context& c) {
            c.frame.resultToThread = 1;
            return Exit::False;
        });
        // Two instructions are enough for the call and the callee's primitive. The run ends before
        // the call executes again, which leaves the pending result and the caller's unchanged
        // index to look at.
        r.vm().runThread(r.thread, 2);
        EXPECT_EQ(r.thread.pendingResultFlag, 1);
        EXPECT_EQ(r.thread.pendingResult, 0);
        EXPECT_EQ(r.thread.frames.size(), 1u);
        EXPECT_EQ(r.thread.frames.back().instructionIndex, 0);
    }
}

TEST(Interpreter, AReturnChainUnwindsSeveralFramesInOneInstruction) {
    // Inner returns true; the middle call's true branch returns true, the outer call's true
    // branch returns false: the thread ends on the third instruction it runs.
    BhavAssembler inner("Inner");
    inner.expression(Operand::temp(0), op::Equal, Operand::temp(0), Target::returnTrue(), Target::error());
    BhavAssembler middle("Middle");
    middle.call(0x1002, {}, Target::returnTrue(), Target::error());
    BhavAssembler main("Main");
    // Returns false where the inner trees return true, so the final 0 proves that the result
    // passed through this call's own target.
    main.call(0x1001, {}, Target::returnFalse(), Target::error());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, 0x1001, middle).tree(kLotGroup, 0x1002, inner);
    Running r(lot);
    // The budget equals the number of instructions needed. If unwinding a frame cost an
    // instruction, the run would end with an exhausted budget.
    r.vm().runThread(r.thread, 3);
    EXPECT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.finalResult, 0);
    EXPECT_EQ(r.thread.instructionCount, 3u);
}

TEST(Interpreter, PushedTreeRunsWithoutBranching) {
    BhavAssembler callee("Callee");
    callee.expression(Operand::temp(1), op::Assign, Operand::literal(9), Target::returnTrue(), Target::error());
    BhavAssembler main("Main");
    main.instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnFalse());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, 0x1001, callee);
    Running r(lot);
    r.vm().registerPrimitive(kTestOpcode, [](Context& c) {
        // Would be reached if the instruction ran again after the callee had set temp 1 to 9, and
        // would end the thread with 0. The final result of 1 shows that the handler is not entered
        // a second time.
        if (c.thread.temps[1] == 9) return Exit::False;
        // The handler pushes the frame itself and returns Pushed, so the interpreter goes on in
        // the callee and settles this instruction's exit when the callee returns.
        c.vm.callTree(c.thread, c.frame.codeOwner, 0x1001, {});
        return Exit::Pushed;
    });
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished);
    // The callee returned true to the pushing instruction, which took its true branch.
    EXPECT_EQ(r.thread.finalResult, 1);
    EXPECT_EQ(r.thread.temps[1], 9);
}

// A call pushed by a handler runs as code of the stack object, on the stack object, with
// four argument words; the handler may fill the further parameters; the use of the stack
// object lasts as long as the call.
TEST(Interpreter, CallTreeWithArgsRunsAsCodeOfTheStackObjectAndRecordsItsUse) {
    constexpr uint16_t kPersonType = 0x82;
    BhavAssembler main("Main");
    main.arguments(6).instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnFalse());
    BhavAssembler callee("Callee");
    callee.arguments(6);
    // Each temp records one fact about the call: parameters 0 and 3 come from the argument words,
    // parameter 5 is filled in by the handler, and the last two show the stack object and its use
    // count while the callee runs.
    callee.expression(Operand::temp(0), op::Assign, Operand::param(0));
    callee.expression(Operand::temp(1), op::Assign, Operand::param(3));
    callee.expression(Operand::temp(2), op::Assign, Operand::param(5));
    callee.expression(Operand::temp(3), op::Assign, Operand::stackObjectId());
    callee.expression(Operand::temp(4), op::Assign, Operand::stackObjectData(data::InUseCount), Target::returnTrue(),
                      Target::error());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, 0x1001, callee);
    lot.objectType(kLotGroup, kPersonType, 0x55667788, kMainTree, 0, 2);
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& chair = vm.createObject(kLotGroup, kObjectType);
    Object& person = vm.createObject(kLotGroup, kPersonType);
    const int16_t args[] = {1, 2, 3, 4, 5, 6};
    Thread thread = vm.makeThread(person.id, kMainTree, args, 0, 0);
    const int16_t chairId = chair.id;
    vm.registerPrimitive(kTestOpcode, [chairId](Context& c) {
        // The callee sets temp 0 to 21, so a second entry into the handler would end here with
        // false and change the final result.
        if (c.thread.temps[0] != 0) return Exit::False;
        const int16_t words[] = {21, 22, 23, 24, 25};  // the fifth is not passed
        Frame& pushed = c.vm.callTreeWithArgs(c.thread, chairId, 0x1001, words, 1);
        EXPECT_EQ(pushed.codeOwner, chairId);
        // Four words are passed although the callee declares six arguments, so the parameters from
        // index 4 on start as zero.
        EXPECT_EQ(pushed.params[4], 0);
        pushed.params[5] = c.frame.params[5];
        return Exit::Pushed;
    });
    vm.runThread(thread, 100);
    EXPECT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
    EXPECT_EQ(thread.finalResult, 1);
    EXPECT_EQ(thread.temps[0], 21);
    EXPECT_EQ(thread.temps[1], 24);
    // The 6 is the last of the thread's own arguments, handed on through parameter 5. It is not
    // one of the handler's words.
    EXPECT_EQ(thread.temps[2], 6);
    EXPECT_EQ(thread.temps[3], chairId);
    EXPECT_EQ(thread.temps[4], 1);  // in use during the call
    // The use ends with the callee's return: the count is back at 0 and the person holds no link
    // to the chair.
    EXPECT_EQ(chair.data[data::InUseCount], 0);
    EXPECT_TRUE(person.personData().useLinks.empty());

    // Filled with frames by calling without running, until one more push has to fail with a stack
    // overflow.
    Thread deep = vm.makeThread(person.id, kMainTree, {}, 0, 0);
    while (deep.frames.size() < kMaxFrames) vm.callTree(deep, person.id, kMainTree, {});
    const struct {
        Thread* thread;
        int16_t stackObject;
        uint16_t tree;
        const char* error;
    } failures[] = {
        {&thread, chairId, 0x1234, "Bad gosub tree number. (tree 0x1234 not found)"},
        {&thread, 99, 0x1001, "code owner 99 does not exist"},
        {&deep, chairId, 0x1001, "Stack overflow. (stack overflow: max stack depth exceeded)"},
    };
    // A refused call must not leave a use behind. The count is checked after the loop because two
    // of the three calls name the chair as stack object and fail on the tree or on the stack
    // depth.
    for (const auto& f : failures) {
        EXPECT_EQ(errorOf([&] { vm.callTreeWithArgs(*f.thread, f.stackObject, f.tree, {}); }), f.error);
    }
    EXPECT_EQ(chair.data[data::InUseCount], 0);
}

TEST(Interpreter, RemovedOrReplacedObjectOrphansItsThread) {
    BhavAssembler main("Main");
    main.instruction(kTestOpcode, {}, Target::next(), Target::next());
    main.expression(Operand::temp(0), op::Assign, Operand::literal(1), Target::returnTrue(), Target::returnTrue());
    Running r(lotWithMain(main));
    const int16_t id = r.object->id;
    // Removes the very object the thread runs on, from inside its own instruction. The handler's
    // true exit leads to the assignment, which must not run any more, so temp 0 stays 0.
    r.vm().registerPrimitive(kTestOpcode, [id](Context& c) {
        c.vm.removeObject(id);
        return Exit::True;
    });
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Orphaned);
    // Being orphaned is a state of its own and not a failure, so no error text is set.
    EXPECT_TRUE(r.thread.errorText.empty());
    EXPECT_EQ(r.thread.temps[0], 0);

    // The id reused by another object: the old thread does not run on it.
    Thread old = r.vm().makeThread(id, kMainTree, {}, 0, 0);
    EXPECT_EQ(old.state, ThreadState::Error);  // no object under the id
    Object& again = r.vm().createObject(kLotGroup, kObjectType);
    EXPECT_EQ(again.id, id);
    // Puts the thread back to Running so that the Orphaned state checked next comes from this run.
    // The id is valid again, so the VM has to notice that it now stands for another object.
    r.thread.state = ThreadState::Running;
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Orphaned);
}

// Each frame adds 1 to the shared temp 0 and calls itself while that is below depth, so the
// failure happens with exactly depth frames on the stack. Depth 8 fits in the trace, and depth 9
// leaves one frame to be counted.
TEST(Interpreter, TraceNamesEightFramesInnermostFirst) {
    for (int depth : {8, 9}) {
        BhavAssembler main("Main");
        main.expression(Operand::temp(0), op::Add, Operand::literal(1));
        main.expression(Operand::temp(0), op::Less, Operand::literal(static_cast<int16_t>(depth)), Target::next(),
                        Target::label("fail"));
        main.call(kMainTree, {}, Target::returnTrue(), Target::returnTrue());
        main.label("fail").instruction(2, {}, Target::error(), Target::error());
        Running r(lotWithMain(main));
        r.run();
        ASSERT_EQ(r.thread.frames.size(), static_cast<size_t>(depth));
        size_t lines = 0;
        // Stepping one character past each match keeps the search from finding the same line
        // again.
        for (size_t at = 0; (at = r.thread.errorText.find("\n  at ", at)) != std::string::npos; ++at) ++lines;
        EXPECT_EQ(lines, 8u);
        EXPECT_EQ(r.thread.errorText.find("more frames") != std::string::npos, depth == 9);
        if (depth == 9) {
            EXPECT_NE(r.thread.errorText.find("\n  ... 1 more frames"), std::string::npos);
        }
        // The first 51 characters are the message and the complete first trace line. The innermost
        // frame stands at instruction 3, the failing one, after the addition, the comparison and
        // the skipped call.
        EXPECT_EQ(r.thread.errorText.substr(0, 51), "error branch taken\n  at 0x7F8E0001/0x1000 \"Main\" #3");
    }
}

TEST(Interpreter, MainThreadAndFunctionsRunFromTheObjectFunctions) {
    BhavAssembler main("Main");
    main.expression(Operand::temp(0), op::Assign, Operand::param(0), Target::returnTrue(), Target::error());
    TestLot lot = lotWithMain(main);
    lot.tree(kLotGroup, 0x1001, BhavAssembler("Cleanup").expression(Operand::temp(0), op::Assign, Operand::param(1),
                                                                     Target::returnFalse(), Target::error()));
    // Function 1, the main tree, is 0 here and function 3 is the cleanup tree. An object of this
    // type can run function 3 but has no main thread to start.
    lot.functions(kLotGroup, 0x81, {0, 0, 0, 0x1001});
    lot.objd(kLotGroup, 0x81, test::ObjdBuilder().name("second").wordCount(64));
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& a = vm.createObject(kLotGroup, kObjectType);
    Object& b = vm.createObject(kLotGroup, 0x81);
    EXPECT_TRUE(vm.startMainThread(a.id));
    // Both a type without a main tree and an id without an object are answered with false.
    EXPECT_FALSE(vm.startMainThread(b.id));
    EXPECT_FALSE(vm.startMainThread(99));
    ASSERT_NE(vm.mainThread(a.id), nullptr);
    EXPECT_EQ(vm.mainThread(a.id)->serial, 1u);
    EXPECT_EQ(vm.functionTree(a, 1), kMainTree);
    EXPECT_EQ(vm.functionTree(b, 3), 0x1001);
    // The list ends at function 3, and asking for an index past the end gives 0, the same as an
    // empty slot.
    EXPECT_EQ(vm.functionTree(b, 4), 0);

    const int16_t args[] = {4, 5};
    // Runs the function to its end on a thread of its own and hands that thread back. The cleanup
    // tree copies parameter 1, the second argument, which is why temp 0 holds 5.
    std::optional<Thread> run = vm.runFunctionNow(b.id, 3, 1000, args, a.id);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->state, ThreadState::Finished);
    EXPECT_EQ(run->finalResult, 0);
    EXPECT_EQ(run->temps[0], 5);
    // An object without this function gives an empty result, whereas a missing object, as in the
    // next check, is an error.
    EXPECT_FALSE(vm.runFunctionNow(a.id, 3, 1000));
    EXPECT_EQ(errorOf([&] { vm.runFunctionNow(77, 0, 1); }), "object 77 does not exist");
}

}  // namespace
}  // namespace qvt::vm::testing
