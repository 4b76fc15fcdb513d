// The build panel over the demo's lot: its cells by category and subsort, the pages of the
// grid, the prices, the status box, the roof options, the clicks and the hover, and the
// cells' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "modes/build/build_panel.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/txtr.h"
#include "tests/modes/build/build_mode_fixture.h"
#include "tests/support/build_ui_package.h"
#include "tests/support/house_scene.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

// Tests the build panel from the outside: a test opens a category, has the screen drawn, and reads
// back the cells, quads and hit regions that result. Drawing comes first because the hit regions
// belong to the last layout, so the helpers that look for a region draw before they search. Clicks
// then go to a region's centre through handleClick, and what they print is captured. Regions are
// told apart by kind: 1 is a category, 3 the way back, 5 the next page, 6 a cell of the grid and
// 13 a roof option.
class BuildPanel : public test::BuildModeFixture {
protected:
    void SetUp() override {
        BuildModeFixture::SetUp();
        // Without a loaded panel there would be no regions to find, so the test stops here.
        ASSERT_TRUE(build_->panelReady);
        // The capture is closed again at once because googletest allows only one capture of
        // standard output at a time, and clickRegion starts its own.
        testing::internal::CaptureStdout();
        build_->enter();
        testing::internal::GetCapturedStdout();
    }

    // The panel drawn at the scene's size.
    UiScreen draw() { return build_->screen(1280, 720); }
    // Returns copies, so a test can keep the regions of one page while it draws another.
    std::vector<PanelHitRegion> regions(int kind) {
        draw();
        std::vector<PanelHitRegion> out;
        for (const PanelHitRegion& r : build_->hitRegions)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    static simd_float2 centre(const PanelHitRegion& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
    // Clicks the first region of the kind and value; what the panel printed.
    std::string clickRegion(int kind, int value) {
        // The loop walks its own copy of the regions, so the click is free to change the panel's
        // list. The first match returns; the rest are not clicked.
        for (const PanelHitRegion& r : regions(kind)) {
            if (r.value != value) continue;
            testing::internal::CaptureStdout();
            EXPECT_TRUE(build_->handleClick(centre(r)));
            return testing::internal::GetCapturedStdout();
        }
        // A missing region fails the test without ending it, and the empty text goes back to the
        // caller.
        ADD_FAILURE() << "no region " << kind << " " << value;
        return {};
    }
    // Goes to the category directly, without a click and without capturing what is printed.
    void open(int category, int subsort) {
        build_->selectCategory(category, subsort);
    }
    // The plain quads of that colour.
    static std::vector<UiDrawItem> quadsOf(const UiScreen& screen, std::array<float, 4> rgba) {
        // Colours are compared exactly, so a caller must give the very float values the panel
        // draws with.
        std::vector<UiDrawItem> out;
        for (const UiDrawItem& item : screen.items)
            if (item.r == rgba[0] && item.g == rgba[1] && item.b == rgba[2] && item.a == rgba[3]) out.push_back(item);
        return out;
    }
};

// First only the number of cells per category and subsort, then the contents of some of them.
// Counts that depend on the demo's catalogs are taken from those catalogs, the fixed tools are
// given as numbers.
TEST_F(BuildPanel, ListsEachCategorysCellsInOrder) {
    // Some categories list nothing until a subsort is chosen: 10 with 0 is empty, 10 with 3 gives
    // the fireplaces. 9 with 5 has no cells because the roof options take the grid's place. Floors
    // show the whole list under both subsorts tried.
    const struct {
        int category, subsort;
        size_t count;
    } cases[] = {
        {0, 0, 0}, {8, 0, 0}, {10, 0, 0}, {9, 5, 0}, {9, 2, 6}, {2, 0, 3}, {1, 7, 2},
        {4, 1, build_->catalog.floors.size()}, {4, 10, build_->catalog.floors.size()},
        {5, 0, build_->catalog.walls.size()},
        {7, 2, 4}, {7, 4, 1}, {7, 3, build_->catalog.terrainPaints.size()},
        {10, 3, build_->catalog.fireplaces.size()},
    };
    for (const auto& c : cases) {
        open(c.category, c.subsort);
        EXPECT_EQ(build_->catalogItems().size(), c.count) << c.category << "/" << c.subsort;
    }
    open(1, 0);
    const std::vector<BuildPanelItem> walls = build_->catalogItems();
    // The size is checked fatally because the cells are read by index below.
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0].kind, 1);
    EXPECT_EQ(walls[1].kind, 2);
    EXPECT_EQ(walls[0].price, test::kBuildWallToolPrice);
    EXPECT_EQ(walls[1].name, "Cômodo");
    EXPECT_NE(walls[0].image, nullptr);
    open(2, 0);
    const std::vector<BuildPanelItem> platforms = build_->catalogItems();
    ASSERT_EQ(platforms.size(), 3u);
    // Variant 1 marks the deck, the middle one of the three platforms.
    EXPECT_EQ(platforms[1].variant, 1);
    EXPECT_EQ(platforms[1].name, "Deque");
    // The deck's and the pool's pictures are their own, whichever comes first.
    open(10, 4);
    const std::vector<BuildPanelItem> pools = build_->catalogItems();
    ASSERT_FALSE(pools.empty());
    EXPECT_EQ(pools[0].kind, 10);
    ASSERT_NE(pools[0].image, nullptr);
    ASSERT_NE(platforms[1].image, nullptr);
    // The platform cells were listed before the category changed, and their pictures are still
    // read here, so a picture has to outlive the list it was made for. Different addresses alone
    // could hide equal contents, hence the comparison of pixels as well.
    EXPECT_NE(pools[0].image, platforms[1].image);
    EXPECT_FALSE(pools[0].image->pixels == platforms[1].image->pixels);
}

