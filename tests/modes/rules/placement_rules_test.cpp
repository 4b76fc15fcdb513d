// The placement test on a small house: a walled room with an upper floor over it, a pool, a
// pond, a slope, a fence with posts, a diagonal wall and a locked tile; each reason of the
// rules in their order, then the surface, the facings and the exclusive cases.
#include "modes/rules/placement_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "lot/house/lot.h"
#include "modes/rules/placement.h"
#include "platform/environment.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

using test::kLotGroup;
using test::ObjdBuilder;

// Definition ids in kLotGroup; rulesVm() adds them to 0x9A000000 for the guids, so they must stay
// distinct.
constexpr uint16_t kProbe = 0x80, kSofaLeft = 0x81, kSofaRight = 0x82, kSofaMaster = 0x83, kCrate = 0x84,
                   kPicture = 0x85, kTavi = 0x86, kTable = 0x87;
// Indexes into a live object's data, not into its definition. The tests set these words directly,
// so the definitions can stay almost empty.
constexpr int kHeights = 4, kFlags = 8, kWalls = 13, kSize = 27, kCapacity = 28, kSide = 30, kPlacement = 42,
              kMore = 82;

// Opens a VM with the object types but no house; the fixture attaches one, and one test runs on a
// bare walk map instead.
test::LotVm rulesVm() {
    test::TestLot lot;
    const auto type = [&](uint16_t instance, const char* name, ObjdBuilder objd) {
        lot.objd(kLotGroup, instance, objd.name(name).wordCount(80).guid(0x9A000000u + instance));
    };
    type(kProbe, "Probe", ObjdBuilder());
    // Word 8 joins the three sofa definitions into a group through the shared number 7. Word 9
    // tells them apart: 0xFFFF for the master, 0 for the left part and 1 for the right, which lies
    // one tile toward +x at facing 0.
    type(kSofaMaster, "Sofa", ObjdBuilder().word(8, 7).word(9, 0xFFFF));
    type(kSofaLeft, "Sofa L", ObjdBuilder().word(8, 7).word(9, 0x0000));
    type(kSofaRight, "Sofa R", ObjdBuilder().word(8, 7).word(9, 0x0001));
    type(kCrate, "Crate", ObjdBuilder());
    // Word 7 is the type. The 8 makes this a wall piece for the wall sharing test, and the 2 below
    // makes a Tavi.
    type(kPicture, "Picture", ObjdBuilder().word(7, 8));
    type(kTavi, "Tavi", ObjdBuilder().word(7, 2));
    SlotTable slots;
    slots.version = 8;
    // Two equal slots, so that a test can fill the first and see the second chosen.
    slots.entries.resize(2);
    slots.entries[0].height = 2;
    slots.entries[1].height = 2;
    lot.slots(kLotGroup, 0x300, slots);
    // Word 18 names the slot table by its instance, so it must match the 0x300 given above.
    type(kTable, "Table", ObjdBuilder().word(18, 0x300));
    return lot.open();
}

