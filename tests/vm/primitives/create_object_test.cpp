#include <cstdlib>

#include "modes/rules/vm_services.h"
#include "tests/support/vm_neighborhood.h"
#include "tests/vm/primitive_rig.h"
#include "vm/primitives/neighborhood.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kCreate = 42;
constexpr uint16_t kLamp = 0x90, kVanishing = 0x91, kTemplate = 0x92, kDead = 0x93, kSofa = 0x94, kTable = 0x97,
                   kVisitor = 0x98;
constexpr uint32_t kLampGuid = 0x1A3B0001, kVanishingGuid = 0x1A3B0002, kTemplateGuid = 0x1A3B0003,
                   kDeadGuid = 0x1A3B0004, kSofaGuid = 0x50FA0001, kTableGuid = 0x7AB1E001, kVisitorGuid = 0x0FD1A000;
constexpr uint16_t kLampInit = 0x1100, kLampMain = 0x1101, kVanish = 0x1102;
constexpr int kInitCounter = 20;  // the global the lamp's Init counts up

TestLot createLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // The lamp stands on the floor (object data 4, bit 0), as the placement rules ask.
    lot.tree(kLotGroup, kLampInit,
             BhavAssembler("Lamp Init")
                 .expression(Operand::objectData(4), op::Assign, Operand::literal(1))
                 .expression(Operand::global(kInitCounter), op::Add, Operand::literal(1), Target::returnTrue(),
                             Target::returnTrue()));
    lot.tree(kLotGroup, kLampMain,
             BhavAssembler("Lamp Main").arguments(4).instruction(0, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, kLamp, kLampGuid, kLampMain, kLampInit);
    lot.tree(
        kLotGroup, kVanish,
        BhavAssembler("Vanish").instruction(18, operandBytes({0, 0, 1}), Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, kVanishing, kVanishingGuid, kMainTree, kVanish);
    lot.objectType(kLotGroup, kTemplate, kTemplateGuid, kMainTree, 0, 16);
    lot.objectType(kLotGroup, kDead, kDeadGuid, kMainTree, 0, 17);
    lot.objd(kLotGroup, kSofa,
             test::ObjdBuilder().name("Sofa").wordCount(64).guid(kSofaGuid).word(8, 9).word(9, 0xFFFF));
    lot.objd(kLotGroup, kSofa + 1, test::ObjdBuilder().name("Sofa L").wordCount(64).word(8, 9).word(9, 0));
    lot.objd(kLotGroup, kSofa + 2, test::ObjdBuilder().name("Sofa R").wordCount(64).word(8, 9).word(9, 1));
    SlotTable slots;
    slots.version = 8;
    slots.entries.resize(1);
    slots.entries[0].height = 2;
    lot.slots(kLotGroup, 0x300, slots);
    lot.objd(kLotGroup, kTable, test::ObjdBuilder().name("Table").wordCount(64).guid(kTableGuid).word(18, 0x300));
    lot.objd(kLotGroup, kVisitor,
             test::ObjdBuilder().name("Visitor").wordCount(64).guid(kVisitorGuid).word(objd_word::Type, 2));
    return lot;
}

// Create New Object Instance operands: GUID, placement mode, flags, local, slot, byte 10.
test::OperandBytes create(uint32_t guid, uint8_t mode, uint8_t flags = 0, uint8_t local = 0, uint8_t slot = 0,
                          uint8_t byte10 = 0) {
    return operandBytes({uint8_t(guid), uint8_t(guid >> 8), uint8_t(guid >> 16), uint8_t(guid >> 24), mode, flags,
                         local, 0, 0, slot, byte10});
}

struct CreateObject : ::testing::Test {
    PrimitiveRig rig{createLot()};
    VM& vm = rig.vm();
    Object& me = rig.object();
    void SetUp() override {
        me.x = 2.25f;
        me.y = 2.75f;
        me.level = 1;
        me.data[data::Facing] = 4;  // toward +x
        rig.on(me);
    }
    void TearDown() override { resetDefaultServices(); }
    Exit make(uint32_t guid, uint8_t mode, uint8_t flags = 0, uint8_t local = 0, uint8_t slot = 0, uint8_t byte10 = 0) {
        return rig.call(kCreate, create(guid, mode, flags, local, slot, byte10));
    }
    Object& made() { return *vm.objectById(rig.frame().stackObject); }
    // The placement rules, with the Inits run that give what is made its placement words.
    void withPlacement() {
        vm.walkMap.emplace(8, 8, 1, 1);
        vm.inLotSimulation = true;
        placement::installVmServices(vm.services);
    }
};

TEST_F(CreateObject, InFrontOfTheCreatorWithoutAWalkMap) {
    const size_t before = vm.objects.size();
    EXPECT_EQ(make(kLampGuid, 0), Exit::True);
    ASSERT_EQ(vm.objects.size(), before + 1);
    Object& lamp = made();
    EXPECT_EQ(lamp.guid(), kLampGuid);
    EXPECT_EQ(lamp.x, 3.25f);  // the same place within the tile, one tile on
    EXPECT_EQ(lamp.y, 2.75f);
    EXPECT_EQ(lamp.level, 1);
    EXPECT_EQ(lamp.altitude, -1000.0f);
    EXPECT_EQ(lamp.data[data::RoomNumber], -1);
    EXPECT_EQ(vm.globals[kInitCounter], 0);  // no Inits outside a lot's simulation

    vm.inLotSimulation = true;
    EXPECT_EQ(make(kLampGuid, 5), Exit::True);
    EXPECT_EQ(made().x, 2.25f);
    EXPECT_EQ(vm.globals[kInitCounter], 1);
    EXPECT_EQ(make(kLampGuid, 6), Exit::True);  // out of the world
    EXPECT_EQ(vm.globals[kInitCounter], 2);
}

TEST_F(CreateObject, NothingToCreateTakesTheSecondBranch) {
    const size_t before = vm.objects.size();
    const int16_t stack = rig.frame().stackObject;
    EXPECT_EQ(make(0xDEADBEEF, 0), Exit::False);
    EXPECT_EQ(make(kDeadGuid, 0), Exit::False);
    rig.frame().stackObject = 9;  // no neighbor 9
    EXPECT_EQ(make(kLampGuid, 0, 0x04), Exit::False);
    rig.frame().stackObject = stack;
    EXPECT_EQ(errorOf([&] { make(kTemplateGuid, 0); }), VMError(144, "0x1A3B0003").what());
    // A creator out of the world: made and gone again before any Init.
    vm.inLotSimulation = true;
    me.x = -1;
    EXPECT_EQ(make(kLampGuid, 0), Exit::False);
    EXPECT_EQ(make(kSofaGuid, 5), Exit::False);
    EXPECT_EQ(vm.objects.size(), before);
    EXPECT_EQ(vm.globals[kInitCounter], 0);
    // An Init that removes its object.
    me.x = 2.25f;
    EXPECT_EQ(make(kVanishingGuid, 5), Exit::False);
}

TEST_F(CreateObject, GuidSources) {
    rig.temp(0) = static_cast<int16_t>(kLampGuid & 0xFFFF);
    rig.temp(1) = static_cast<int16_t>(kLampGuid >> 16);
    EXPECT_EQ(make(kTableGuid, 6, 0x80), Exit::True);
    EXPECT_EQ(made().guid(), kLampGuid);
    me.substituteGuid = kTableGuid;
    EXPECT_EQ(make(0, 6, 0xC0), Exit::True);  // bit 6 after bit 7
    EXPECT_EQ(made().guid(), kTableGuid);
}

TEST_F(CreateObject, TheTilesOccupants) {
    Object& other = rig.object();
    other.x = 3.5f;
    other.y = 2.5f;
    other.level = 1;
    EXPECT_EQ(make(kLampGuid, 0, 0x08), Exit::False);    // anybody there
    EXPECT_EQ(make(kObjectGuid, 0, 0x01), Exit::False);  // the same GUID there
    EXPECT_EQ(make(kTableGuid, 0, 0x01), Exit::True);
    EXPECT_EQ(make(kLampGuid, 5, 0x08), Exit::True);  // the creator itself does not count
}

TEST_F(CreateObject, ModeNineStepsOnlyAnEvenDirection) {
    rig.frame().locals = {1, 2};
    EXPECT_EQ(make(kLampGuid, 9, 0, 0), Exit::True);  // facing 4 + 1: odd, the creator's tile
    EXPECT_EQ(made().x, 2.25f);
    EXPECT_EQ(make(kLampGuid, 9, 0, 1), Exit::True);  // facing 4 + 2 = 6: (0, -1)
    EXPECT_EQ(made().y, 1.75f);
    vm.walkMap.emplace(8, 8, 1, 1);
    vm.walkMap->addWall(1, 0, 2, 8, 2, true);  // a low wall between the new tile and the creator
    EXPECT_EQ(make(kLampGuid, 9, 0, 1), Exit::False);
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 9, 0, 2); }), VMError(8, "local 2").what());
}

