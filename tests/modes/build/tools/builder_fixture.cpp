/*
 * Sets up the small world in which the build tools are tested. The object types and the catalog
 * are made first, as members of the fixture; SetUp then ties the VM to the house, gives it a walk
 * map and a household with 5000, and creates the builder last, over all of these. Tests add
 * objects with place and tavi, which set positions directly without asking the placement rules.
 */
#include "tests/modes/build/tools/builder_fixture.h"

#include "modes/rules/lot_value.h"
#include "modes/rules/vm_services.h"
#include "vm/object.h"
#include "vm/routing/walk_map_build.h"

namespace qvt::test {

LotVm builderVm() {
    TestLot lot;
    // Word 7 carries the object type and word 16 the value that place copies into the object. The
    // guid follows the instance: 0x80 gives 0xB0000080.
    const auto type = [&](uint16_t instance, const char* name, ObjdBuilder objd) {
        lot.objd(kLotGroup, instance, objd.name(name).wordCount(80).guid(0xB0000000u + instance));
    };
    type(kBuilderChair, "Chair", ObjdBuilder().word(16, 100));
    type(kBuilderPicture, "Picture", ObjdBuilder().word(16, 90));
    type(kBuilderColumn, "Column", ObjdBuilder().word(7, 5));
    type(kBuilderTavi, "Tavi", ObjdBuilder().word(7, 2));
    type(kBuilderStair, "Stair", ObjdBuilder().word(7, 10));
    type(kBuilderWindow, "Window", ObjdBuilder().word(7, 9));
    return lot.open();
}

// The tests' expected sums rest on these prices, for example 10 wall sides at 12 make 120.
BuildModeCatalog builderCatalog() {
    BuildModeCatalog catalog;
    catalog.floors.push_back({kFloorGuid, true, "Oak", "", "oak_mat", "wood", 10});
    catalog.walls.push_back({kWallGuid, false, "Paint", "", "paint_mat", "paint", 12});
    catalog.fences.push_back({kFenceGuid, "Picket", "", "rail", "", "post", 45, false});
    catalog.fenceArches.push_back({7, "c", "e", "w", "p", "Gate", "", 100});
    return catalog;
}

void BuilderTest::SetUp() {
    vm.lot = &house;
    vm.setWalkMap(vm::buildWalkMap(house, {}, {}));
    household = &vm.allocateObjectId(0, kLotGroup, 8);
    household->x = household->y = -1;
    vm.globals[vm::global::ActiveTavi] = household->id;
    setFunds(5000);
    builder = std::make_unique<LotBuilder>(vm, house, &catalog);
}

// Funds are split over two 16-bit globals in base 10000: 12345 is stored as 1 and 2345.
void BuilderTest::setFunds(int32_t amount) {
    vm.globals[vm::global::FundsHigh] = static_cast<int16_t>(amount / 10000);
    vm.globals[vm::global::FundsLow] = static_cast<int16_t>(amount % 10000);
}

vm::Object& BuilderTest::place(uint16_t instance, float x, float y, int level, int facing) {
    vm::Object& object = vm.createObject(kLotGroup, instance);
    object.x = x;
    object.y = y;
    object.level = level;
    object.altitude = -1000.0f;
    object.data[vm::data::Facing] = static_cast<int16_t>(facing);
    object.data[placement::kValueWord] = static_cast<int16_t>(object.definitionWord(16));
    return object;
}

vm::Object& BuilderTest::tavi(float x, float y, int level) {
    vm::Object& person = place(kBuilderTavi, x, y, level);
    person.person = std::make_unique<vm::PersonRecord>();
    return person;
}

}  // namespace qvt::test
