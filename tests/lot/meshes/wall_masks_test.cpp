/*
 * Checks the parts that cut openings into walls, hide walls for a view, and stand models for
 * fences and arches. The suffix table is the key to the mask tests: it fixes how a wall side, seen
 * from an item, is spelled in a mask's name, which collecting and lookup then search for. The
 * cutaway tests expect one flag per wall in the order the walls were added, so a wall inserted
 * into their shared lot shifts the expected lists.
 */
#include "lot/meshes/wall_masks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/meshes/lot_view_options.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// The first part takes b (e above zero, w below), the second a (s above, n below), the third the
// storey. The last letters give the direction from first to second end: rising b is s, falling b
// n, rising a w, falling a e. So (-2, 0) to (-2, 1) on storey 1 gives 1e, 2n, 1, s, and swapping
// the ends of (0, 0)-(0, 1) turns s into n alone. A zero has no letter, even as -0.0.
TEST(WallMaskSuffix, NamesTheSidesExtentInTheItemsFrame) {
    struct Case {
        float a1, b1, a2, b2;
        int32_t storey;
        const char* suffix;
    } const cases[] = {
        {0, 0, 0, 1, 0, "_1e_0_0_s_wallmask"},
        {0, 1, 0, 0, 0, "_1e_0_0_n_wallmask"},
        {-2, 0, -2, 1, 1, "_1e_2n_1_s_wallmask"},
        {-1, 0.5f, 2, 0.5f, 2, "_1e_2s_2_w_wallmask"},
        {2, -1.5f, -3, -1.5f, 0, "_1w_2s_0_e_wallmask"},
        {0, 0, 1, 1, 0, "_1e_1s_0_sw_wallmask"},
        {0, 1, 1, 0, 0, "_1e_1s_0_nw_wallmask"},
        {1, 0, 0, 1, 3, "_1e_1s_3_se_wallmask"},
        {1, 1, 0, 0, 0, "_1e_1s_0_ne_wallmask"},
        {-0.0f, -0.5f, 0, 0.5f, 0, "_0_0_0_s_wallmask"},
    };
    for (const Case& c : cases) EXPECT_EQ(wallMaskSuffix(c.a1, c.b1, c.a2, c.b2, c.storey), c.suffix) << c.suffix;
}

TEST(WallMaskItems, OnlyPlacedObjectsWithAMaskCutHoles) {
    Lot lot = test::editLot(4, 4, 1);
    const auto object = [&](std::string header, float x, float y, Quat rotation = {}, bool person = false) {
        LotObject o;
        o.headerText = std::move(header);
        o.position = {x, y, 0.5f};
        o.rotation = rotation;
        o.isPerson = person;
        lot.objects.push_back(o);
    };
    object("win", 0, 0);                       // not placed
    object("win", 1, 1, {}, true);             // a person
    object("", 1, 1);                          // no name
    object("plain", 1, 1);                     // no mask of its name
    // The two facing components snap separately: 0.954 goes to 1 and the door's 0.170 to 0, while
    // 0.301 is too far from either and stays. A direction is therefore not exactly of unit length.
    object("win", 2, 1.5f, {0, 0, 0.1521f, 0.9884f});  // facing (0.954, 0.301)
    object("door", 0, 3, {0, 0, 0.6442f, 0.7648f});    // facing (0.170, 0.985)
    object("win", NAN, 1);                     // a bad position
    // The masks end in different suffixes, n and se, and both objects still qualify: collecting
    // asks for a mask under the object's name, not for the one a certain wall side needs.
    const test::MemoryIndex index({test::standardMaterialResource("win_0_0_0_n_wallmask", "t"),
                                   test::standardMaterialResource("door_0_0_0_se_wallmask", "t")});
    const std::vector<WallMaskItem> items = collectWallMaskItems(lot, *index.index);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "win");
    EXPECT_EQ(items[0].x, 2);
    EXPECT_EQ(items[0].bottom, 0.5f);
    EXPECT_EQ(items[0].directionX, 1.0f);
    EXPECT_NEAR(items[0].directionY, 0.3f, 0.01f);
    EXPECT_EQ(items[1].name, "door");
    EXPECT_EQ(items[1].directionX, 0.0f);
    EXPECT_EQ(items[1].directionY, 1.0f);
}

