// End to end, in this process: the demo's neighborhood lot played in a window (SDL's
// offscreen driver) by events pushed into the window system's queue, one frame every 1/30
// s of the lot clock. The points clicked come from the scene's own camera and the pie
// menu's and the dialog's layouts at that frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>

#include "app/app.h"
#include "app/lot/frame_clock.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/head_marker.h"
#include "app/lot/lot_ui.h"
#include "app/lot/save_dialogs.h"
#include "app/scenes.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "modes/hood/hood_lot_resolution.h"
#include "platform/window.h"
#include "res/dbpf_package.h"
#include "tests/app/pushed_play.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/play_session.h"
#include "tools/demo/points.h"
#include "ui/dialog/dialog_window.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/code_library.h"
#include "vm/state/lot_load.h"
#include "vm/state/saved_state.h"
#include "vm/state/thread_restore.h"
#include "vm/state/vm_compare.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using Kind = platform::InputEvent::Kind;

constexpr int16_t kAna = demo::kTaviId;       // the demo's first Tavi, at (5.5, 5.5)
constexpr int16_t kBia = demo::kLampId + 1;  // its second, at (0.5, 0.5)
constexpr simd_float3 kFridge = demo::kFridgeMiddle;

platform::InputEvent keyEvent(Kind kind, int scancode) {
    platform::InputEvent event;
    event.kind = kind;
    event.scancode = scancode;
    return event;
}

struct PlayRun {
    test::TempDir dir{"qvt-lot-play"};
    demo::PlaySession session{fs::canonical(dir.path())};
    fs::path root = session.root;
    fs::path data = session.data;
    App& app = session.app;
    Scene& scene = session.scene;
    fs::path& lotPath = session.lotPath;

    // Runs the lot scene through the script; its standard output.
    std::string play(test::PlayScript& script, SceneExit& exit) { return test::playLot(script, app, lotPath, scene, exit); }
};

// Where the camera shows a world point, in the 1280 by 720 UI space.
using test::screenPoint;

using test::lookAt;

simd_float2 itemCentre(PieMenu& pie, const std::string& label) {
    for (const PieItem& item : pie.layout().items)
        if (item.label == label) return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ADD_FAILURE() << "no item " << label;
    return {};
}

float distanceTo(const vm::Object* object, simd_float2 at) {
    return object ? std::hypot(object->x - at.x, object->y - at.y) : INFINITY;
}

