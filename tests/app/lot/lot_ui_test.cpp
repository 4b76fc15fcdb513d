#include <gtest/gtest.h>

#include <cmath>

#include "app/lot/go_here.h"
#include "app/lot/lot_ui.h"
#include "lot/house/lot.h"
#include "lot/view/lot_camera.h"
#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "scene/tavi_body.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/generated_lot.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/test_lot.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/pie_lot.h"
#include "tests/support/ui_package.h"
#include "tests/support/temp_dir.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "ui/tutorial/tutorial_guide.h"
#include "media/ui_resources.h"
#include "vm/records/walk_map.h"
#include "vm/removal.h"

namespace qvt {
namespace {

struct PickerLot {
    test::PieLot lot{{"Eat"}};
    test::TempDir data;
    bool written = !test::writePackage(data / "UI" / "ui.package", test::liveUiResources()).empty();
    UiResources resources{nullptr, data.path(), "English"};
    FontLibrary fonts{data / "Fonts"};
    LiveUi live{lot.vm(), resources, fonts, data.path()};
    PieMenu pie{lot.vm(), data / "Fonts"};
    LotPicker picker{&pie, &live, nullptr, &lot.vm(), nullptr};
};

TEST(LotPicker, TopPlacedObjectsFollowTheirContainers) {
    PickerLot p;
    vm::VM& vm = p.lot.vm();
    vm::Object& held = *p.lot.other;
    held.x = held.y = -1;
    held.data[vm::data::Container] = p.lot.thing->id;
    p.lot.thing->x = 2;
    p.lot.thing->y = 3;
    const auto [top, found] = p.picker.topPlacedObject(held.id);
    EXPECT_TRUE(found);
    EXPECT_EQ(top, p.lot.thing);
    // A self-reference, and no object at all, end the search.
    held.data[vm::data::Container] = held.id;
    EXPECT_FALSE(p.picker.topPlacedObject(held.id).second);
    EXPECT_FALSE(p.picker.topPlacedObject(999).second);
    // A chain longer than eight links is not followed to its end.
    std::vector<vm::Object*> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(&vm.createObject(test::kLotGroup, test::PieLot::kThing));
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->x = chain[i]->y = -1;
        chain[i]->data[vm::data::Container] = chain[i + 1]->id;
    }
    chain.back()->x = chain.back()->y = 1;
    EXPECT_FALSE(p.picker.topPlacedObject(chain.front()->id).second);
    EXPECT_TRUE(p.picker.topPlacedObject(chain[3]->id).second);
}

TEST(LotPicker, RightClicksSelectOnlyPlacedHouseholdTavis) {
    PickerLot p;
    vm::VM& vm = p.lot.vm();
    vm::Object& second = vm.createObject(test::kLotGroup, test::PieLot::kPerson);
    p.lot.person->x = p.lot.person->y = 1;
    second.x = second.y = 2;
    p.live.selectTavi(p.lot.person->id);
    ASSERT_TRUE(p.live.loaded());
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(p.picker.selectTaviAt(p.lot.person->id));  // already the one
    EXPECT_FALSE(p.picker.selectTaviAt(0));
    EXPECT_FALSE(p.picker.selectTaviAt(p.lot.thing->id));  // no Tavi of the household
    second.x = second.y = -1;                                // not on a tile
    EXPECT_FALSE(p.picker.selectTaviAt(second.id));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(p.live.selectedTavi(), p.lot.person->id);
    // Held by an object on a tile, the Tavi is selected through its holder.
    p.lot.thing->x = p.lot.thing->y = 3;
    second.data[vm::data::Container] = p.lot.thing->id;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(p.picker.selectTaviAt(second.id));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: select Tavi " + std::to_string(second.id) + "\n");
    // The live UI, the pie menu and the VM's active Tavi name the same one.
    EXPECT_EQ(p.live.selectedTavi(), second.id);
    EXPECT_EQ(p.pie.selectedTavi(), second.id);
    EXPECT_EQ(vm.globals[vm::global::ActiveTavi], second.id);
}

TEST(LotPicker, ScreenRaysRunFromTheEyeThroughThePoint) {
    PickerLot p;
    LotCamera camera(CameraPreset{});
    camera.viewportWidth = 1280;
    camera.viewportHeight = 720;
    camera.setTarget({0, 0, 0, 1});
    p.picker.camera = &camera;
    // The centre of the screen looks from the eye at the target.
    const simd_float4 eye = camera.eyePosition();
    const float length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    const simd_float3 d = p.picker.screenRay({640, 360});
    EXPECT_NEAR(d.x, -eye.x / length, 1e-4);
    EXPECT_NEAR(d.y, -eye.y / length, 1e-4);
    EXPECT_NEAR(d.z, -eye.z / length, 1e-4);
    // The view's projection puts the eye's target at the centre: ray and projection agree.
    const ScreenPoint centre = camera.projectToScreen({0, 0, 0});
    ASSERT_TRUE(centre.visible);
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
}

TEST(LotPicker, TheUiPointChainsAreTheLiveUis) {
    PickerLot p;
    ASSERT_TRUE(p.live.loaded());
    // The pause button, found and clicked at its centre by its ids.
    const auto pause = p.picker.elementBounds(0x480E8304, 0x27D7258F);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause, p.live.elementBounds(0x480E8304, 0x27D7258F));
    const int16_t paused = p.lot.vm().globals[vm::global::Paused];
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(p.picker.clickElement(0x480E8304, 0x27D7258F));
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(p.lot.vm().globals[vm::global::Paused], paused);
    EXPECT_FALSE(p.picker.clickElement(0x480E8304, 0x12345678));
    p.picker.liveUi = nullptr;
    EXPECT_FALSE(p.picker.elementBounds(0x480E8304, 0x27D7258F));
    EXPECT_FALSE(p.picker.clickElement(0x480E8304, 0x27D7258F));
}