TEST(FindWallMask, TheTexturesAlphaAndTheMirrorFlagCachedByName) {
    resetReportOnceForTesting();
    RgbaImage hole = test::solidTexture(2, {10, 20, 30, 255});
    // Byte 7 is the alpha of the second RGBA texel, so the one-channel mask must read 255, 0, 255,
    // 255.
    hole.pixels[7] = 0;
    const test::MemoryIndex index({test::standardMaterialResource("a_mask", "holes", {{"dvMirrorWallMask", "1"}}),
                                   test::standardMaterialResource("b_mask", "none"),
                                   test::textureResource("holes", hole),
                                   {test::namedKey(type::TXMT, "c_mask_txmt"), {1, 2, 3}}});
    LotSceneCache cache;
    const auto a = findWallMask(*index.index, "a_mask", &cache);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->mirrored);
    EXPECT_EQ(a->image.width, 2u);
    EXPECT_EQ(a->image.texels, (std::vector<uint8_t>{255, 0, 255, 255}));
    EXPECT_FALSE(a->image.explicitProjection);
    EXPECT_FALSE(findWallMask(*index.index, "b_mask", &cache)) << "its texture is missing";
    EXPECT_FALSE(findWallMask(*index.index, "missing", &cache));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(findWallMask(*index.index, "c_mask", &cache));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("wall mask (c_mask)"), std::string::npos);
    // The entries are a_mask, b_mask, missing and c_mask, so three of the four hold a failed
    // lookup.
    EXPECT_EQ(cache.wallMasks.size(), 4u) << "none is kept too";
    cache.wallMasks["missing"] = a;
    EXPECT_TRUE(findWallMask(*index.index, "missing", &cache)) << "the cache answers first";
}

// A room of tiles [1, 3) × [0, 2) behind the wall (1, 2)-(3, 2), and a diagonal wall with a
// room on its +x side.
struct CutawayLot {
    Lot lot = test::editLot(6, 6, 1);
    CutawayLot() {
        test::fillQuarters(lot, lot.rooms, 0, 1, 0, 3, 2, 1);
        test::addWall(lot, 0, 1, 2, 3, 2, 1);  // n = (0, -1): the room is on side A
        test::addWall(lot, 0, 4, 1, 5, 2, 1);  // diagonal: n = (0.71, -0.71)
        // A tile stores its four quarters in a row, so tile index times 4, plus 2 and 3, are the
        // two on the diagonal's +x side.
        lot.rooms[size_t(lot.tileIndex(0, 4, 1)) * 4 + 2] = 5;
        lot.rooms[size_t(lot.tileIndex(0, 4, 1)) * 4 + 3] = 5;
        test::addWall(lot, 0, 0, 5, 1, 5, 2);  // type 2: never a candidate
        test::addWall(lot, 0, 3, 4, 3, 5, 1);  // no room on either side
    }
};

// Without an eye the flags follow the view direction along the wall's normal. For (0, -1) the
// products are 1 for the straight wall and 0.71 for the diagonal, both pointing into the rooms, so
// both are cut; (0, 1) turns the signs and cuts neither.
TEST(CutawayWalls, OnlyTheCutawayModeCutsAndOnlyWallsOfTypesOneAndThree) {
    CutawayLot c;
    LotViewOptions options;
    options.viewDirection = {0, -1};
    EXPECT_EQ(selectCutawayWalls(c.lot, options), std::vector<bool>(4, false));
    options.wallMode = 1;
    EXPECT_EQ(selectCutawayWalls(c.lot, options), (std::vector<bool>{true, true, false, false}))
        << "looking toward -y both rooms lie behind their walls";
    options.viewDirection = {0, 1};
    EXPECT_EQ(selectCutawayWalls(c.lot, options), std::vector<bool>(4, false));
}

TEST(CutawayWalls, WithAnEyeTheWallBetweenItAndTheRoomIsCut) {
    CutawayLot c;
    LotViewOptions options;
    options.wallMode = 1;
    options.hasEyePosition = true;
    options.eyePosition = {2, 5, 5};
    EXPECT_EQ(selectCutawayWalls(c.lot, options)[0], true);
    options.eyePosition = {2, -3, 5};
    EXPECT_EQ(selectCutawayWalls(c.lot, options)[0], false) << "the eye looks at the room from inside its side";
    // The diagonal's room lies in the tile's quarters on its +x side.
    options.eyePosition = {3, 4, 5};
    // From the wall's start (4, 1) to the eye is (-1, 3), which along n = (0.71, -0.71) is about
    // -2.8: the side away from the room. The next eye gives (2, -1) and about +2.1, the room's own
    // side, so the wall stays.
    EXPECT_EQ(selectCutawayWalls(c.lot, options)[1], true);
    options.eyePosition = {6, 0, 5};
    EXPECT_EQ(selectCutawayWalls(c.lot, options)[1], false);
}