TEST(LotPlay, APlayerSelectsMovesQueuesSpeedsUpAndSavesOnLeaving) {
    PlayRun run;
    const test::FolderSnapshot game = test::snapshotFolder(run.root / "build/demo");
    test::PlayScript script;
    simd_float3 camera0{};
    float heading0 = 0;
    uint64_t ticks0 = 0, normalTicks = 0, fastTicks = 0, slowTicks = 0;
    bool markerOnAna = false, markerOnBia = false, inspected = false;
    std::vector<std::string> vmDifferences = {"not compared"};

    const auto markerNear = [](LotFrameLoop& loop, simd_float2 at) {
        const std::optional<Xform>& placed = loop.stepper->headMarker->placement();
        return placed && std::hypot(placed->translation.x - at.x, placed->translation.y - at.y) < 0.5f;
    };
    script.wait(3);
    // A right click on the second Tavi selects it, and the head marker moves over it.
    script.then([&](LotFrameLoop& loop) {
        markerOnAna = markerNear(loop, {demo::kAnaStart.x, demo::kAnaStart.y});
        const vm::Object* bia = loop.vm->objectById(kBia);
        EXPECT_TRUE(bia);
        if (!bia) return true;
        lookAt(*loop.camera, {bia->x, bia->y, 0});
        test::pushClick(screenPoint(*loop.camera, {bia->x, bia->y, 0.9f}), platform::kButtonRight);
        return true;
    });
    script.wait(3);
    script.then([&](LotFrameLoop& loop) {
        EXPECT_EQ(loop.liveUi->selectedTavi(), kBia);
        markerOnBia = markerNear(loop, {demo::kBiaStart.x, demo::kBiaStart.y});
        // Held W moves the camera; the wheel turns its heading.
        const simd_float4 target = loop.camera->target();
        camera0 = {target.x, target.y, target.z};
        heading0 = loop.camera->headingGoal();
        test::queueEvent(keyEvent(Kind::keyDown, 26));
        platform::InputEvent wheel;
        wheel.kind = Kind::mouseWheel;
        wheel.preciseY = 1;
        test::queueEvent(wheel);
        return true;
    });
    script.wait(10);
    script.then([&](LotFrameLoop& loop) {
        test::queueEvent(keyEvent(Kind::keyUp, 26));
        const simd_float4 target = loop.camera->target();
        EXPECT_GT(std::hypot(target.x - camera0.x, target.y - camera0.y), 0.1f) << "held W moved the camera";
        EXPECT_NE(loop.camera->headingGoal(), heading0) << "the wheel turned it";
        // The fridge's menu, then its "Inspect" item.
        lookAt(*loop.camera, kFridge);
        test::pushClick(screenPoint(*loop.camera, kFridge));
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        EXPECT_TRUE(loop.pieMenu->isOpen());
        test::pushClick(itemCentre(*loop.pieMenu, "Inspect"));
        return true;
    });
    // The Tavi walks over and plays it.
    auto waited = std::make_shared<int>(0);
    script.then([&, waited](LotFrameLoop& loop) {
        const vm::Object* bia = loop.vm->objectById(kBia);
        inspected = inspected || (bia && bia->animation.main.name == "a2o-fridge-inspect");
        return inspected || ++*waited > 600;
    });
    // Speed: "1" is the normal speed, "3" the fastest, more ticks a frame.
    script.then([&](LotFrameLoop&) {
        test::pushKey(30);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        ticks0 = loop.vm->clock.tickCount;
        return true;
    });
    script.wait(30);
    script.then([&](LotFrameLoop& loop) {
        normalTicks = loop.vm->clock.tickCount - ticks0;
        test::pushKey(32);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        EXPECT_EQ(loop.vm->globals[vm::global::GameSpeed], 4);
        ticks0 = loop.vm->clock.tickCount;
        return true;
    });
    script.wait(30);
    // Slow frames, of 0.4 s each, keep the fastest speed's rate: 21 times 0.4 s of ticks a
    // frame.
    auto slowFrames = std::make_shared<int>(0);
    script.then([&, slowFrames](LotFrameLoop& loop) {
        if (*slowFrames == 0) {
            fastTicks = loop.vm->clock.tickCount - ticks0;
            ticks0 = loop.vm->clock.tickCount;
        }
        loop.stepper->clock->fixedTime += 0.4 - test::kPlayFrame;
        return ++*slowFrames == 10;
    });
    script.then([&](LotFrameLoop& loop) {
        slowTicks = loop.vm->clock.tickCount - ticks0;
        test::pushKey(30);
        return true;
    });
    // In the middle of an interaction, paused, so that the lot stays as it is saved, and
    // then Escape.
    auto busyWait = std::make_shared<int>(0);
    script.then([&, busyWait](LotFrameLoop& loop) {
        bool busy = false;
        for (const int16_t id : {kAna, kBia}) {
            const vm::Object* tavi = loop.vm->objectById(id);
            const vm::Thread* main = loop.vm->mainThread(id);
            busy = busy || (tavi && tavi->person && tavi->person->activeIndex == 0 && main && !main->frames.empty() &&
                            !tavi->animation.main.name.empty() &&
                            main->frames.back().animationToken == tavi->animation.main.token);
        }
        if (!busy && ++*busyWait < 900) return false;
        EXPECT_TRUE(busy) << "a Tavi in the middle of an interaction";
        test::pushKey(19);
        test::pushKey(41);
        return true;
    });
    script.wait(2);
    // "Yes", and a close of the window in the same frame.
    script.then([&](LotFrameLoop& loop) {
        const std::optional<simd_float2> yes = test::sceneDialogYes(loop);
        if (!yes) return true;
        test::pushClick(*yes);
        platform::InputEvent close;
        close.kind = Kind::windowClose;
        test::queueEvent(close);
        return true;
    });
    // The lot as saved, loaded again, is the lot as the VM left it.
    script.atEnd = [&](LotFrameLoop& loop) {
        const fs::path saved = run.root / "user/Neighborhoods/N001/Lots/N001_Lot1.package";
        if (!fs::exists(saved)) return;
        const ResourceIndex index(run.data, "English");
        vm::CodeLibrary library(&index);
        vm::VM second(library);
        second.inLotSimulation = true;
        ASSERT_TRUE(second.loadLotNeighborhood(saved));
        DbpfPackage package(saved);
        const LotObjects states = readLotObjectStates(package);
        vm::loadLotIntoVm(second, readLot(package), states, vm::lotAndCharacterDirs(saved));
        vm::ResumeReport report;
        vm::resumeSavedLot(report, second, states, false);
        vmDifferences = compareVmStates(*loop.vm, second, 20);
    };

    SceneExit exit;
    const std::string out = run.play(script, exit);
    EXPECT_TRUE(script.steps.empty()) << out;
    EXPECT_TRUE(markerOnAna) << "the marker starts over the first Tavi";
    EXPECT_TRUE(markerOnBia) << "and follows the selection";
    EXPECT_NE(out.find("quolvet: select Tavi 7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("picked object 1 (Fridge - Demo)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: queued \"Inspect\" (Fridge - Demo, TTA 1) for Bia\n"), std::string::npos) << out;
    EXPECT_TRUE(inspected) << "the Tavi played what was queued";
    EXPECT_NE(out.find("quolvet: live UI: speed 4\n"), std::string::npos) << out;
    EXPECT_GT(fastTicks, normalTicks) << normalTicks;
    EXPECT_NEAR(static_cast<double>(slowTicks), 10 * 0.4 * 21 * 1000 / 42.0, 12) << "ticks in ten frames of 0.4 s";
    EXPECT_NE(out.find("quolvet: dialog \"Salvar?\" open\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: saved " + run.lotPath.string() + " ("), std::string::npos) << out;
    EXPECT_EQ(out.find("quolvet: dialog \"Sair?\" open\n"), std::string::npos) << "the close asked nothing more";
    ASSERT_TRUE(exit.next);
    EXPECT_EQ(exit.next->kind, Scene::hoodScene);
    EXPECT_EQ(exit.next->neighborhood, "N001");
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(vmDifferences, std::vector<std::string>{});
    EXPECT_EQ(test::snapshotFolder(run.root / "build/demo"), game) << "the game's folder is never written";
}