// 10 by 10 tiles on the ground and one floor up: the room on tiles 1..3 x 1..3 with walls
// around and a floor over it, the pool on 7..8 x 6..7, the pond's corners at (0..1, 8..9)
// under water, a raised corner at (6, 9), the fence from (6, 0) to (6, 2) with three
// posts, a diagonal wall across tile (7, 2) and tile (9, 0) locked.
Lot rulesHouse() {
    // The house counts levels from 0 while tile positions in the tests count from 1: level 0 here
    // is level 1 in a TilePos.
    Lot lot = test::editLot(10, 10, 2, 0);
    for (int32_t x = 1; x < 4; ++x)
        for (int32_t y = 1; y < 4; ++y)
            for (int q = 0; q < 4; ++q) {
                // A tile's floor is stored in four quarters, so all four are set to cover it. The
                // second call lays the upper floor over the same tiles.
                lot.setFloorQuarter(0, x, y, q, 1);
                lot.setFloorQuarter(1, x, y, q, 1);
            }
    // Walls run along grid lines, so a box from corner (1, 1) to corner (4, 4) encloses tiles 1 to
    // 3.
    test::addWallBox(lot, 0, 1, 1, 4, 4);
    lot.addWall(0, 6, 0, 6, 1, 300, 0);
    lot.addWall(0, 6, 1, 6, 2, 300, 0);
    // Posts stand on grid corners, not in tile centres: these are the end points of the two fence
    // pieces.
    for (float y : {0.0f, 1.0f, 2.0f}) lot.fencePosts.push_back({0, 6, y, 300});
    lot.addWall(0, 7, 2, 8, 3, 1, 0);
    lot.pools = {{1, 7, 6, 0, 2, 2, 1.0f, 0, 0}};
    // Ten tiles have eleven corners a side, hence 11 * 11. The level of -1 lies below the ground
    // and keeps all other corners dry.
    lot.waterLevels.assign(11 * 11, -1.0f);
    for (int x = 0; x <= 1; ++x)
        for (int y = 8; y <= 9; ++y) lot.waterLevels[static_cast<size_t>(y * 11 + x)] = 0.5f;
    // Elevations are indexed x first, 6 * 11 + 9 for corner (6, 9), while the water levels above
    // are indexed y first. The raised corner belongs to tile (5, 8), which the slope rows use.
    lot.elevations[static_cast<size_t>(6 * 11 + 9)] = 0.25f;
    // One entry per tile and level, the ground first. The index is x first: 9 * 10 + 0 is tile (9,
    // 0).
    lot.lockedTiles.assign(10 * 10 * 2, 0);
    lot.lockedTiles[static_cast<size_t>(9 * 10 + 0)] = 1;
    return lot;
}

// Joins the house, the VM and a probe object. A test changes the probe's words and asks
// testPlacement about a tile; the probe itself stays parked, so it is never in the way of another
// object.
class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        vm.lot = &house;
        // The walk map is a separate structure built from the house. A change made to the house
        // after this call would not reach it.
        vm.setWalkMap(vm::buildWalkMap(house, {}, {}));
        probe.data[kHeights] = 1;
        // Bit 0x1 allows the floor and 0x2 the terrain, so 0x3 is the permissive start that tests
        // then narrow or extend.
        probe.data[kPlacement] = 0x3;
        park(probe);
    }
    static void park(vm::Object& object) { object.x = object.y = -1; }
    // Writes the position directly, without any placement test, so a test can set up overlaps. The
    // object gets the same starting words as the probe.
    vm::Object& at(uint16_t instance, float x, float y, int level = 1) {
        vm::Object& object = vm.createObject(kLotGroup, instance);
        object.x = x;
        object.y = y;
        object.level = level;
        object.data[kHeights] = 1;
        object.data[kPlacement] = 0x3;
        return object;
    }
    // The common question: no surface wanted and no exact position given.
    vm::PlacementResult test(int16_t id, vm::TilePos tile, int facing = 0) {
        return testPlacement(vm, id, tile, facing, false, std::nullopt);
    }

    // Declared first because vm.lot points to it. Members are destroyed in reverse order, so the
    // house outlives the VM.
    Lot house = rulesHouse();
    test::LotVm l = rulesVm();
    vm::VM& vm = *l.vm;
    vm::Object& probe = vm.createObject(kLotGroup, kProbe);
};

