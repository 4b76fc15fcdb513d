// What a handler may do to its own thread, frame and object while they run: they stay
// alive until no run is in progress, and the run stops cleanly when its thread is gone.
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

// Main: the test opcode, then global 20 += 1 and return.
TestLot handlerThenCount() {
    BhavAssembler main("Main");
    main.instruction(kTestOpcode, {}, Target::next(), Target::next());
    main.expression(Operand::global(20), op::Add, Operand::literal(1), Target::returnTrue(), Target::error());
    return lotWithMain(main);
}

TEST(Lifetimes, AHandlerThatReplacesOrErasesItsMainThreadEndsItsRun) {
    for (const bool restart : {true, false}) {
        LotVm l = handlerThenCount().open();
        VM& vm = *l.vm;
        const int16_t id = vm.createObject(kLotGroup, kObjectType).id;
        ASSERT_TRUE(vm.startMainThread(id));
        const uint64_t first = vm.mainThread(id)->serial;
        int calls = 0;
        vm.registerPrimitive(kTestOpcode, [&](Context& c) {
            if (++calls == 1) {
                restart ? (void)c.vm.startMainThread(c.thread.objectId) : c.vm.eraseMainThread(c.thread.objectId);
                c.thread.temps[0] = 7;  // the old thread is still there to be written
            }
            return Exit::True;
        });
        vm.tick();
        // The old instruction's branch went nowhere: nothing after the handler ran.
        EXPECT_EQ(calls, 1) << restart;
        EXPECT_EQ(vm.globals[20], 0) << restart;
        if (!restart) {
            EXPECT_EQ(vm.mainThread(id), nullptr);
            continue;
        }
        const Thread* fresh = vm.mainThread(id);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh->serial, first);
        EXPECT_EQ(fresh->state, ThreadState::Running);
        EXPECT_EQ(fresh->frames.back().instructionIndex, 0);
        EXPECT_EQ(fresh->temps[0], 0);
        // The new thread starts at its first instruction on the next tick.
        vm.tick();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(vm.globals[20], 1);
    }
}

TEST(Lifetimes, AHandlerThatRemovesItsOwnObjectMayStillUseIt) {
    LotVm l = handlerThenCount().open();
    VM& vm = *l.vm;
    const int16_t id = vm.createObject(kLotGroup, kObjectType).id;
    ASSERT_TRUE(vm.startMainThread(id));
    vm.registerPrimitive(kTestOpcode, [](Context& c) {
        Object& self = c.threadObject();
        c.vm.removeObject(self.id);
        EXPECT_EQ(c.vm.objectById(self.id), nullptr);
        self.data[5] = 42;  // retired, not freed, while the run goes on
        c.thread.temps[0] = self.data[5];
        return Exit::True;
    });
    vm.tick();
    // The removal took the thread out too: it stopped after the handler and is gone.
    EXPECT_EQ(vm.mainThread(id), nullptr);
    EXPECT_EQ(vm.globals[20], 0);
    EXPECT_EQ(vm.objectById(id), nullptr);
    EXPECT_EQ(vm.createObject(kLotGroup, kObjectType).id, id);
}

TEST(Lifetimes, AHandlerThatPushesCallsKeepsItsFrame) {
    TestLot lot = lotWithMain(BhavAssembler("Main").arguments(6).instruction(kTestOpcode, {}, Target::returnTrue(),
                                                                             Target::returnFalse()));
    lot.tree(kLotGroup, 0x1001, BhavAssembler("Callee").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    LotVm l = lot.open();
    VM& vm = *l.vm;
    const int16_t id = vm.createObject(kLotGroup, kObjectType).id;
    const int16_t args[] = {11, 12, 13, 14, 15, 16};
    Thread thread = vm.makeThread(id, kMainTree, args, 0, 0);
    vm.registerPrimitive(kTestOpcode, [](Context& c) {
        for (int i = 0; i < 40; ++i) c.vm.callTree(c.thread, c.frame.codeOwner, 0x1001, {});
        // Forty pushes later the caller's frame is where it was.
        c.thread.temps[0] = c.frame.params[5];
        c.thread.temps[1] = static_cast<int16_t>(c.frame.treeId);
        c.vm.popFramesTo(c.thread, 1);
        return Exit::True;
    });
    vm.runThread(thread, 100);
    EXPECT_EQ(thread.state, ThreadState::Finished) << thread.errorText;
    EXPECT_EQ(thread.temps[0], 16);
    EXPECT_EQ(thread.temps[1], static_cast<int16_t>(kMainTree));
}

TEST(Lifetimes, ARemovalAskedForDoesNotFollowAReusedId) {
    LotVm l = handlerThenCount().open();
    VM& vm = *l.vm;
    const int16_t box = vm.createObject(kLotGroup, kObjectType).id;
    const int16_t id = vm.createObject(kLotGroup, kObjectType).id;
    vm.pendingRemoval.insert(id);
    vm.removalList.push_back(id);
    vm.removeObject(id);
    EXPECT_FALSE(vm.isPendingRemoval(id));
    EXPECT_TRUE(vm.removalList.empty());

    Object& again = vm.createObject(kLotGroup, kObjectType);
    ASSERT_EQ(again.id, id);
    again.data[data::Container] = box;
    again.data[data::ContainerSlot] = 0;
    vm.containedObjects.insert(id);
    EXPECT_EQ(vm.objectInContainerSlot(box, 0), id);
}

}  // namespace
}  // namespace qvt::vm::testing
