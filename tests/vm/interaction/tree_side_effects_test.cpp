/*
 * Checks the flag byte that sums up what a behavior tree may change, found by scanning its
 * instructions and the trees it calls without running them. Bit 1 is set in every answer expected
 * here, and instructions add bits 2 and 4. Results go into a cache, either one passed in by the
 * test or the one behind cachedTreeTest, which has to be reset between uses. Called ids are
 * resolved by span, to the global, the object's own or the semi-global group.
 */
#include "vm/interaction/tree_side_effects.h"

#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::expressionOperand;

constexpr uint16_t kRoot = 0x1100;

// A lot with the object type, its semi-global library "Semi" and the given trees, each
// (group 0 meaning the lot's group) under its id.
struct Trees {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Empty until open(), as is the object pointer below; the object belongs to this VM and must
    // not be used after the VM is replaced.
    LotVm vm;
    Object* object = nullptr;

    Trees() { lot.glob(kLotGroup, 1, "Semi"); }
    // Trees added here must come before open(). Later ones go straight into the library with
    // putTree.
    Trees& add(uint32_t group, uint16_t id, const BhavAssembler& tree) {
        lot.tree(group ? group : kLotGroup, id, tree);
        return *this;
    }
    Trees& open() {
        vm = lot.open();
        object = &vm.vm->createObject(kLotGroup, kObjectType);
        return *this;
    }
    // Needs an opened library, so trees of the semi-global group can only be put in after open().
    uint32_t semiGroup() { return vm.library->semiGlobalGroup(kLotGroup); }
};

BhavAssembler tree(std::initializer_list<std::pair<uint16_t, test::OperandBytes>> instructions) {
    // Trees built here share the name "t", which the cache test relies on when it swaps one for
    // another.
    BhavAssembler b("t");
    // The trees are scanned, never run: every branch returns.
    for (const auto& [opcode, operand] : instructions) b.instruction(opcode, operand, Target::returnTrue(), Target::returnTrue());
    return b;
}

BhavAssembler calls(std::initializer_list<uint16_t> ids) {
    BhavAssembler b("caller");
    for (uint16_t id : ids) b.call(id, {}, Target::returnTrue(), Target::returnTrue());
    return b;
}

TEST(TreeSideEffects, InstructionsThatMayChangeState) {
    const auto write = [](uint8_t scope, uint8_t operation) {
        return expressionOperand({scope, 0}, operation, Operand::literal(1));
    };
    struct Case {
        BhavAssembler tree;
        uint8_t flags;
    };
    // Opcode 2 counts as a change only if its operation writes and its left scope outlives the
    // thread: DecrementGreater compares but also writes, so it gives 3. Flags of several
    // instructions are combined, as with 50 and 126, where 5 and 3 make 7.
    const Case cases[] = {
        {tree({{2, write(12, op::Assign)}}), 3},
        {tree({{2, write(28, op::Add)}}), 3},
        {tree({{2, write(29, op::Copy32)}}), 3},
        {tree({{2, write(29, op::DecrementGreater)}}), 3},
        {tree({{2, write(12, op::Equal)}}), 1},         // a test writes nothing
        {tree({{2, write(12, op::FlagTest)}}), 1},
        {tree({{2, write(8, op::Assign)}}), 1},         // the thread's own temps
        {tree({{20, {}}}), 7},
        {tree({{28, {}}}), 7},
        {tree({{50, {}}}), 5},
        {tree({{126, {}}}), 3},
        {tree({{50, {}}, {126, {}}}), 7},
        {tree({{4, {}}, {2, write(6, op::Assign)}}), 1},
    };
    for (const Case& c : cases) {
        Trees t;
        t.add(0, kRoot, c.tree).open();
        TreeSideEffectCache cache;
        EXPECT_EQ(computeTreeSideEffects(*t.vm.vm, *t.object, kRoot, cache), c.flags);
        // These trees call no others, so the root is the sole entry.
        EXPECT_EQ(cache.size(), 1u);
    }
}