// Checks the house itself, so that a mistake in building it shows up here and not as a puzzling
// reason in the tests below.
TEST_F(Rules, TheHouseIsAsTheRowsExpect) {
    EXPECT_NE(vm.walkMap->roomAt({2, 2, 1}), 0);
    EXPECT_EQ(vm.walkMap->roomAt({5, 5, 1}), 0);
    EXPECT_TRUE(vm.walkMap->isPoolTile({7, 6, 1}));
    EXPECT_EQ(vm.walkMap->diagonalWallFlags({7, 2, 1}), 0x20);
    EXPECT_TRUE(vm.walkMap->wallBetween({3, 2, 1}, 1, 0));
    // Tile (0, 8) has all four corners under water. Its neighbour (1, 8) shares just the two at x
    // = 1.
    EXPECT_EQ(house.waterCornerCount(0, 0, 8), 4);
    EXPECT_EQ(house.waterCornerCount(0, 1, 8), 2);
    EXPECT_EQ(house.waterCornerCount(1, 0, 8), 0) << "water lies on the ground alone";
}

// Each reason in the order the checks run, a row each; the probe stands alone, parked,
// with its placement flags, wall words and other words as the row sets them.
TEST_F(Rules, EachReasonInTheOrderTheChecksRun) {
    // Closes an edge of an otherwise empty tile without a wall in the house, as a door does. The
    // three rows on (4, 8) use it.
    vm.walkMap->blockTile({4, 8, 1}, 0);
    // Stands on the upper floor in tile (2, 2), where the row for the hidden floor looks. Tile (1,
    // 1) on the same level keeps its floor.
    vm::Object& hider = at(kCrate, 2.5f, 2.5f, 2);
    hider.data[kFlags] = 0x4000;
    struct Row {
        const char* what;
        vm::TilePos tile;
        int facing;
        std::function<void(vm::Object&)> words;
        int32_t code;
        std::string reason;
    };
    // Replaces the whole placement word, so rows repeat the usual 0x3 and add a bit: 0x43 is 0x3
    // with 0x40, which permits the locked tile.
    const auto flags = [](int value) { return [value](vm::Object& o) { o.data[kPlacement] = static_cast<int16_t>(value); }; };
    // Sets one word and leaves the rest as the loop prepared them, so the placement word is still
    // 0x3.
    const auto word = [](int index, int value) {
        return [index, value](vm::Object& o) { o.data[static_cast<size_t>(index)] = static_cast<int16_t>(value); };
    };
    // Several rows share a code, such as 142 for a missing floor, a hidden floor and the pool, so
    // the reason text is what tells them apart. Facings count in eighths of a turn: 0 looks toward
    // -x, 2 toward +y, 4 toward +x and 6 toward -y. At (1, 3) with facing 2 the front is therefore
    // the room's wall at y = 4, and with facing 6 the back is.
    const std::vector<Row> rows = {
        {"free ground", {5, 5, 1}, 0, {}, 0, ""},
        {"beyond the lot", {10, 4, 1}, 0, {}, 2, "out of the lot"},
        {"a negative tile", {-1, 4, 1}, 0, {}, 2, "out of the lot"},
        {"the road strip", {9, 0, 1}, 0, {}, 2, "on a locked tile (the road strip)"},
        {"the road strip, allowed", {9, 0, 1}, 0, flags(0x43), 0, ""},
        {"above the levels", {5, 5, 3}, 0, {}, 3, "level out of the lot"},
        {"upstairs without a floor", {5, 5, 2}, 0, {}, 142, "no floor"},
        {"upstairs, no floor needed", {5, 5, 2}, 0, flags(0x203), 0, ""},
        {"upstairs on the floor", {1, 1, 2}, 0, {}, 0, ""},
        {"under a Hide Floor object", {2, 2, 2}, 0, {}, 142, "the floor is hidden (under a \"Hide Floor\" object)"},
        {"over the pool", {7, 6, 1}, 0, {}, 142, "over a pool"},
        {"in the pond", {0, 8, 1}, 0, {}, 144, "in the water"},
        {"in the pond, allowed", {0, 8, 1}, 0, flags(0x4003), 0, ""},
        {"in the pool, not allowed", {7, 6, 1}, 0, word(kMore, 0x4), 143, "not in a pool"},
        {"in the pool, allowed", {7, 6, 1}, 0, flags(0x803), 0, ""},
        {"on the slope", {5, 8, 1}, 0, {}, 18, "on a slope"},
        {"on the slope, allowed", {5, 8, 1}, 0, flags(0x103), 0, ""},
        {"on the floor, terrain only", {2, 2, 1}, 0, flags(0x2), 140, "not allowed on the floor"},
        {"on terrain, floor only", {5, 5, 1}, 0, flags(0x1), 141, "not allowed on terrain"},
        {"in the room, outside only", {2, 2, 1}, 0, word(kSide, 1), 10, "must be outside"},
        {"outdoors, inside only", {5, 5, 1}, 0, word(kSide, 2), 11, "must be inside"},
        {"in the room, inside only", {2, 2, 1}, 0, word(kSide, 2), 0, ""},
        {"off the posts", {5, 5, 1}, 0, flags(0x2003), 121, "not on a fence post"},
        {"on a door's tile", {4, 8, 1}, 0, {}, 0, ""},
        {"facing the edge a door closes, needing a wall", {4, 8, 1}, 4, word(kWalls, 0x1), 0, ""},
        {"facing the edge a door closes", {4, 8, 1}, 4, word(kWalls, 0x100), 8, "no wall allowed in front"},
        {"against nothing, needing a wall", {5, 5, 1}, 0, word(kWalls, 0x2), 7, "needs a wall on the right"},
        {"against the room's wall on its right", {1, 3, 1}, 0, word(kWalls, 0x2), 0, ""},
        {"in front of the room's wall", {1, 3, 1}, 2, word(kWalls, 0x100), 8, "no wall allowed in front"},
        {"its back to the room's wall", {1, 3, 1}, 6, word(kWalls, 0x400), 8, "no wall allowed behind"},
        {"its back to the fence", {5, 0, 1}, 0, word(kWalls, 0x400), 8, "no wall allowed behind"},
        {"no diagonal wall there", {5, 5, 1}, 0, word(kWalls, 0x10), 7, "needs a diagonal wall"},
        {"on the diagonal wall", {7, 2, 1}, 0, word(kWalls, 0x30), 0, ""},
        {"on the diagonal wall, not allowed there", {7, 2, 1}, 0, word(kWalls, 0x10), 8, "no diagonal wall allowed"},
        {"on the diagonal wall, not allowed", {7, 2, 1}, 0, word(kWalls, 0x40), 8, "no diagonal wall allowed"},
        {"with no floor under it allowed", {5, 5, 1}, 0, word(kHeights, 0), 25, "needs a surface"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Wipes what the previous row set. It also wipes the object's id and slot, so both are
        // restored at once: the id must match the object, and a slot of 0 would mean the first
        // slot, not none.
        probe.data.fill(0);
        probe.data[vm::data::ObjectId] = probe.id;
        probe.data[vm::data::ContainerSlot] = -1;
        probe.data[kHeights] = 1;
        probe.data[kPlacement] = 0x3;
        if (row.words) row.words(probe);
        const vm::PlacementResult result = test(probe.id, row.tile, row.facing);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(result.reason, row.reason);
        EXPECT_EQ(result.ok, row.code == 0);
        // The level and the parts are filled in for refusals too, even for level 3, which the
        // house does not have.
        EXPECT_EQ(result.level, row.tile.level);
        ASSERT_EQ(result.parts.size(), 1u);
        EXPECT_EQ(result.parts[0].x, row.tile.x);
        // testPlacement only answers; it must not move the object it is asked about.
        EXPECT_EQ(probe.x, -1.0f) << "the probe stays parked";
    }
}

// A fence-post object stands on a post only at the post's own point.
TEST_F(Rules, APostObjectStandsOnThePostsPoint) {
    // Bit 0x2000 asks for a fence post, on top of the usual floor and terrain bits.
    probe.data[kPlacement] = 0x2003;
    vm::PlacementResult onPost = testPlacement(vm, probe.id, {6, 1, 1}, 0, false, vm::ObjectPosition{6, 1, 1});
    EXPECT_TRUE(onPost.ok) << onPost.reason;
    // The exact position is handed back with the part, not replaced by the tile's centre.
    EXPECT_EQ(onPost.parts[0].explicitPosition, (vm::ObjectPosition{6, 1, 1, -1000.0f, 0}));
    // Half a tile beside the post. The tile is still (6, 1), so the point is what decides, not the
    // tile.
    EXPECT_EQ(testPlacement(vm, probe.id, {6, 1, 1}, 0, false, vm::ObjectPosition{6.5f, 1, 1}).code, 121);
}

// Runs on a walk map alone, with vm.lot never set, so the rules must not require a house to
// answer.
TEST(RulesWithoutAHouse, FlagsChooseBetweenFloorAndPool) {
    test::LotVm l = rulesVm();
    vm::VM& vm = *l.vm;
    vm.walkMap.emplace(6, 6, 1, 1);
    vm.walkMap->addPoolTile({4, 4, 1});
    vm::Object& probe = vm.createObject(kLotGroup, kProbe);
    probe.data[kHeights] = 1;
    // With no bits at all the floor is allowed. Bit 0x800 alone demands a pool, and 0x10 forbids
    // the floor without opening the pool.
    const struct {
        int flags;
        vm::TilePos tile;
        std::string reason;
    } rows[] = {
        {0x0, {1, 1, 1}, ""},
        {0x1, {1, 1, 1}, ""},
        {0x200, {1, 1, 1}, ""},
        {0x800, {1, 1, 1}, "only in a pool"},
        {0x800, {4, 4, 1}, ""},
        {0x10, {1, 1, 1}, "not allowed on the floor"},
        {0x10, {4, 4, 1}, "over a pool"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        probe.data[kPlacement] = static_cast<int16_t>(row.flags);
        const vm::PlacementResult result = testPlacement(vm, probe.id, row.tile, 0, false, std::nullopt);
        EXPECT_EQ(result.reason, row.reason);
        // Each refusal in these rows has the code 142, so the expected code follows from whether a
        // reason is given.
        EXPECT_EQ(result.code, row.reason.empty() ? 0 : 142);
    }
    // An unknown object id is answered with a code of its own, not with a crash.
    EXPECT_EQ(testPlacement(vm, 999, {1, 1, 1}, 0, false, std::nullopt).code, 14);
    vm.walkMap.reset();
    // With neither a house nor a walk map there is nothing to test against.
    EXPECT_EQ(testPlacement(vm, probe.id, {1, 1, 1}, 0, false, std::nullopt).reason, "no lot");
}

// A sofa of two parts: each part's tile turns with the facing, and a part across a wall from
// the other is cut, unless both may be.
TEST_F(Rules, AGroupAcrossAWallIsCut) {
    // Makes the two parts separately and ties the right one to the left by hand, so the left is
    // the lead. Both are parked.
    const int16_t lead = [&] {
        vm::Object& left = at(kSofaLeft, -1, -1);
        vm::Object& right = at(kSofaRight, -1, -1);
        right.data[vm::data::MultiTileLead] = left.id;
        return left.id;
    }();
    // The lead stands at (3, 2) inside the room and the right part at (4, 2) outside, so the wall
    // at x = 4 runs between them.
    vm::PlacementResult result = test(lead, {3, 2, 1}, 0);
    EXPECT_EQ(result.code, 8);
    EXPECT_EQ(result.reason, "a wall cuts the object");
    ASSERT_EQ(result.parts.size(), 2u);
    EXPECT_EQ(result.parts[1].x, 4);
    result = test(lead, {3, 2, 1}, 2);  // turned: the right part at (3, 1), inside the room
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.parts[1].y, 1);
    // Bit 0x400 lets a wall run through the group. It is set on both parts, since one alone is not
    // enough.
    for (int16_t part : groupParts(vm, lead)) vm.objectById(part)->data[kPlacement] = 0x403;
    EXPECT_TRUE(test(lead, {3, 2, 1}, 0).ok);
    for (int16_t part : groupParts(vm, lead)) vm.objectById(part)->data[kPlacement] = 0x2003;
    EXPECT_EQ(test(lead, {3, 2, 1}, 0).reason, "not on a fence post") << "past the cut: posts are checked first";
}

TEST_F(Rules, FacingsTurnAndTheBestOneIsFound) {
    // Facings wrap around at 8, from both sides: 9 becomes 1 and -1 becomes 7.
    EXPECT_EQ(test(probe.id, {5, 5, 1}, 9).facing, 1);
    EXPECT_EQ(test(probe.id, {5, 5, 1}, -1).facing, 7);
    probe.data[kWalls] = 0x1;  // a wall in front
    // Starting from 0, facing 2 is the answer because the tile has a wall on its y = 4 side alone.
    EXPECT_EQ(bestFacing(vm, probe.id, {2, 3, 1}, 0), 2) << "toward the wall at y = 4";
    EXPECT_EQ(bestFacing(vm, probe.id, {5, 5, 1}, 9), 1) << "none fits: the asked one";
    vm::Object& other = at(kProbe, -1, -1);
    // With no height allowed, the floor test refuses it whichever way it turns, so the pair has to
    // fall back on the second object.
    other.data[kHeights] = 0;  // fits no facing
    EXPECT_EQ(bestFacingOfPair(vm, other.id, probe.id, {2, 3, 1}, 0), (std::pair<int16_t, int>{probe.id, 2}));
    // Neither id names an object, so the first id and the asked facing come back unchanged.
    EXPECT_EQ(bestFacingOfPair(vm, 0, 999, {2, 3, 1}, 3), (std::pair<int16_t, int>{0, 3}));
    EXPECT_TRUE(groupNeedsWall(vm, probe.id));
    EXPECT_FALSE(groupNeedsWall(vm, other.id));
}

TEST_F(Rules, ASlotOnTheTileTakesAOnePartObject) {
    vm::Object& table = at(kTable, 5.5f, 5.5f);
    table.data[kCapacity] = 5;
    // The bit for height 2 matches the table's slots and leaves out 0x1, the floor, so a slot is
    // the one thing that can hold the probe.
    probe.data[kHeights] = 0x2;  // fits height 2 only
    // One below the table's capacity of 5; the limit itself is tried further down.
    probe.data[kSize] = 4;
    // The true asks for a surface. The answer then names the container and the slot as well as the
    // tile.
    vm::PlacementResult result = testPlacement(vm, probe.id, {5, 5, 1}, 0, true, std::nullopt);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.container, table.id);
    EXPECT_EQ(result.slot, 0);
    // Taken by another: the next; held by the group itself: still free.
    vm::Object& cup = at(kProbe, -1, -1);
    cup.data[kHeights] = 0x2;
    // Goes through the real function, so the table's record of who holds the slot is set as in
    // play.
    putInSlot(vm, cup, table, 0);
    EXPECT_EQ(testPlacement(vm, probe.id, {5, 5, 1}, 0, true, std::nullopt).slot, 1);
    // The cup's own slot does not count as taken when the cup itself is asked about, so it can be
    // put back where it is.
    EXPECT_EQ(testPlacement(vm, cup.id, {5, 5, 1}, 0, true, std::nullopt).slot, 0);
    // As big as the slot holds: not taken here (checkSlot would take it), and nothing else
    // holds it up.
    probe.data[kSize] = 5;
    result = testPlacement(vm, probe.id, {5, 5, 1}, 0, true, std::nullopt);
    EXPECT_EQ(result.code, 15);
    EXPECT_EQ(result.reason, "the surface cannot hold it");
    // A result of 0 means the slot accepts it. The two functions differ exactly at size 5 against
    // capacity 5, so they cannot replace each other.
    EXPECT_EQ(checkSlot(vm, probe, table, 1), 0);
    // No surface asked for: the floor test, and the table is in the way.
    probe.data[kHeights] = 0x3;
    result = testPlacement(vm, probe.id, {5, 5, 1}, 0, false, std::nullopt);
    EXPECT_EQ(result.code, 12);
    EXPECT_EQ(result.reason, "\"Table\" is in the way");
}

