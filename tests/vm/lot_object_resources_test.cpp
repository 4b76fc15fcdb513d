/*
 * Checks which resources a lot save adds, keeps or drops for its objects when the saved state is
 * set against the current one. Hand-built records for both states go through
 * updateLotObjectResources together with a VM, a house and an in-memory source package. The
 * outcome is read from the returned counts and from the added and dropped lists of the current
 * state. The last test calls placementFor and poseChanged directly and needs no fixture.
 */
#include "vm/lot_object_resources.h"

#include <gtest/gtest.h>

#include "files/lot_object_blocks.h"
#include "tests/support/generated_lot.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint32_t kBlockGroup = 0x1D000000;

// The zeros in objectData leave room for the entries a test sets later: index 1 for the facing,
// index 2 for the container. At zero, index 2 means not contained.
ObjectSavedState at(int16_t id, float x, float y) {
    ObjectSavedState s;
    s.id = id;
    s.x = x;
    s.y = y;
    s.level = 1;
    s.objectData.assign(88, 0);
    return s;
}

LotObjects stateOf(std::vector<ObjectSavedState> records) {
    LotObjects state;
    state.saveTypes[1] = SaveType{kObjectGuid, {}, 0, "object", 0, 0};
    // The ids must be read before the records are moved into the state below.
    for (const ObjectSavedState& r : records) state.saveTypeOfObject[r.id] = 1;
    state.objects = std::move(records);
    return state;
}

// Matches type and instance but not the group, so a test that cares about the group checks it
// itself. The pointer leads into state.added and is invalid once that state is reassigned.
const PendingResource* addedOf(const LotObjects& state, uint32_t type, uint32_t instance) {
    for (const PendingResource& r : state.added) {
        if (r.type == type && r.instance == instance) return &r;
    }
    return nullptr;
}

// The VM holds objects 1 and 2 while the source package has blocks for 1 and 7. So 1 has both, 2
// has no block to start from, and 7 has a block but no object.
class LotObjectResources : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(BhavAssembler("Main"));
        lot_ = lot.open();
        vm::VM& vm = *lot_.vm;
        vm.createObject(test::kLotGroup, kObjectType, 1);
        vm.createObject(test::kLotGroup, kObjectType, 2);
        house_ = test::plainLot(8, 8, 1);
        source_ = test::memoryPackage({
            {{kObjectBlockType, kBlockGroup, 1, 0}, bareObjectBlock("chair", "object 128_objt")},
            {{kObjectBlockType, kBlockGroup, 7, 0}, bareObjectBlock("lamp", "lamp_objt")},
            {{kRoutingAggregateType, kBlockGroup, 7, 0}, defaultRoutingAggregate()},
        });
    }

    LotVm lot_;
    Lot house_;
    DbpfPackage source_ = test::memoryPackage({});
};

// Object 1 goes from x 1.5 to 2.5, object 2 is only in the current state and object 7 only in the
// saved one: one moved block, one new block and two dropped resources.
TEST_F(LotObjectResources, MovedNewAndLeftObjects) {
    const LotObjects saved = stateOf({at(1, 1.5f, 1.5f), at(7, 4.5f, 4.5f)});
    LotObjects current = stateOf({at(1, 2.5f, 1.5f), at(2, 3.5f, 3.5f)});
    const LotObjectSaveStats stats = updateLotObjectResources(*lot_.vm, house_, source_, saved, current, {});

    EXPECT_EQ(stats.movedBlocks, 1u);
    EXPECT_EQ(stats.newBlocks, 1u);
    const PendingResource* moved = addedOf(current, kObjectBlockType, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->group, kBlockGroup);
    const ObjectBlockInfo info = scanObjectBlock(moved->bytes);
    ASSERT_TRUE(info.ok);
    // The placement is read back at the offset found by scanning the written block, so the block
    // must still parse after its update.
    const Transform28 placement = readTransformAt(moved->bytes, info.placementOffset);
    EXPECT_EQ(placement.translation[0], 2.5f);
    EXPECT_EQ(placement.translation[1], 1.5f);

    const PendingResource* fresh = addedOf(current, kObjectBlockType, 2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->group, 0xFFFFFFFFu);
    EXPECT_EQ(stats.warnings,
              (std::vector<std::string>{"object 2: no cObject of \"object 128_objt\" in the other lots to copy; wrote a bare one"}));

    // Object 7 left: its block and aggregate go; the lot-wide route state is written.
    EXPECT_EQ(current.dropped, (std::vector<PendingResource>{{kObjectBlockType, kBlockGroup, 7, {}},
                                                             {kRoutingAggregateType, kBlockGroup, 7, {}}}));
    EXPECT_NE(addedOf(current, saved::kOwnBlockType, 0), nullptr);
}

