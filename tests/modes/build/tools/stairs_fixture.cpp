/*
 * Supplies the lot, objects and money on which the stair tests run. stairsVm registers the object
 * types, and SetUp then links the VM to the house, sets the funds and makes the builder over both,
 * so a subclass has to run it before it lays floors or plans stairs. place and handFlight write
 * objects straight into the VM without the builder, which gives the tests flights whose links and
 * heights are known beforehand.
 */
#include "tests/modes/build/tools/stairs_fixture.h"

#include "modes/build/tools/stair_flights.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/vm_services.h"
#include "vm/object.h"
#include "vm/routing/walk_map_build.h"

namespace qvt::test {

namespace {
constexpr uint16_t kRailingState = 0x1100, kSetRailing = 0x1101;
}

// The guids come from the same stairGuid calls as the types in stairsVm, so the set names pieces
// that exist there.
ModularStairsEntry pricedStairSet(int32_t price) {
    ModularStairsEntry set;
    set.id = 1;
    set.landingGuid = stairGuid(kStairStub);
    set.placeholderGuid = stairGuid(kStairCutout);
    set.stepGuid = stairGuid(kStairStep);
    set.topStepGuid = stairGuid(kStairTop);
    set.bottomStepGuid = stairGuid(kStairEnd);
    set.name = "Demo";
    set.price = price;
    return set;
}

LotVm stairsVm() {
    TestLot lot;
    // The railing state lives in attribute 0: function 48 answers it, 47 sets it.
    lot.tree(kLotGroup, kRailingState,
             BhavAssembler("railing state")
                 .expression(Operand::temp(0), op::Assign, Operand::attribute(0), Target::returnTrue(),
                             Target::returnTrue()));
    lot.tree(kLotGroup, kSetRailing,
             BhavAssembler("set railing")
                 .arguments(1)
                 .expression(Operand::attribute(0), op::Assign, Operand::param(0), Target::returnTrue(),
                             Target::returnTrue()));
    Objf railings;
    // The table needs 50 entries for 47 and 48 to exist; the others stay 0.
    for (int i = 0; i < 50; ++i) railings.entries.push_back({0, 0});
    railings.entries[47].functionTree = kSetRailing;
    railings.entries[48].functionTree = kRailingState;
    const auto type = [&](uint16_t instance, const char* name, uint16_t typeWord, bool withRailings) {
        lot.objd(kLotGroup, instance,
                 ObjdBuilder()
                     .name(name)
                     .wordCount(80)
                     .word(objd_word::Type, typeWord)
                     .word(objd_word::AttributeCount, 2)
                     .guid(stairGuid(instance)));
        if (withRailings) lot.objf(kLotGroup, instance, railings);
    };
    type(kStairTop, "Stair Modular - Demo - Portal - A", 12, true);
    type(kStairStep, "Stair Modular - Demo - Step", 11, true);
    type(kStairEnd, "Stair Modular - Demo - End", 11, true);
    // Landing, cutout and chair share type word 4, so that word alone does not tell a landing from
    // furniture.
    type(kStairStub, "Stair Modular - Demo Stub", 4, false);
    type(kStairCutout, "Stair Modular - Demo Cutout", 4, false);
    type(kCatalogStairLow, "Stairs - Oak - Lo Step", 10, false);
    type(kCatalogLowPad, "Stairs - Oak - Lo Pad", 10, false);
    type(kCatalogHighPad, "Stairs - Oak - Hi Pad", 10, false);
    type(kStairChair, "Chair", 4, false);
    type(kStairTavi, "Tavi", 2, false);
    type(kPlainStair, "Old Stair", 10, true);
    return lot.open();
}

void StairsTest::SetUp() {
    placement::installVmServices(vm.services);
    vm.lot = &house;
    vm.setWalkMap(vm::buildWalkMap(house, {}, {}));
    household = &vm.allocateObjectId(0, kLotGroup, 8);
    household->x = household->y = -1;
    vm.globals[vm::global::ActiveTavi] = household->id;
    setFunds(5000);
    catalog.railingStepPrice = 10;
    builder = std::make_unique<LotBuilder>(vm, house, &catalog);
}

// The funds are split over two 16-bit globals, ten thousands and the rest: 5430 is 0 and 5430,
// 12345 is 1 and 2345.
void StairsTest::setFunds(int32_t amount) {
    vm.globals[vm::global::FundsHigh] = static_cast<int16_t>(amount / 10000);
    vm.globals[vm::global::FundsLow] = static_cast<int16_t>(amount % 10000);
}

// x1 and y1 are left out. Levels count one lower than an object's: level 1 here is the floor under
// a piece of level 2.
void StairsTest::floorTiles(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t x = x0; x < x1; ++x)
        for (int32_t y = y0; y < y1; ++y)
            for (int q = 0; q < 4; ++q) house.setFloorQuarter(level, x, y, q, 1);
}

