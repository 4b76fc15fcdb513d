// End to end, in this process: build mode on the demo's neighborhood lot, played by events
// pushed into the window system's queue. The build button enters it and pauses the VM; the
// walls category selects the wall tool and a drag between two corners builds a wall; the
// undo and redo buttons take it down and put it up again; the floors category, its first
// cell and a drag lay a floor; "," turns the floor, Escape ends a started drag; the live
// button leaves. The lot saved and read again holds the wall and the floor. And what the
// player sees and types: a wall drag shows its bars while the button is held, green on free
// ground and red along the fence; a refusal leaves the screen at the next press; Ctrl+Z
// and Ctrl+Y undo and redo without zooming, but not in the middle of a stroke; a held
// terrain brush keeps raising the ground; Escape puts the tool down before it asks to leave.
#include <gtest/gtest.h>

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
#include "modes/build/build_mode.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "tests/app/pushed_play.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/play_session.h"
#include "tools/demo/points.h"
#include "ui/dialog/dialog_window.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using Kind = platform::InputEvent::Kind;

using test::screenPoint;

using test::centre;

// The centre of the panel's first region of that kind and value.
std::optional<simd_float2> panelRegion(BuildMode& build, int kind, int value) {
    build.ensureLayout();
    for (const PanelHitRegion& r : build.hitRegions)
        if (r.kind == kind && r.value == value) return simd_float2{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    ADD_FAILURE() << "no panel region " << kind << " " << value;
    return std::nullopt;
}

// A press at one point, the pointer dragged over the middle to the other, a release there.
void drag(test::PlayScript& script, std::function<simd_float2(LotFrameLoop&)> from, std::function<simd_float2(LotFrameLoop&)> to) {
    script.then([from](LotFrameLoop& loop) {
        const simd_float2 at = from(loop);
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, at));
        test::queueEvent(test::mouseEvent(Kind::mouseButtonDown, at));
        return true;
    });
    script.wait(1);
    script.then([from, to](LotFrameLoop& loop) {
        const simd_float2 a = from(loop), b = to(loop);
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, {(a.x + b.x) / 2, (a.y + b.y) / 2}));
        return true;
    });
    script.wait(1);
    script.then([to](LotFrameLoop& loop) {
        const simd_float2 at = to(loop);
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, at));
        test::queueEvent(test::mouseEvent(Kind::mouseButtonUp, at));
        return true;
    });
    script.wait(2);
}

// A key pressed with Ctrl (and Shift) held.
void pushCtrlKey(int scancode, bool shift = false) {
    platform::InputEvent event;
    event.kind = Kind::keyDown;
    event.scancode = scancode;
    event.modifiers = platform::kModCtrl | (shift ? platform::kModShift : 0);
    test::queueEvent(event);
    event.kind = Kind::keyUp;
    event.modifiers = 0;  // Ctrl let go with the key
    test::queueEvent(event);
}

// The marks build mode placed this frame: green ones and red ones.
std::pair<int, int> previewMarks(const BuildMode& build) {
    std::pair<int, int> marks;
    for (size_t i = 0; i < build.previewUsed; ++i) {
        const int model = build.renderer.instance(build.previewInstances[i])->model;
        (model == build.okQuadModel ? marks.first : marks.second) += model == build.okQuadModel || model == build.noQuadModel;
    }
    return marks;
}

// The highest corner of the ground.
float highestGround(const Lot& lot) {
    float top = -1e9f;
    for (uint32_t x = 0; x <= lot.width; ++x)
        for (uint32_t y = 0; y <= lot.height; ++y)
            top = std::max(top, lot.elevation(0, static_cast<int32_t>(x), static_cast<int32_t>(y)));
    return top;
}