TEST_F(Rules, ExclusivePlacement) {
    at(kCrate, 5.5f, 6.5f);
    EXPECT_EQ(test(probe.id, {5, 6, 1}).reason, "\"Crate\" is in the way");
    // Footprints are drawn in by 0.01 on each side, as the debug output in the last test shows.
    // The probe ends at y = 5.99 and the crate begins at 6.01.
    EXPECT_TRUE(test(probe.id, {5, 5, 1}).ok) << "touching edges do not overlap";
    probe.data[kFlags] = 0x2;
    EXPECT_TRUE(test(probe.id, {5, 6, 1}).ok) << "not tested for overlap";
    probe.data[kFlags] = 0;
    // Bit 0x1000 limits the overlap test to objects that carry it too. The crate has just 0x3, so
    // it is passed over.
    probe.data[kPlacement] = 0x1003;
    EXPECT_TRUE(test(probe.id, {5, 6, 1}).ok) << "tested only against the same bit";

    // Tavis: a circle of 0.3 against an object, 0.283 between two.
    probe.data[kPlacement] = 0x3;
    // The probe on tile (4, 4) covers about 4 to 5 on both axes, so this Tavi stands inside it.
    vm::Object& tavi = at(kTavi, 4.5f, 4.75f);
    EXPECT_EQ(test(probe.id, {4, 4, 1}).reason, "a Tavi is in the way");
    tavi.y = 3.69f;  // 0.31 from the probe's square
    EXPECT_TRUE(test(probe.id, {4, 4, 1}).ok);
    tavi.y = 4.5f;
    // Bit 0x10 is read from the object being placed, not from the Tavi in its way, so setting it
    // here changes nothing.
    tavi.data[kFlags] = 0x10;
    EXPECT_FALSE(test(probe.id, {4, 4, 1}).ok) << "the Tavi's own flag lets nothing through";
    tavi.data[kFlags] = 0;
    probe.data[kFlags] = 0x10;
    EXPECT_TRUE(test(probe.id, {4, 4, 1}).ok) << "the object lets Tavis through";
    probe.data[kFlags] = 0;
    // Two Tavis are compared by the distance between their centres: 0.28 is just under the limit
    // of 0.283, and the 0.29 below is just over it.
    vm::Object& other = at(kTavi, 4.5f + 0.28f, 4.5f);
    other.data[kHeights] = 1;
    EXPECT_EQ(test(tavi.id, {4, 4, 1}).reason, "a Tavi is in the way");
    other.x = 4.5f + 0.29f;
    EXPECT_TRUE(test(tavi.id, {4, 4, 1}).ok);
    // This flag lives in the person's own data, not in the object's flags. It even permits two
    // Tavis on the same point.
    tavi.personData().data[vm::person::Flags] = 0x2;
    other.x = 4.5f;
    EXPECT_TRUE(test(tavi.id, {4, 4, 1}).ok) << "a Tavi with the flag never conflicts";
}