// On a tutorial lot a left click goes to the guide first: what it switched off takes no
// click, and a click on an element it waits for runs its tree and still reaches the UI.
TEST(LotPicker, TheTutorialGuideGatesAndHearsTheUisClicks) {
    PickerLot p;
    vm::VM& vm = p.lot.vm();
    TutorialGuide guide(vm, nullptr, p.data.path());
    guide.rectOf = [&p](const TutorialTarget& t) { return p.picker.elementBounds(t.screenId, t.elementId); };
    p.live.clickGate = [&guide](simd_float2 at) { return guide.hitsArrowTarget(at.x, at.y); };
    p.picker.tutorial = &guide;
    int mode = -1;
    p.live.onMode = [&mode](int m) { mode = m; };
    const std::optional<UiRect> buy = p.live.elementBounds(0x480E8304, 0x67D97B2A);
    const std::optional<UiRect> pause = p.live.elementBounds(0x480E8304, 0x27D7258F);
    ASSERT_TRUE(buy && pause);
    const auto centre = [](const UiRect& r) { return simd_float2{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; };
    vm.tutorial.queue.push_back({10, 0x480E8304, 0x67D97B2A});
    vm.tutorial.queue.push_back({4, 0x480E8304, 0x27D7258F, 0, 0x1000, 0});
    ::testing::internal::CaptureStdout();
    p.picker.pickAndPie(centre(*buy), false, false, false, false);
    EXPECT_EQ(mode, -1);  // switched off
    const int16_t paused = vm.globals[vm::global::Paused];
    p.picker.pickAndPie(centre(*pause), false, false, false, false);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: tutorial: click tree of 0x480E8304/0x27D7258F\n"), std::string::npos) << out;
    EXPECT_NE(vm.globals[vm::global::Paused], paused);  // and the UI took it too
    vm.tutorial.queue.push_back({9, 0x480E8304, 0x67D97B2A});
    p.picker.pickAndPie(centre(*buy), false, false, false, false);
    EXPECT_EQ(mode, 1);
}

TEST(LotPicker, ATavisBoxIsItsPosedBodyInTheWorld) {
    TaviBody body;
    body.x = 1;
    body.y = 2;
    body.z = 0.5f;
    ObjectModel posed, world;
    // No posed points: the fixed box where the Tavi stands.
    auto [low, high] = taviPickBox(body, posed, world);
    EXPECT_FLOAT_EQ(low.x, 0.7f);
    EXPECT_FLOAT_EQ(low.z, 0.45f);
    EXPECT_FLOAT_EQ(high.y, 2.3f);
    EXPECT_FLOAT_EQ(high.z, 2.35f);

    ObjectModel::Part part;
    part.mesh.positions = {{-0.2f, 0, 0}, {0.2f, 0.1f, 1.7f}, {0, -0.1f, 0.9f}};
    part.mesh.indices = {0, 1, 2};
    posed.parts.push_back(part);
    std::tie(low, high) = taviPickBox(body, posed, world);
    const std::array<float, 3> wantLow{0.65f, 1.75f, 0.45f}, wantHigh{1.35f, 2.25f, 2.35f};
    const std::array<float, 3> gotLow{low.x, low.y, low.z}, gotHigh{high.x, high.y, high.z};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(gotLow[i], wantLow[i], 1e-5) << i;
        EXPECT_NEAR(gotHigh[i], wantHigh[i], 1e-5) << i;
    }
    // The live model the ray meets stands where the body does.
    ASSERT_EQ(world.parts.size(), 1u);
    EXPECT_EQ(world.parts[0].mesh.indices, part.mesh.indices);
    EXPECT_NEAR(world.parts[0].mesh.positions[1].x, 1.2f, 1e-5);
    EXPECT_NEAR(world.parts[0].mesh.positions[1].z, 2.2f, 1e-5);
}