// The catalog's word 67 is the build type and word 72 the subsort bits: the demo's door and
// window are build type 8 and list among the doors and windows by their bits.
TEST_F(BuildPanel, DoorsAndWindowsListByBuildTypeAndSubsortBits) {
    // Subsort 0 is tried first, where the door must be present; the narrower subsorts follow.
    open(3, 0);
    std::vector<uint32_t> listed;
    for (const BuildPanelItem& item : build_->catalogItems()) {
        ASSERT_NE(item.objectEntry, nullptr);
        EXPECT_EQ(item.objectEntry->buildType, 8);
        listed.push_back(item.objectEntry->guid);
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), demo::kDoorGuid), listed.end());
    const ObjectCatalogEntry& door = *build_->objects.byGuid(demo::kDoorGuid);
    // The door must appear exactly where its subsort bits allow it, so a wrong listing fails as
    // surely as a missing one. The entries are compared by address: a cell points at the catalog's
    // own entry.
    for (int subsort = 2; subsort <= 5; ++subsort) {
        open(3, subsort);
        const std::vector<BuildPanelItem> items = build_->catalogItems();
        const bool has = std::any_of(items.begin(), items.end(), [&](const BuildPanelItem& i) { return i.objectEntry == &door; });
        EXPECT_EQ(has, (door.word72 & objectSubsortMask(subsort)) != 0) << subsort;
    }
}

