// The builder's fixture with the object types foundations and pools meet: a chair, a shrub
// that fits under a foundation, the deck column, a pool ladder and a Tavi.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "lot/house/lot.h"
#include "modes/build/tools/lot_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt::test {

inline constexpr uint16_t kPlatformChair = 0x90, kPlatformShrub = 0x91, kPlatformColumn = 0x92,
                          kPlatformLadder = 0x93, kPlatformTavi = 0x94;

LotVm platformVm();

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    // A new lot of the size and levels under a new builder.
    void useLot(Lot lot);
    vm::Object& place(uint16_t instance, float x, float y, int level = 1);
    vm::Object& tavi(float x, float y, int level = 1);
    int32_t funds() const { return vm.householdFunds(); }
    void setFunds(int32_t amount);
    size_t onLot(uint16_t instance) const;

    Lot house = editLot(12, 12, 2, 0);
    LotVm l = platformVm();
    vm::VM& vm = *l.vm;
    vm::Object* household = nullptr;
    std::unique_ptr<LotBuilder> builder;
};

}  // namespace qvt::test
