/*
 * Checks the table that maps an opcode to its handler: which opcodes it holds, in what order they
 * were registered, and what registering one again does. Handlers are mostly called directly with a
 * hand-built Context, so a failure shows as a thrown error. The placeholder test also runs whole
 * trees, where the same failure must end up in the thread's state and error text. Camera requests
 * sit in a queue outside the VM, so the last test clears it before and after use.
 */
#include "tests/vm/vm_fixture.h"

#include <set>

#include "vm/primitives/camera_queue.h"
#include "vm/animation/tutorial.h"
#include "vm/primitives/primitives.h"

namespace qvt::vm::testing {
namespace {

LotVm emptyVm() {
    // The single instruction is never executed by these tests; the tree only gives makeThread
    // something to build a frame from.
    return lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
}

TEST(Registry, HoldsExactlyTheOpcodesBelow127InTheirOrder) {
    LotVm l = emptyVm();
    const PrimitiveMap& map = l.vm->primitives;
    EXPECT_EQ(map.size(), 127u);
    for (uint16_t opcode = 0; opcode < 256; ++opcode) EXPECT_EQ(map.contains(opcode), opcode < 127) << opcode;

    // registrations() logs each registration, replacements included. The list adds up to 15 + 53 +
    // 60 = 128 entries for 127 opcodes, because 34 is registered twice.
    std::vector<uint16_t> expected = {4, 5, 6, 9, 21, 24, 38, 39, 40, 41, 43, 44, 47, 125, 126};
    for (uint16_t opcode = 52; opcode <= 104; ++opcode) expected.push_back(opcode);
    for (uint16_t opcode : {10, 0, 1, 2, 8, 15, 18, 26, 28, 31, 32, 42, 51, 109, 118,  // own handlers
                            16, 27, 45, 113, 25, 105, 106, 107, 108, 112, 114, 11, 12, 122, 110, 46, 14, 20, 116,
                            13, 17, 49, 50, 22, 23, 48, 36, 111, 121, 124, 29, 33, 3, 30, 119,
                            7, 115, 34, 35, 123, 37, 34, 117, 120, 19}) {
        expected.push_back(opcode);
    }
    EXPECT_EQ(map.registrations(), expected);
}

TEST(Registry, RegistrationReplacesAndRefusesOpcodesAbove255) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    vm.registerPrimitive(200, [](Context&) { return Exit::True; });
    EXPECT_EQ(vm.primitives.size(), 128u);
    // The size stays at 128 because the opcode is already there; the call below must then return
    // False, the result of the newer handler.
    vm.registerPrimitive(200, [](Context&) { return Exit::False; });
    EXPECT_EQ(vm.primitives.size(), 128u);
    // Default-built parts are enough here, since the handler under test ignores its context.
    Thread thread;
    Behavior::Instruction in;
    Frame frame;
    Context c{vm, thread, frame, in};
    EXPECT_EQ((*vm.primitives.find(200))(c), Exit::False);
    EXPECT_THROW(vm.registerPrimitive(256, [](Context&) { return Exit::True; }), std::out_of_range);
    EXPECT_EQ(vm.primitives.find(256), nullptr);
}

// Every opcode that has no handler of its own yet fails as unimplementedPrimitive does, and
// a tree that reaches one fails cleanly.
TEST(Registry, PlaceholdersFailWithCodeFive) {
    // 51 and 118 are absent from this set, so they too must give the placeholder error.
    const std::set<uint16_t> built = {0,   1,   2,   3,   7,   8,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,
                                      20,  22,  23,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
                                      42,  45,  46,  48,  49,  50,  105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
                                      115, 116, 117, 119, 120, 121, 122, 123, 124};
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    Thread thread = vm.makeThread(object.id, kMainTree, {}, 0, 0);
    for (uint16_t opcode = 0; opcode < 127; ++opcode) {
        if (built.count(opcode)) continue;
        Behavior::Instruction in;
        in.opcode = opcode;
        Context c{vm, thread, thread.frames.back(), in};
        EXPECT_EQ(errorOf([&] { (*vm.primitives.find(opcode))(c); }),
                  "Primitive not supported for this type of object. (opcode " + hexString(opcode) + ")")
            << opcode;
    }
    // Run through a tree, the error must not escape runThread but stop the thread and be kept as
    // the first line of its error text.
    for (uint16_t opcode : {51, 52, 104, 125}) {
        BhavAssembler main("Main");
        main.instruction(opcode, {}, Target::returnTrue(), Target::returnTrue());
        LotVm lot = lotWithMain(main).open();
        Object& o = lot.vm->createObject(kLotGroup, kObjectType);
        Thread t = lot.vm->makeThread(o.id, kMainTree, {}, 0, 0);
        lot.vm->runThread(t, kInstructionBudget);
        EXPECT_EQ(t.state, ThreadState::Error);
        EXPECT_EQ(firstLine(t.errorText),
                  "Primitive not supported for this type of object. (opcode " + hexString(opcode) + ")");
    }
}

TEST(Registry, OpcodeThirtyFourEndsWithTheTutorialRegistrarsHandler) {
    // Camera Control stays on 35; 34 is UI Effect, which queues a tutorial request.
    resetViewRequestsForTesting();
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);
    Thread thread = vm.makeThread(object.id, kMainTree, {}, 0, 0);
    Behavior::Instruction in;
    in.opcode = 35;
    Context c{vm, thread, thread.frames.back(), in};
    EXPECT_EQ((*vm.primitives.find(35))(c), Exit::True);
    in.opcode = 34;
    EXPECT_EQ((*vm.primitives.find(34))(c), Exit::True);
    // Still 1 after both calls, so opcode 34 added no camera request.
    EXPECT_EQ(cameraRequestQueue().size(), 1u);
    EXPECT_EQ(vm.tutorial.queue.size(), 1u);
    resetViewRequestsForTesting();
    resetUiEffectRecordsForTesting();
}

}  // namespace
}  // namespace qvt::vm::testing
