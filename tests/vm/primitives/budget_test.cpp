/*
 * Checks how a family's funds are stored and how the Alter Budget primitive changes them. The
 * funds of the family living on the lot are mirrored in two 16-bit globals, which limits their
 * range, while another family has its table entry alone. The fixture sets up one family of each
 * sort, and the tests set funds, run the primitive with packed operands and read the result back.
 */
#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kAlterBudget = 25;
constexpr int16_t kLotFamily = 7;

struct Funds : ::testing::Test {
    PrimitiveRig rig;
    // Members are initialised in the order they are declared, so this reference has to stay below
    // the rig it is taken from.
    VM& vm = rig.vm();
    void SetUp() override {
        vm.neighborhood.families[kLotFamily].funds = 0;
        vm.neighborhood.families[8].funds = 900;
        vm.globals[global::LotFamily] = kLotFamily;
        rig.on(rig.object());
    }
    int16_t high() const { return vm.globals[global::FundsHigh]; }
    int16_t low() const { return vm.globals[global::FundsLow]; }
    // Alter Budget of a literal amount with the flags.
    Exit alter(int16_t amount, uint8_t flags) {
        // Byte 0 selects where the amount comes from, 0 being the literal in bytes 2 and 3; byte 4
        // carries the flags.
        return rig.call(kAlterBudget,
                        operandBytes({0, 0, static_cast<uint8_t>(amount), static_cast<uint8_t>(amount >> 8), flags}));
    }
};

TEST_F(Funds, LotFamilyFundsLiveInTwoBaseTenThousandHalves) {
    // Funds split as high * 10000 + low, with the sign in both halves: -123456 is -12 and -3456,
    // while -15 has a high half of 0 and keeps its sign in the low one. The largest value is 32767
    // * 10000 + 9999 = 327679999, and the lower limit mirrors it.
    const std::tuple<int32_t, int16_t, int16_t, int32_t> cases[] = {
        {123456, 12, 3456, 123456},
        {-15, 0, -15, -15},
        {-123456, -12, -3456, -123456},
        {327679999, 32767, 9999, 327679999},
        {327680000, 32767, 9999, 327679999},  // more than the globals hold
        {INT32_MAX, 32767, 9999, 327679999},
        {INT32_MIN, -32767, -9999, -327679999},
    };
    for (const auto& [funds, expectedHigh, expectedLow, stored] : cases) {
        vm.setFamilyFunds(kLotFamily, funds);
        EXPECT_EQ(high(), expectedHigh) << funds;
        EXPECT_EQ(low(), expectedLow) << funds;
        EXPECT_EQ(vm.familyFunds(kLotFamily), stored) << funds;
        EXPECT_EQ(vm.neighborhood.families.at(kLotFamily).funds, stored) << funds;
    }
    // Another family keeps its funds in the table alone; an unknown family has none.
    vm.setFamilyFunds(8, 400000000);
    EXPECT_EQ(vm.familyFunds(8), 400000000);
    // The high half still holds the last case of the loop, which shows that family 8 did not touch
    // the globals.
    EXPECT_EQ(high(), -32767);
    EXPECT_EQ(vm.familyFunds(99), 0);
    vm.setFamilyFunds(99, 5);
    // Setting funds must not create a family. The check uses count, because operator[] on a map
    // would insert the entry it looks for.
    EXPECT_FALSE(vm.neighborhood.families.count(99));
}

TEST_F(Funds, AlterBudgetRefusesOnlyASubtractionBelowZero) {
    vm.setFamilyFunds(kLotFamily, 50);
    EXPECT_EQ(alter(100, 0), Exit::False);
    EXPECT_EQ(vm.familyFunds(kLotFamily), 50);
    // Flag 0x2 adds the amount. Adding -100 to 50 is allowed to end at -50, although subtracting
    // 100 from 50 was refused just before.
    EXPECT_EQ(alter(-100, 0x2), Exit::True);
    EXPECT_EQ(vm.familyFunds(kLotFamily), -50);
    vm.setFamilyFunds(kLotFamily, 500);
    EXPECT_EQ(alter(200, 0x1), Exit::True);  // test only
    EXPECT_EQ(vm.familyFunds(kLotFamily), 500);
    EXPECT_EQ(alter(600, 0x1), Exit::False);
    // Spending exactly what is there is allowed, since 500 - 500 is not below zero.
    EXPECT_EQ(alter(500, 0), Exit::True);
    EXPECT_EQ(vm.familyFunds(kLotFamily), 0);
}

TEST_F(Funds, AlterBudgetSaturatesAtWhatTheGlobalsHold) {
    vm.setFamilyFunds(kLotFamily, kMaxLotFunds - 10);
    EXPECT_EQ(alter(30000, 0x2), Exit::True);
    EXPECT_EQ(vm.familyFunds(kLotFamily), kMaxLotFunds);
    // A second addition at the limit still exits True and leaves the funds where they are.
    EXPECT_EQ(alter(30000, 0x2), Exit::True);
    EXPECT_EQ(vm.familyFunds(kLotFamily), kMaxLotFunds);
}

TEST_F(Funds, AlterBudgetAmountSources) {
    vm.setFamilyFunds(kLotFamily, 1000);
    rig.frame().params[1] = 10;
    // Byte 0: 1 parameter; 3 and above: the scope of byte 1 (temp).
    rig.call(kAlterBudget, operandBytes({1, 0, 1, 0, 0x2}));
    EXPECT_EQ(vm.familyFunds(kLotFamily), 1010);
    rig.temp(2) = 90;
    // Source 3 reads the scope in byte 1 and the index in bytes 2 and 3, here temp 2: 1010 + 90 =
    // 1100.
    rig.call(kAlterBudget, operandBytes({3, 8, 2, 0, 0x2}));
    EXPECT_EQ(vm.familyFunds(kLotFamily), 1100);
}

}  // namespace
}  // namespace qvt::vm::testing