TEST(CutawayWalls, SightLinesFromAnAnchorCutTheWallsOnTheirTiles) {
    Lot lot = test::editLot(6, 4, 1);
    // The line runs along y = 1.5 from x = 1.5 to 4.5. Tiles 1, 2 and 3 give both their diagonals,
    // and the crossed edges x = 2 and x = 3 are added; the eye's own tile and the edge x = 4
    // leading into it are not. The list is sorted by coordinates.
    const std::vector<CutSegment> segments = buildCutSegments(lot, {{1.5f, 1.5f, 0}}, {4.5f, 1.5f, 1});
    EXPECT_EQ(segments, (std::vector<CutSegment>{{1, 1, 2, 2}, {1, 2, 2, 1}, {2, 1, 2, 2}, {2, 1, 3, 2},
                                                 {2, 2, 3, 1}, {3, 1, 3, 2}, {3, 1, 4, 2}, {3, 2, 4, 1}}));
    test::addWall(lot, 0, 2, 1, 2, 2, 1);
    test::addWall(lot, 0, 5, 1, 5, 2, 1);
    LotViewOptions options;
    options.wallMode = 1;
    options.level = 0;
    options.hasEyePosition = true;
    options.eyePosition = {4.5f, 1.5f, 1};
    options.cutawayAnchor = simd_float3{1.5f, 1.5f, 0};
    EXPECT_EQ(selectCutawayWalls(lot, options), (std::vector<bool>{true, false}));
}

TEST(FenceModels, RailsPostsAndArchesOfTheCatalog) {
    Lot lot = test::editLot(6, 6, 1);
    lot.deckMarkers.assign(6 * 6 * 4, 0);
    lot.deckMarkers[size_t(lot.tileIndex(0, 3, 3)) * 4] = 4;  // corners (3, 3) and (3, 4)
    test::addWall(lot, 0, 0, 0, 1, 0, 0x700);
    test::addWall(lot, 0, 1, 0, 2, 1, 0x700);  // diagonal
    test::addWall(lot, 0, 3, 3, 3, 4, 0x701);  // on the deck, a fence without a diagonal rail
    test::addWall(lot, 0, 4, 4, 5, 4, 200);    // a wall type, no fence
    // The two posts of 0x999 name a fence the catalog lacks and stand on the deck's corners, so
    // they test the fallback and the lift together.
    lot.fencePosts = {{0, 0, 0, 0x700}, {0, 3, 3, 0x999}, {0, 3, 4, 0x999}, {0, 5, 5, 0x777}};
    BuildCatalog catalog;
    catalog.fences[0x700] = {"rail70", "diag70", "post70", false};
    catalog.fences[0x701] = {"rail71", "", "", false};
    catalog.defaultFence = FenceModels{"railD", "diagD", "postD", false};
    catalog.fenceArches = {{0x777, "", "", "", ""}};
    std::vector<std::string> warnings;
    const std::vector<PlacedModel> placed = placeFenceModels(lot, catalog, &warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{"2 fence posts of unknown fences (drawn as the default fence)"});
    // Rails come first in wall order, then posts in post order: three rails, nothing for wall type
    // 200, and three posts.
    ASSERT_EQ(placed.size(), 6u) << "an arch's post is not a fence post";
    EXPECT_EQ(placed[0].modelName, "rail70");
    EXPECT_EQ(placed[1].modelName, "diag70");
    EXPECT_NEAR(placed[1].rows[0][0], 0.7071f, 1e-4);
    EXPECT_EQ(placed[2].modelName, "rail71");
    EXPECT_FLOAT_EQ(placed[2].rows[3][2], 0.75f) << "lifted onto the deck";
    EXPECT_EQ(placed[3].modelName, "post70");
    EXPECT_EQ(placed[4].modelName, "postD");
    EXPECT_FLOAT_EQ(placed[4].rows[3][2], 0.75f);
    EXPECT_EQ(placed[5].rows[3], (std::array<float, 4>{3, 4, 0.75f, 1}));
    EXPECT_TRUE(placeFenceModels(lot, {}, nullptr).empty()) << "no catalog, no models";
}

TEST(FenceModels, ArchesTakeTheirEndsUnlessASpanContinuesThem) {
    Lot lot = test::editLot(6, 6, 1);
    ASSERT_TRUE(lot.addWall(0, 0, 5, 1, 5, 1, 0).ok);  // the lot's graphs come with its first wall
    ASSERT_TRUE(lot.addArch(0, 1, 1, 2, 1));
    ASSERT_TRUE(lot.addArch(0, 2, 1, 3, 1));
    BuildCatalog catalog;
    catalog.fenceArches = {{5, "center", "east", "west", "post"}};
    std::vector<std::string> names;
    for (const PlacedModel& m : placeFenceModels(lot, catalog, nullptr)) names.push_back(m.modelName);
    std::sort(names.begin(), names.end());
    // Each of the two spans brings a center and two posts, while the end pieces appear once for
    // the whole run, as neither is placed where the spans meet at (2, 1).
    EXPECT_EQ(names, (std::vector<std::string>{"center", "center", "east", "post", "post", "post", "post", "west"}));
}

}  // namespace
}  // namespace qvt
