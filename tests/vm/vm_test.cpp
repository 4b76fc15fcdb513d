/*
 * Checks VM state that works without running a tick: construction defaults, random numbers,
 * relationship keys, constant tables, neighbor ids and the sound queue. The tests open a lot,
 * change the VM's public members directly and call one method at a time. Expected failures are
 * compared by their message.
 */
#include "tests/vm/vm_fixture.h"

#include "platform/environment.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "tests/support/error_text.h"

namespace qvt::vm::testing {
namespace {

// Adds a second type, 0x82, with Type word 2. The relationship test needs it for an object that
// has person data.
LotVm emptyVm() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objd(kLotGroup, 0x82, test::ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
    return lot.open();
}

TEST(VmConstruction, CreatePlacementFollowsThePresenceOfTheSwitch) {
    {
        // The VM is created while the override is in force, so the setting it picks up is the one
        // under test.
        env::ScopedOverride unset("QVT_NO_CREATE_PLACEMENT", std::nullopt);
        EXPECT_TRUE(emptyVm().vm->createPlacement);
    }
    {
        env::ScopedOverride empty("QVT_NO_CREATE_PLACEMENT", "");
        EXPECT_FALSE(emptyVm().vm->createPlacement);
    }
    LotVm l = emptyVm();
    EXPECT_TRUE(l.vm->resetOnError);
    EXPECT_TRUE(l.vm->timedDialogs);
    EXPECT_EQ(l.vm->instructionBudget, 100000u);
    EXPECT_EQ(l.vm->globals, (std::array<int16_t, 54>{}));
}

// The draws alternate between a and b, so a generator shared by both would give them different
// numbers.
TEST(VmConstruction, TwoVmsDrawTheSameNumbers) {
    LotVm a = emptyVm();
    LotVm b = emptyVm();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.vm->random(), b.vm->random());
    std::mt19937 reference(20786);
    // Takes a fresh VM, as a and b are already 100 draws on. Its first number must equal that of a
    // standard mt19937 with the same seed.
    EXPECT_EQ(emptyVm().vm->random(), reference());
}

// A person is keyed by object id as {0, id} until it has a neighbor id, then as {1, neighbor id};
// other objects keep the first form. Clearing removes both directions between the pair but leaves
// an entry from a key to itself.
TEST(Relationships, KeysAndClearing) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    Object& chair = vm.createObject(kLotGroup, kObjectType);
    Object& tavi = vm.createObject(kLotGroup, 0x82);
    EXPECT_EQ(vm.relationshipKey(tavi.id), (RelationshipKey{0, tavi.id}));
    tavi.personData().data[person::NeighborId] = 40;
    EXPECT_EQ(vm.relationshipKey(tavi.id), (RelationshipKey{1, 40}));
    EXPECT_EQ(vm.relationshipKey(chair.id), (RelationshipKey{0, chair.id}));
    EXPECT_EQ(errorOf([&] { vm.relationshipKey(9); }), "object 9 does not exist");

    const RelationshipKey a{1, 40};
    const RelationshipKey b{0, chair.id};
    vm.relationships[{a, b}] = {1, 2};
    vm.relationships[{b, a}] = {3};
    vm.relationships[{a, a}] = {4};
    vm.clearRelationship(chair.id, tavi.id);
    EXPECT_EQ(vm.relationships.size(), 1u);
    EXPECT_EQ(vm.relationships.count({a, a}), 1u);
}

// The id selects both group and base. Id 5 is 0x1005 in the object's own group, 64 + 3 is 0x2003
// in its semi-global group and 128 + 2 is 0x102 in the global group. Id 127 is the last
// semi-global one, 0x2000 + 63 = 0x203F.
TEST(VmConstruction, ConstantTablesByKindAndId) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.constants(kLotGroup, 0x1005, {7}).constants(kGlobalGroup, 0x102, {9});
    lot.objectType(kLotGroup + 1, kObjectType, 1, kMainTree);
    lot.glob(kLotGroup + 1, 1, "Lib");
    // The group comes from the library's name: the low 24 bits of its instance id under a top byte
    // of 0x7F.
    const uint32_t semiGlobal = (nameInstanceId("Lib") & 0xFFFFFF) | 0x7F000000;
    lot.constants(semiGlobal, 0x2003, {8});
    LotVm l = lot.open();
    VM& vm = *l.vm;
    const Object& own = vm.createObject(kLotGroup, kObjectType);
    const Object& withLib = vm.createObject(kLotGroup + 1, kObjectType);
    EXPECT_EQ(vm.constantTableById(own, 5).constants, std::vector<uint16_t>{7});
    EXPECT_EQ(vm.constantTableById(withLib, 64 + 3).constants, std::vector<uint16_t>{8});
    EXPECT_EQ(vm.constantTableById(own, 128 + 2).constants, std::vector<uint16_t>{9});
    EXPECT_EQ(vm.constantTable(withLib, 1, 3).constants, std::vector<uint16_t>{8});
    EXPECT_EQ(errorOf([&] { vm.constantTableById(own, 6); }), "BCON 0x7F8E0001/0x1006 not found");
    // This object's group has no GLOB, so its semi-global group is 0 and the lookup fails.
    EXPECT_EQ(errorOf([&] { vm.constantTableById(own, 64 + 3); }), "BCON 0x0/0x2003 not found");
    EXPECT_EQ(errorOf([&] { vm.constantTableById(withLib, 127); }),
              "BCON " + hexString(semiGlobal) + "/0x203F not found");
    EXPECT_EQ(errorOf([&] { vm.constantTableById(own, 128 + 3); }), "BCON 0x7FD46CD0/0x103 not found");
}

TEST(Neighbors, IdForGuidFindsOrAddsAfterTheLargest) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    EXPECT_EQ(vm.neighborIdForGuid(0xAB), 1);
    vm.neighborhood.neighbors[7].guid = 0xCD;
    EXPECT_EQ(vm.neighborIdForGuid(0xCD), 7);
    EXPECT_EQ(vm.neighborIdForGuid(0xAB), 1);
    // The new id is the largest plus one, 7 + 1; the free ids 2 to 6 are not filled.
    EXPECT_EQ(vm.neighborIdForGuid(0xEF), 8);
    EXPECT_EQ(vm.neighborhood.neighbors[8].guid, 0xEFu);

    // 32767 is the largest value of a signed 16-bit id, so nothing can follow it. The failed call
    // must not leave an entry behind: 1, 7, 8 and 32767 make four.
    vm.neighborhood.neighbors[32767].guid = 0x12;
    EXPECT_EQ(test::errorText<VMError>([&] { vm.neighborIdForGuid(0x34); }), "no neighbor id left for GUID 0x34");
    EXPECT_EQ(vm.neighborhood.neighbors.size(), 4u);
}

TEST(Sound, QueueKeepsTheNewestEvents) {
    LotVm l = emptyVm();
    VM& vm = *l.vm;
    // One event more than fits. Event 0 is dropped from the front, which leaves 1 to 256.
    for (int i = 0; i < 257; ++i) vm.queueSoundEvent({SoundEvent::Play, static_cast<int16_t>(i), "s", false, 1.0f, 0});
    EXPECT_EQ(vm.soundEvents.size(), kSoundEventLimit);
    EXPECT_EQ(vm.soundEvents.front().objectId, 1);
    EXPECT_EQ(vm.soundEvents.back().objectId, 256);
}

}  // namespace
}  // namespace qvt::vm::testing
