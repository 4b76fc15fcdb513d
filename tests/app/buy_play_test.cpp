// End to end, in this process: buy mode on the demo's neighborhood lot, played by events
// pushed into the window system's queue. The buy button enters it, the panel's items are
// held and bought onto the floor, a drag moves what was bought, a press on the lamp and
// Delete sells it, the undo button brings it back, the design panel restyles the chair,
// and the live button leaves; the lot saved and read again holds all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

#include "app/app.h"
#include "app/lot/frame_clock.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/lot_ui.h"
#include "app/lot/save_dialogs.h"
#include "app/scenes.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "modes/buy/buy_mode.h"
#include "platform/window.h"
#include "res/dbpf_package.h"
#include "tests/app/pushed_play.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/play_session.h"
#include "ui/dialog/dialog_window.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/code_library.h"
#include "vm/state/lot_load.h"
#include "vm/state/saved_state.h"
#include "vm/state/thread_restore.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using Kind = platform::InputEvent::Kind;

using test::screenPoint;

using test::lookAt;

using test::centre;

// The centre of the panel's first hit area of that kind and value.
std::optional<simd_float2> panelArea(BuyMode& buy, int kind, int value) {
    buy.ensurePanel();
    for (const BuyMode::HitArea& a : buy.hitAreas())
        if (a.kind == kind && a.value == value) return simd_float2{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
    ADD_FAILURE() << "no hit area " << kind << " " << value;
    return std::nullopt;
}

TEST(BuyPlay, APlayerBuysMovesSellsUndoesRestylesAndGoesBack) {
    test::TempDir dir{"qvt-buy-play"};
    demo::PlaySession session{fs::canonical(dir.path())};
    const test::FolderSnapshot game = test::snapshotFolder(session.root / "build/demo");
    test::PlayScript script;
    size_t objects = 0;
    int32_t funds = 0;
    int16_t pauseBefore = -1, pauseInBuy = -1, pauseAfter = -1;
    int16_t bought = 0;
    const simd_float3 floorSpot{3.5f, 2.5f, 0};
    const simd_float3 movedSpot{3.5f, 4.5f, 0};
    simd_float3 lamp{};

    script.wait(3);
    script.then([&](LotFrameLoop& loop) {
        pauseBefore = loop.vm->globals[vm::global::Paused];
        objects = loop.vm->objectCount;
        funds = loop.vm->householdFunds();
        const std::optional<UiRect> buyButton = loop.liveUi->elementBounds(0, 0x67D97B2A);
        EXPECT_TRUE(buyButton);
        if (buyButton) test::pushClick(centre(*buyButton));
        return true;
    });
    script.wait(2);
    // Seating, then its first item.
    script.then([&](LotFrameLoop& loop) {
        BuyMode* buy = loop.picker->buyMode;
        EXPECT_TRUE(buy && buy->active());
        if (!buy || !buy->active()) return true;
        pauseInBuy = loop.vm->globals[vm::global::Paused];
        if (const auto at = panelArea(*buy, 2, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        if (const auto at = panelArea(*loop.picker->buyMode, 10, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    // A floor click buys it there.
    script.then([&](LotFrameLoop& loop) {
        EXPECT_NE(loop.picker->buyMode->heldId(), 0);
        bought = loop.picker->buyMode->heldId();
        lookAt(*loop.camera, floorSpot);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        test::pushClick(screenPoint(*loop.camera, floorSpot));
        return true;
    });
    script.wait(2);
    // A press on it, a drag two tiles on and a release move it.
    script.then([&](LotFrameLoop& loop) {
        EXPECT_EQ(loop.picker->buyMode->heldId(), 0) << loop.picker->buyMode->lastMessage();
        const simd_float2 from = screenPoint(*loop.camera, {floorSpot.x, floorSpot.y, 0.45f});
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, from));
        test::queueEvent(test::mouseEvent(Kind::mouseButtonDown, from));
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, screenPoint(*loop.camera, {floorSpot.x, 3.5f, 0})));
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        const simd_float2 to = screenPoint(*loop.camera, movedSpot);
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, to));
        test::queueEvent(test::mouseEvent(Kind::mouseButtonUp, to));
        return true;
    });
    script.wait(2);
    // A press on the lamp and Delete sell it.
    script.then([&](LotFrameLoop& loop) {
        const vm::Object* object = loop.vm->objectById(demo::kLampId);
        EXPECT_TRUE(object);
        if (!object) return true;
        lamp = {object->x, object->y, 0.8f};
        lookAt(*loop.camera, lamp);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        test::pushClick(screenPoint(*loop.camera, lamp));
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop&) {
        test::pushKey(76);
        return true;
    });
    script.wait(2);
    // The undo button brings the lamp back and takes its refund.
    script.then([&](LotFrameLoop& loop) {
        if (const auto at = panelArea(*loop.picker->buyMode, 12, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    // The design tool on the chair: the blue look, bought.
    script.then([&](LotFrameLoop& loop) {
        if (const auto at = panelArea(*loop.picker->buyMode, 11, 2)) test::pushClick(*at);
        lookAt(*loop.camera, {4.5f, 3.5f, 0});
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        test::pushClick(screenPoint(*loop.camera, {4.5f, 3.5f, 0.45f}));
        return true;
    });
    script.wait(2);
    const auto designButton = [](LotFrameLoop& loop, int kind, int64_t choice) {
        DesignTool& tool = loop.picker->buyMode->designTool();
        EXPECT_TRUE(tool.isOpen()) << loop.picker->buyMode->lastMessage();
        for (const DesignTool::PanelButton& b : tool.buttons())
            if (b.kind == kind && (kind != 0 || b.choice == choice)) {
                test::pushClick({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
                return;
            }
        ADD_FAILURE() << "no design button " << kind;
    };
    script.then([&](LotFrameLoop& loop) {
        designButton(loop, 0, 1);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        designButton(loop, 3, 0);
        return true;
    });
    script.wait(2);
    // The live button leaves.
    script.then([&](LotFrameLoop& loop) {
        const std::optional<UiRect> liveButton = loop.liveUi->elementBounds(0, 0x37D97B25);
        EXPECT_TRUE(liveButton);
        if (liveButton) test::pushClick(centre(*liveButton));
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        pauseAfter = loop.vm->globals[vm::global::Paused];
        EXPECT_FALSE(loop.picker->buyMode->active());
        return true;
    });
    script.wait(2);
    test::leaveSaving(script);  // saved on the way out

    script.frameLimit = 2000;
    SceneExit exit;
    const std::string out = test::playLot(script, session.app, session.lotPath, session.scene, exit);

    EXPECT_NE(out.find("quolvet: buy mode ready, 3 catalog entries\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: buy mode: entered (3 catalog items, funds \xC2\xA7" "20.000)\n"), std::string::npos) << out;
    EXPECT_EQ(pauseInBuy, 1);
    EXPECT_NE(out.find("quolvet: buy mode: holding Cadeira (\xC2\xA7" "150)\n"), std::string::npos) << out;
    const std::string id = std::to_string(bought);
    EXPECT_NE(out.find("quolvet: buy mode: bought Cadeira as object " + id + " at (3, 2) facing"), std::string::npos)
        << out;
    EXPECT_NE(out.find("for \xC2\xA7" "150; funds \xC2\xA7" "19.850\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: buy mode: moved object " + id + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: buy mode: sold object 6 for "), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: buy mode: undone; funds \xC2\xA7" "19.850\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: buy mode: design of object 2 changed for \xC2\xA7" "15; funds \xC2\xA7" "19.835\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("quolvet: buy mode: left\n"), std::string::npos) << out;
    EXPECT_EQ(pauseAfter, pauseBefore) << "the pause word as it was";
    EXPECT_EQ(funds, demo::kFamilyFunds);
    EXPECT_NE(out.find("quolvet: saved "), std::string::npos) << out;

    // The lot as saved holds the bought chair where it was moved, the lamp and the chair's
    // new look.
    const fs::path saved = session.root / "user/Neighborhoods/N001/Lots/N001_Lot1.package";
    ASSERT_TRUE(fs::exists(saved));
    const ResourceIndex index(session.data, "English");
    vm::CodeLibrary library(&index);
    vm::VM second(library);
    second.inLotSimulation = true;
    ASSERT_TRUE(second.loadLotNeighborhood(saved));
    DbpfPackage package(saved);
    const LotObjects states = readLotObjectStates(package);
    vm::loadLotIntoVm(second, readLot(package), states, vm::lotAndCharacterDirs(saved));
    vm::ResumeReport report;
    vm::resumeSavedLot(report, second, states, false);
    EXPECT_EQ(second.objectCount, objects + 1);
    size_t chairsThere = 0;
    bool lampThere = false;
    for (const vm::Object* object : second.objectTable) {
        if (!object) continue;
        if (object->guid() == demo::kChairGuid && object->x == movedSpot.x && object->y == movedSpot.y) ++chairsThere;
        if (object->guid() == demo::kLampGuid && object->x >= 0) lampThere = true;
    }
    EXPECT_EQ(chairsThere, 1u);
    EXPECT_TRUE(lampThere);
    // The chair's block names its new look, which the lot's view draws it with.
    const Lot house = readLot(package);
    const auto chair = std::find_if(house.objects.begin(), house.objects.end(),
                                    [](const LotObject& o) { return o.instance == static_cast<uint32_t>(demo::kChairId); });
    ASSERT_NE(chair, house.objects.end());
    const auto look = chair->properties.find(demo::kChairSubset);
    ASSERT_NE(look, chair->properties.end());
    EXPECT_EQ(look->second, demo::kChairBlueMaterial);
    EXPECT_EQ(test::snapshotFolder(session.root / "build/demo"), game) << "the game's folder is never written";
}

}  // namespace
}  // namespace qvt
