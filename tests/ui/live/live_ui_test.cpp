/*
 * Drives a whole LiveUi over a small lot: a test changes the VM or calls the UI, lets screen() lay
 * out and draw, then looks up a hit area by kind and value and clicks its centre. Results are read
 * from the VM's globals, from the callbacks and from the exact lines the UI prints, so the wording
 * of those lines is part of what is tested. Layout and hit areas follow the last state, so
 * rectangles are looked up again after a change that may move them. Several tests rest on
 * rebuildPending(), which says that a change waits to be drawn and which screen() clears.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/live/live_fixture.h"
#include "ui/live/live_ui.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::LiveLot;

// Returns what f printed to stdout. Calls must not be nested, since GoogleTest allows one stdout
// capture at a time. Some tests use it only to keep the UI's messages out of the test output.
std::string captured(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

TEST(LiveUi, MissingScriptsLeaveItUnloadedAndSilent) {
    ::testing::internal::CaptureStderr();
    // Stderr is captured before the lot is built because the messages about absent scripts come
    // from building the UI. No package is written here, so each script looked for is reported by
    // id.
    LiveLot live(false);
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* id : {"4905F85B", "49060005", "49064905", "4906500B", "49060053", "0609A1C0"})
        EXPECT_NE(err.find(std::string("quolvet: live UI: no UI script ") + id + "\n"), std::string::npos) << id;
    EXPECT_FALSE(live.ui->loaded());
    EXPECT_TRUE(live.ui->screen(1280, 720).items.empty());
    // An unloaded UI must let clicks through to the lot, so it neither takes them nor claims the
    // point.
    EXPECT_FALSE(live.ui->handleClick({640, 700}, false));
    EXPECT_FALSE(live.ui->isOverAnyUi({640, 700}));
}

TEST(LiveUi, TheScreenRegistersEveryButtonWhereItWasDrawn) {
    LiveLot live;
    ASSERT_TRUE(live.ui->loaded());
    const UiScreen screen = live.ui->screen(1280, 720);
    EXPECT_GT(screen.windows, 50u);
    // Kinds 5 and 13 are left out because they need a state this lot is not in: 5 is a queue
    // entry's icon and 13 a choice in the open wall fan.
    for (const int kind : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}) EXPECT_TRUE(live.area(kind)) << kind;
    // The pause button lies in the live panel, found as the check dump looks for it.
    const auto pause = live.ui->elementBounds(0x480E8304, 0x27D7258F);
    ASSERT_TRUE(pause);
    EXPECT_EQ(*pause, live.area(4)->rect);
    EXPECT_TRUE(live.ui->containsPoint({pause->x0 + 1, pause->y0 + 1}, 0x480E8304, 0x27D7258F));
    EXPECT_TRUE(live.ui->isOverUi(live.centreOf(*live.area(6, 1))));
    // The two questions differ: a speed button counts for isOverAnyUi but not for isOverUi, while
    // a mode button counts for isOverUi. A point over the open lot counts for neither.
    EXPECT_FALSE(live.ui->isOverUi(live.centreOf(*live.area(3))));
    EXPECT_TRUE(live.ui->isOverAnyUi(live.centreOf(*live.area(3))));
    EXPECT_FALSE(live.ui->isOverAnyUi({640, 200}));
}

TEST(LiveUi, SpeedIsClampedAndAlwaysUnpauses) {
    LiveLot live;
    live.vm().globals[vm::global::Paused] = 1;
    // The message names the speed that was asked for, 7, while the global gets the highest one
    // allowed, 4. Setting a speed also clears Paused.
    EXPECT_EQ(captured([&] { live.ui->setSpeed(7); }), "quolvet: live UI: speed 7\n");
    EXPECT_EQ(live.vm().globals[vm::global::GameSpeed], 4);
    EXPECT_EQ(live.vm().globals[vm::global::Paused], 0);
    EXPECT_EQ(captured([&] { live.ui->togglePause(); }), "quolvet: live UI: paused\n");
    EXPECT_EQ(captured([&] { live.ui->togglePause(); }), "quolvet: live UI: unpaused\n");
    // A speed outside 2..4 marks the first speed button; clicks set the speed.
    live.vm().globals[vm::global::GameSpeed] = 9;
    // The global holds 9 when the button is looked up, so this also checks that an out-of-range
    // speed does not stop the buttons from being laid out.
    const std::string out = captured([&] { EXPECT_TRUE(live.ui->handleClick(live.centreOf(*live.area(3, 3)), false)); });
    EXPECT_NE(out.find("speed 3"), std::string::npos);
    EXPECT_EQ(live.vm().globals[vm::global::GameSpeed], 3);
    captured([&] { live.ui->handleClick(live.centreOf(*live.area(4)), false); });
    EXPECT_EQ(live.vm().globals[vm::global::Paused], 1);
}

TEST(LiveUi, AHitTestLeavesAChangedScreenToBeDrawn) {
    // The frame's cursor asks what lies under the pointer before the screen is composed.
    LiveLot live;
    live.ui->screen(1280, 720);
    ASSERT_FALSE(live.ui->rebuildPending());
    captured([&] { live.ui->setSpeed(4); });
    // The hit test may bring the hit areas up to date, but it must not use up the pending rebuild.
    // If it did, the next screen() would have no reason to draw and the new speed would not show.
    EXPECT_FALSE(live.ui->isOverUi({640, 200}));
    EXPECT_TRUE(live.ui->rebuildPending());
    live.ui->screen(1280, 720);
    EXPECT_FALSE(live.ui->rebuildPending());
}

// The VM's ticks change what the screen shows with no command of the UI's: each change is
// drawn at the next frame, and a frame that changes nothing draws nothing.
TEST(LiveUi, WhatTheVmChangesIsDrawnAtTheNextFrame) {
    LiveLot live;
    vm::VM& vm = live.vm();
    double now = 1;
    // One frame as the tests see it: the clock moves on, then the screen is drawn, which leaves
    // nothing pending.
    const auto drawn = [&] {
        live.ui->updateClock(now += 0.1);
        live.ui->screen(1280, 720);
    };
    drawn();
    drawn();  // the first screen chose the selected Tavi
    vm::Object* tavi = vm.objectById(live.ui->selectedTavi());
    ASSERT_TRUE(tavi && tavi->isPerson());
    // The baseline: time passes and nothing in the VM changes, so nothing may be pending. Without
    // this check the loop below would also pass for a UI that redraws at each frame.
    live.ui->updateClock(now += 0.1);
    EXPECT_FALSE(live.ui->rebuildPending());
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes are applied in this order to the same lot and add up. The last one needs the
    // queue entry pushed just before it, since activeIndex 0 then points at that entry.
    const Change changes[] = {
        {"the clock's minute", [&] { ++vm.clock.minute; }},
        {"the hour", [&] { ++vm.clock.hour; }},
        {"the day", [&] { ++vm.globals[vm::global::DayOfWeek]; }},
        {"the funds", [&] { vm.globals[vm::global::FundsLow] += 10; }},
        {"a need", [&] { tavi->person->data[static_cast<size_t>(kNeeds[3].dataIndex)] -= 1; }},
        {"the mood", [&] { tavi->person->data[3] += 1; }},
        {"the queue", [&] {
             vm::InteractionEntry entry;
             entry.uniqueId = 77;
             entry.name = "Eat";
             tavi->person->queue.push_back(entry);
         }},
        {"the running entry", [&] { tavi->person->activeIndex = 0; }},
    };
    for (const Change& change : changes) {
        // Clears the rebuild left by the change before, so that the pending one found below can
        // only come from this change.
        drawn();
        change.apply();
        // The VM is changed behind the UI's back; updateClock is the call in which the UI gets to
        // notice it before the check.
        live.ui->updateClock(now += 0.1);
        EXPECT_TRUE(live.ui->rebuildPending()) << change.what;
    }
}

// A pointer move is drawn only when it changes what is drawn: onto, over and off a tooltip.
TEST(LiveUi, APointerMoveIsDrawnOnlyOverATooltip) {
    LiveLot live;
    captured([&] { live.ui->setSubpanel(3); });
    live.ui->screen(1280, 720);
    vm::Object* tavi = live.vm().objectById(live.ui->selectedTavi());
    ASSERT_TRUE(tavi && tavi->isPerson());
    tavi->person->data[70] = 1;  // a sign, whose window has a tooltip
    // Draws again with the sign in place, so that windowAreas() holds its rectangle.
    live.ui->screen(1280, 720);
    std::optional<UiRect> sign;
    // The window id alone does not single out the sign, so the width of 64 is checked too.
    for (const UiHitArea& a : live.ui->windowAreas())
        if (a.windowId == 4102 && a.rect.x1 - a.rect.x0 == 64) sign = a.rect;  // the sign's 64 by 64 picture
    ASSERT_TRUE(sign);
    const simd_float2 on{sign->x0 + 2, sign->y0 + 2};
    const auto moved = [&](simd_float2 to) {
        live.ui->setMousePoint(to);
        // Read before screen() is called, because drawing clears the flag. Each move therefore
        // starts from a fully drawn screen.
        const bool pending = live.ui->rebuildPending();
        live.ui->screen(1280, 720);
        return pending;
    };
    EXPECT_FALSE(moved({640, 200}));
    EXPECT_FALSE(moved({641, 201}));
    EXPECT_TRUE(moved(on));
    EXPECT_TRUE(moved({on.x + 1, on.y}));  // the tooltip follows the pointer
    // Leaving the sign needs one more drawing to take the tooltip away; the move after it, from
    // bare lot to bare lot, needs none.
    EXPECT_TRUE(moved({640, 200}));
    EXPECT_FALSE(moved({641, 200}));
}

// The needs panel and the panels that take its place stand beside the puck at the
// screen's foot, in its lowest quarter: the middle of the lot stays in view.
TEST(LiveUi, ThePanelsBesideThePuckStandAtTheScreensFoot) {
    LiveLot live;
    live.ui->screen(1280, 720);
    const auto rectOf = [&](uint32_t id) -> std::optional<UiRect> {
        for (const UiHitArea& a : live.ui->windowAreas())
            if (a.windowId == id) return a.rect;
        return std::nullopt;
    };
    const std::optional<UiRect> puck = rectOf(live_script::Puck);
    ASSERT_TRUE(puck);
    // Indexed by subpanel number, so the order must match: the needs panel is 0 and the
    // relationships panel, 0x49065002, is 1.
    const uint32_t panels[] = {live_script::NeedsPanel, 0x49065002, 0x49065003, 0x49064820, 0x49064800};
    for (int subpanel = 0; subpanel <= 4; ++subpanel) {
        captured([&] { live.ui->setSubpanel(subpanel); });
        // Drawing lays the new panel out; without it rectOf would still see the windows of the one
        // before.
        live.ui->screen(1280, 720);
        const std::optional<UiRect> panel = rectOf(panels[subpanel]);
        ASSERT_TRUE(panel) << subpanel;
        // The panel may tuck up to 10 pixels under the puck's right edge. Its top must be at 540
        // or lower, which is 720 × 0.75.
        EXPECT_GE(panel->x0, puck->x1 - 10) << subpanel;
        EXPECT_GE(panel->y0, 720 * 0.75f) << subpanel;
        EXPECT_LE(panel->y1, 720) << subpanel;
    }
}

TEST(LiveUi, NeedBarsKeepTenSamplesAndTheirTrend) {
    LiveUi::NeedBar bar;
    // Adds 0, 10, ... 100. The eleventh sample pushes out the oldest, 0, so 10 is now in front,
    // and the means are held to the same ten.
    for (int i = 0; i < 11; ++i) bar.add(i * 10);
    EXPECT_EQ(bar.samples.size(), 10u);
    EXPECT_EQ(bar.means.size(), 10u);
    EXPECT_EQ(bar.samples.front(), 10);
    EXPECT_EQ(bar.trend(), 3);
    struct Case {
        int from, to, trend;
    };
    // The trend is a signed step taken from how the mean moves. Case{0, 2} adds 0 and 4: the mean
    // goes from 0 to 2, a rise of 2, and gives 1. Case{10, 5} adds 10 and 0: the mean falls by 5
    // and gives -3.
    for (const Case c : {Case{0, 0, 0}, Case{0, 2, 1}, Case{0, -4, -2}, Case{10, 5, -3}}) {
        LiveUi::NeedBar b;
        b.add(c.from);
        b.add(2 * c.to - c.from);  // the mean of the two is c.to
        EXPECT_EQ(b.trend(), c.trend) << c.from << " to " << c.to;
    }
    LiveUi::NeedBar one;
    one.add(50);
    // A single sample has nothing to be compared with, so it shows no trend.
    EXPECT_EQ(one.trend(), 0);
    // The clock samples the selected Tavi's needs twice a second at most.
    LiveLot live;
    // The first screen chooses the selected Tavi, whose needs the clock samples.
    live.ui->screen(1280, 720);
    live.ui->updateClock(1.0);
    // Only 0.2 seconds after the sample at 1.0, so none is taken; 1.6 is 0.6 seconds after it and
    // gives the second.
    live.ui->updateClock(1.2);
    live.ui->updateClock(1.6);
    EXPECT_EQ(live.ui->needBar(0).samples.size(), 2u);
}

TEST(LiveUi, RightClicksFollowTavisAndCancelQueueEntriesSilently) {
    LiveLot live;
    std::vector<std::string> sounds;
    std::vector<int16_t> followed;
    live.ui->playUiSound = [&](const std::string& s) { sounds.push_back(s); };
    live.ui->onFollowTavi = [&](int16_t id) { followed.push_back(id); };
    vm::PersonRecord& record = *live.lot.person->person;
    vm::InteractionEntry entry;
    entry.targetId = static_cast<uint16_t>(live.lot.thing->id);
    entry.name = "Eat";
    // The unique id becomes the value of the icon's hit area, by which area(5, 77) finds it.
    entry.uniqueId = 77;
    record.queue.push_back(entry);
    live.ui->screen(1280, 720);
    // The pointer leads into the UI's own list of hit areas, so it is used at once and looked up
    // again after a click has changed the queue.
    const LiveUi::HitArea* icon = live.area(5, 77);
    ASSERT_TRUE(icon);
    EXPECT_EQ(captured([&] { EXPECT_TRUE(live.ui->handleClick(live.centreOf(*icon), true)); }),
              "quolvet: live UI: cancel queue entry 77: ok\n");
    EXPECT_TRUE(record.queue.empty());
    EXPECT_EQ(sounds, std::vector<std::string>{"ui_queue_delete"});
    // The same entry again does nothing.
    record.queue.push_back(entry);
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(5, 77)), false); }), "");
    // A right click on another button is taken and does nothing.
    sounds.clear();
    // Returning true matters although nothing happens: the click must not fall through to the lot
    // behind the button.
    EXPECT_EQ(captured([&] { EXPECT_TRUE(live.ui->handleClick(live.centreOf(*live.area(3, 2)), true)); }), "");
    EXPECT_TRUE(sounds.empty());
    // On a portrait it toggles camera follow.
    const int16_t tavi = live.lot.person->id;
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(1, tavi)), true); }),
              "quolvet: live UI: camera follows Tavi " + std::to_string(tavi) + "\n");
    EXPECT_EQ(live.ui->followedTavi(), tavi);
    // A left click on the selected Tavi's portrait centres the camera and ends the follow.
    std::vector<int16_t> centred;
    live.ui->onCentreTavi = [&](int16_t id) { centred.push_back(id); };
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(1, tavi)), false); }),
              "quolvet: live UI: centre on Tavi " + std::to_string(tavi) + "\n");
    EXPECT_EQ(centred, std::vector<int16_t>{tavi});
    // onFollowTavi is called for the end of a follow too, with 0 in place of a Tavi's id.
    EXPECT_EQ(followed, (std::vector<int16_t>{tavi, 0}));
    EXPECT_EQ(live.ui->followedTavi(), 0);
}

TEST(LiveUi, TheWallFanClosesOnAnyClickAndSetsWalls) {
    LiveLot live;
    std::vector<int> modes;
    live.ui->onWallMode = [&](int m) { modes.push_back(m); };
    const simd_float2 wall = live.centreOf(*live.area(12));
    EXPECT_EQ(captured([&] { live.ui->handleClick(wall, false); }), "quolvet: live UI: wall fan open\n");
    ASSERT_TRUE(live.ui->wallFanOpen());
    // Its own button only closes it.
    EXPECT_EQ(captured([&] { EXPECT_TRUE(live.ui->handleClick(live.centreOf(*live.area(12)), false)); }), "");
    EXPECT_FALSE(live.ui->wallFanOpen());
    captured([&] { live.ui->handleClick(wall, false); });
    // Kind 13 areas exist while the fan is open, which is why it was opened again first. The value
    // is the wall mode, 1 for cutaway.
    const LiveUi::HitArea* cutaway = live.area(13, 1);
    ASSERT_TRUE(cutaway);
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*cutaway), false); }), "quolvet: live UI: walls cutaway\n");
    EXPECT_EQ(modes, std::vector<int>{1});
    EXPECT_EQ(live.ui->wallMode(), 1);
    // Opens the fan once more, which works because choosing a mode closed it. Had it stayed open,
    // this click would have closed it and the next one, on the bare lot, would print nothing.
    captured([&] { live.ui->handleClick(live.centreOf(*live.area(12)), false); });
    EXPECT_EQ(captured([&] { live.ui->handleClick({640, 200}, false); }), "quolvet: live UI: wall fan closed\n");
}

TEST(LiveUi, ModesSubpanelsAndTheGameMenu) {
    LiveLot live;
    // Mode button 1 is inert: the click is reported and has no other effect. Button 2 below
    // reaches onMode with its own number, and button 4 opens the options panel.
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(6, 1)), false); }),
              "quolvet: live UI: mode button 1 (inert)\n");
    std::vector<int> modes;
    live.ui->onMode = [&](int m) { modes.push_back(m); };
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(6, 2)), false); }),
              "quolvet: live UI: mode button 2 (build)\n");
    EXPECT_EQ(modes, std::vector<int>{2});
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(7, 3)), false); }),
              "quolvet: live UI: subpanel 3\n");
    EXPECT_EQ(live.ui->subpanel(), 3);
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(6, 4)), false); }),
              "quolvet: live UI: options panel open\n");
    bool saved = false;
    live.ui->onSave = [&] { saved = true; };
    ASSERT_TRUE(live.ui->optionsOpen());
    // The save button is found by its element id in the open options panel, not as a hit area of a
    // kind.
    const auto save = live.ui->elementBounds(0, 0xA230);
    ASSERT_TRUE(save);
    EXPECT_EQ(captured([&] { live.ui->handleClick({save->x0 + 2, save->y0 + 2}, false); }), "quolvet: live UI: save\n");
    EXPECT_TRUE(saved);
}

// A reference to the first window's rectangle, kept while its 64 children are added, would dangle
// once the list grows and moves. The second window would then be placed from garbage, so its child
// 0x7E is checked against the need's own corner.
TEST(LiveUi, ANeedBarOfSeveralWindowsDrawsEachAtItsNeed) {
    // Building the first window of a bar adds to the drawn rectangles the next one is
    // placed from: many children make those rectangles move while a bar is built.
    const auto window = [](uint32_t id, int x0, int y0, int x1, int y1, std::vector<UiScriptElement> children = {}) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", id);
        const std::string area = "(" + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," +
                                 std::to_string(y1) + ")";
        return test::uiWindow("LEGACY", {{"clsid", "VXWinGen"}, {"id", hex}, {"winflag_visible", "yes"}, {"area", area}},
                              std::move(children));
    };
    std::vector<UiScriptElement> many;
    // The ids run from 0x100 to 0x13F, clear of 0x7E and 161, which are looked up at the end.
    for (uint32_t i = 0; i < 64; ++i) many.push_back(window(0x100 + i, 0, 0, 4, 4));
    const UiScriptTree bar{{window(0x4906500B, 0, 0, 155, 26, std::move(many)),
                            window(0x4906500C, 0, 0, 20, 20, {window(0x7E, 5, 6, 10, 12)})}};
    LiveLot live(false);
    std::vector<test::PackageResource> resources = test::liveUiResources();
    for (test::PackageResource& r : resources)
        if (r.key.instance == live_script::NeedBar) r = test::uiScriptResource(kUiScriptGroup, live_script::NeedBar, bar);
    test::writePackage(live.data / "UI" / "ui.package", resources);
    // The lot began without a package, so both resources and UI are built again now that it is
    // written. The resources come first because the new UI is built over them.
    live.resources = std::make_unique<UiResources>(nullptr, live.data.path(), "English");
    live.ui = std::make_unique<LiveUi>(live.vm(), *live.resources, *live.fonts, live.data.path());
    ASSERT_TRUE(live.ui->loaded());
    const auto need = live.ui->elementBounds(0, 161), mark = live.ui->elementBounds(0, 0x7E);
    ASSERT_TRUE(need && mark);
    // The child lies at (5,6) inside its window, and that window starts at the need's corner, so
    // the offsets must come out the same on screen.
    EXPECT_EQ(mark->x0, need->x0 + 5);
    EXPECT_EQ(mark->y0, need->y0 + 6);
}

TEST(LiveUi, WithoutTavisTheLiveButtonIsDisabled) {
    LiveLot live;
    live.vm().removeObject(live.lot.person->id);
    live.ui->screen(1280, 720);
    // The button keeps its hit area while disabled, so the click is still taken and gives the
    // reason.
    EXPECT_FALSE(live.ui->liveButtonEnabled());
    EXPECT_EQ(captured([&] { live.ui->handleClick(live.centreOf(*live.area(6, 0)), false); }),
              "quolvet: live UI: live button disabled (no Tavis on the lot)\n");
}

TEST(LiveUi, GradientColoursRunFromTopToBottom) {
    RgbaImage gradient{1, 3, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}};
    // The value 100 is the top: row round(3 - 200 × 3 / 200) = 0, red. A value far below the
    // range, such as -500, stays on the last row, blue. Without a gradient the colour is white.
    EXPECT_EQ(gradientColour(&gradient, 100), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(gradientColour(&gradient, 34), (std::array<float, 4>{0, 1, 0, 1}));  // row round(3 - 134 × 3 / 200)
    EXPECT_EQ(gradientColour(&gradient, -500), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(gradientColour(nullptr, 0), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(LiveUi, AMissingThumbnailIsLookedUpOnce) {
    LiveLot live;
    // The message is printed only with this variable set. It is removed again below so that later
    // tests do not see it; the checks in between use EXPECT, because a failing ASSERT would leave
    // the test before that line.
    setenv("QVT_LIVE_UI_DUMP", "1", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(live.ui->objectThumbnail(*live.lot.thing));
    EXPECT_FALSE(live.ui->objectThumbnail(*live.lot.thing));
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("QVT_LIVE_UI_DUMP");
    // One line for two calls: the failed lookup is remembered, so the second call does not search
    // or report again.
    EXPECT_EQ(err, "quolvet: live UI: no thumbnail for type 160 (model \"\")\n");
}

// The pop-up is its script with the texts and the picture put in, below what it describes
// unless that would leave the screen; a click in it after its minimum time keeps the click.
TEST(LiveUi, ADescriptionIsItsScriptBesideWhatItDescribes) {
    LiveLot live;
    const RgbaImage icon = test::solidImage(8, 8, {250, 20, 20, 255});
    struct Case {
        UiRect about;
        UiRect expected;
    } cases[] = {
        {{100, 200, 140, 240}, {100, 240, 400, 340}},    // below
        {{100, 640, 140, 680}, {100, 540, 400, 640}},    // above: below would pass the bottom
        {{1200, 200, 1240, 240}, {980, 240, 1280, 340}},  // kept inside on the right
    };
    for (const Case& c : cases) {
        // Texts and pictures are keyed by the id of the script window they go into. Opening a
        // description while another is shown replaces it.
        live.ui->openDescription(test::kMemoryDescription, c.about, {{161, "Primeiro beijo"}, {163, "Que dia!"}},
                                 {{164, icon}});
        const UiScreen screen = live.ui->screen(1280, 720);
        EXPECT_EQ(live.ui->descriptionRect(), c.expected);
        const RgbaImage shown = renderUiScreen(screen);
        const auto pixel = [&](float x, float y) {
            // Rows are 1280 pixels wide with four bytes each; the alpha byte is left out.
            const size_t at = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
            return std::array<uint8_t, 3>{shown.pixels[at], shown.pixels[at + 1], shown.pixels[at + 2]};
        };
        // The picture fills window 164; the frame's colour shows at the corner.
        EXPECT_EQ(pixel(c.expected.x0 + 40, c.expected.y0 + 40), (std::array<uint8_t, 3>{250, 20, 20}));
        EXPECT_EQ(pixel(c.expected.x0 + 1, c.expected.y0 + 1), (std::array<uint8_t, 3>{200, 210, 240}));
        EXPECT_GT(screen.textImages, 0u);
    }
    // Moves the clock past the minimum time, so that the click below may close the pop-up. The
    // click is taken, so it does not reach the lot.
    live.ui->updateClock(live.ui->clock() + 1.0);
    const UiRect r = live.ui->descriptionRect();
    EXPECT_TRUE(live.ui->handleClick({r.x0 + 5, r.y0 + 5}, false));
    EXPECT_FALSE(live.ui->descriptionOpen());
}

// Without its script the pop-up is a tool-tip box below what it describes.
TEST(LiveUi, ADescriptionWithoutItsScriptIsATooltip) {
    LiveLot live;
    live.ui->openDescription(0x12345678, {100, 200, 140, 240}, {{161, "Primeiro beijo"}, {163, "Que dia!"}});
    ::testing::internal::CaptureStderr();
    const UiScreen screen = live.ui->screen(1280, 720);
    // The script is looked for while the screen is drawn, so the message falls inside this
    // capture.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quolvet: live UI: no UI script 12345678\n");
    // With no script to give a size, the rectangle is that of the described thing itself.
    EXPECT_EQ(live.ui->descriptionRect(), (UiRect{100, 200, 140, 240}));
    EXPECT_GT(screen.textImages, 0u);
}

}  // namespace
}  // namespace qvt