void StairsTest::flatLevel(int32_t level, float height) {
    // Heights belong to tile corners, so both loops include the far edge. On a lot of 12 by 12
    // whose first level is 0, corner (3, 6) of level 1 is entry (1 * 13 + 3) * 13 + 6 = 214.
    for (int32_t x = 0; x <= int32_t(house.width); ++x)
        for (int32_t y = 0; y <= int32_t(house.height); ++y)
            house.elevations[(size_t(level - house.firstLevel) * (house.width + 1) + size_t(x)) * (house.height + 1) +
                             size_t(y)] = height;
}

vm::Object& StairsTest::place(uint16_t instance, float x, float y, int level, int facing) {
    vm::Object& object = vm.createObject(kLotGroup, instance);
    object.x = x;
    object.y = y;
    object.level = level;
    object.altitude = -1000.0f;
    object.data[vm::data::Facing] = static_cast<int16_t>(facing);
    return object;
}

vm::Object& StairsTest::tavi(float x, float y, int level) {
    vm::Object& person = place(kStairTavi, x, y, level);
    person.person = std::make_unique<vm::PersonRecord>();
    return person;
}

StairsTest::Flight StairsTest::handFlight(int32_t x, int32_t y, int direction, int steps) {
    Flight flight;
    const auto [dx, dy] = vm::dirOffset(direction);
    // The middle of the top tile's edge in the flight's direction. For tile (2, 5) and direction 4
    // it is (3.0, 5.5).
    const float ex = float(x) + 0.5f + 0.5f * float(dx), ey = float(y) + 0.5f + 0.5f * float(dy);
    flight.topLanding = place(kStairStub, float(x) + 0.5f, float(y) + 0.5f, 2, direction).id;
    for (int i = 0; i < steps; ++i) {
        const uint16_t type = i == 0 ? kStairTop : i == steps - 1 ? kStairEnd : kStairStep;
        const float along = float(i + 1) * 0.25f;
        vm::Object& step = place(type, ex + along * float(dx), ey + along * float(dy), i == 0 ? 2 : 1, direction);
        // Sixteen steps come down exactly one storey, 16 * 0.1875 = 3.0, while a flight of four
        // ends at 2.25.
        step.altitude = 3.0f - float(i + 1) * 0.1875f;
        step.data[placement::kValueWord] = 25;
        step.attributes[0] = 1;
        flight.steps.push_back(step.id);
        // One cutout at the third of every four steps: i = 2, 6, 10 and 14 in a flight of sixteen.
        if (i % 4 == 2)
            flight.placeholders.push_back(place(kStairCutout, step.x, step.y, 2, direction).id);
    }
    // A second pass, because a step's next id is not known until that step is made. -1 ends the
    // links at head and foot.
    for (size_t i = 0; i < flight.steps.size(); ++i) {
        vm::Object& step = *vm.objectById(flight.steps[i]);
        step.data[kStairNextWord] = i + 1 < flight.steps.size() ? flight.steps[i + 1] : int16_t{-1};
        step.data[kStairPreviousWord] = i > 0 ? flight.steps[i - 1] : int16_t{-1};
    }
    // Half a tile past the last step, which is a tile's centre when the number of steps is a
    // multiple of four. The landing faces back up the flight.
    const float along = float(steps) * 0.25f + 0.5f;
    flight.bottomLanding =
        place(kStairStub, ex + along * float(dx), ey + along * float(dy), 1, (direction + 4) % 8).id;
    return flight;
}

}  // namespace qvt::test