// A page holds six cells, so seven make pages 0 and 1. The list is filled up with copies of the
// first paint as far as needed, whatever number the demo starts with.
TEST_F(BuildPanel, SevenCellsTakeTwoPagesAndTheNextPageComesBack) {
    open(7, 0);
    while (build_->catalogItems().size() < 7) {
        TextureCatalogEntry paint = build_->catalog.terrainPaints.empty() ? TextureCatalogEntry{}
                                                                          : build_->catalog.terrainPaints.front();
        // The step added to the guid grows with the list, so the copies differ from each other and
        // from the first: with two paints the next is the first's guid plus 3, then plus 4.
        paint.guid += 1 + static_cast<uint32_t>(build_->catalog.terrainPaints.size());
        build_->catalog.terrainPaints.push_back(paint);
    }
    ASSERT_EQ(build_->catalogItems().size(), 7u);
    EXPECT_EQ(regions(6).size(), 6u);
    clickRegion(5, 0);
    const std::vector<PanelHitRegion> second = regions(6);
    ASSERT_EQ(second.size(), 1u);
    // A cell's value is its index in the whole list, not its place on the page.
    EXPECT_EQ(second[0].value, 6);
    clickRegion(5, 0);
    // The click only counts up, here past the last page; the next drawing brings the page back to
    // 1.
    EXPECT_EQ(build_->page, 2u);
    draw();
    EXPECT_EQ(build_->page, 1u);
    // A cell of the second page logs its index in the list.
    EXPECT_TRUE(clickRegion(6, 6).ends_with("quolvet: build panel: item 6 (7 items)\n"));
    // An empty list has just page 0, so the drawing must bring a page of 3 down to it.
    open(8, 0);
    build_->page = 3;
    draw();
    EXPECT_EQ(build_->page, 0u);
}

TEST_F(BuildPanel, TheWallsCategorySelectsTheWallToolAndClicksBesideThePanelPassOn) {
    // The click chooses the wall tool before the panel logs its category, and both lines are
    // compared in that order.
    EXPECT_EQ(clickRegion(1, 1), "quolvet: build mode: wall tool\nquolvet: build panel: category 1 (2 items)\n");
    EXPECT_EQ(build_->currentTool, BuildTool::Wall);
    EXPECT_EQ(regions(6).size(), 2u);
    clickRegion(6, 1);
    EXPECT_EQ(build_->currentTool, BuildTool::Room);
    // A false result tells the caller that the panel did not take the click.
    EXPECT_FALSE(build_->handleClick({1200, 100}));
    EXPECT_FALSE(build_->isOverPanel({1200, 100}));
    // The tools' frame holds no button at its edge, yet hides the lot.
    draw();
    // The undo button's bounds serve to find the frame: three pixels left of the button is still
    // frame, but no button.
    const std::optional<UiRect> undo = build_->elementBounds(0xA1, 0);
    ASSERT_TRUE(undo);
    const simd_float2 edge{undo->x0 - 3, undo->y0};
    EXPECT_TRUE(build_->isOverPanel(edge));
    testing::internal::CaptureStdout();
    // The click is taken although it does nothing; otherwise it would go through the frame to the
    // lot behind. The empty output shows that no button answered it.
    EXPECT_TRUE(build_->handleClick(edge));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Back to the categories.
    clickRegion(3, 1);
    EXPECT_EQ(build_->category, 0);
}

// The funds are set between the two prices: 100 pays for the wall at 70 but not for the room at
// 280. Opening the walls also chooses the wall tool, which makes the first cell the current one.
TEST_F(BuildPanel, ACellDearerThanTheFundsIsGreyedAndTheCurrentOneMarked) {
    // Funds are changed by a difference, so the amount already there is taken off: from 20.000
    // this adds -19.900.
    vm().addFunds(100 - vm().householdFunds());
    ASSERT_EQ(vm().householdFunds(), 100);
    clickRegion(1, 1);
    const UiScreen screen = draw();
    const std::vector<PanelHitRegion> cells = regions(6);
    ASSERT_EQ(cells.size(), 2u);
    std::vector<UiDrawItem> pictures;
    // A cell's picture is known by starting at the cell's corner and being 35 wide; this leaves
    // out the other images on the screen.
    for (const UiDrawItem& item : screen.items)
        for (const PanelHitRegion& cell : cells)
            if (item.image && item.x0 == cell.x0 && item.y0 == cell.y0 && item.x1 == cell.x0 + 35) pictures.push_back(item);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].r, 1.0f);  // the wall at 70
    EXPECT_EQ(pictures[1].r, 0.45f);  // the room at 280
    EXPECT_EQ(pictures[1].a, 0.8f);
    const std::vector<UiDrawItem> marks = quadsOf(screen, {0.6f, 1, 0.6f, 0.7f});
    ASSERT_EQ(marks.size(), 1u);
    // The mark reaches two pixels out to the left of its cell.
    EXPECT_EQ(marks[0].x0, cells[0].x0 - 2);
}