TEST_F(LotObjectResources, RelationshipsAreWrittenOnlyWhenTheyChanged) {
    vm::VM& vm = *lot_.vm;
    vm.relationships[{vm.relationshipKey(1), vm.relationshipKey(2)}] = {5, 6};
    ObjectSavedState read = at(1, 1.5f, 1.5f);
    read.relationshipKeys = {2};
    read.relationshipFormat = 3;
    read.relationshipSection = encodeRelationshipKeys({2});
    LotObjects saved = stateOf({read});
    saved.relationships.push_back({1, 2, 2, {5, 6}});

    // Same values in the VM as in the saved record: nothing counts as changed, and the current
    // record still ends up with the section that was read.
    LotObjects current = stateOf({at(1, 1.5f, 1.5f)});
    LotObjectSaveStats stats = updateLotObjectResources(vm, house_, source_, saved, current, {});
    EXPECT_EQ(stats.relationshipsChanged + stats.relationshipsNew, 0u);
    EXPECT_EQ(current.objects[0].relationshipSection, read.relationshipSection);

    vm.relationships[{vm.relationshipKey(1), vm.relationshipKey(2)}] = {5, 7};
    // A fresh current state keeps the first run's results out of the second.
    current = stateOf({at(1, 1.5f, 1.5f)});
    stats = updateLotObjectResources(vm, house_, source_, saved, current, {});
    EXPECT_EQ(stats.relationshipsChanged, 1u);
    // The instance packs both ids, 1 in the high half and 2 in the low: 0x00010002.
    const PendingResource* srel = addedOf(current, saved::kRelationshipType, (1u << 16) | 2u);
    ASSERT_NE(srel, nullptr);
    EXPECT_EQ(srel->bytes, (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0}));
}

TEST(PlacementFor, TranslationRotationAndHeight) {
    const Lot house = test::plainLot(8, 8, 2);
    ObjectSavedState s = at(1, 2.0f, 3.0f);
    s.height = 0.5f;
    s.objectData[1] = 2;  // facing
    Transform28 t = placementFor(house, s);
    EXPECT_EQ(t.translation, (std::array<float, 3>{2.0f, 3.0f, 0.5f}));
    EXPECT_FLOAT_EQ(t.rotation[3], 1.0f);  // facing 2: no turn

    // Contained objects and those out of the world sit at the origin.
    s.objectData[2] = 9;
    EXPECT_EQ(placementFor(house, s).translation, (std::array<float, 3>{0, 0, 0}));
    s.objectData[2] = 0;

    // An old placement keeps its height offset and rotation while level and facing hold.
    const ObjectSavedState old = s;
    // The old height was 0.5 and its placement stood at 7.0, an offset of 6.5. With the new height
    // 1.0 that gives 7.5.
    Transform28 oldPlacement;
    oldPlacement.translation = {2.0f, 3.0f, 7.0f};
    oldPlacement.rotation = {0, 0, 0.25f, 0.5f};
    s.x = 4.0f;
    s.height = 1.0f;
    t = placementFor(house, s, &old, &oldPlacement);
    EXPECT_EQ(t.translation, (std::array<float, 3>{4.0f, 3.0f, 7.5f}));
    EXPECT_EQ(t.rotation, oldPlacement.rotation);
    EXPECT_TRUE(poseChanged(s, old));
    EXPECT_FALSE(poseChanged(old, old));
}

}  // namespace
}  // namespace qvt::vm::testing
