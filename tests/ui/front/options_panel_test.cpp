/*
 * Drives the options panel by clicks at screen points and checks the settings, the change callback
 * and the lines printed; a second group of tests checks the display mode lists behind the screen
 * size rows. Panel finds a control among the hit rectangles and clicks its middle, laying the page
 * out first when the panel asks for it. Modes replaces the source of display modes, which the
 * whole process shares, so the tests make it before anything that reads the modes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "tests/ui/front/front_fixture.h"
#include "ui/front/options_panel.h"

namespace qvt {
namespace {

using Kind = OptionsHitKind;
using platform::DisplayMode;

// Runs f and returns what it printed. Only one capture of stdout can be open at a time, so calls
// must not be nested. A failed EXPECT inside f prints to stdout as well, so its message ends up in
// the returned text.
std::string captured(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

// The display's modes as a test gives them, while the object lives.
struct Modes {
    explicit Modes(std::vector<DisplayMode> modes, DisplayMode desktop = {}) {
        // Both functions hold copies of the modes, so they do not depend on the constructor's
        // arguments.
        platform::setDisplayModeSource({[desktop]() -> std::optional<DisplayMode> {
                                            // A width of 0, as in the default argument, plays a
                                            // desktop query that fails.
                                            if (desktop.width == 0) return std::nullopt;
                                            return desktop;
                                        },
                                        [modes](int i) -> std::optional<DisplayMode> {
                                            // An index past the last mode gives nullopt, which
                                            // marks the end of the list.
                                            if (i < 0 || static_cast<size_t>(i) >= modes.size()) return std::nullopt;
                                            return modes[static_cast<size_t>(i)];
                                        }});
    }
    // Puts an empty source back, or the next test would still see these modes.
    ~Modes() { platform::setDisplayModeSource({}); }
};

// The panel is built from data, so data must be declared before it. The callback holds this, so a
// Panel must stay where it was made and not be copied or moved.
struct Panel {
    test::FrontData data;
    OptionsPanel panel;
    std::vector<GameSettings> changes;
    explicit Panel(GameSettings settings = {}, bool scripts = true)
        : data(scripts), panel(*data.index, data.data.path(), std::move(settings)) {
        panel.onChange = [this](const GameSettings& s) { changes.push_back(s); };
    }
    // Finds the nth control of a kind, counting from 0; a negative argument matches every
    // argument. nth goes down only for controls that pass the tests before it, because && stops at
    // the first false.
    const OptionsHit* hit(Kind kind, int argument = -1, int nth = 0) {
        // The hit rectangles belong to the last layout, so a changed panel has to be laid out
        // again before they are read. All layouts here are for 1280 x 720.
        if (panel.rebuild) panel.screen(1280, 720);
        for (const OptionsHit& h : panel.hits())
            if (h.kind == kind && (argument < 0 || h.argument == argument) && nth-- == 0) return &h;
        return nullptr;
    }
    int clickAt(float x, float y) { return panel.apply(x, y); }
    int click(Kind kind, int argument = -1, int nth = 0) {
        const OptionsHit* h = hit(kind, argument, nth);
        EXPECT_TRUE(h) << static_cast<int>(kind);
        // The EXPECT above records the failure but goes on, so the null pointer must be caught
        // here. The -1 differs from the 0 and 1 that apply gives for a click passed on or taken.
        if (!h) return -1;
        return clickAt((h->rect[0] + h->rect[2]) / 2, (h->rect[1] + h->rect[3]) / 2);
    }
};

TEST(OptionsPanel, WithoutItsScriptsNoPageOpens) {
    Panel p({}, false);
    EXPECT_FALSE(p.panel.scriptsLoaded());
    p.panel.togglePage(1);
    EXPECT_FALSE(p.panel.isOpen());
    // With the scripts missing the panel stays usable but inert: asking for a page does nothing,
    // the screen is empty and clicks pass through.
    EXPECT_TRUE(p.panel.screen(1280, 720).items.empty());
    EXPECT_FALSE(p.panel.hitButton(300, 400));
    EXPECT_EQ(p.panel.apply(300, 400), 0);
}

TEST(OptionsPanel, ATogglePageOpensItAndASecondOrAnotherNumberClosesIt) {
    Panel p;
    ASSERT_TRUE(p.panel.scriptsLoaded());
    EXPECT_EQ(p.panel.apply(300, 400), 0);
    p.panel.togglePage(3);
    EXPECT_EQ(p.panel.openPage(), 3);
    // Another page's number switches straight to it, with no need to close the first.
    p.panel.togglePage(1);
    EXPECT_EQ(p.panel.openPage(), 1);
    p.panel.togglePage(1);
    EXPECT_FALSE(p.panel.isOpen());
    p.panel.togglePage(2);
    // 6 opens nothing, yet it still closes the page that was open.
    p.panel.togglePage(6);
    EXPECT_FALSE(p.panel.isOpen());
    p.panel.togglePage(5);
    p.panel.closePage();
    EXPECT_FALSE(p.panel.isOpen());
}

TEST(OptionsPanel, ASliderSetsTheVolumeInHundredthsFromItsLeftEnd) {
    Panel p;
    p.panel.togglePage(1);
    const OptionsHit* voice = p.hit(Kind::volume, 0);
    ASSERT_TRUE(voice);
    const float x0 = voice->rect[0], x1 = voice->rect[2], y = (voice->rect[1] + voice->rect[3]) / 2;
    EXPECT_EQ(captured([&] { EXPECT_EQ(p.clickAt(x0, y), 1); }), "quolvet: options: voice volume 0.00\n");
    EXPECT_EQ(p.panel.settings.volume[0], 0.0f);
    // Just inside the right end: the missing hundredth of a pixel is lost in the rounding, which
    // gives 1.00. Cutting off the digits would give 0.99.
    p.clickAt(x1 - 0.01f, y);
    EXPECT_EQ(p.panel.settings.volume[0], 1.0f);
    // A third of the way in, rounded to a hundredth.
    const float third = x0 + (x1 - x0) / 3;
    EXPECT_EQ(captured([&] { p.clickAt(third, y); }), "quolvet: options: voice volume 0.33\n");
    EXPECT_FLOAT_EQ(p.panel.settings.volume[0], 0.33f);
    const OptionsHit* ambience = p.hit(Kind::volume, 3);
    ASSERT_TRUE(ambience);
    // One pixel in still rounds to 0.00, which holds only for a slider more than 200 pixels wide.
    EXPECT_EQ(captured([&] { p.clickAt(ambience->rect[0] + 1, ambience->rect[1] + 1); }),
              "quolvet: options: ambience volume 0.00\n");
    // One change for each of the four clicks. Each carries the whole settings, so the last holds
    // the voice volume set before as well as the ambience.
    ASSERT_EQ(p.changes.size(), 4u);
    EXPECT_FLOAT_EQ(p.changes.back().volume[0], 0.33f);
    EXPECT_EQ(p.changes.back().volume[3], 0.0f);
}

TEST(OptionsPanel, MuteAndEdgeScrollingToggleAndReport) {
    Panel p;
    p.panel.togglePage(1);
    EXPECT_EQ(captured([&] { p.click(Kind::mute, 2); }), "quolvet: options: music muted\n");
    EXPECT_TRUE(p.panel.settings.mute[2]);
    EXPECT_EQ(captured([&] { p.click(Kind::mute, 2); }), "quolvet: options: music on\n");
    p.panel.togglePage(2);
    // Edge scrolling has a button for each state, while mute is a single button that flips.
    EXPECT_EQ(captured([&] { p.click(Kind::edgeOff); }), "quolvet: options: edge scrolling off\n");
    EXPECT_FALSE(p.panel.settings.edgeScrolling);
    EXPECT_EQ(captured([&] { p.click(Kind::edgeOn); }), "quolvet: options: edge scrolling on\n");
    EXPECT_EQ(p.changes.size(), 4u);
}

TEST(OptionsPanel, ThePageBodyTakesClicksButItsLeftPartAndChangesNothing) {
    Panel p;
    p.panel.togglePage(2);
    const OptionsHit* body = p.hit(Kind::body);
    ASSERT_TRUE(body);
    const float y = body->rect[1] + 5;
    EXPECT_TRUE(p.panel.hitButton(body->rect[0] + 1, y));
    // The body takes the click and returns 1, but prints nothing and calls no callback. A result
    // of 1 therefore does not mean that a setting changed.
    EXPECT_EQ(captured([&] { EXPECT_EQ(p.clickAt(body->rect[0] + 1, y), 1); }), "");
    EXPECT_TRUE(p.changes.empty());
    // The page's leftmost 156 pixels pass a click on, where no control lies.
    const float left = body->rect[0] - OptionsPanel::kBodyInset;
    EXPECT_FALSE(p.panel.hitButton(left + 10, y));
    EXPECT_EQ(p.clickAt(left + 10, y), 0);
    // On page 1 the mute buttons stand there, and take their clicks.
    p.panel.togglePage(1);
    const OptionsHit* mute = p.hit(Kind::mute, 0);
    ASSERT_TRUE(mute);
    EXPECT_LT(mute->rect[2], left + OptionsPanel::kBodyInset);
    // hitButton is false over this button although apply takes the click, so a false from
    // hitButton does not mean that apply will pass the click on.
    EXPECT_FALSE(p.panel.hitButton(mute->rect[0] + 1, mute->rect[1] + 1));
    EXPECT_EQ(p.clickAt(mute->rect[0] + 1, mute->rect[1] + 1), 1);
}

// Every control of every page lies within the page: none is cut at its edges.
TEST(OptionsPanel, EachPagesControlsLieWithinIt) {
    Panel p;
    for (int page = 1; page <= OptionsPanel::kPages; ++page) {
        // The page before was closed at the end of its round, so this call opens one each time.
        p.panel.togglePage(page);
        ASSERT_EQ(p.panel.openPage(), page);
        const OptionsHit* body = p.hit(Kind::body);
        ASSERT_TRUE(body) << page;
        const float left = body->rect[0] - OptionsPanel::kBodyInset;
        int controls = 0;
        for (const OptionsHit& h : p.panel.hits()) {
            // The body is in the same list as the controls and must not be counted as one, or a
            // page without controls would pass.
            if (h.kind == Kind::body) continue;
            ++controls;
            // Measured from the page's left, not the body's, because controls such as the mute
            // buttons may stand in the strip beside the body.
            EXPECT_TRUE(h.rect[0] >= left && h.rect[1] >= body->rect[1] && h.rect[2] <= body->rect[2] &&
                        h.rect[3] <= body->rect[3])
                << "page " << page << " control of kind " << static_cast<int>(h.kind) << " at " << h.rect[0] << ", "
                << h.rect[1] << " to " << h.rect[2] << ", " << h.rect[3];
        }
        if (page < 5) {
            EXPECT_GT(controls, 0) << page;  // the fifth has no settings
        }
        p.panel.closePage();
    }
}

TEST(OptionsPanel, AnOptionButtonSelectsItsLevelAndReflectionFollows) {
    Panel p;
    p.panel.togglePage(3);
    // Shadows 0x91..0x93, lighting 0x81..0x83, reflection 0x71, 0x72: the first is Shadows Low.
    EXPECT_EQ(captured([&] { p.click(Kind::option, -1, 0); }), "quolvet: options: Shadows 1\n");
    EXPECT_EQ(p.panel.settings.options.at("Shadows"), 1);
    // Controls 0 to 2 are Shadows and 3 to 5 lighting, so 6 is the first of Reflection. The last
    // hex digit is the level: 0x71 is 1, off, and 0x72 is 2, on.
    EXPECT_EQ(captured([&] { p.click(Kind::option, -1, 6); }), "quolvet: options: Reflection 1\n");
    EXPECT_FALSE(p.panel.settings.reflection);
    p.click(Kind::option, -1, 7);
    EXPECT_TRUE(p.panel.settings.reflection);
    EXPECT_EQ(p.panel.settings.options.at("Reflection"), 2);
    p.panel.togglePage(4);
    // LivePIP 0x01, 0x02.
    EXPECT_EQ(captured([&] { p.click(Kind::option, -1, 1); }), "quolvet: options: LivePIP 2\n");
    EXPECT_EQ(p.changes.size(), 4u);
}

TEST(OptionsPanel, GroupsStartAtTheirStoredLevelElseTheirDefault) {
    GameSettings settings;
    settings.options["LightingQuality"] = 1;
    settings.options["Shadows"] = 7;  // no button of that level: the default stays
    settings.options["Reflection"] = 1;
    Panel p(settings);
    // No page has been opened, so the levels are known before any layout.
    EXPECT_EQ(p.panel.selectedLevel("LightingQuality"), 1);
    EXPECT_EQ(p.panel.selectedLevel("Shadows"), 3);  // "High"
    EXPECT_EQ(p.panel.selectedLevel("Reflection"), 1);
    EXPECT_EQ(p.panel.selectedLevel("LivePIP"), 2);  // "On"
    EXPECT_EQ(p.panel.selectedLevel("SnapshotQuality"), 3);
    EXPECT_EQ(p.panel.selectedLevel("VideoSize"), -1);  // no group
    // The map is changed without a click, so the panel has to be told to read the levels again.
    p.panel.settings.options["Shadows"] = 2;
    p.panel.syncFromOptions();
    EXPECT_EQ(p.panel.selectedLevel("Shadows"), 2);
}

TEST(DisplayModes, TheListKeepsEachModeOnceAndTheDesktopLast) {
    Modes modes({{1024, 768, 60}, {1024, 768, 60}, {1280, 720, 60}, {1280, 720, 75}}, {1600, 900, 60});
    const DisplayModeList list = listDisplayModes(platform::displayModeSource());
    // A mode counts as a repeat only when size and rate both match, so 1280 x 720 stays at 60 and
    // at 75. The desktop's mode was not enumerated and is added at the end.
    EXPECT_EQ(list.modes, (std::vector<DisplayMode>{{1024, 768, 60}, {1280, 720, 60}, {1280, 720, 75}, {1600, 900, 60}}));
    EXPECT_EQ(list.desktop, (DisplayMode{1600, 900, 60}));
    // Sizes leave out the rate, so the two 1280 x 720 modes become one entry.
    EXPECT_EQ(screenSizes(list), (std::vector<std::pair<int, int>>{{1024, 768}, {1280, 720}, {1600, 900}}));
}

TEST(DisplayModes, UsableModesAndTheFallbacksWithoutThem) {
    struct Case {
        DisplayMode mode;
        bool usable;
    };
    // Rates from 45 to 100 pass, both ends included, and so does 0; 44 and 101 do not. A width of
    // 799 is one short, and the square 1200 x 1200 is refused although its rate is good.
    for (const Case& c : {Case{{800, 600, 0}, true}, Case{{1600, 1200, 100}, true}, Case{{799, 600, 60}, false},
                          Case{{1200, 1200, 60}, false}, Case{{1280, 720, 44}, false}, Case{{1280, 720, 101}, false},
                          Case{{1920, 1080, 60}, false}, Case{{1280, 720, 45}, true}})
        EXPECT_EQ(isUsableMode(c.mode), c.usable) << c.mode.width << "x" << c.mode.height << "@" << c.mode.refreshRate;
    // None usable: the first enumerated mode alone.
    Modes modes({{640, 480, 60}, {1920, 1080, 144}});
    // No desktop was given either, so its query fails and cannot supply a mode in place of the
    // unusable ones.
    const DisplayModeList list = listDisplayModes(platform::displayModeSource());
    EXPECT_EQ(screenSizes(list), (std::vector<std::pair<int, int>>{{640, 480}}));
    EXPECT_EQ(refreshRates(list, {640, 480}), (std::vector<int>{60}));
    EXPECT_EQ(currentScreenSize(list, {}), (std::pair<int, int>{640, 480}));
    // A failed query gives nothing at all.
    platform::setDisplayModeSource({[] { return std::optional<DisplayMode>(); }, [](int) { return std::optional<DisplayMode>(); }});
    const DisplayModeList none = listDisplayModes(platform::displayModeSource());
    EXPECT_TRUE(none.modes.empty());
    EXPECT_EQ(none.desktop, DisplayMode{});
    // With no modes at all the rate is 0, so callers must be ready for that value.
    EXPECT_EQ(refreshRateFor(none, {0, 0}, {}), 0);
}

TEST(DisplayModes, ANewSizeKeepsTheRateItOffersElseTheDesktopsElseTheFirst) {
    Modes modes({{1024, 768, 60}, {1024, 768, 75}, {1280, 720, 50}, {1280, 720, 85}, {1280, 960, 70}}, {1024, 768, 75});
    const DisplayModeList list = listDisplayModes(platform::displayModeSource());
    GameSettings settings;
    settings.refreshRate = 85;
    EXPECT_EQ(refreshRateFor(list, {1280, 720}, settings), 85);
    // This size offers 60 and 75 but not 85. The desktop's 75 goes before the 60 that is listed
    // first.
    EXPECT_EQ(refreshRateFor(list, {1024, 768}, settings), 75);  // the desktop's
    EXPECT_EQ(refreshRateFor(list, {1280, 960}, settings), 70);  // the first offered
    // The current size: the settings' when listed, else the desktop's.
    settings.screenWidth = 1280;
    settings.screenHeight = 960;
    EXPECT_EQ(currentScreenSize(list, settings), (std::pair<int, int>{1280, 960}));
    // 1280 x 1000 is not in the list, so the stored size is passed over as a whole, though its
    // width alone would match.
    settings.screenHeight = 1000;
    EXPECT_EQ(currentScreenSize(list, settings), (std::pair<int, int>{1024, 768}));
}

TEST(OptionsPanel, AScreenSizeRowChoosesTheSizeAndItsRate) {
    Modes modes({{800, 600, 60}, {1024, 768, 60}, {1152, 864, 75}, {1280, 720, 60}, {1280, 800, 60}, {1280, 960, 60}},
                {1024, 768, 60});
    GameSettings settings;
    settings.refreshRate = 75;
    Panel p(settings);
    p.panel.togglePage(3);
    // Three rows show of six; the desktop's size, row 1, is among them.
    p.panel.screen(1280, 720);
    int rows = 0;
    // Adds 1 for each row, as the comparison counts as 0 or 1.
    for (const OptionsHit& h : p.panel.hits()) rows += h.kind == Kind::row;
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(p.hit(Kind::row, 1));
    EXPECT_EQ(captured([&] { p.click(Kind::row, 2); }), "quolvet: options: screen size 1152 x 864\n");
    EXPECT_EQ(p.panel.settings.screenWidth, 1152);
    EXPECT_EQ(p.panel.settings.refreshRate, 75);
    // 1152 x 864 could keep the rate of 75, but 1024 x 768 offers only 60, so choosing it changes
    // the rate too.
    p.click(Kind::row, 1);
    EXPECT_EQ(p.panel.settings.refreshRate, 60);
    // The bar scrolls down by its height in rows, without a report.
    const OptionsHit* bar = p.hit(Kind::scrollbar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->argument, 3);
    const size_t before = p.changes.size();
    EXPECT_EQ(captured([&] { p.clickAt(bar->rect[0] + 1, bar->rect[3] - 1); }), "");
    // Six sizes with three showing leave 3 as the furthest offset, and one click near the bar's
    // end gets there.
    EXPECT_EQ(p.panel.scrollOffset(0), 3);
    // A row's argument is its index in the whole list, not its place on the page: after scrolling,
    // rows 3 to 5 show.
    EXPECT_TRUE(p.hit(Kind::row, 5));
    p.clickAt(bar->rect[0] + 1, bar->rect[1] + 1);
    EXPECT_EQ(p.panel.scrollOffset(0), 0);
    // Scrolling is not a setting, so the callback stays silent.
    EXPECT_EQ(p.changes.size(), before);
}

TEST(OptionsPanel, ThePageStandsOnTheControlPanelsAnchorOrTheOwnersPoint) {
    Panel p;
    p.panel.togglePage(2);
    const OptionsHit* body = p.hit(Kind::body);
    ASSERT_TRUE(body);
    // The puck is 130 high, its mark and the frame's at their origins: the page's bottom
    // at 720 - 130, its left at 8.
    EXPECT_EQ(body->rect[0] - OptionsPanel::kBodyInset, 8);
    EXPECT_EQ(body->rect[3], 590);
    p.panel.setAnchor(100, 400);
    // Makes hit lay the page out again, so that the rectangles follow the new anchor.
    p.panel.rebuild = true;
    body = p.hit(Kind::body);
    EXPECT_EQ(body->rect[0] - OptionsPanel::kBodyInset, 100);
    // The page stands on the point, so a bottom at 400 and a top at 100 make it 300 high.
    EXPECT_EQ(body->rect[1], 100);
}

TEST(OptionsPanel, AClickPlaysTheControlsSound) {
    Panel p;
    std::vector<std::string> played;
    p.panel.playUiSound = [&played](const std::string& name) { played.push_back(name); };
    p.panel.togglePage(2);
    p.click(Kind::edgeOn);
    // Just one sound: the click on the control plays it, and opening the page plays none through
    // this callback.
    EXPECT_EQ(played, (std::vector<std::string>{"ui_button_click"}));
}

}  // namespace
}  // namespace qvt
