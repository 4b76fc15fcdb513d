/*
 * Checks the list of differences that compareVmStates returns for two VMs that start out equal.
 * The tests change one side or both and compare the exact lines, their order and the effect of the
 * limit.
 */
#include "vm/vm_compare.h"

#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

struct TwoVms {
    LotVm first = lotWithMain(BhavAssembler("Main")).open();
    LotVm second = lotWithMain(BhavAssembler("Main")).open();
    TwoVms() {
        // Both sides get an object under the same fixed id 1, so the comparison starts without
        // differences.
        for (LotVm* lot : {&first, &second}) lot->vm->createObject(kLotGroup, kObjectType, 1);
    }
    VM& a() { return *first.vm; }
    VM& b() { return *second.vm; }
};

// The lines go by object id, then globals, then relationships, whatever the order of the changes:
// position comes before data although it was changed later. Key {1, 4} prints as 4n, key {0, 1} as
// plain 1.
TEST(CompareVmStates, ReportsEachDifferenceInItsOrder) {
    TwoVms vms;
    EXPECT_TRUE(compareVmStates(vms.a(), vms.b(), 10).empty());

    vms.a().objectById(1)->data[5] = 3;
    vms.b().objectById(1)->x = 2.0f;
    vms.b().createObject(kLotGroup, kObjectType, 2);
    vms.a().globals[40] = 7;
    vms.b().relationships[{{0, 1}, {1, 4}}] = {5, 6};
    EXPECT_EQ(compareVmStates(vms.a(), vms.b(), 10),
              (std::vector<std::string>{"object 1: position", "object 1: object data 5 3 vs 0",
                                        "object 2 (object 128): missing from the first", "global 40 7 vs 0",
                                        "relationship 1 -> 4n: 5 6 only in the second"}));
    // With a limit, the rest is counted.
    EXPECT_EQ(compareVmStates(vms.a(), vms.b(), 0), (std::vector<std::string>{"... and 5 more"}));
}

TEST(CompareVmStates, ObjectsTheSecondLoadMadeAreLeftOut) {
    TwoVms vms;
    vms.b().createObject(kLotGroup, kObjectType, 2);
    vms.b().globalObjects.insert(2);
    EXPECT_TRUE(compareVmStates(vms.a(), vms.b(), 10).empty());
    vms.a().removeObject(1);
    // With the sides swapped, the VM holding object 2 is the first, and its globalObjects entry no
    // longer hides that object.
    EXPECT_EQ(compareVmStates(vms.b(), vms.a(), 10),
              (std::vector<std::string>{"object 1: missing from the second (object 128)",
                                        "object 2: missing from the second (object 128)"}));
}

}  // namespace
}  // namespace qvt::vm::testing
