#include <gtest/gtest.h>

#include <cmath>

#include "app/lot/lot_ui.h"
#include "lot/view/lot_camera.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/pie_lot.h"
#include "tests/support/ui_package.h"
#include "tests/support/temp_dir.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "media/ui_resources.h"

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
    EXPECT_FALSE(p.picker.selectTaviAt(p.lot.person->id));  // already the one
    EXPECT_FALSE(p.picker.selectTaviAt(0));
    EXPECT_FALSE(p.picker.selectTaviAt(p.lot.thing->id));  // no Tavi of the household
    second.x = second.y = -1;                                // not on a tile
    EXPECT_FALSE(p.picker.selectTaviAt(second.id));
    second.x = second.y = 2;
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
    const auto point = lotScreenPoint(camera, {0, 0, 0});
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x, 640, 1e-3);
    EXPECT_NEAR(point->y, 360, 1e-3);
    const ScreenPoint same = camera.projectToScreen({0.5f, -0.5f, 0.2f});
    const auto other = lotScreenPoint(camera, {0.5f, -0.5f, 0.2f});
    ASSERT_TRUE(other);
    EXPECT_NEAR(other->x, same.x, 1e-2);
    EXPECT_NEAR(other->y, same.y, 1e-2);
}

}  // namespace
}  // namespace qvt