TEST_F(CreateObject, ContainerSlots) {
    Object& tavi = rig.person();
    Object& table = vm.createObject(kLotGroup, kTable);
    rig.frame().stackObject = tavi.id;
    EXPECT_EQ(make(kLampGuid, 4, 0, 0, 1), Exit::True);  // a person has hands 0 and 1
    EXPECT_EQ(made().data[data::Container], tavi.id);
    rig.frame().stackObject = tavi.id;
    EXPECT_EQ(make(kLampGuid, 4, 0, 0, 1), Exit::False);  // taken now
    EXPECT_EQ(make(kLampGuid, 4, 0, 0, 2), Exit::False);
    rig.temp(0) = table.id;
    EXPECT_EQ(make(kLampGuid, 10, 0, 0, 0), Exit::True);
    EXPECT_EQ(vm.objectInContainerSlot(table.id, 0), rig.frame().stackObject);
    EXPECT_EQ(make(kLampGuid, 10, 0, 0, 1), Exit::False);  // the table has one slot
    EXPECT_EQ(make(kLampGuid, 1), Exit::False);            // the creator has no slots
}

TEST_F(CreateObject, PlacementRulesDecideWithAWalkMap) {
    withPlacement();
    Object& table = vm.createObject(kLotGroup, kTable);
    rig.temp(0) = table.id;
    const size_t before = vm.objects.size();
    // The lamp does not fit the slot's height (code 37): made, then removed.
    EXPECT_EQ(make(kLampGuid, 10), Exit::False);
    EXPECT_EQ(vm.objects.size(), before);

    EXPECT_EQ(make(kLampGuid, 0), Exit::True);
    EXPECT_EQ(made().x, 3.5f);  // the tile's centre
    EXPECT_EQ(made().data[data::RoomNumber], 0);

    // The sofa's right part would stand beyond the lot's edge: the whole group goes.
    me.x = 6.5f;
    EXPECT_EQ(make(kSofaGuid, 0), Exit::False);
    EXPECT_EQ(vm.objects.size(), before + 1);
    me.x = 7.5f;  // the tile in front lies outside the map
    EXPECT_EQ(make(kLampGuid, 0), Exit::False);

    // Without placement checks the group is put where the test said, fitting or not.
    vm.createPlacement = false;
    me.x = 6.5f;
    EXPECT_EQ(make(kSofaGuid, 0), Exit::True);
    EXPECT_EQ(made().x, 7.5f);
    EXPECT_EQ(make(kLampGuid, 10), Exit::True);
    EXPECT_EQ(made().data[data::Container], table.id);
}

