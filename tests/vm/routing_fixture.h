// The routing tests' VM: the routing lot's types over a walk map the test gives.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "res/object_definition.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/routing_lot.h"
#include "vm/routing/routing.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {

using test::kChairType;
using test::kDoorType;
using test::kLockedType;
using test::kPassageType;
using test::kPlainSlotType;
using test::kPortalAction;
using test::kPortalOpen;
using test::kPortalShut;
using test::kStairEndType;
using test::kStairType;
using test::kTaviType;
using test::routingLot;

// A routing slot (type 3) at (x, y) from its object, with the facing (-3 none).
inline SlotEntry routingSlot(float x, float y, int32_t facing) {
    SlotEntry e;
    e.type = 3;
    e.x = x;
    e.y = y;
    e.facing = facing;
    return e;
}

// A slot table of the entries (instance 100 of kGlobalGroup is the global one).
inline void slotTable(TestLot& lot, uint32_t group, uint16_t instance, std::vector<SlotEntry> entries) {
    SlotTable table;
    table.version = 8;
    table.entries = std::move(entries);
    lot.slots(group, instance, table);
}
// A plain object type (type word 4) whose slot table holds the entries.
inline void boxType(TestLot& lot, uint16_t type, std::vector<SlotEntry> slots) {
    lot.objd(kLotGroup, type,
             test::ObjdBuilder().name("box").wordCount(80).word(objd_word::Type, 4).word(objd_word::SlotTable, type));
    slotTable(lot, kLotGroup, type, std::move(slots));
}

// A route of one walk step to (x, y) on level 1, which is also its goal.
inline Route routeTo(float x, float y) {
    Route route;
    route.goalLevel = 1;
    route.goalPoints = {{x, y, 0}};
    RouteStep step;
    step.x = x;
    step.y = y;
    step.level = 1;
    route.steps = {step};
    return route;
}

class RoutingWorld : public ::testing::Test {
protected:
    void SetUp() override {
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        l = routingLot().open();
    }
    VM& vm() { return *l.vm; }
    WalkMap& map() { return *vm().walkMap; }
    Object& place(uint16_t type, float x, float y, int level = 1, int facing = 2) {
        Object& object = vm().createObject(kLotGroup, type);
        object.data[data::Facing] = int16_t(facing);
        vm().placeObjectAt(object, x, y, level);
        return object;
    }

    LotVm l;
};

}  // namespace qvt::vm::testing
