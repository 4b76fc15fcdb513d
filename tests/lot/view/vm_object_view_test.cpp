// The object view over a playable lot's VM with boxes of a model of its own: adopting the
// lot's objects, objects the VM makes later, models shared and refused, materials, and the
// placements by tile, saved place, containers and slots, and the shadow parts.
#include "lot/view/vm_object_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "lot/house/headings.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "res/slot_table.h"
#include "scene/mesh_data.h"
#include "scene/object_model.h"
#include "scene/tavi_actor.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/playable_lot.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/slot_table_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/lot/view/view_fixture.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::PackageResource;
using ObjectView = test::ViewLot;
using test::kNoModelGroup;
using test::kObjd;
using test::kPi;

void expectNear(const simd_float3& a, const simd_float3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(ObjectView, AdoptsTheLotsObjectsTheVmRuns) {
    // Three boxes for the three cases: one on a tile, one off the lot but held in the first one's
    // slot 0, and one that gets neither a saved place nor a container.
    const vm::Object& placed = box(2.5f, 3.5f);
    const vm::Object& held = box(-1, -1, placed.id, 0);
    const vm::Object& loose = box(4.5f, 4.5f);
    const Xform saved{{}, {2.5f, 3.5f, 0}};
    // The name in the lot file has to match the definition the VM runs. This box is a "Box", so
    // "Crate_objt" is refused even though the model fits.
    EXPECT_FALSE(view().adoptLotObject(placed.id, "Crate_objt", "box_model", 0, saved, {}, {})) << "another definition";
    EXPECT_FALSE(view().adoptLotObject(lot.kTavi, "Bob", "bob", 0, saved, {}, {})) << "a Tavi";
    EXPECT_FALSE(adopt(loose, std::nullopt)) << "no place of its own, in no container";
    EXPECT_TRUE(adopt(placed, saved));
    // This call makes a new instance, yet the object is already drawn, so it is the object's id
    // that decides.
    EXPECT_FALSE(adopt(placed, saved)) << "once";
    EXPECT_TRUE(adopt(held, std::nullopt)) << "held in a container";
    EXPECT_EQ(view().modelName(placed.id), "box_model");
    // The refused calls left nothing behind: only the placed and the held box count.
    EXPECT_EQ(view().drawnCount(), 2u);
    const VmObjectView::Drawn* d = view().drawn(held.id);
    ASSERT_NE(d, nullptr);
    // The container and slot at the time of adoption are kept, so that a later change can be told
    // from what the lot file had.
    EXPECT_EQ(d->savedContainer, placed.id);
    EXPECT_EQ(d->savedSlot, 0);
}

TEST_F(ObjectView, DrawsWhatTheVmMakesLaterButNotPlaceholders) {
    // The view has to exist before the objects are made, otherwise they would not be later ones.
    view();
    const vm::Object& thing = machine().createObject(kNoModelGroup, kObjd);
    machine().objectById(thing.id)->x = 1.5f;
    machine().objectById(thing.id)->y = 1.5f;
    vm::Object& a = box(2.5f, 2.5f);
    vm::Object& b = box(3.5f, 2.5f, 0, 0, 2);
    for (int frame = 0; frame < 2; ++frame) view().update();
    EXPECT_EQ(view().drawn(thing.id), nullptr) << "a placeholder draws nothing and is not tried again";
    ASSERT_NE(view().drawn(a.id), nullptr);
    ASSERT_NE(view().drawn(b.id), nullptr);
    EXPECT_TRUE(view().isShown(a.id));
    const int ia = view().drawn(a.id)->instance, ib = view().drawn(b.id)->instance;
    EXPECT_NE(ia, ib);
    EXPECT_EQ(renderer->instanceModel(ia), renderer->instanceModel(ib)) << "one model, one render model";
    const simd_float4x4& m = renderer->instance(ib)->transform;
    // Column 3 of the transform is the translation.
    EXPECT_FLOAT_EQ(m.columns[3].x, 3.5f);
    EXPECT_FLOAT_EQ(m.columns[3].y, 2.5f);

    // A replaced definition is forgotten and drawn anew; a thing out of the world is parked.
    const Objd* other = machine().library.objd(kNoModelGroup, kObjd);
    // The id stays the same while the definition changes, so the view has to compare definitions
    // too. The new one is the placeholder, which has nothing to draw.
    a.definition = other;
    a.group = kNoModelGroup;
    b.x = -1;
    view().update();
    EXPECT_EQ(view().drawn(a.id), nullptr);
    EXPECT_FALSE(view().isShown(b.id));
    // Parking moves the instance far below the lot and keeps it, so it can come back without a new
    // one.
    EXPECT_FLOAT_EQ(renderer->instance(ib)->transform.columns[3].z, -1000);
}

TEST_F(ObjectView, KeepsTheSavedOffsetWhenTheVmTurnsTheObject) {
    vm::Object& o = box(2.5f, 3.5f);
    // A quaternion holds half the angle, so the sine and cosine of 45° make a quarter turn.
    const Quat quarter{0, 0, std::sin(kPi / 4), std::cos(kPi / 4)};
    // The saved place is (0.2, -0.1) away from the VM's position, 0.25 up and turned a quarter.
    // The expected values below come from this offset.
    const Xform saved{quarter, {2.7f, 3.4f, 0.25f}};
    ASSERT_TRUE(adopt(o, saved));
    EXPECT_EQ(view().placement(o.id), saved) << "still where the VM found it: exactly the saved place";

    view().update();
    o.x = 5.5f;
    o.y = 1.5f;
    // The facing counts eighths of a turn clockwise, so 2 is a quarter.
    o.data[vm::data::Facing] = 2;  // a quarter turn the other way
    view().update();
    const std::optional<Xform> p = view().placement(o.id);
    ASSERT_TRUE(p);
    // A quarter turn clockwise takes (x, y) to (y, -x), so the offset (0.2, -0.1) becomes (-0.1,
    // -0.2). From the new position (5.5, 1.5) this gives (5.4, 1.3), and the height stays as
    // saved.
    expectNear(p->translation, {5.5f - 0.1f, 1.5f - 0.2f, 0.25f}, "the offset turned about the new anchor");
    const simd_float3 ahead = Quat::rotate(p->rotation, {1, 0, 0});
    EXPECT_NEAR(std::atan2(ahead.y, ahead.x), 0, 1e-5f) << "the saved quarter turn undone by the VM's";

    // A position that is not finite is off the lot.
    for (const float bad : {NAN, INFINITY}) {
        const vm::Object& lost = box(bad, 2.5f);
        // NaN makes every ordered comparison false, so a check such as x < 0 would let it through.
        // It needs a test of its own.
        EXPECT_FALSE(view().placement(lost.id)) << bad;
    }

    // Without a saved place: the tile and the facing.
    const vm::Object& plain = box(1.25f, 6.5f, 0, 0, 4);
    const std::optional<Xform> q = view().placement(plain.id);
    ASSERT_TRUE(q);
    expectNear(q->translation, {1.25f, 6.5f, 0}, "its own position");
    // For a turn about z alone, twice the angle of (w, z) is the turn itself. Facing 4 is half a
    // turn.
    EXPECT_NEAR(2 * std::atan2(q->rotation.z, q->rotation.w), directionAngle(4), 1e-5f);
}

TEST_F(ObjectView, HangsObjectsFromTheirContainersSlots) {
    vm::Object& table = box(2.5f, 2.5f);
    vm::Object& first = box(-1, -1, table.id, 0);
    vm::Object& second = box(-1, -1, table.id, 1);
    vm::Object& self = box(4.5f, 4.5f);
    // A container chain that leads back to the object itself. Following it has to stop, or the
    // placement would never return.
    self.data[vm::data::Container] = self.id;
    ASSERT_TRUE(adopt(table, Xform{{}, {2.5f, 2.5f, 0}}));
    EXPECT_EQ(view().slotBoneName(table.id, 0, 0), "slot_a") << "up to the comma";
    EXPECT_EQ(view().slotBoneName(table.id, 1, 0), "slot_b");
    // The last argument is the slot type and the number counts within it: slot 0 of type 4 is the
    // third entry of the table.
    EXPECT_EQ(view().slotBoneName(table.id, 0, 4), "fx_bone");
    // The table has two container slots, so number 2 has no bone and the name is empty.
    EXPECT_EQ(view().slotBoneName(table.id, 2, 0), "");
    // The held box's own slot bone meets the container's.
    expectNear(view().placement(first.id)->translation, {2.5f, 2.5f, 0}, "slot 0");
    // slot_b of the table is at (3, 2.5, 0.5). The held box is moved back by its own slot_b, (0.5,
    // 0, 0.5), and ends up exactly at the table's place.
    expectNear(view().placement(second.id)->translation, {2.5f, 2.5f, 0}, "slot 1: slot_b on slot_b");
    expectNear(view().placement(self.id)->translation, {4.5f, 4.5f, 0}, "its own container: by its own tile");
    expectNear(view().boneTransform(table.id, "fx_bone")->translation, {2.5f, 2.5f, 2}, "a named bone");
    // The hash ignores case, so "SLOT_B" finds the bone slot_b: 2.5 + 0.5 = 3 and 0.5 up.
    expectNear(view().objectFrame(table.id, nameInstanceHighId("SLOT_B"))->translation, {3, 2.5f, 0.5f}, "by hash");
    EXPECT_EQ(view().rootContainer(first.id), table.id);

    // A Tavi's slots without names: the grips; the box hangs from the hand's world bone.
    EXPECT_EQ(view().slotBoneName(lot.kTavi, 0, 0), "r_hand_grip");
    EXPECT_EQ(view().slotBoneName(lot.kTavi, 1, 0), "l_hand_grip");
    vm::Object& carried = box(-1, -1, lot.kTavi, 1);
    Skeleton skeleton;
    skeleton.bones = {{"root", -1, {}}, {"l_hand_grip", 0, {{}, {0.3f, 0, 1}}}};
    TaviActor tavi{TaviBody(skeleton)};
    tavi.body.x = 6;
    tavi.body.y = 6;
    // Brings the bones to the Tavi's new position before the view reads the grip from them.
    tavi.update(0);
    view().setActor(lot.kTavi, &tavi);
    // The grip is at (0.3, 0, 1) from the root and the Tavi stands at (6, 6). In a hand, the box's
    // root sits on the grip, with no move back by a slot bone of its own.
    expectNear(view().placement(carried.id)->translation, {6.3f, 6, 1}, "at the grip");
    EXPECT_EQ(view().holdingTavi(carried.id), lot.kTavi);
    EXPECT_FALSE(view().objectFrame(carried.id, nameInstanceHighId("slot_a"))) << "what a Tavi holds has no frame";
}

// Nine containers deep: the innermost has no place and is parked, though every container
// of its chain, reached first past the limit, is placed by its own short chain.
TEST_F(ObjectView, NineContainersDeep) {
    std::vector<vm::Object*> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(&box(-1, -1));
    // Box i sits in box i + 1, so box 0 has nine containers around it and box 1 has eight, the
    // deepest that still gets a place.
    for (int i = 0; i < 9; ++i) chain[static_cast<size_t>(i)]->data[vm::data::Container] = chain[static_cast<size_t>(i) + 1]->id;
    vm::Object& outer = *chain.back();
    outer.x = outer.y = 3.5f;
    // Adopted from the inside out, so the chain that is too long is the first one walked. Its
    // failure must not be remembered for the containers along the way.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(adopt(*chain[static_cast<size_t>(i)], std::nullopt)) << i;
    ASSERT_TRUE(adopt(outer, Xform{{}, {3.5f, 3.5f, 0}}));
    view().update();
    EXPECT_FALSE(view().isShown(chain.front()->id));
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(view().isShown(chain[static_cast<size_t>(i)]->id)) << i;
}

TEST_F(ObjectView, TheVmsMaterialsGoOverTheBaseOnesKeepingCutouts) {
    vm::Object& o = box(2.5f, 2.5f);
    ASSERT_TRUE(view().adoptLotObject(o.id, "Box", "box_model", renderer->addInstance(baseModel, {}), Xform{{}, {2.5f, 2.5f, 0}},
                                      {{"body", "wood-cutout-arch"}, {"groundshadow", "dark"}}, {}));
    // The empty name stands for each part that has no override of its own.
    o.materialOverrides[""] = "paint";
    o.materialOverrides["northwallshadow"] = "glass-cutout-own";
    view().update();
    const auto materials = view().materialsOf(o.id);
    // The base material's "-cutout-arch" is put behind the new name, so the opening in the part
    // stays.
    EXPECT_EQ(materials.at("body"), "paint-cutout-arch");
    EXPECT_EQ(materials.at("groundshadow"), "paint");
    // An override that names its own cutout is used unchanged, and the part had no base material
    // to take one from.
    EXPECT_EQ(materials.at("northwallshadow"), "glass-cutout-own");
    EXPECT_TRUE(view().materialsOf(999).empty());
}

TEST_F(ObjectView, ShadowPartsFollowTheWallModeAndTheWalls) {
    view();
    vm::Object& o = box(2.5f, 2.5f);
    view().update();
    ASSERT_NE(view().drawn(o.id), nullptr);
    const int instance = view().drawn(o.id)->instance;
    LotViewOptions options;
    options.wallMode = 0;
    options.level = INT_MAX;
    // The lambda refers to the local options, so the changes made below reach the view at its next
    // update without setting it again.
    view().viewOptions = [&] { return options; };
    view().update();
    // Bit 0 is the ground shadow and bit 2 the north wall shadow. 1 | 0x3A = 0x3B: of the six low
    // bits only bit 2 is off.
    EXPECT_EQ(renderer->instance(instance)->mask, 1u | (~0x5u & 0x3F)) << "walls up: the ground shadow alone";

    // Walls down, a wall on the tile's north edge: its north shadow, turned with the box.
    WallSegments walls = {{1, 3, 2, 0}};
    // A segment is its direction, its fixed coordinate, its start and its level. {1, 3, 2, 0} runs
    // along x at y = 3 from x = 2 to 3, which is the north edge of the box's tile (2, 2).
    view().setWallSegments(walls);
    options.wallMode = 2;
    view().update();
    EXPECT_EQ(renderer->instance(instance)->mask & 0x5u, 0x5u);
    o.data[vm::data::Facing] = 2;  // a quarter turn clockwise: the model's north is the world's east
    view().update();
    EXPECT_EQ(renderer->instance(instance)->mask & 0x5u, 0x1u);
    // Now a segment along y at x = 3. The turned box has its north side there, so its north wall
    // shadow shows again.
    view().setWallSegments({{0, 3, 2, 0}});  // the east edge
    view().update();
    EXPECT_EQ(renderer->instance(instance)->mask & 0x5u, 0x5u);

    // Bit 0 of the flags word keeps the parts as they are.
    o.data[vm::data::Flags] = 1;
    options.wallMode = 0;
    view().update();
    EXPECT_EQ(renderer->instance(instance)->mask & 0x5u, 0x5u);
}

// A still entry costs the view a compare: whatever changes its object, the next update
// draws what an update that recomputes every entry draws, and the drawing follows.
TEST_F(ObjectView, AStillEntryFollowsEveryChangeOfItsObject) {
    vm::Object& table = box(5.5f, 5.5f);
    vm::Object& o = box(2.5f, 2.5f);
    ASSERT_TRUE(adopt(table, Xform{{}, {5.5f, 5.5f, 0}}));
    ASSERT_TRUE(adopt(o, Xform{{}, {2.5f, 2.5f, 0}}));
    LotViewOptions options;
    options.wallMode = 2;
    view().viewOptions = [&] { return options; };
    const int instance = view().drawn(o.id)->instance;
    // What the renderer and the view report of one object, copied out so that it can be compared
    // after a later update.
    struct Drawing {
        simd_float4x4 transform;
        int model = -1;
        uint32_t mask = 0;
        std::optional<Xform> placement;
        bool operator==(const Drawing& d) const {
            // Compares bit by bit: a recomputed transform has to be exactly the same, not just
            // close.
            return std::memcmp(&transform, &d.transform, sizeof transform) == 0 && model == d.model &&
                   mask == d.mask && placement == d.placement;
        }
    };
    const auto drawing = [&] {
        const RenderInstance& i = *renderer->instance(instance);
        return Drawing{i.transform, i.model, i.mask, view().placement(o.id)};
    };
    // The second update leaves the entry still, so the first change below already meets an entry
    // that could be skipped.
    view().update();
    view().update();
    // The lot has one level: a level up stands on the same floor and draws the same.
    const struct {
        const char* change;
        std::function<void()> apply;
        // False where the change needn't be visible. The comparison with a full update is made all
        // the same.
        bool shows = true;
    } changes[] = {
        {"a level up", [&] { o.level = 2; }, false},
        {"moved", [&] { o.x = 3.5f; }},
        {"turned", [&] { o.data[vm::data::Facing] = 2; }},
        {"raised", [&] { o.altitude = 0.5f; }},
        {"in a container", [&] { o.data[vm::data::Container] = table.id; }},
        {"out of it", [&] { o.data[vm::data::Container] = 0; }},
        {"another graphic", [&] { o.data[vm::data::Graphic] = 1; }},
        {"repainted", [&] { o.materialOverrides[""] = "paint"; }},
        {"hidden", [&] { view().setHidden(o.id, true); }},
    };
    for (const auto& [change, apply, shows] : changes) {
        const Drawing before = drawing();
        apply();
        view().update();
        const Drawing after = drawing();
        EXPECT_TRUE(!shows || !(after == before)) << change << ": the drawing did not follow";
        // houseChanged makes the next update compute each entry anew. If the drawing then differs,
        // the update before it had skipped something it should have followed.
        view().houseChanged();
        view().update();
        EXPECT_TRUE(drawing() == after) << change << ": a full update draws otherwise";
        view().update();
        EXPECT_TRUE(drawing() == after) << change << ": a still frame changed it";
    }
    // The graphic chosen earlier outlasts the repainting and the hiding that came after it.
    EXPECT_EQ(view().modelName(o.id), "tall_box_model");
}

TEST(WallSegments, UnitSegmentsOfTheLotsWalls) {
    Lot lot;
    lot.width = lot.height = 4;
    // The first wall is two tiles long and gives two segments, from x = 1 and x = 2 at y = 1. The
    // second is one tile along y at x = 2 on level 1. The third is a diagonal, and the fourth is a
    // fence by its last value.
    lot.walls = {LotWall{1, 1, 1, 0, 3, 1, 0, 1}, LotWall{2, 2, 0, 1, 2, 1, 1, 1}, LotWall{3, 0, 0, 0, 1, 1, 0, 1},
                 LotWall{4, 0, 3, 0, 1, 3, 0, 300}};
    const WallSegments expected = {{1, 1, 1, 0}, {1, 1, 2, 0}, {0, 2, 0, 1}};
    EXPECT_EQ(unitWallSegments(lot), expected) << "diagonals and fences left out";
}

}  // namespace
}  // namespace qvt