// Two wall pieces on one wall edge: 23; two objects sharing a wall with 0x2: 12.
TEST_F(Rules, WallSharing) {
    vm::Object& hung = at(kPicture, 1.5f, 3.5f);
    // The bit asks for a wall in front, and facing 2 makes that the wall at y = 4. Tile and facing
    // together decide which wall edge a piece uses.
    hung.data[kWalls] = 0x1;
    hung.data[kFlags] = 0x2;  // the overlap test leaves them be
    hung.data[vm::data::Facing] = 2;
    vm::Object& second = at(kPicture, -1, -1);
    second.data[kWalls] = 0x1;
    second.data[kFlags] = 0x2;
    // Same tile, same facing, hence the same edge. With facing 0 below, the front is the wall at x
    // = 1 instead, and both fit.
    vm::PlacementResult result = test(second.id, {1, 3, 1}, 2);
    EXPECT_EQ(result.code, 23);
    EXPECT_EQ(result.reason, "\"Picture\" uses that wall");
    EXPECT_TRUE(test(second.id, {1, 3, 1}, 0).ok) << "on the other wall";

    probe.data[kWalls] = 0x1;
    probe.data[kFlags] = 0x2;
    // The probe needs the same wall as the picture, but the rule for two wall pieces wants that
    // type on both sides.
    EXPECT_TRUE(test(probe.id, {1, 3, 1}, 2).ok) << "not a wall piece, no sharing bits";
    // Word 63 holds the sharing bits. They must be set on both objects to exclude each other, and
    // 0x2 concerns a shared wall.
    probe.data[63] = 0x2;
    hung.data[63] = 0x2;
    result = test(probe.id, {1, 3, 1}, 2);
    EXPECT_EQ(result.code, 12);
    EXPECT_EQ(result.reason, "\"Picture\" is in the way (exclusive placement)");
    // Facing 0 puts the probe on a different wall from the picture, so this refusal comes from
    // sharing the tile and not an edge.
    probe.data[63] = hung.data[63] = 0x8;
    EXPECT_EQ(test(probe.id, {1, 3, 1}, 0).code, 12) << "0x8 on both: anywhere on the tile";
}

