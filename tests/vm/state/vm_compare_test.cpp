/*
 * Compares two VMs and checks the text lines that describe their differences. Each test starts
 * from two equal lots, changes one side or both, and expects the exact lines in their order, so
 * wording and number formats are part of what is fixed here. The order of the arguments matters,
 * because the first and second VM are named in the lines and treated differently.
 */
#include "vm/state/vm_compare.h"

#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

// Two separate lots holding the same object under id 1. They must start out equal, or a test would
// see differences it did not make.
struct TwoVms {
    LotVm first = lotWithMain(BhavAssembler("Main")).open();
    LotVm second = lotWithMain(BhavAssembler("Main")).open();
    TwoVms() {
        for (LotVm* lot : {&first, &second}) lot->vm->createObject(kLotGroup, kObjectType, 1);
    }
    VM& a() { return *first.vm; }
    VM& b() { return *second.vm; }
};

TEST(CompareVmStates, ReportsEachDifferenceInItsOrder) {
    TwoVms vms;
    // Confirms the equal start before anything is changed.
    EXPECT_TRUE(compareVmStates(vms.a(), vms.b(), 10).empty());

    // The changes are made in another order than they are reported: position comes before object
    // data, and objects come before globals and relationships.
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

TEST(CompareVmStates, RouteStateAnimationAndOverlays) {
    TwoVms vms;
    Object& a = *vms.a().objectById(1);
    a.walker.pendingUse = true;
    a.animation.main.name = "wave";
    a.animation.main.token = 5;
    a.animation.main.time = 1.5f;
    AnimSlot& slot = a.animation.slots.emplace_back();
    slot.name = "nod";
    slot.loops = 2;
    EXPECT_EQ(compareVmStates(vms.a(), vms.b(), 10),
              (std::vector<std::string>{"object 1: routing state (frames or route; 8 vs 0 bytes, from byte 0)",
                                        "object 1: animation wave 5 1.500000/0 vs none",
                                        "object 1: overlays nod@0.000000x2/0 vs"}));

    // A plain object's overlay that loops on its own is not looked at.
    a.walker.pendingUse = false;
    a.animation.main = {};
    slot.loops = 0;
    EXPECT_TRUE(compareVmStates(vms.a(), vms.b(), 10).empty());
}

TEST(DescribeOverlays, SlotsThenWatchers) {
    TwoVms vms;
    Object& a = *vms.a().objectById(1);
    AnimSlot& slot = a.animation.slots.emplace_back();
    slot.name = "carry";
    slot.time = 250.0f;
    slot.loops = 3;
    slot.events.resize(2);
    slot.loopForever = 1;
    slot.blendOutNoticeSent = 1;
    slot.partnerFlag = 1;
    slot.objectId = 9;
    slot.codeOwner = 1;
    slot.stackObject = 4;
    // Adding a slot may move the earlier ones in memory, so the first reference must not be used
    // after this line.
    AnimSlot& looping = a.animation.slots.emplace_back();
    looping.name = "idle";
    looping.events.resize(1);
    AnimEventWatcher& w = a.animation.watchers.emplace_back();
    w.name = "carry";
    w.time = 10.0f;
    // Printed in decimal: 0x1001 appears as 4097, followed by object 77, code owner 1 and stack
    // object 4.
    w.eventTree = 0x1001;
    w.objectId = 77;
    w.codeOwner = 1;
    w.stackObject = 4;
    EXPECT_EQ(describeOverlays(a, vms.a()),
              " carry@250.000000x3/2bf:9,0x11223344,4,1 idle@0.000000x0/0 events carry@10.000000/0:4097,77,1,4");
}

TEST(CompareVmStates, ObjectsTheSecondLoadMadeAreLeftOut) {
    TwoVms vms;
    vms.b().createObject(kLotGroup, kObjectType, 2);
    vms.b().globalObjects.insert(2);
    EXPECT_TRUE(compareVmStates(vms.a(), vms.b(), 10).empty());
    vms.a().removeObject(1);
    // With the arguments swapped, object 2 is reported although it is in its VM's globalObjects:
    // the exception covers extra objects of the second VM, not of the first.
    EXPECT_EQ(compareVmStates(vms.b(), vms.a(), 10),
              (std::vector<std::string>{"object 1: missing from the second (object 128)",
                                        "object 2: missing from the second (object 128)"}));
}

}  // namespace
}  // namespace qvt::vm::testing