// An 8 by 8 lot, every tile walkable, with a Tavi and the ground a go-here makes, whose one
// interaction is "Go Here" (refused by its check tree when asked); the camera looks at the
// lot's middle.
constexpr uint16_t kMain = 0x1000, kInit = 0x1001, kAction = 0x1100, kNever = 0x1101;
constexpr uint16_t kTavi = 0x90, kGround = 0x94;

test::LotVm goHereVm(bool refused) {
    test::TestLot lot;
    lot.tree(test::kLotGroup, kMain,
             test::BhavAssembler("Main").instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue()));
    lot.tree(test::kLotGroup, kAction,
             test::BhavAssembler("Act").instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue()));
    lot.tree(test::kLotGroup, kNever,
             test::BhavAssembler("Never").instruction(2, {}, test::Target::returnFalse(), test::Target::returnFalse()));
    // Ground is no obstacle (object data 8, bit 0x10): another is made beside it.
    lot.tree(test::kLotGroup, kInit,
             test::BhavAssembler("init").expression(test::Operand::objectData(8), test::op::SetFlag,
                                                    test::Operand::literal(5), test::Target::returnTrue(),
                                                    test::Target::returnTrue()));
    lot.objectType(test::kLotGroup, kTavi, 0x5001, kMain, 0, 2);
    constexpr uint16_t kTable = 0x194;
    lot.objd(test::kLotGroup, kGround,
             test::ObjdBuilder().name("ground").wordCount(64).word(objd_word::Type, 4)
                 .word(objd_word::InteractionTable, kTable).guid(vm::kDestinationGuid));
    lot.functions(test::kLotGroup, kGround, {kInit, kMain});
    Ttab ttab;
    ttab.version = 70;
    TtabEntry entry;
    entry.actionTree = kAction;
    entry.checkTree = refused ? kNever : 0;
    entry.a = 1;
    ttab.entries.push_back(entry);
    test::StringTableBuilder texts;
    texts.add("Go Here", 35);
    texts.add("Go Here", 1);
    lot.resource({type::TTAB, test::kLotGroup, kTable, 0}, test::buildTtab(ttab));
    lot.resource({type::TTAs, test::kLotGroup, kTable, 0}, texts.build());
    return lot.open();
}

struct GoHereLot {
    test::LotVm l;
    Lot lot = test::plainLot(8, 8, 1);
    vm::Object* tavi = nullptr;
    test::TempDir fonts;
    std::unique_ptr<PieMenu> pie;
    LotCamera camera{CameraPreset{}};
    LotPicker picker;

    explicit GoHereLot(bool refused) : l(goHereVm(refused)) {
        vm::VM& vm = *l.vm;
        vm.walkMap.emplace(8, 8, 1, 1);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) vm.walkMap->setFloor({x, y, 1}, 1);
        tavi = &vm.createObject(test::kLotGroup, kTavi);
        tavi->x = tavi->y = 1.5f;
        tavi->level = 1;
        vm.globals[vm::global::ActiveTavi] = tavi->id;
        pie = std::make_unique<PieMenu>(vm, fonts.path());
        camera.viewportWidth = 1280;
        camera.viewportHeight = 720;
        camera.setTarget({4, 4, 0, 1});
        picker.pieMenu = pie.get();
        picker.camera = &camera;
        picker.vm = &vm;
        picker.goHereSearch = [this] {
            GoHereSearch search;
            search.walkMap = &*l.vm->walkMap;
            search.lot = &lot;
            search.floorHeight = [this](int level, float x, float y) { return lot.heightAt(level - 1, x, y); };
            search.visibleLevel = 0;
            return search;
        };
    }
    simd_float2 pointOf(simd_float3 at) const {
        const ScreenPoint p = camera.projectToScreen(at);
        EXPECT_TRUE(p.visible);
        return {p.x, p.y};
    }
    std::string click(simd_float2 point) {
        ::testing::internal::CaptureStdout();
        picker.pickAndPie(point, false, true, false, false);
        return ::testing::internal::GetCapturedStdout();
    }
    std::vector<int16_t> destinations() const {
        std::vector<int16_t> ids;
        for (const auto& [id, object] : l.vm->objects)
            if (object->destinationFlag) ids.push_back(id);
        return ids;
    }
};