TEST(TreeSideEffects, CalledTreesAddTheirFlagsBySpan) {
    Trees t;
    t.add(kGlobalGroup, 0x300, tree({{50, {}}}));           // global
    t.add(0, 0x1200, calls({0x300}));                        // own group, through a call
    // A tree that calls itself must not send the scan round in circles, and the missing 0x1301
    // adds no flags.
    t.add(0, 0x1300, calls({0x1300, 0x1301}));               // itself, then a missing tree
    t.add(0, 0x1400, calls({0x1400, 0x2000}));
    t.open();
    t.vm.library->putTree(t.semiGroup(), 0x2000, tree({{126, {}}}).behavior());
    TreeSideEffectCache cache;
    VM& vm = *t.vm.vm;
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x1200, cache), 5);
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x1300, cache), 1);
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x1400, cache), 3);
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x1999, cache), 1);  // no such tree
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x80, cache), 1);    // a primitive
    // The entries are 0x1200, 0x300, 0x1300, 0x1400 and 0x2000. Missing trees and the primitive
    // leave none behind.
    EXPECT_EQ(cache.size(), 5u);
    // The key holds the calling object's group and semi-global group even for a global tree.
    EXPECT_EQ(cache.at({&vm.library, kLotGroup, t.semiGroup(), 0x300}).flags, 5);
}

TEST(TreeSideEffects, ScanStopsOnceBothBitsAreSetAndEntriesAreCheckedAgain) {
    Trees t;
    t.add(0, 0x1200, calls({0x1201, 0x1202}));
    t.add(0, 0x1201, tree({{20, {}}}));
    t.add(0, 0x1202, tree({{126, {}}}));
    t.open();
    VM& vm = *t.vm.vm;
    TreeSideEffectCache cache;
    // Opcode 20 in 0x1201 already sets bits 2 and 4, so nothing further could change the result.
    EXPECT_EQ(computeTreeSideEffects(vm, *t.object, 0x1200, cache), 7);
    EXPECT_EQ(cache.size(), 2u);  // 0x1202 was never reached
    // cachedTreeTest keeps its answers outside this test's local cache, so they are cleared before
    // and after.
    resetTreeSideEffectsForTesting();
    EXPECT_EQ(vm.cachedTreeTest(*t.object, 0x1200), 7);
    EXPECT_EQ(vm.cachedTreeTest(*t.object, 0x1202), 3);
    // The cached answer holds while the tree keeps its name and instruction count.
    vm.library.putTree(kLotGroup, 0x1202, tree({{2, {}}}).behavior());
    // The replacement also has the name "t" and one instruction, so the old 3 is returned although
    // the new tree would give 1.
    EXPECT_EQ(vm.cachedTreeTest(*t.object, 0x1202), 3);
    vm.library.putTree(kLotGroup, 0x1202, tree({{2, {}}, {2, {}}}).behavior());
    // Two instructions instead of one make the entry stale, and the tree is scanned afresh.
    EXPECT_EQ(vm.cachedTreeTest(*t.object, 0x1202), 1);
    resetTreeSideEffectsForTesting();
}

TEST(TreeSideEffects, TreeInScopeFollowsTheIdSpans) {
    Trees t;
    t.add(kGlobalGroup, 0x100, tree({{2, {}}}));
    t.add(0, 0x1000, tree({{2, {}}}));
    t.open();
    CodeLibrary& library = *t.vm.library;
    library.putTree(t.semiGroup(), 0x2000, tree({{4, {}}}).behavior());
    // Ids below 0x100 are primitives and have no tree. 0x100, 0x1000 and 0x2000 are the first ids
    // of the global, own and semi-global spans.
    EXPECT_EQ(library.treeInScope(kLotGroup, 0xFF), nullptr);
    EXPECT_EQ(library.treeInScope(kLotGroup, 0x100), library.tree(kGlobalGroup, 0x100));
    EXPECT_EQ(library.treeInScope(kLotGroup, 0x1000), library.tree(kLotGroup, 0x1000));
    EXPECT_NE(library.treeInScope(kLotGroup, 0x2000), nullptr);
    EXPECT_EQ(library.treeInScope(kLotGroup + 1, 0x2000), nullptr);  // no semi-global library
}

}  // namespace
}  // namespace qvt::vm::testing