TEST(BuildPlay, APlayerBuildsAWallUndoesAndRedoesItLaysAFloorAndGoesBack) {
    test::TempDir dir{"qvt-build-play"};
    demo::PlaySession session{fs::canonical(dir.path())};
    const test::FolderSnapshot game = test::snapshotFolder(session.root / "build/demo");
    test::PlayScript script;
    int16_t pauseBefore = -1, pauseInBuild = -1, pauseAfter = -1;
    int32_t funds = 0, fundsAfterWall = 0;
    size_t walls = 0, wallsAfter = 0, wallsUndone = 0, wallsRedone = 0;
    int rotationBefore = 0, rotationAfter = 0;
    bool dragEnded = false;
    const auto corner = [](simd_float3 p) {
        return [p](LotFrameLoop& loop) { return screenPoint(*loop.camera, p); };
    };

    script.wait(3);
    script.then([&](LotFrameLoop& loop) {
        pauseBefore = loop.vm->globals[vm::global::Paused];
        funds = loop.vm->householdFunds();
        const std::optional<UiRect> button = loop.liveUi->elementBounds(0, 0x77D97B28);
        EXPECT_TRUE(button);
        if (button) test::pushClick(centre(*button));
        loop.camera->setTarget({2.5f, 2.5f, 0, 1});
        loop.camera->jumpToGoal();
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        BuildMode* build = loop.picker->buildMode;
        EXPECT_TRUE(build && build->panelShown);
        if (!build || !build->panelShown) {
            *loop.running = false;
            return true;
        }
        pauseInBuild = loop.vm->globals[vm::global::Paused];
        walls = build->lot.walls.size();
        if (const auto at = panelRegion(*build, 1, 1)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    drag(script, corner(demo::kWallFrom), corner(demo::kWallTo));
    script.then([&](LotFrameLoop& loop) {
        BuildMode& build = *loop.picker->buildMode;
        wallsAfter = build.lot.walls.size();
        fundsAfterWall = loop.vm->householdFunds();
        if (const auto at = panelRegion(build, 8, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        BuildMode& build = *loop.picker->buildMode;
        wallsUndone = build.lot.walls.size();
        if (const auto at = panelRegion(build, 9, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    // The floors: back to the categories, the floors category, its first cell.
    script.then([&](LotFrameLoop& loop) {
        BuildMode& build = *loop.picker->buildMode;
        wallsRedone = build.lot.walls.size();
        if (const auto at = panelRegion(build, 3, 1)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        if (const auto at = panelRegion(*loop.picker->buildMode, 1, 4)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        if (const auto at = panelRegion(*loop.picker->buildMode, 6, 0)) test::pushClick(*at);
        return true;
    });
    script.wait(2);
    // "," turns the floor tool's pattern, not the camera.
    script.then([&](LotFrameLoop& loop) {
        EXPECT_EQ(loop.picker->buildMode->currentTool, BuildTool::Floor);
        rotationBefore = loop.picker->buildMode->floorRotation;
        test::pushKey(54);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        rotationAfter = loop.picker->buildMode->floorRotation;
        test::pushKey(55);  // and back
        return true;
    });
    script.wait(1);
    // A press started on the lot and Escape: the drag ends, the scene goes on.
    script.then([&](LotFrameLoop& loop) {
        const simd_float2 at = screenPoint(*loop.camera, demo::kFloorFrom);
        test::queueEvent(test::mouseEvent(Kind::mouseMotion, at));
        test::queueEvent(test::mouseEvent(Kind::mouseButtonDown, at));
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        EXPECT_TRUE(loop.picker->buildMode->dragStarted);
        test::pushKey(41);
        return true;
    });
    script.wait(1);
    script.then([&](LotFrameLoop& loop) {
        dragEnded = !loop.picker->buildMode->dragStarted && *loop.running;
        test::queueEvent(test::mouseEvent(Kind::mouseButtonUp, screenPoint(*loop.camera, demo::kFloorFrom)));
        return true;
    });
    script.wait(1);
    drag(script, corner(demo::kFloorFrom), corner(demo::kFloorTo));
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
        EXPECT_FALSE(loop.picker->buildMode->panelShown);
        return true;
    });
    script.wait(2);
    test::leaveSaving(script);  // saved on the way out

    script.frameLimit = 2000;
    SceneExit exit;
    const std::string out = test::playLot(script, session.app, session.lotPath, session.scene, exit);

    EXPECT_NE(out.find("quolvet: build mode ready\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: build mode: entered ("), std::string::npos) << out;
    EXPECT_EQ(pauseInBuild, 1);
    EXPECT_NE(out.find("quolvet: build panel: category 1 (2 items)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("wall tool"), std::string::npos) << out;
    EXPECT_EQ(wallsAfter, walls + 3) << out;
    EXPECT_NE(out.find("quolvet: build mode: 3 wall sections for "), std::string::npos) << out;
    EXPECT_LT(fundsAfterWall, funds);
    EXPECT_EQ(wallsUndone, walls);
    EXPECT_EQ(wallsRedone, walls + 3);
    EXPECT_NE(out.find("quolvet: build mode: undone; funds "), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: build mode: redone; funds "), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: build panel: category 4 ("), std::string::npos) << out;
    EXPECT_NE(rotationAfter, rotationBefore);
    EXPECT_TRUE(dragEnded);
    EXPECT_NE(out.find("quolvet: build mode: left"), std::string::npos) << out;
    EXPECT_EQ(pauseAfter, pauseBefore) << "the pause word as it was";
    EXPECT_NE(out.find("quolvet: saved "), std::string::npos) << out;

    // The lot as saved holds the wall and the floor.
    const fs::path saved = session.root / "user/Neighborhoods/N001/Lots/N001_Lot1.package";
    ASSERT_TRUE(fs::exists(saved));
    DbpfPackage package(saved);
    const Lot house = readLot(package);
    EXPECT_EQ(house.walls.size(), walls + 3);
    for (int x = 1; x < 4; ++x) EXPECT_TRUE(house.findWallSegment(0, x, 3, x + 1, 3)) << x;
    for (int x = 4; x <= 5; ++x)
        for (int y = 0; y <= 1; ++y) EXPECT_NE(house.tileQuarters(0, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[0], 0) << x << "," << y;
    EXPECT_EQ(test::snapshotFolder(session.root / "build/demo"), game) << "the game's folder is never written";
}

TEST(BuildPlay, DragsShowTheirMarksKeysUndoAndEscapePutsTheToolDown) {
    test::TempDir dir{"qvt-build-keys"};
    demo::PlaySession session{fs::canonical(dir.path())};
    test::PlayScript script;
    const auto at = [](simd_float3 p) {
        return [p](LotFrameLoop& loop) { return screenPoint(*loop.camera, p); };
    };
    const auto press = [&script](std::function<simd_float2(LotFrameLoop&)> where, Kind kind) {
        script.then([where, kind](LotFrameLoop& loop) {
            const simd_float2 p = where(loop);
            test::queueEvent(test::mouseEvent(Kind::mouseMotion, p));
            if (kind != Kind::mouseMotion) test::queueEvent(test::mouseEvent(kind, p));
            return true;
        });
        script.wait(1);
    };
    size_t walls = 0, wallsUndone = 0, wallsRedone = 0, wallsBeforeHeldUndo = 0, wallsAfterHeldUndo = 0;
    std::pair<int, int> wallMarks, fenceMarks;
    float zoomBefore = 0, zoomAfter = 0;
    int32_t funds = 0;
    std::string refusal, afterPress;
    float groundBefore = 0, groundPressed = 0, groundHeld = 0;
    int toolAfterEscape = -1;
    bool askedOnFirstEscape = true;

    script.wait(3);
    script.then([](LotFrameLoop& loop) {
        if (const std::optional<UiRect> button = loop.liveUi->elementBounds(0, 0x77D97B28)) test::pushClick(centre(*button));
        loop.camera->setTarget({2.5f, 2.5f, 0, 1});
        loop.camera->jumpToGoal();
        return true;
    });
    script.wait(2);
    script.then([](LotFrameLoop& loop) {
        if (const auto p = panelRegion(*loop.picker->buildMode, 1, 1)) test::pushClick(*p);  // walls
        return true;
    });
    script.wait(2);
    // A wall drag on free ground: three green bars and the corner marker while it is held.
    script.then([&](LotFrameLoop& loop) {
        walls = loop.picker->buildMode->lot.walls.size();
        return true;
    });
    press(at(demo::kWallFrom), Kind::mouseButtonDown);
    press(at({2.5f, 3, 0}), Kind::mouseMotion);
    press(at(demo::kWallTo), Kind::mouseMotion);
    script.then([&](LotFrameLoop& loop) {
        wallMarks = previewMarks(*loop.picker->buildMode);
        return true;
    });
    press(at(demo::kWallTo), Kind::mouseButtonUp);
    // Ctrl+Z takes the wall down and Ctrl+Y puts it up; the camera keeps its zoom.
    script.then([&](LotFrameLoop& loop) {
        zoomBefore = loop.camera->distanceGoal();
        pushCtrlKey(29);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        wallsUndone = loop.picker->buildMode->lot.walls.size();
        pushCtrlKey(28);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        wallsRedone = loop.picker->buildMode->lot.walls.size();
        zoomAfter = loop.camera->distanceGoal();
        return true;
    });
    // Along the fence the bars are red.
    press(at({1, 5, 0}), Kind::mouseButtonDown);
    press(at({3, 5, 0}), Kind::mouseMotion);
    script.then([&](LotFrameLoop& loop) {
        fenceMarks = previewMarks(*loop.picker->buildMode);
        return true;
    });
    press(at({3, 5, 0}), Kind::mouseButtonUp);
    // A wall the household cannot pay for is refused; the next press clears the refusal.
    script.then([&funds](LotFrameLoop& loop) {
        funds = loop.vm->householdFunds();
        loop.vm->adjustFunds(-funds);
        return true;
    });
    press(at({1, 2, 0}), Kind::mouseButtonDown);
    press(at({3, 2, 0}), Kind::mouseMotion);
    press(at({3, 2, 0}), Kind::mouseButtonUp);
    script.then([&](LotFrameLoop& loop) {
        refusal = loop.picker->buildMode->statusMessage;
        loop.vm->adjustFunds(funds);
        return true;
    });
    press(at({2.5f, 1.5f, 0}), Kind::mouseButtonDown);
    press(at({2.5f, 1.5f, 0}), Kind::mouseButtonUp);
    script.then([&](LotFrameLoop& loop) {
        afterPress = loop.picker->buildMode->statusMessage;
        return true;
    });
    // The terrain tool's raise, held for half a second of the lot clock.
    script.then([](LotFrameLoop& loop) {
        if (const auto p = panelRegion(*loop.picker->buildMode, 3, 1)) test::pushClick(*p);  // back
        return true;
    });
    script.wait(2);
    script.then([](LotFrameLoop& loop) {
        if (const auto p = panelRegion(*loop.picker->buildMode, 1, 7)) test::pushClick(*p);  // terrain
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        if (const auto p = panelRegion(*loop.picker->buildMode, 6, 0)) test::pushClick(*p);  // raise
        groundBefore = highestGround(loop.picker->buildMode->lot);
        return true;
    });
    script.wait(2);
    press(at({2.5f, 1.5f, 0}), Kind::mouseButtonDown);
    script.then([&](LotFrameLoop& loop) {
        groundPressed = highestGround(loop.picker->buildMode->lot);
        wallsBeforeHeldUndo = loop.picker->buildMode->lot.walls.size();
        pushCtrlKey(29);  // waits while the stroke is under way
        return true;
    });
    script.wait(15);
    script.then([&](LotFrameLoop& loop) {
        groundHeld = highestGround(loop.picker->buildMode->lot);
        wallsAfterHeldUndo = loop.picker->buildMode->lot.walls.size();
        return true;
    });
    press(at({2.5f, 1.5f, 0}), Kind::mouseButtonUp);
    // Escape with the terrain tool and nothing under way: no tool, no question yet.
    script.then([](LotFrameLoop&) {
        test::pushKey(41);
        return true;
    });
    script.wait(2);
    script.then([&](LotFrameLoop& loop) {
        toolAfterEscape = loop.picker->buildMode->currentTool;
        askedOnFirstEscape = loop.vm->dialogs.open.count(kSceneDialogKey) != 0;
        return true;
    });
    test::leaveSaving(script);

    script.frameLimit = 2000;
    SceneExit exit;
    const std::string out = test::playLot(script, session.app, session.lotPath, session.scene, exit);

    EXPECT_EQ(wallMarks, std::make_pair(4, 0)) << "three sections and the corner marker";
    EXPECT_EQ(wallsUndone, walls);
    EXPECT_EQ(wallsRedone, walls + 3);
    EXPECT_EQ(zoomAfter, zoomBefore);
    EXPECT_EQ(fenceMarks, std::make_pair(1, 2)) << "the two fence sections red, the corner marker green";
    EXPECT_TRUE(refusal.starts_with("cannot")) << refusal;
    EXPECT_EQ(afterPress, "");
    EXPECT_GT(groundPressed, groundBefore) << "the press applies the brush at once";
    EXPECT_GT(groundHeld, groundPressed) << "and again while it is held";
    EXPECT_EQ(wallsAfterHeldUndo, wallsBeforeHeldUndo) << "no undo in the middle of a stroke";
    EXPECT_EQ(toolAfterEscape, BuildTool::None);
    EXPECT_FALSE(askedOnFirstEscape);
    EXPECT_NE(out.find("quolvet: saved "), std::string::npos) << out;
}

}  // namespace
}  // namespace qvt