TEST(Offsets, WallSidesAndPoints) {
    // The first argument is the facing and the second the side: 0 the front, 1 the right, 2 the
    // back. At facing 0 these lie toward -x, +y and +x. Turning to facing 2 moves the right side
    // from +y to +x.
    EXPECT_EQ(sideOffset(0, 0), (std::pair{-1, 0}));
    EXPECT_EQ(sideOffset(0, 1), (std::pair{0, 1}));
    EXPECT_EQ(sideOffset(0, 2), (std::pair{1, 0}));
    EXPECT_EQ(sideOffset(2, 1), (std::pair{1, 0}));
    test::LotVm l = rulesVm();
    vm::Object& object = l.vm->createObject(kLotGroup, kProbe);
    object.x = object.y = 2.5f;
    object.data[vm::data::Facing] = 2;  // toward +y
    EXPECT_TRUE(pointInFront(*l.vm, object.id, 2.0f, 2.5f));
    EXPECT_FALSE(pointInFront(*l.vm, object.id, 3.0f, 2.5f));
    // An unknown object has no front, so the answer is false.
    EXPECT_FALSE(pointInFront(*l.vm, 999, 0, 0));
}

TEST_F(Rules, NothingIsPrintedUnlessAsked) {
    // The crate must overlap the probe, since it is the comparison of two footprints that could
    // print something.
    at(kCrate, 5.5f, 6.5f);
    testing::internal::CaptureStderr();
    test(probe.id, {5, 6, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Rules, TheDebugSwitchPrintsBothFootprints) {
    // Needs a name: an unnamed temporary would end at once, and with it the override, before the
    // test below runs.
    const env::ScopedOverride debug("QVT_DEBUG_PLACEMENT", "1");
    at(kCrate, 5.5f, 6.5f);
    testing::internal::CaptureStderr();
    test(probe.id, {5, 6, 1});
    // The text is compared exactly, spacing included. Each box gives the low x and y and then the
    // high ones: 5.5 - 0.49 = 5.010 and 5.5 + 0.49 = 5.990.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "  \"Probe\" at (5.500,6.500) dir 0 vs \"Crate\" at (5.500,6.500) dir 0\n"
              "    me [5.010 6.010 5.990 6.990]\n"
              "    it [5.010 6.010 5.990 6.990]\n");
}

}  // namespace
}  // namespace qvt::placement