TEST_F(CreateObject, FacingsAndThePassedValues) {
    Object& stack = rig.object();
    stack.data[data::Facing] = 2;
    rig.frame().stackObject = stack.id;
    EXPECT_EQ(make(kSofaGuid, 6, 0x20), Exit::True);
    int parts = 0;
    for (const auto& [id, object] : vm.objects) {
        if (object->data[data::MultiTileLead] != made().id) continue;
        EXPECT_EQ(object->data[data::Facing], 2) << id;
        ++parts;
    }
    EXPECT_EQ(parts, 2);

    EXPECT_EQ(errorOf([&] { make(kLampGuid, 6, 0x12); }), VMError(54, "").what());
    vm.inLotSimulation = true;
    rig.frame().stackObject = stack.id;
    EXPECT_EQ(make(kLampGuid, 6, 0x02), Exit::True);
    const Frame& first = vm.mainThread(made().id)->frames.front();
    EXPECT_EQ(first.stackObject, stack.id);
    EXPECT_EQ(first.params[0], me.id);
    rig.temp(0) = 77;
    EXPECT_EQ(make(kLampGuid, 6, 0x10), Exit::True);
    EXPECT_EQ(vm.mainThread(made().id)->frames.front().params[0], 77);
}

TEST_F(CreateObject, MaterialsAndPersons) {
    Object& painted = rig.object();
    painted.materialOverrides = {{"", "gold"}};
    rig.temp(5) = painted.id;
    EXPECT_EQ(make(kLampGuid, 6, 0, 0, 0, 0x02), Exit::True);
    EXPECT_EQ(made().materialOverrides, painted.materialOverrides);
    rig.temp(5) = 999;
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 6, 0, 0, 0, 0x02); }), VMError(10, "object 999 in temp 5").what());

    // A new person gets a neighbor id for its GUID, and kind 1.
    EXPECT_EQ(make(kVisitorGuid, 6), Exit::True);
    const int16_t neighbor = made().person->data[person::NeighborId];
    EXPECT_NE(neighbor, 0);
    EXPECT_EQ(vm.neighborhood.neighbors.at(neighbor).guid, kVisitorGuid);
    EXPECT_EQ(made().person->data[person::Kind], 1);
    // From a neighbor record: its GUID and person data, under its id.
    loadNeighborhood(vm, test::smallNeighborhood());
    vm.neighborhood.neighbors.at(3).guid = kVisitorGuid;
    rig.frame().stackObject = 3;
    EXPECT_EQ(make(0, 6, 0x04), Exit::True);
    EXPECT_EQ(made().person->data[10], 3010);
    EXPECT_EQ(made().person->data[person::NeighborId], 3);
}