// The box shows just the reason: the leading "cannot: " and everything from the bracket on are
// cut. "wall blocked" has 12 characters at 7 pixels, plus 12 for the margins, which makes 96. A
// bare "cannot" leaves an empty box of 12, and a status that is no refusal has none.
TEST_F(BuildPanel, TheStatusBoxShowsARefusalBesideThePointer) {
    const std::array<float, 4> box{0.69803923f, 0.75686276f, 1, 0.9f};
    const struct {
        const char* status;
        float width;  // 0: no box
    } cases[] = {
        {"cannot: wall blocked (3,4); try again", 7 * 12 + 12},
        {"cannot", 12},
        {"the wall stands; funds §100", 0},
    };
    // The pointer stands near the lower right corner, where a box beside it would run off the
    // screen.
    build_->hoverPanel({1270, 710});
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        build_->setStatus(c.status);
        testing::internal::GetCapturedStdout();
        const std::vector<UiDrawItem> quads = quadsOf(draw(), box);
        if (c.width == 0) {
            EXPECT_TRUE(quads.empty()) << c.status;
            continue;
        }
        ASSERT_EQ(quads.size(), 1u) << c.status;
        EXPECT_EQ(quads[0].x1 - quads[0].x0, c.width) << c.status;
        // Both boxes end 4 pixels before the screen's edge whatever their width, so a longer text
        // grows to the left.
        EXPECT_EQ(quads[0].x1, 1280 - 4) << c.status;
        EXPECT_EQ(quads[0].y0, 694) << c.status;
    }
}

// The demo's panel lies on the screen's bottom edge beside the live panel: clear of the wall
// fan that opens above the live panel, and of the middle of the screen where the lot is.
TEST_F(BuildPanel, TheDemosPanelLiesOnTheBottomEdgeClearOfTheWallFan) {
    const UiScriptElement& puck = build_->catalogScript.elements.front();
    const UiScriptElement* fanWindow = puck.findById(0x4000);
    ASSERT_NE(fanWindow, nullptr);
    // The puck stands on the bottom edge, so its top is the screen's height less its own. The
    // fan's area is measured from the puck, so only its y values need moving by that amount.
    const float top = 720.0f - static_cast<float>(puck.area().height());
    const UiArea f = fanWindow->area();
    const UiRect fan{static_cast<float>(f.x0), top + static_cast<float>(f.y0), static_cast<float>(f.x1),
                     top + static_cast<float>(f.y1)};
    for (const int category : {0, 1, 9}) {
        SCOPED_TRACE(category);
        open(category, 0);
        draw();
        // An empty list would let the loop below pass without checking a thing.
        ASSERT_FALSE(build_->opaqueRects.empty());
        for (const UiRect& r : build_->opaqueRects) {
            EXPECT_GE(r.y0, top) << "the panel stands no higher than the live panel";
            // Two rectangles are apart if one lies wholly left of, right of, above or below the
            // other. Edges that touch are allowed.
            EXPECT_TRUE(r.x1 <= fan.x0 || r.x0 >= fan.x1 || r.y1 <= fan.y0 || r.y0 >= fan.y1)
                << "over the wall fan: " << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
        }
    }
}

TEST_F(BuildPanel, TheRoofOptionsStandInForTheGrid) {
    open(9, 5);
    EXPECT_TRUE(regions(6).empty());
    std::vector<int> values;
    for (const PanelHitRegion& r : regions(13)) values.push_back(r.value);
    // The order counts too: the regions are compared in the order they were laid out, with the -1
    // of the switch for existing roofs last.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 0, -1}));
    // The starting value is read, not assumed. Two clicks flip the switch and flip it back, so
    // both texts are seen whichever comes first.
    const bool before = build_->preserveRoofs;
    clickRegion(13, -1);
    EXPECT_EQ(build_->statusMessage, before ? "auto roof: replace its roofs" : "auto roof: preserve existing roofs");
    clickRegion(13, -1);
    EXPECT_EQ(build_->statusMessage, before ? "auto roof: preserve existing roofs" : "auto roof: replace its roofs");
    EXPECT_EQ(build_->preserveRoofs, before);
}

