#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

TestLot quietLot() {
    return lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
}

// Sets the clock one tick before midnight.
void beforeMidnight(VM& vm) {
    vm.clock.hour = 23;
    vm.clock.minute = 59;
    vm.clock.tick = vm.clock.ticksPerMinute - 1;
}

TEST(Services, EveryVmCopiesTheProcessWideRecord) {
    LotVm before = quietLot().open();
    int calls = 0;
    defaultServices().depreciate = [&](VM&) { ++calls; };
    LotVm with = quietLot().open();
    resetDefaultServices();
    LotVm after = quietLot().open();
    EXPECT_FALSE(before.vm->services.depreciate);
    ASSERT_TRUE(with.vm->services.depreciate);
    EXPECT_FALSE(after.vm->services.depreciate);
    EXPECT_FALSE(defaultServices().lightQuery);
    with.vm->services.depreciate(*with.vm);
    EXPECT_EQ(calls, 1);
}

TEST(Services, DepreciateRunsOnceADayAfterTheDayCountersMove) {
    LotVm l = quietLot().open();
    VM& vm = *l.vm;
    std::vector<int16_t> daysSeen;
    vm.services.depreciate = [&](VM& v) {
        daysSeen.push_back(v.globals[global::DayCounter]);
        // A service may create objects: the day's loop over the table goes on safely.
        for (int i = 0; i < 100; ++i) v.createObject(kLotGroup, kObjectType);
    };
    beforeMidnight(vm);
    vm.tick();
    EXPECT_EQ(daysSeen, (std::vector<int16_t>{1}));
    EXPECT_EQ(vm.objectCount, 100u);
    for (int i = 0; i < 30 * 60; ++i) vm.tick();
    EXPECT_EQ(daysSeen.size(), 1u);

    // Without the service, midnight passes and nothing depreciates.
    LotVm bare = quietLot().open();
    beforeMidnight(*bare.vm);
    bare.vm->tick();
    EXPECT_EQ(bare.vm->globals[global::DayCounter], 1);
}

}  // namespace
}  // namespace qvt::vm::testing
