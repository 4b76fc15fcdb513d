/*
 * Checks how the objects of a running lot are turned into package resources, and how a record
 * becomes a placement. Each fixture test builds a saved and a current LotObjects with at and
 * stateOf, and updateLotObjectResources compares them with the VM and the source package.
 * Resources to write end up in current.added and those to remove in current.dropped, so the
 * current state is both input and output. The tests find written resources with addedOf, then scan
 * or decode their bytes instead of trusting the counters alone. The placement test at the end
 * needs no VM and calls placementFor directly.
 */
#include "vm/state/lot_object_resources.h"

#include <gtest/gtest.h>

#include "files/lot_object_blocks.h"
#include "res/object_definition.h"
#include "tests/support/generated_lot.h"
#include "tests/support/package_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "vm/routing/route_state.h"
#include "vm/state/choreography_request.h"

namespace qvt::vm::testing {
namespace {

constexpr uint32_t kBlockGroup = 0x1D000000;
constexpr uint16_t kPersonType = 0x82;

// The 88 object data words start at zero, so a record is neither contained nor turned unless a
// test sets those words. Level is 1 for each record, which leaves x and y as the only pose
// difference between two records built here.
ObjectSavedState at(int16_t id, float x, float y) {
    ObjectSavedState s;
    s.id = id;
    s.x = x;
    s.y = y;
    s.level = 1;
    s.objectData.assign(88, 0);
    return s;
}

// Gives each record the same save type, 1, keyed by object id. The loop has to run before the
// move, since records is empty afterwards.
LotObjects stateOf(std::vector<ObjectSavedState> records) {
    LotObjects state;
    state.saveTypes[1] = SaveType{kObjectGuid, {}, 0, "object", 0, 0};
    for (const ObjectSavedState& r : records) state.saveTypeOfObject[r.id] = 1;
    state.objects = std::move(records);
    return state;
}

// Compares type and instance but not the group, which is why callers check the group themselves.
// The pointer leads into state.added, so it must not be used after that vector grows or the state
// is assigned again. Null means that no such resource was queued.
const PendingResource* addedOf(const LotObjects& state, uint32_t type, uint32_t instance) {
    for (const PendingResource& r : state.added) {
        if (r.type == type && r.instance == instance) return &r;
    }
    return nullptr;
}

class LotObjectResources : public ::testing::Test {
protected:
    // Objects 1 and 2 exist in the VM, while the source package has blocks for 1 and 7 only.
    // Object 2 therefore has no block to carry over, and 7 has a block and a routing aggregate but
    // no live object. Tests that need other blocks pass a local package in place of source_.
    void SetUp() override {
        TestLot lot = lotWithMain(BhavAssembler("Main"));
        lot.objd(test::kLotGroup, kPersonType, test::ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.functions(test::kLotGroup, kPersonType, {0, kMainTree});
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

// One call covers three fates: object 1 goes from x 1.5 to 2.5, object 2 is only in the current
// state, and object 7 is only in the saved one.
TEST_F(LotObjectResources, MovedNewAndLeftObjects) {
    const LotObjects saved = stateOf({at(1, 1.5f, 1.5f), at(7, 4.5f, 4.5f)});
    LotObjects current = stateOf({at(1, 2.5f, 1.5f), at(2, 3.5f, 3.5f)});
    const LotObjectSaveStats stats = updateLotObjectResources(*lot_.vm, house_, source_, saved, current, {});

    EXPECT_EQ(stats.movedBlocks, 1u);
    EXPECT_EQ(stats.newBlocks, 1u);
    const PendingResource* moved = addedOf(current, kObjectBlockType, 1);
    ASSERT_NE(moved, nullptr);
    // A moved block stays under the group it had in the source package, so that it replaces the
    // old resource.
    EXPECT_EQ(moved->group, kBlockGroup);
    const ObjectBlockInfo info = scanObjectBlock(moved->bytes);
    ASSERT_TRUE(info.ok);
    // The placement is read from the offset the scan found, which shows that the new position went
    // into the existing block and not just into the record.
    const Transform28 placement = readTransformAt(moved->bytes, info.placementOffset);
    EXPECT_EQ(placement.translation[0], 2.5f);
    EXPECT_EQ(placement.translation[1], 1.5f);

    const PendingResource* fresh = addedOf(current, kObjectBlockType, 2);
    ASSERT_NE(fresh, nullptr);
    // Object 2 has no earlier resource to take a group from, so its block gets this one instead of
    // kBlockGroup.
    EXPECT_EQ(fresh->group, 0xFFFFFFFFu);
    EXPECT_EQ(stats.warnings,
              (std::vector<std::string>{"object 2: no cObject of \"object 128_objt\" in the other lots to copy; wrote a bare one"}));

    // Object 7 left: its block and aggregate go; the lot-wide route state is written.
    EXPECT_EQ(current.dropped, (std::vector<PendingResource>{{kObjectBlockType, kBlockGroup, 7, {}},
                                                             {kRoutingAggregateType, kBlockGroup, 7, {}}}));
    EXPECT_NE(addedOf(current, saved::kOwnBlockType, 0), nullptr);
}

// Neither object moves. Only object 1 has route state worth writing, while the source holds an old
// block for both, so the block of object 1 is replaced and that of object 2 is dropped.
TEST_F(LotObjectResources, RouteStatesAreWrittenPerObjectAndDroppedWhenGone) {
    vm::VM& vm = *lot_.vm;
    vm.objectById(1)->walker.pendingUse = true;
    DbpfPackage source = test::memoryPackage({
        {{saved::kOwnBlockType, kBlockGroup, 1, 0}, {8, 0, 0, 0, 0}},
        {{saved::kOwnBlockType, kBlockGroup, 2, 0}, {8, 0, 0, 0, 0}},
    });
    const LotObjects saved = stateOf({at(1, 1.5f, 1.5f), at(2, 3.5f, 3.5f)});
    LotObjects current = saved;
    const LotObjectSaveStats stats = updateLotObjectResources(vm, house_, source, saved, current, {});

    EXPECT_EQ(stats.routeStates, 1u);
    const PendingResource* own = addedOf(current, saved::kOwnBlockType, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->group, kBlockGroup);
    // The same bytes are also kept in the record of the current state, so the two must not drift
    // apart.
    EXPECT_EQ(own->bytes, current.find(1)->ownBlock);
    EXPECT_EQ(addedOf(current, saved::kOwnBlockType, 2), nullptr);
    EXPECT_EQ(current.dropped, (std::vector<PendingResource>{{saved::kOwnBlockType, kBlockGroup, 2, {}}}));

    // The block reads back: the other object takes the pending use from it.
    vm::Object& other = *vm.objectById(2);
    decodeRouteState(vm, other, own->bytes);
    EXPECT_TRUE(other.walker.pendingUse);
}

// A template block whose first child is `first` and second `second`; a person block when
// `person`.
std::vector<uint8_t> templateBlock(const std::string& first, const std::string& second, bool person) {
    // The first name serves both as header text and as first child, and the order of the
    // transforms decides which child counts as first and second. A test can thus tell from the
    // child names alone which template was copied.
    test::ObjectBlockSpec spec;
    spec.classes = test::objectClasses(17, person ? 16 : 0);
    spec.headerText = first;
    spec.transforms = {{first, {}}, {second, {}}};
    return person ? test::personBlock(spec, {}).bytes : test::objectBlock(spec);
}

// The choice goes by object name, then life stage, then the adult template, then a block built
// from nothing. The order of blocks in the package does not matter: in the first case the named
// template stands between the other two and still wins. It also wins over life stage 1, as its
// second child is auskel and not buskel.
TEST_F(LotObjectResources, NewObjectsAndTavisCopyTheShippedTemplatesInTurn) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> templates;
        const char* child;   // the object block's first child
        const char* second;  // a person block's second child
    };
    const std::vector<uint8_t> baby = templateBlock("template_objt", "buskel", true);
    const std::vector<uint8_t> adult = templateBlock("template_objt", "auskel", true);
    const std::vector<uint8_t> own = templateBlock("Tavi_objt", "auskel", true);
    const Case cases[] = {
        {"the object template of its name", {adult, own, baby}, "Tavi_objt", "auskel"},
        {"the person template of its life stage", {adult, baby}, "Tavi_objt", "buskel"},
        {"the adult one without it", {adult}, "Tavi_objt", "auskel"},
        // A lot the game never shipped: a block of our own, read back as the Tavi's.
        {"neither", {templateBlock("x_objt", "cuskel", true)}, "Tavi_objt", "buskel"},
    };
    // One Tavi serves all the cases. Records, package and directory are made anew in each turn, so
    // no template carries over from one case to the next.
    vm::Object& tavi = lot_.vm->createObject(test::kLotGroup, kPersonType, 3);
    ASSERT_TRUE(tavi.person);
    tavi.person->data[vm::person::LifeStage] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir("qvt-templates");
        std::vector<test::PackageResource> blocks;
        for (size_t i = 0; i < c.templates.size(); ++i) {
            // Instances count from 1 in the order of the case, which keeps the resource keys apart
            // although type and group are the same.
            blocks.push_back({{kObjectBlockType, 1, static_cast<uint32_t>(i + 1), 0}, c.templates[i]});
        }
        const std::vector<std::filesystem::path> paths{test::writePackage(dir.path() / "shipped.package", blocks)};
        ObjectSavedState record = at(3, 2.5f, 2.5f);
        record.kind = 2;
        // With nothing saved, object 3 counts as new in each case, which is what sends it to the
        // template search.
        const LotObjects saved = stateOf({});
        LotObjects current = stateOf({record});
        const LotObjectSaveStats stats = updateLotObjectResources(*lot_.vm, house_, source_, saved, current, paths);

        const PendingResource* block = addedOf(current, kObjectBlockType, 3);
        // The last case has no fitting template either, yet it gives no warning, unlike object 2
        // in the first test.
        EXPECT_TRUE(stats.warnings.empty());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(stats.newBlocks, 1u);
        const ObjectBlockInfo info = scanObjectBlock(block->bytes);
        // A template called template_objt comes out as Tavi_objt, so the copy is renamed after the
        // object. The second child keeps the name it had in the template.
        EXPECT_EQ(info.childName, c.child);
        EXPECT_EQ(scanPersonBlock(block->bytes).secondChildName, c.second);
        EXPECT_TRUE(readPersonBlock(block->bytes).ok);
        // Placed where the Tavi stands, its first child with it, so that a move moves both.
        const Transform28 placement = readTransformAt(block->bytes, info.placementOffset);
        EXPECT_EQ(placement.translation[0], 2.5f);
        EXPECT_EQ(placement.translation[1], 2.5f);
        EXPECT_NE(info.mirrorOffset, 0u);
    }
}

// The pose is the same in both runs, so the first queues no block. The second differs only by an
// animation slot in the VM, and it must count as a choreography rewrite, not as a move.
TEST_F(LotObjectResources, AnUnmovedBlockIsWrittenOnlyWhenItsChoreographyChanged) {
    DbpfPackage source = test::memoryPackage({
        {{kObjectBlockType, kBlockGroup, 1, 0}, templateBlock("object 128_objt", "auskel", true)},
    });
    const LotObjects saved = stateOf({at(1, 1.5f, 1.5f)});
    LotObjects current = saved;
    LotObjectSaveStats stats = updateLotObjectResources(*lot_.vm, house_, source, saved, current, {});
    EXPECT_EQ(addedOf(current, kObjectBlockType, 1), nullptr);
    EXPECT_EQ(stats.choreographyRewritten, 0u);

    lot_.vm->objectById(1)->animation.slots.emplace_back().name = "sway";
    // Starts again from the saved records, so that a block found below can only come from the
    // second call.
    current = saved;
    stats = updateLotObjectResources(*lot_.vm, house_, source, saved, current, {});
    EXPECT_EQ(stats.choreographyRewritten, 1u);
    EXPECT_EQ(stats.movedBlocks, 0u);
    const PendingResource* block = addedOf(current, kObjectBlockType, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->group, kBlockGroup);
    const PersonBlockInfo info = readPersonBlock(block->bytes);
    ASSERT_EQ(info.requests.size(), 1u);
    EXPECT_EQ(info.requests[0].animName, "sway");
}

// The VM holds the values 5 and 6 from object 1 to object 2, just as the saved state does, so the
// first run has nothing to report. Changing the second value to 7 makes it one changed
// relationship.
TEST_F(LotObjectResources, RelationshipsAreWrittenOnlyWhenTheyChanged) {
    vm::VM& vm = *lot_.vm;
    vm.relationships[{vm.relationshipKey(1), vm.relationshipKey(2)}] = {5, 6};
    ObjectSavedState read = at(1, 1.5f, 1.5f);
    read.relationshipKeys = {2};
    read.relationshipFormat = 3;
    read.relationshipSection = encodeRelationshipKeys({2});
    LotObjects saved = stateOf({read});
    saved.relationships.push_back({1, 2, 2, {5, 6}});

    LotObjects current = stateOf({at(1, 1.5f, 1.5f)});
    LotObjectSaveStats stats = updateLotObjectResources(vm, house_, source_, saved, current, {});
    EXPECT_EQ(stats.relationshipsChanged + stats.relationshipsNew, 0u);
    // The current record was built without a relationship section. It ends up with the bytes that
    // were read, so an unchanged table is taken over as it was.
    EXPECT_EQ(current.objects[0].relationshipSection, read.relationshipSection);

    vm.relationships[{vm.relationshipKey(1), vm.relationshipKey(2)}] = {5, 7};
    current = stateOf({at(1, 1.5f, 1.5f)});
    stats = updateLotObjectResources(vm, house_, source_, saved, current, {});
    EXPECT_EQ(stats.relationshipsChanged, 1u);
    // The instance packs both ends of the relationship, the owner in the high half: 1 and 2 give
    // 0x10002.
    const PendingResource* srel = addedOf(current, saved::kRelationshipType, (1u << 16) | 2u);
    ASSERT_NE(srel, nullptr);
    // Four little-endian 32-bit words, 2, 2, 5 and 7, of which the last two are the relationship's
    // values.
    EXPECT_EQ(srel->bytes, (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0}));
}

TEST(PlacementFor, TranslationRotationAndHeight) {
    const Lot house = test::plainLot(8, 8, 2);
    ObjectSavedState s = at(1, 2.0f, 3.0f);
    s.height = 0.5f;
    s.objectData[1] = 2;  // facing
    Transform28 t = placementFor(house, s);
    // The x and y of the record pass through unchanged, and on this flat lot the third value is
    // the record's height alone.
    EXPECT_EQ(t.translation, (std::array<float, 3>{2.0f, 3.0f, 0.5f}));
    EXPECT_FLOAT_EQ(t.rotation[3], 1.0f);  // facing 2: no turn

    // Contained objects and those out of the world sit at the origin.
    s.objectData[2] = 9;
    EXPECT_EQ(placementFor(house, s).translation, (std::array<float, 3>{0, 0, 0}));
    // Puts the record back into the world before it is copied as the old state. Otherwise the
    // comparison below would start from a contained object.
    s.objectData[2] = 0;

    // An old placement keeps its height offset and rotation while level and facing hold.
    const ObjectSavedState old = s;
    // The old placement lies at 7.0 while the old record has height 0.5, an offset of 6.5 that the
    // lot does not explain. The new height of 1.0 plus that offset gives the 7.5 expected below.
    // The rotation is not of unit length, so it can only come out again if it was copied and not
    // worked out from the facing.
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