TEST_F(BuildPanel, TheHoveredCellFollowsThePointer) {
    // The test needs two cells to move between. The second fireplace is added before the category
    // is opened, because growing the vector may move its entries and the cells point at them.
    if (build_->catalog.fireplaces.size() < 2) {
        FireplaceEntry second = build_->catalog.fireplaces.empty() ? FireplaceEntry{} : build_->catalog.fireplaces.front();
        second.id += 100;
        second.name = "Lareira de pedra";
        build_->catalog.fireplaces.push_back(second);
    }
    open(10, 3);
    const std::vector<PanelHitRegion> cells = regions(6);
    ASSERT_GE(cells.size(), 2u);
    build_->hoverPanel(centre(cells[0]));
    ASSERT_TRUE(build_->hoveredItem);
    // The hovered cell is recognised by the address of its catalog entry, so an equal copy would
    // not pass.
    EXPECT_EQ(build_->hoveredItem->fireplace, &build_->catalog.fireplaces[0]);
    // The pointer goes straight from one cell to the next, so the old cell must be replaced
    // without an empty step between. Only leaving the panel clears it.
    build_->hoverPanel(centre(cells[1]));
    ASSERT_TRUE(build_->hoveredItem);
    EXPECT_EQ(build_->hoveredItem->fireplace, &build_->catalog.fireplaces[1]);
    EXPECT_EQ(build_->hoveredItem->name, build_->catalog.fireplaces[1].name);
    build_->hoverPanel({1200, 100});
    EXPECT_FALSE(build_->hoveredItem);
}

// The same id and number are asked for with the cell hidden, shown and hidden again. While shown,
// the bounds must be those of the second platform cell, which is the deck.
TEST_F(BuildPanel, TheFirstDecksCellHasBoundsOnlyWhileShown) {
    EXPECT_FALSE(build_->elementBounds(0x502BBF03, 3));
    open(2, 0);
    const std::optional<UiRect> deck = build_->elementBounds(0x502BBF03, 3);
    ASSERT_TRUE(deck);
    const std::vector<PanelHitRegion> cells = regions(6);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(deck->x0, cells[1].x0);
    open(1, 0);
    EXPECT_FALSE(build_->elementBounds(0x502BBF03, 3));
    // The walls category has bounds of its own, so the missing deck above is not due to an undrawn
    // panel.
    EXPECT_TRUE(build_->elementBounds(0x502BBF02, 3));
}

// A script's areas may reach past 32 bits when added up: the frame and the origin keep to
// the range.
TEST_F(BuildPanel, AreasAtTheEndsOfTheRangeStillLayOut) {
    // Positions are added up from element to element, and with these extremes a plain int sum
    // would overflow, which is undefined for signed numbers. Both ends of the range are used, so
    // that sums too large and too small occur.
    UiScriptElement& panel = build_->panelScript.elements.front();
    panel.findById(0xA8)->setAttribute("area", "(2147483647,0,2147483647,10)");
    panel.findById(0xA000)->setAttribute("area", "(0,0,2147483647,10)");
    panel.childById(0xAAAA)->setAttribute("area", "(-2147483648,-2147483648,0,0)");
    build_->optionsScript.elements.front().setAttribute("area", "(0,-2147483648,10,2147483647)");
    // An empty item is set as hovered, so the layout also runs with a hovered cell.
    build_->hoveredItem = BuildPanelItem{};
    const UiScreen screen = draw();
    // None of the areas set above is this element's own; the drawing worked it out, and it rests
    // at the largest int instead of wrapping to a negative one.
    EXPECT_EQ(panel.findById(0xAD502BBF)->area().x0, 2147483647);
    EXPECT_EQ(screen.width, 1280);
}