TEST_F(CreateObject, OperandErrors) {
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 11); }), "Create New Object Instance: placement 11 not implemented");
    rig.frame().params.clear();
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 7); }), VMError(8, "no parameter 0").what());
    rig.frame().params = {999};
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 7); }), VMError(50, "").what());
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 8, 0, 3); }), VMError(8, "local 3").what());
    rig.temp(0) = 999;
    EXPECT_EQ(errorOf([&] { make(kLampGuid, 10); }), VMError(50, "").what());
}

TEST_F(CreateObject, TheLogNamesTheCreatorAndThePlace) {
    withPlacement();
    ::setenv("QVT_LOG_CREATE", "1", 1);
    ::testing::internal::CaptureStderr();
    make(kLampGuid, 0);
    me.x = 7.5f;
    me.data[data::Facing] = 2;
    make(kSofaGuid, 5);
    ::unsetenv("QVT_LOG_CREATE");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("t0 1 in \"Main\" #0 creates \"object 144\"\n  placed at (3.500, 2.500, 1) facing 0\n"),
              std::string::npos)
        << log;
    // Made at the creator's own place, where the creator itself is in the way.
    EXPECT_NE(log.find("  \"Sofa\" does not fit: at (7, 2, 1): \"object 128\" is in the way\n"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace qvt::vm::testing
