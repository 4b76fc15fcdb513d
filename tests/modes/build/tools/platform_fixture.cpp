/*
 * Sets up the lot, virtual machine and builder that the platform and pool tests work on. The
 * machine is made first with its object types registered; SetUp then puts an edit lot under it,
 * adds a household and gives it money. The lot, the machine's pointer to it, the walk map and the
 * builder belong together, so a test that wants another lot has to go through useLot. Objects
 * placed afterwards live in the machine, not in the lot.
 */
#include "tests/modes/build/tools/platform_fixture.h"

#include "modes/build/tools/markers.h"
#include "modes/rules/lot_value.h"
#include "tests/support/bhav_assembler.h"
#include "vm/object.h"
#include "vm/routing/walk_map_build.h"

namespace qvt::test {

LotVm platformVm() {
    TestLot lot;
    const auto type = [&](uint16_t instance, const char* name, uint32_t guid, ObjdBuilder objd) {
        lot.objd(kLotGroup, instance, objd.name(name).wordCount(80).guid(guid));
    };
    // Word 16 is the value that place copies into each new object, here 100.
    type(kPlatformChair, "Chair", 0xC0000090, ObjdBuilder().word(16, 100));
    type(kPlatformShrub, "Shrub", 0x4C859106, ObjdBuilder().word(16, 20));
    type(kPlatformColumn, "Deck Column", kDeckColumnGuid, ObjdBuilder().word(16, 15));
    // The column's init function lets it stand on the terrain, at floor height.
    constexpr uint16_t kColumnInit = 0x1002;
    // Both exits of the first expression lead to the second, and both of its exits return true, so
    // the init cannot fail.
    lot.tree(kLotGroup, kColumnInit,
             BhavAssembler("Init")
                 .expression(Operand::objectData(42), op::Assign, Operand::literal(0x102), Target::next(),
                             Target::next())
                 .expression(Operand::objectData(4), op::Assign, Operand::literal(1), Target::returnTrue(),
                             Target::returnTrue()));
    lot.functions(kLotGroup, kPlatformColumn, {kColumnInit});
    type(kPlatformLadder, "Pool Ladder - Chrome", 0xC0000093, ObjdBuilder().word(16, 50));
    type(kPlatformTavi, "Tavi", 0xC0000094, ObjdBuilder().word(7, 2));
    return lot.open();
}

void PlatformTest::SetUp() {
    useLot(editLot(12, 12, 2, 0));
    household = &vm.allocateObjectId(0, kLotGroup, 8);
    household->x = household->y = -1;
    vm.globals[vm::global::ActiveTavi] = household->id;
    setFunds(5000);
}

void PlatformTest::useLot(Lot lot) {
    // Assigning into the member keeps its address. It comes first because the walk map below is
    // built from the new contents.
    house = std::move(lot);
    vm.lot = &house;
    vm.setWalkMap(vm::buildWalkMap(house, {}, {}));
    builder = std::make_unique<LotBuilder>(vm, house, nullptr);
}

void PlatformTest::setFunds(int32_t amount) {
    // Split because one 16-bit global cannot hold large sums: 60000 is stored as 6 and 0, 5000 as
    // 0 and 5000.
    vm.globals[vm::global::FundsHigh] = static_cast<int16_t>(amount / 10000);
    vm.globals[vm::global::FundsLow] = static_cast<int16_t>(amount % 10000);
}

vm::Object& PlatformTest::place(uint16_t instance, float x, float y, int level) {
    vm::Object& object = vm.createObject(kLotGroup, instance);
    object.x = x;
    object.y = y;
    object.level = level;
    object.altitude = -1000.0f;
    object.data[placement::kValueWord] = static_cast<int16_t>(object.definitionWord(16));
    return object;
}

vm::Object& PlatformTest::tavi(float x, float y, int level) {
    vm::Object& person = place(kPlatformTavi, x, y, level);
    person.person = std::make_unique<vm::PersonRecord>();
    return person;
}

size_t PlatformTest::onLot(uint16_t instance) const {
    size_t n = 0;
    for (const auto& [id, object] : vm.objects)
        if (object && object->x >= 0 && object->y >= 0 && object->guid() == kDeckColumnGuid && instance == kPlatformColumn)
            ++n;
    return n;
}

}  // namespace qvt::test