// Pictures: a material without a base texture takes its first texture; a texture whose
// largest level is 32 wide gives that level; a fence whose rail cannot load is reported
// once and has no picture.
TEST_F(BuildPanel, CellPicturesFallBackAndFailOnce) {
    MaterialDefinition material;
    material.version = 9;  // with a texture list
    material.resourceName = "qvt_test_plain_txmt";
    material.type = "StandardMaterial";
    // The material names its texture only in this list and sets no base texture, so the picture
    // has to come from the list's first entry.
    material.textures = {"qvt_test_plain"};
    test::writePackage(demo::dataFolder(dir_.path()) / "Catalog" / "PanelTest.package",
                       {test::materialResource("qvt_test_plain", material),
                        test::textureResource("qvt_test_plain", test::solidTexture(32, {9, 99, 199, 255}))});
    // The fixture's index was made before this package was written, so a new index and a build
    // mode over it are made here.
    ResourceIndex index(demo::dataFolder(dir_.path()), "English");
    testing::internal::CaptureStderr();
    BuildMode build(*simulation_, *view_, *renderer_, index, demo::dataFolder(dir_.path()), lot_);
    testing::internal::GetCapturedStderr();
    const RgbaImage* picture = build.materialThumbnail(0x1234, "qvt_test_plain");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 32);
    // The second byte is the green of the solid colour, 99. Red and blue differ from it, so a
    // shifted channel would show.
    EXPECT_EQ(picture->pixels[1], 99);
    EXPECT_EQ(build.materialThumbnail(0x1235, "qvt_no_such_material"), nullptr);
    // The failure is kept in the cache as well, under its own key.
    EXPECT_EQ(build.thumbnailCache.count(0x1235), 1u);

    // What has been reported once is remembered for the whole process, so it is cleared here;
    // otherwise an earlier test could have used up the line expected below.
    resetReportOnceForTesting();
    FenceCatalogEntry fence;
    fence.guid = 0x0DE0FFFE;
    fence.rail = "qvt_no_such_rail";
    testing::internal::CaptureStderr();
    EXPECT_EQ(build.fenceThumbnail(fence), nullptr);
    EXPECT_EQ(build.fenceThumbnail(fence), nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = "fence thumbnail (qvt_no_such_rail)";
    // This must stop on a miss, because the next search starts from the position found.
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    // The search begins one character after the first hit, so finding nothing means the second
    // call stayed silent.
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << errors;
}

// A price of 0, or one atoi reads as 0, keeps the wall tool's own 70, one past int's range
// is kept to it; a missing name keeps the wall tool's, a missing price the room tool's.
TEST_F(BuildPanel, APriceOfNoughtKeepsTheDefault) {
    const uint32_t group = uiResourceId("Build");
    // atoi skips the leading blank of " 12x" and stops at the letter, which gives 12. The eleven
    // nines lie beyond 2147483647 and are held at that value.
    const struct {
        const char* price;
        int64_t shown;
    } cases[] = {{"0", 70}, {"grátis", 70}, {"99999999999", INT32_MAX}, {" 12x", 12}};
    for (const auto& [price, shown] : cases) {
        const std::filesystem::path locale = demo::dataFolder(dir_.path()) / "Locale" / localeName() / "UI";
        std::filesystem::create_directories(locale);
        // Each pass overwrites the same package, and a new build mode is made after it for the new
        // price to be seen.
        test::writePackage(locale / "ui.package", {test::uiStringsResource(group, 129, {price, "", "", "", "", ""})});
        testing::internal::CaptureStderr();
        BuildMode build(*simulation_, *view_, *renderer_, *index_, demo::dataFolder(dir_.path()), lot_);
        testing::internal::GetCapturedStderr();
        // The cells can be listed without entering build mode first.
        build.selectCategory(1, 0);
        const std::vector<BuildPanelItem> items = build.catalogItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].price, shown) << price;
        EXPECT_EQ(items[0].name, "Wall Tool") << price;
        // The room's price stays at 70 in every pass, also where the wall's becomes 12 or the
        // largest int, so one tool's price does not carry over to the other.
        EXPECT_EQ(items[1].price, 70) << price;
    }
}

}  // namespace
}  // namespace qvt