TEST(LotGoHere, AFloorClickOffersGoHereOnOneDestinationThere) {
    GoHereLot g(false);
    const simd_float2 floor = g.pointOf({5.5f, 3.5f, 0});
    const std::string out = g.click(floor);
    EXPECT_EQ(out.find(" picked object"), std::string::npos) << out;
    ASSERT_EQ(g.destinations().size(), 1u);
    const int16_t destination = g.destinations().front();
    const vm::Object& ground = *g.l.vm->objectById(destination);
    EXPECT_EQ(ground.guid(), vm::kDestinationGuid);
    EXPECT_LT(std::hypot(ground.x - 5.5f, ground.y - 3.5f), 0.5f);
    char line[96];
    std::snprintf(line, sizeof line, "quolvet: go here: destination %d at (5.50, 3.50, 1)\nquolvet: pie [0] Go Here\n",
                  destination);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_TRUE(g.pie->isOpen());
    EXPECT_EQ(g.pie->objectId(), destination);

    // A click on the destination itself is a go-here to the tile under the pointer: a new
    // one there gets the menu.
    g.pie->close();
    g.pie->setPickBox(destination, {ground.x - 0.3f, ground.y - 0.3f, 0, 0}, {ground.x + 0.3f, ground.y + 0.3f, 1, 0},
                      nullptr);
    const std::string again = g.click(g.pointOf({ground.x, ground.y, 0.5f}));
    EXPECT_NE(again.find(" picked object " + std::to_string(destination) + " "), std::string::npos) << again;
    EXPECT_NE(again.find("quolvet: go here: destination "), std::string::npos) << again;
    ASSERT_EQ(g.destinations().size(), 2u);
    EXPECT_TRUE(g.pie->isOpen());
    EXPECT_NE(g.pie->objectId(), destination);
}

TEST(LotGoHere, NoStrayDestinationWhenNothingIsOffered) {
    GoHereLot g(true);
    const simd_float2 floor = g.pointOf({5.5f, 3.5f, 0});
    // Refused: the one made goes again at once.
    std::string out = g.click(floor);
    EXPECT_EQ(out.find("go here:"), std::string::npos) << out;
    EXPECT_TRUE(g.destinations().empty());
    EXPECT_FALSE(g.pie->isOpen());
    // On a destination the Tavi is already on its way to, the new one goes and the clicked
    // one stays.
    const int16_t there = g.l.vm->createObjectAt(g.tavi->id, 2.5f, 5.5f, 1);
    ASSERT_NE(there, 0);
    vm::InteractionEntry walk;
    walk.targetId = static_cast<uint16_t>(there);
    g.tavi->personData().queue.push_back(walk);
    g.pie->setPickBox(there, {2.2f, 5.2f, 0, 0}, {2.8f, 5.8f, 1, 0}, nullptr);
    out = g.click(g.pointOf({2.5f, 5.5f, 0.5f}));
    EXPECT_NE(out.find(" picked object " + std::to_string(there) + " "), std::string::npos) << out;
    EXPECT_EQ(g.destinations(), std::vector<int16_t>{there});
    g.pie->setPickBox(there, {}, {}, nullptr);

    // With no Tavi selected, off the lot or with no search, nothing is made.
    GoHereLot offered(false);
    offered.l.vm->globals[vm::global::ActiveTavi] = 0;
    offered.click(floor);
    EXPECT_TRUE(offered.destinations().empty());
    offered.l.vm->globals[vm::global::ActiveTavi] = offered.tavi->id;
    offered.click(offered.pointOf({5.5f, 30, 0}));
    EXPECT_TRUE(offered.destinations().empty());
    offered.picker.goHereSearch = nullptr;
    offered.click(floor);
    EXPECT_TRUE(offered.destinations().empty());
}

// Water, as a pond's tiles are to the walk map, offers nothing: the click says so and names
// no object.
TEST(LotGoHere, AClickOnWaterSaysThereIsNothingToDo) {
    GoHereLot g(false);
    for (int x = 4; x < 8; ++x)
        for (int y = 2; y < 6; ++y) g.l.vm->walkMap->setFloor({x, y, 1}, 0);
    const simd_float2 water = g.pointOf({5.5f, 3.5f, 0});
    const std::string out = g.click(water);
    char line[80];
    std::snprintf(line, sizeof line, "quolvet: click (%g, %g): nothing to do there\n", water.x, water.y);
    EXPECT_EQ(out, line);
    EXPECT_TRUE(g.destinations().empty());
    EXPECT_FALSE(g.pie->isOpen());
}

}  // namespace
}  // namespace qvt
