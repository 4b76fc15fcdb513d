// A house-edit lot for the stair tools: 12 by 12 tiles on the ground and one storey above,
// with a modular stair set whose step pieces keep a railing state (function 48 answers it,
// function 47 sets it), a catalog staircase's parts and pads, a chair and a Tavi.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lot/house/lot.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/build_mode_catalog.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt::test {

inline constexpr uint16_t kStairTop = 0xA0, kStairStep = 0xA1, kStairEnd = 0xA2, kStairStub = 0xA3,
                          kStairCutout = 0xA4, kCatalogStairLow = 0xA5, kCatalogLowPad = 0xA6,
                          kCatalogHighPad = 0xA7, kStairChair = 0xA8, kStairTavi = 0xA9, kPlainStair = 0xAA;
inline constexpr uint32_t kStairGuidBase = 0x5A000000;
constexpr uint32_t stairGuid(uint16_t instance) { return kStairGuidBase + instance; }

ModularStairsEntry pricedStairSet(int32_t price = 25);
LotVm stairsVm();

class StairsTest : public ::testing::Test {
public:
    struct Flight {
        std::vector<int16_t> steps;
        int16_t topLanding = 0, bottomLanding = 0;
        std::vector<int16_t> placeholders;
    };

protected:
    void SetUp() override;
    vm::Object& place(uint16_t instance, float x, float y, int level = 1, int facing = 0);
    vm::Object& tavi(float x, float y, int level = 1);
    int32_t funds() const { return vm.householdFunds(); }
    void setFunds(int32_t amount);
    // Floor on every quarter of the tiles [x0, x1) × [y0, y1) of the house level.
    void floorTiles(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Every corner of the house level at the height.
    void flatLevel(int32_t level, float height);
    // A modular flight laid by hand as the stairs tool lays it: down from the top tile on
    // walk-map level 2 in the direction, linked step by step; every piece's id, steps first.
    Flight handFlight(int32_t x, int32_t y, int direction, int steps);

    Lot house = editLot(12, 12, 2, 0);
    LotVm l = stairsVm();
    vm::VM& vm = *l.vm;
    BuildModeCatalog catalog;
    std::unique_ptr<LotBuilder> builder;
    vm::Object* household = nullptr;
};

}  // namespace qvt::test
