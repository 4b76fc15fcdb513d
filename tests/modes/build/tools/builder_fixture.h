// A house-edit lot with a VM over it for the build tools: 12 by 12 tiles on the ground and
// one level above, an empty wall layer, a household with funds, and object types: a chair,
// a picture that hangs on a wall, a floor-holding column (type 5), a Tavi, a stair piece
// (type 10) and a window (type 9, a wall piece).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "lot/house/lot.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/build_mode_catalog.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt::test {

// The money sign the tools' messages put before a price.
inline const std::string kSign = "\xC2\xA7";

inline constexpr uint16_t kBuilderChair = 0x80, kBuilderPicture = 0x81, kBuilderColumn = 0x82, kBuilderTavi = 0x83,
                          kBuilderStair = 0x84, kBuilderWindow = 0x85;
inline constexpr uint32_t kFloorGuid = 0xF1000001, kWallGuid = 0xA1000001, kFenceGuid = 0x0FE00001;

LotVm builderVm();
BuildModeCatalog builderCatalog();

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override;
    // An object of the type at the point on the walk-map level (1 the ground), its value set.
    vm::Object& place(uint16_t instance, float x, float y, int level = 1, int facing = 0);
    vm::Object& tavi(float x, float y, int level = 1);
    int32_t funds() const { return vm.householdFunds(); }
    void setFunds(int32_t amount);

    Lot house = editLot(12, 12, 2, 0);
    LotVm l = builderVm();
    vm::VM& vm = *l.vm;
    BuildModeCatalog catalog = builderCatalog();
    std::unique_ptr<LotBuilder> builder;
    vm::Object* household = nullptr;
};

}  // namespace qvt::test
