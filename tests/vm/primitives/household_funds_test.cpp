// The household's funds: split over globals 13 and 14 or kept in the family table, counted
// only while there is a family or an active Tavi.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

class HouseholdFunds : public ::testing::Test {
protected:
    void setFunds(int32_t funds) {
        vm.globals[global::FundsHigh] = static_cast<int16_t>(funds / 10000);
        vm.globals[global::FundsLow] = static_cast<int16_t>(funds % 10000);
    }
    std::pair<int16_t, int16_t> globals() const {
        return {vm.globals[global::FundsHigh], vm.globals[global::FundsLow]};
    }

    test::LotVm l = test::TestLot().open();
    VM& vm = *l.vm;
};

TEST_F(HouseholdFunds, TheGlobalsHoldTenThousandsAndTheRest) {
    setFunds(123456);
    EXPECT_EQ(globals(), (std::pair<int16_t, int16_t>{12, 3456}));
    EXPECT_EQ(vm.householdFunds(), 123456);
    vm.addFunds(-3457);
    EXPECT_EQ(vm.householdFunds(), 119999);
    EXPECT_EQ(globals(), (std::pair<int16_t, int16_t>{11, 9999}));
    vm.addFunds(-120000);  // below 0 the two parts go negative together
    EXPECT_EQ(vm.householdFunds(), -1);
    EXPECT_EQ(globals(), (std::pair<int16_t, int16_t>{0, -1}));
}

TEST_F(HouseholdFunds, TheLotsFamilyKeepsItsFundsInTheTable) {
    vm.neighborhood.families[4].funds = 500;
    vm.globals[global::LotFamily] = 4;
    setFunds(500);
    vm.addFunds(250);
    EXPECT_EQ(vm.neighborhood.families[4].funds, 750);
    EXPECT_EQ(globals(), (std::pair<int16_t, int16_t>{0, 750}));
    EXPECT_EQ(vm.householdFunds(), 750);
}

// The sum of two 32-bit amounts saturates instead of wrapping, and never beyond what the two
// globals hold.
TEST_F(HouseholdFunds, AddingSaturates) {
    setFunds(300000000);
    vm.addFunds(INT32_MAX);
    EXPECT_EQ(vm.householdFunds(), kMaxLotFunds);
    vm.addFunds(INT32_MIN);
    vm.addFunds(INT32_MIN);
    EXPECT_EQ(vm.householdFunds(), -kMaxLotFunds);
}

TEST_F(HouseholdFunds, MoneyCountsWithAFamilyOrAnActiveTavi) {
    setFunds(0);
    EXPECT_TRUE(vm.fundsOff());
    for (const int32_t cost : {0, -5, 100}) EXPECT_TRUE(vm.canAfford(cost)) << cost;
    vm.adjustFunds(-100);
    EXPECT_EQ(vm.householdFunds(), 0) << "nothing is taken while money is off";

    vm.globals[global::ActiveTavi] = 77;  // names no object
    EXPECT_TRUE(vm.fundsOff());
    vm.globals[global::LotFamily] = 2;
    EXPECT_FALSE(vm.fundsOff());
    EXPECT_TRUE(vm.canAfford(0));
    EXPECT_TRUE(vm.canAfford(-5));
    EXPECT_FALSE(vm.canAfford(1));
    vm.adjustFunds(-100);
    EXPECT_EQ(vm.householdFunds(), -100) << "never refused";
    vm.adjustFunds(0);
    EXPECT_EQ(vm.householdFunds(), -100);
}

}  // namespace
}  // namespace qvt::vm
