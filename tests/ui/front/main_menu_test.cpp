/*
 * Drives the main menu as a player would, by laying out a screen, finding a hit rectangle and
 * clicking its middle. The Menu helper owns the data folder and the menu, and lays the screen out
 * again whenever the menu asks for a rebuild. The tests follow paging, the details dialog, the
 * tutorial list, return and quit, sounds and the cropping of the background. Hits belong to the
 * latest layout, so a click that changes the menu must be followed by a new one before they are
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/front/front_fixture.h"
#include "ui/front/main_menu.h"

namespace qvt {
namespace {

using Kind = MenuHitKind;

// Names count from 1 while hit arguments count from 0, so argument 1 stands for N002.
std::vector<MenuEntry> entries(int n) {
    std::vector<MenuEntry> out;
    for (int i = 0; i < n; ++i) {
        const std::string name = "N00" + std::to_string(i + 1);
        out.push_back({name, "Hood " + std::to_string(i + 1), "story " + std::to_string(i + 1),
                       std::make_shared<const RgbaImage>(test::neighborhoodPicture(name))});
    }
    return out;
}

// The group picks the column in the tutorial list: 1 is the left one, 2 the right one. Selection
// goes by position in the list, not by this number.
TutorialEpisode episode(int number, int group, int state = 0) {
    TutorialEpisode e;
    e.episode = number;
    e.title = "Episode " + std::to_string(number);
    e.description = "about " + std::to_string(number);
    e.group = group;
    e.state = state;
    e.lot = number;
    e.neighborhood = "Tutorial";
    return e;
}

struct Menu {
    // Must stay declared before menu: members are built in this order, and the menu's constructor
    // reads the index held here.
    test::FrontData data;
    MainMenu menu;
    explicit Menu(int n, bool returnFlag = false, bool scripts = true)
        : data(scripts), menu(*data.index, data.data.path(), entries(n), returnFlag) {
        menu.screen(1280, 720);
    }
    // A negative argument matches the first hit of that kind. The pointer leads into the menu's
    // current hits, so use it before the next layout.
    const MenuHit* hit(Kind kind, int argument = -1) {
        if (menu.rebuild) menu.screen(1280, 720);
        for (const MenuHit& h : menu.hits())
            if (h.kind == kind && (argument < 0 || h.argument == argument)) return &h;
        return nullptr;
    }
    MenuAction click(Kind kind, int argument = -1) {
        const MenuHit* h = hit(kind, argument);
        EXPECT_TRUE(h) << static_cast<int>(kind);
        // A missing hit is already recorded as a failure; returning here avoids reading through a
        // null pointer and lets the test go on.
        if (!h) return MenuAction::nothing;
        return menu.click((h->rect[0] + h->rect[2]) / 2, (h->rect[1] + h->rect[3]) / 2);
    }
    std::vector<Kind> kinds() {
        if (menu.rebuild) menu.screen(1280, 720);
        std::vector<Kind> out;
        for (const MenuHit& h : menu.hits()) out.push_back(h.kind);
        return out;
    }
};

bool has(const std::vector<Kind>& kinds, Kind kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }

TEST(MainMenu, WithoutItsScriptsTheScreenIsEmptyAndNoClickLands) {
    // The package is still written, but with no resources, so the index opens and just finds no
    // scripts.
    Menu m(2, false, false);
    EXPECT_FALSE(m.menu.scriptsLoaded());
    EXPECT_TRUE(m.menu.screen(1280, 720).items.empty());
    EXPECT_TRUE(m.menu.hits().empty());
    EXPECT_EQ(m.menu.click(640, 360), MenuAction::nothing);
}

TEST(MainMenu, ThreeEntriesFillOnePageWithoutPaging) {
    Menu m(3);
    ASSERT_TRUE(m.menu.scriptsLoaded());
    const std::vector<Kind> kinds = m.kinds();
    EXPECT_FALSE(has(kinds, Kind::previousPage));
    EXPECT_FALSE(has(kinds, Kind::nextPage));
    EXPECT_TRUE(has(kinds, Kind::openTutorials));
    // Slots side by side, each framed by the entry's own rectangle.
    for (int i = 0; i < 3; ++i) {
        const MenuHit* h = m.hit(Kind::selectNeighborhood, i);
        ASSERT_TRUE(h) << i;
        // Rectangles run left, top, right, bottom.
        EXPECT_EQ(h->rect, m.menu.entryRects()[static_cast<size_t>(i)]);
        EXPECT_GT(h->rect[2], h->rect[0]);
        if (i > 0) {
            EXPECT_GE(h->rect[0], m.menu.entryRects()[static_cast<size_t>(i - 1)][2]);
        }
    }
}

TEST(MainMenu, FourEntriesMakeTwoPagesThatWrap) {
    Menu m(4);
    EXPECT_TRUE(m.hit(Kind::selectNeighborhood, 2));
    EXPECT_FALSE(m.hit(Kind::selectNeighborhood, 3));
    EXPECT_EQ(m.click(Kind::nextPage), MenuAction::handled);
    EXPECT_EQ(m.menu.page(), 1);
    EXPECT_TRUE(m.hit(Kind::selectNeighborhood, 3));
    EXPECT_FALSE(m.hit(Kind::selectNeighborhood, 0));
    // The rest of the last page stays empty, and next wraps to the first.
    EXPECT_EQ(m.menu.entryRects()[0], (std::array<float, 4>{}));
    // Three entries fill a page, so entry 3 stands alone on page 1. Its slot is the first, yet
    // entryRects()[0] was empty there: the list goes by entry, not by slot.
    m.click(Kind::nextPage);
    EXPECT_EQ(m.menu.page(), 0);
    m.click(Kind::previousPage);
    EXPECT_EQ(m.menu.page(), 1);
}

TEST(MainMenu, TheDetailsDialogTakesEveryClickAndPlaysItsEntry) {
    Menu m(4);
    EXPECT_EQ(m.click(Kind::selectNeighborhood, 1), MenuAction::handled);
    EXPECT_EQ(m.menu.selectedNeighborhood(), 1);
    const std::vector<Kind> kinds = m.kinds();
    // While the dialog is open the entries, paging and quit leave the hit list altogether, so
    // nothing behind it can be clicked.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::playNeighborhood, Kind::closeDetails}));
    EXPECT_EQ(m.click(Kind::playNeighborhood), MenuAction::playNeighborhood);
    EXPECT_EQ(m.menu.chosenName, "N002");
    // Playing does not close the dialog, which is why its close button can still be hit here.
    EXPECT_EQ(m.click(Kind::closeDetails), MenuAction::handled);
    EXPECT_EQ(m.menu.selectedNeighborhood(), -1);
    EXPECT_TRUE(has(m.kinds(), Kind::selectNeighborhood));
}

TEST(MainMenu, SelectingPastTheEndClearsTheSelectionAndKeepsThePage) {
    Menu m(5);
    m.menu.selectNeighborhood(4);
    // With three entries a page, entry 4 lies on page 4 / 3 = 1, and selecting it turns to that
    // page.
    EXPECT_EQ(m.menu.page(), 1);
    m.menu.selectNeighborhood(5);
    EXPECT_EQ(m.menu.selectedNeighborhood(), -1);
    EXPECT_EQ(m.menu.page(), 1);
    m.menu.selectTutorial(0);
    // Even a selection that picks nothing closes the tutorial list.
    m.menu.selectNeighborhood(-1);
    EXPECT_FALSE(m.menu.tutorialListOpen());
}

TEST(MainMenu, TheReturnFlagShowsReturnBesideQuit) {
    Menu alone(1, false);
    EXPECT_TRUE(alone.hit(Kind::quit));
    EXPECT_FALSE(alone.hit(Kind::returnToScene));
    EXPECT_EQ(alone.click(Kind::quit), MenuAction::quit);
    Menu both(1, true);
    EXPECT_TRUE(both.hit(Kind::quit));
    EXPECT_EQ(both.click(Kind::returnToScene), MenuAction::returnToScene);
    // Quit lies elsewhere in each: the group of its own, or beside return.
    EXPECT_NE(alone.hit(Kind::quit)->rect, both.hit(Kind::quit)->rect);
}

TEST(MainMenu, TheTutorialListKeepsItsSelectionAndListsTwoColumns) {
    Menu m(1);
    m.menu.setTutorials({episode(1, 1), episode(2, 2, 2), episode(3, 1)});
    EXPECT_EQ(m.click(Kind::openTutorials), MenuAction::handled);
    EXPECT_TRUE(m.menu.tutorialListOpen());
    EXPECT_EQ(m.menu.selectedEpisode, 0);
    EXPECT_FALSE(m.hit(Kind::selectNeighborhood));
    // Episodes 1 and 3 stack in the left column, 2 stands at the top of the right one.
    const auto& rows = m.menu.episodeRects();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], rows[2][0]);
    // Episode 3 starts where episode 1 ends, although episode 2 stands between them in the list:
    // each column stacks its own rows.
    EXPECT_EQ(rows[2][1], rows[0][3]);
    EXPECT_EQ(rows[1][1], rows[0][1]);
    EXPECT_GT(rows[1][0], rows[0][2]);
    EXPECT_EQ(m.click(Kind::selectEpisode, 1), MenuAction::handled);
    EXPECT_EQ(m.menu.selectedEpisode, 1);
    EXPECT_EQ(m.click(Kind::closeTutorials), MenuAction::handled);
    EXPECT_FALSE(m.menu.tutorialListOpen());
    m.click(Kind::openTutorials);
    EXPECT_EQ(m.menu.selectedEpisode, 1);
    EXPECT_EQ(m.click(Kind::playEpisode), MenuAction::playTutorial);
    // The chosen name is the episode's neighborhood, not its title.
    EXPECT_EQ(m.menu.chosenName, "Tutorial");
}

TEST(MainMenu, PlayWithoutAnEpisodeDoesNothingButRedraw) {
    Menu m(1);
    // No tutorials were set, so position 7 is out of range and the selection becomes -1.
    m.menu.selectTutorial(7);
    EXPECT_EQ(m.menu.selectedEpisode, -1);
    EXPECT_EQ(m.click(Kind::playEpisode), MenuAction::handled);
    EXPECT_TRUE(m.menu.chosenName.empty());
}

TEST(MainMenu, ARowThatWouldEndBelowItsColumnIsNeitherDrawnNorHit) {
    Menu m(1);
    std::vector<TutorialEpisode> many;
    for (int i = 1; i <= 12; ++i) many.push_back(episode(i, 1));
    m.menu.setTutorials(many);
    m.menu.selectTutorial(0);
    m.menu.screen(1280, 720);
    // The column of the demo's script is 182 high: seven rows of 24.
    int rows = 0;
    for (const MenuHit& h : m.menu.hits()) rows += h.kind == Kind::selectEpisode;
    EXPECT_EQ(rows, 7);
    // Seven rows end at 168; the eighth would end at 192, past 182, and keeps an all-zero
    // rectangle.
    EXPECT_EQ(m.menu.episodeRects()[7], (std::array<float, 4>{}));
}

TEST(MainMenu, TheEpisodeListFollowsItsEpisodes) {
    Menu m(1);
    m.menu.setTutorials({episode(1, 1), episode(2, 2)});
    m.menu.selectedEpisode = 1;
    m.menu.setTutorials({episode(1, 1)});
    // The selection is held to the last position: 1 drops to 0 with one episode left and to -1
    // with none. A list filled again does not raise it from -1.
    EXPECT_EQ(m.menu.selectedEpisode, 0);
    m.menu.setTutorials({});
    EXPECT_EQ(m.menu.selectedEpisode, -1);
    m.menu.setTutorials({episode(1, 1)});
    EXPECT_EQ(m.menu.selectedEpisode, -1);
}

TEST(MainMenu, AClickOnAButtonPlaysItsSound) {
    Menu m(1);
    std::vector<std::string> played;
    m.menu.playUiSound = [&played](const std::string& name) { played.push_back(name); };
    m.click(Kind::openTutorials);
    m.click(Kind::closeTutorials);
    // The slots are no element of the script: no sound.
    m.click(Kind::selectNeighborhood, 0);
    EXPECT_EQ(played, (std::vector<std::string>{"ui_button_click", "ui_button_click"}));
    EXPECT_EQ(m.menu.click(-5, -5), MenuAction::nothing);
}

TEST(MainMenu, TheBackgroundIsCroppedToTheScreensShape) {
    Menu m(1);
    // The demo's background is 400 by 260: narrower than 16:9 once trimmed, so its top and
    // bottom go.
    const UiScreen screen = m.menu.screen(1280, 720);
    ASSERT_FALSE(screen.items.empty());
    const UiDrawItem& back = screen.items.front();
    EXPECT_EQ(back.x1, 1280);
    EXPECT_EQ(back.y1, 720);
    const float k = 380.0f / 240.0f, a = 1280.0f / 720.0f;
    EXPECT_NEAR(back.u0, 10.0f / 400, 1e-6);
    // Ten pixels are trimmed from each edge, leaving 380 by 240. At 16:9 a width of 380 needs
    // 213.75 rows, so 13.125 more go at the top and at the bottom, and v0 is 23.125 / 260, about
    // 0.0889.
    EXPECT_NEAR(back.v0, (1 - 20.0f / 260) * (1 - k / a) * 0.5f + 10.0f / 260, 1e-6);
    EXPECT_NEAR(back.u1, 1 - back.u0, 1e-6);
    EXPECT_NEAR(back.v1, 1 - back.v0, 1e-6);
}

}  // namespace
}  // namespace qvt