// A floor click offers "Go Here", which walks the selected Tavi there; a neighborhood's lot
// asks before the window closes, and a second close ends it.
TEST(LotPlay, AFloorClickSendsTheTaviThere) {
    PlayRun run;
    test::PlayScript script;
    const simd_float2 floor{demo::kFloorSpot.x, demo::kFloorSpot.y};
    float left = INFINITY;
    script.wait(3);
    script.then([&](LotFrameLoop& loop) {
        lookAt(*loop.camera, {floor.x, floor.y, 0});
        test::pushClick(screenPoint(*loop.camera, {floor.x, floor.y, 0}));
        return true;
    });
    script.wait(30);  // a second for the player to find the item
    script.then([&](LotFrameLoop& loop) {
        EXPECT_TRUE(loop.pieMenu->isOpen());
        test::pushClick(itemCentre(*loop.pieMenu, "Go Here"));
        return true;
    });
    auto waited = std::make_shared<int>(0);
    script.then([&, waited](LotFrameLoop& loop) {
        left = distanceTo(loop.vm->objectById(kAna), floor);
        return left < 0.5f || ++*waited > 900;
    });
    script.then([&](LotFrameLoop&) {
        platform::InputEvent close;
        close.kind = Kind::windowClose;
        test::queueEvent(close);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop&) {
        platform::InputEvent close;
        close.kind = Kind::windowClose;
        test::queueEvent(close);
        return true;
    });
    SceneExit exit;
    const std::string out = run.play(script, exit);
    EXPECT_NE(out.find("quolvet: go here: destination "), std::string::npos) << out;
    EXPECT_LT(left, 0.5f) << out;
    EXPECT_NE(out.find("quolvet: dialog \"Sair?\" open\n"), std::string::npos) << out;
    EXPECT_FALSE(exit.next);
}

// While the scene's question is open it takes every click and the live UI's keys: the speed
// and pause buttons, clicked with either button, and the speed, pause and next-Tavi keys
// leave the lot as it was.
TEST(LotPlay, TheScenesQuestionTakesTheLiveUisClicksAndKeys) {
    PlayRun run;
    test::PlayScript script;
    int speed = -1, afterwards = -1;
    int16_t selected = 0, selectedAfterwards = 0;
    script.wait(3);
    script.then([&](LotFrameLoop&) {
        test::pushKey(41);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        EXPECT_TRUE(loop.vm->dialogs.open.count(kSceneDialogKey));
        speed = loop.vm->globals[vm::global::GameSpeed];
        selected = loop.liveUi->selectedTavi();
        int buttons = 0;
        for (const LiveUi::HitArea& area : loop.liveUi->hitAreas()) {
            if (area.kind != 3 && area.kind != 4) continue;  // speed and pause
            const simd_float2 centre{(area.rect.x0 + area.rect.x1) / 2, (area.rect.y0 + area.rect.y1) / 2};
            test::pushClick(centre);
            test::pushClick(centre, platform::kButtonRight);
            ++buttons;
        }
        EXPECT_EQ(buttons, 4);
        for (const int key : {30, 31, 32, 19, 44}) test::pushKey(key);  // 1, 2, 3, P, Space
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        afterwards = loop.vm->globals[vm::global::GameSpeed];
        selectedAfterwards = loop.liveUi->selectedTavi();
        *loop.running = false;
        return true;
    });
    SceneExit exit;
    const std::string out = run.play(script, exit);
    const size_t asked = out.find("quolvet: dialog \"Salvar?\" open\n");
    ASSERT_NE(asked, std::string::npos) << out;
    for (const char* line : {"quolvet: live UI: speed", "quolvet: live UI: paused", "quolvet: select Tavi"})
        EXPECT_EQ(out.find(line, asked), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(afterwards, speed);
    EXPECT_EQ(selectedAfterwards, selected);
}

}  // namespace
}  // namespace qvt
