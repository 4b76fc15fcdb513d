// The builder's common operations and its history: snapshot, commit, undo and redo of the
// architecture, the money and the objects, and the walk-map rebuild after each.
#include "modes/build/tools/lot_builder.h"

#include <gtest/gtest.h>

#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::BuilderTest;

// Tests the builder's small helpers first, for texts, runs, wall kinds, tile quarters and pattern
// prices, and then its history. An edit keeps to one order: take a snapshot, change the lot, move
// the funds, call applyPending, and hand the snapshot to commitEdit with the cost and the objects
// removed and added. Undo and redo then exchange architecture, money and objects. Objects taken
// off the lot stay alive while a history entry may bring them back, and are deleted when that
// entry is dropped.
TEST(BuildText, PricesAndPoints) {
    EXPECT_EQ(formatPrice(0), "\xC2\xA7" "0");
    // This literal needs no split, since the minus sign is not a hex digit and ends the escape.
    EXPECT_EQ(formatPrice(-5), "\xC2\xA7-5");
    EXPECT_EQ(formatPrice(700), "\xC2\xA7" "700");
    EXPECT_EQ(pointText(-2, 14), "(-2,14)");
}

// A run has to be level, upright or at 45 degrees; 3 across and 1 up gives no sections, as does a
// run of no length. Sections keep the direction of the run, so 5 to 3 comes out as 5 to 4 and 4 to
// 3.
TEST(BuildRuns, SplitAlongTheGridOrAtFortyFive) {
    struct Row {
        int32_t x0, y0, x1, y1;
        std::vector<RunSegment> sections;
    };
    const std::vector<Row> rows = {
        {0, 0, 3, 3, {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}}},
        {0, 0, 3, 1, {}},
        {0, 0, 0, 0, {}},
        {2, 5, 2, 3, {{2, 5, 2, 4}, {2, 4, 2, 3}}},
        {4, 1, 2, 3, {{4, 1, 3, 2}, {3, 2, 2, 3}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(splitRun(row.x0, row.y0, row.x1, row.y1), row.sections) << row.x0 << "," << row.y0 << " to " << row.x1
                                                                            << "," << row.y1;
}

TEST(BuildRuns, AFarRunStopsAtTheFirstSectionOffTheLot) {
    const Lot lot = test::editLot(4, 4);
    // Four tiles have corners 0 to 4. The run gives 2 to 3, 3 to 4 and 4 to 5, then stops, instead
    // of making billions of sections.
    const std::vector<RunSegment> run = splitRun(2, 0, INT32_MAX, 0, &lot);
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run.back(), (RunSegment{4, 0, 5, 0})) << "the section that leaves the grid is the last";
    // The very first section is off the lot already, so it is also the last. The distance between
    // these ends does not fit in 32 bits.
    EXPECT_EQ(splitRun(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, &lot).size(), 1u);
    EXPECT_EQ(splitRun(0, 0, 4, 0, &lot).size(), 4u);
}

TEST(BuildRuns, RoadPatternsAndWallKinds) {
    EXPECT_TRUE(isRoadPattern("road_asphalt"));
    // The bare word road is no road pattern, while sidewalk has to match as a whole.
    EXPECT_FALSE(isRoadPattern("road"));
    EXPECT_TRUE(isRoadPattern("sidewalk"));
    EXPECT_FALSE(isRoadPattern("sidewalks"));
    for (uint32_t kind : {4u, 16u, 23u, 24u, 29u}) EXPECT_TRUE(isMinorWallKind(kind)) << kind;
    EXPECT_FALSE(isMinorWallKind(1));
    EXPECT_TRUE(isLowWallKind(23));
    EXPECT_FALSE(isLowWallKind(24));
    // A diagonal is levelled through two opposite edges of its tile, at y = 4 and y = 5 here,
    // given from the lower x. A straight section stands for itself.
    EXPECT_EQ(levellingEdges({3, 4, 2, 5}), (std::vector<RunSegment>{{2, 4, 3, 4}, {2, 5, 3, 5}}));
    EXPECT_EQ(levellingEdges({3, 4, 3, 5}), (std::vector<RunSegment>{{3, 4, 3, 5}}));
}

TEST_F(BuilderTest, HalfTileQuartersFollowTheDiagonal) {
    // The result has a bit for each quarter, and 15 is the whole tile when no diagonal wall
    // divides it.
    EXPECT_EQ(builder->halfTileQuarters(1, 2.5f, 2.5f), 15);
    house.addWall(0, 2, 2, 3, 3, 1, 0);
    // The two sides of a diagonal share out the bits: 3 is quarters 0 and 1, 12 is quarters 2 and
    // 3, and together they make 15.
    EXPECT_EQ(builder->halfTileQuarters(1, 2.2f, 2.7f), 3);
    EXPECT_EQ(builder->halfTileQuarters(1, 2.7f, 2.2f), 12);
    // The other diagonal pairs the quarters differently, 1 and 2 as 6 against 0 and 3 as 9.
    house.addWall(0, 5, 2, 4, 3, 1, 0);
    EXPECT_EQ(builder->halfTileQuarters(1, 4.8f, 2.8f), 6);
    EXPECT_EQ(builder->halfTileQuarters(1, 4.2f, 2.2f), 9);
    EXPECT_EQ(builder->halfTileQuarters(2, 4.2f, 2.2f), 15) << "the wall stands on the ground";
}

TEST_F(BuilderTest, PatternCostsRememberedThenFromTheCatalog) {
    EXPECT_EQ(builder->patternCost("f1000001", 1), 10);
    // The last argument picks the kind of pattern, 1 for floors and 0 for walls, and an id of the
    // other kind costs nothing.
    EXPECT_EQ(builder->patternCost("f1000001", 0), 0) << "a floor is no wall pattern";
    EXPECT_EQ(builder->patternCost("a1000001", 0), 12);
    EXPECT_EQ(builder->patternCost("not hex", 0), 0);
    // Twelve hex digits are 48 bits, too many for a 32-bit id.
    EXPECT_EQ(builder->patternCost("123456789abc", 0), 0) << "out of range";
    builder->patternCosts["f1000001"] = 33;
    // With the catalog's floors gone, 33 can come from the remembered prices alone.
    catalog.floors.clear();
    EXPECT_EQ(builder->patternCost("f1000001", 1), 33);
    LotBuilder bare(vm, house, nullptr);
    EXPECT_EQ(bare.patternCost("a1000001", 0), 0);
}

TEST_F(BuilderTest, ConstructionSetsTheWallPriceAndTheEditableRect) {
    catalog.railingStepPrice = 17;
    // Emptied first, so that the 17 read back must have been set by the constructor below.
    vm.lotValues.wallPrice.reset();
    LotBuilder other(vm, house, &catalog);
    EXPECT_EQ(vm.lotValues.wallPrice, 17);
    EXPECT_EQ(other.editableRect.x1, 12);
    EXPECT_EQ(other.editableRect.y1, 12);
    EXPECT_TRUE(other.isEditable(0, 11, 0));
    EXPECT_FALSE(other.isEditable(12, 0, 0));
    house.lockedTiles.assign(12 * 12 * 2, 0);
    // The index is x * 12 + y within a level's 144 tiles, so this locks (3, 4) on the first level
    // and leaves the second one free.
    house.lockedTiles[3 * 12 + 4] = 1;
    EXPECT_FALSE(other.isEditable(3, 4, 0));
    EXPECT_TRUE(other.isEditable(3, 4, 1));
}

// A hand-made edit through the protocol: snapshot, edit, charge, apply, commit.
struct HandEdit {
    LotBuilder& b;
    // The snapshot must come before the wall, because it is the state that undo returns to. A
    // positive cost lowers the funds and a negative one raises them.
    void wall(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t cost) {
        LotArchitecture before = b.snapshot();
        b.lot.addWall(0, x0, y0, x1, y1, 1, 0);
        b.vm.adjustFunds(-cost);
        b.applyPending();
        b.commitEdit(std::move(before), cost, {}, {});
    }
};

TEST_F(BuilderTest, UndoAndRedoSwapTheArchitectureAndTheMoney) {
    const LotArchitecture start = builder->snapshot();
    HandEdit edit{*builder};
    edit.wall(1, 1, 2, 1, 70);
    const LotArchitecture one = builder->snapshot();
    // The funds go from 5000 to 4930 and, with the refund, to 4986; the undo below has to take the
    // 56 away again.
    edit.wall(1, 2, 2, 2, -56);  // a refund
    EXPECT_EQ(funds(), 5000 - 70 + 56);
    EXPECT_EQ(builder->undoCount(), 2u);

    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(builder->snapshot(), one);
    EXPECT_EQ(funds(), 5000 - 70) << "the refund taken back";
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(builder->snapshot(), start);
    EXPECT_EQ(funds(), 5000);
    EXPECT_FALSE(builder->undo());

    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(builder->snapshot(), one);
    EXPECT_EQ(funds(), 4930);
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(funds(), 4986);
    EXPECT_FALSE(builder->redo());
    EXPECT_TRUE(builder->pendingRoomEdits.empty());
}

TEST_F(BuilderTest, RestoreIsTheInverseOfSnapshot) {
    const LotArchitecture before = builder->snapshot();
    house.addWall(0, 1, 1, 2, 1, 1, 0);
    house.roofs.push_back(test::roofOver(1, 0, 0, 2, 2, 5));
    house.addTopLevel();
    house.objects.emplace_back();
    house.terrainPaintBase = "grass";
    // Queued against the altered lot, this edit would be applied to the wrong architecture if
    // restore left it in place.
    builder->pendingRoomEdits.push_back({5, 1, 2});
    builder->restore(before);
    EXPECT_EQ(builder->snapshot(), before);
    EXPECT_TRUE(builder->pendingRoomEdits.empty());
    EXPECT_EQ(house.levelCount, 2);
}

TEST_F(BuilderTest, UndoPutsRemovedObjectsBackAndRedoTakesThemAgain) {
    vm::Object& chair = place(test::kBuilderChair, 3.5f, 3.5f);
    // The placement has to be read while the chair still stands; once it is off the lot there is
    // no spot left to record for undo.
    const vm::PlacementResult stood = placement::currentPlacement(vm, chair.id);
    LotArchitecture before = builder->snapshot();
    placement::moveOffLot(vm, chair.id);
    builder->applyPending();
    builder->commitEdit(std::move(before), 0, {{chair.id, 100, stood}}, {});
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(chair.x, 3.5f);
    EXPECT_EQ(chair.y, 3.5f);
    ASSERT_TRUE(builder->redo());
    EXPECT_LT(chair.x, 0);
}

TEST_F(BuilderTest, ANewCommitDeletesWhatOnlyTheRedoWouldBringBack) {
    vm::Object& chair = place(test::kBuilderChair, 3.5f, 3.5f);
    vm::Object& kept = place(test::kBuilderChair, 5.5f, 5.5f);
    // Copied now, because the reference to the chair must not be used once the object is deleted.
    const int16_t chairId = chair.id, keptId = kept.id;
    std::vector<int16_t> deleted;
    builder->onObjectDeleted = [&](int16_t id) { deleted.push_back(id); };
    LotArchitecture before = builder->snapshot();
    builder->commitEdit(std::move(before), 0, {},
                        {{chairId, 0, placement::currentPlacement(vm, chairId)},
                         {keptId, 0, placement::currentPlacement(vm, keptId)}});
    // Undo parks both chairs instead of deleting them, since redo would need them again.
    ASSERT_TRUE(builder->undo());
    EXPECT_LT(chair.x, 0) << "the added chair parked off the lot";
    // The other chair is back on the lot by other means: it is left alone.
    kept.x = kept.y = 5.5f;
    // A new edit drops the redo entry. The chair still parked off the lot is deleted with it,
    // while the one standing on the lot survives.
    HandEdit{*builder}.wall(1, 1, 2, 1, 0);
    EXPECT_TRUE(builder->redoStack.empty());
    EXPECT_EQ(deleted, (std::vector<int16_t>{chairId}));
    EXPECT_EQ(vm.objectById(chairId), nullptr);
    EXPECT_NE(vm.objectById(keptId), nullptr);
}

TEST_F(BuilderTest, ClearHistoryDeletesObjectsOnlyTheHistoryKeeps) {
    vm::Object& sold = place(test::kBuilderChair, 3.5f, 3.5f);
    const int16_t id = sold.id;
    LotArchitecture before = builder->snapshot();
    const vm::PlacementResult stood = placement::currentPlacement(vm, id);
    placement::moveOffLot(vm, id);
    builder->commitEdit(std::move(before), 0, {{id, 0, stood}}, {});
    std::vector<int16_t> deleted;
    // The sold chair was kept alive for undo; without the entry nothing could bring it back.
    builder->clearHistory([&](int16_t part) { deleted.push_back(part); });
    EXPECT_EQ(deleted, (std::vector<int16_t>{id}));
    EXPECT_EQ(vm.objectById(id), nullptr);
    EXPECT_EQ(builder->undoCount(), 0u);
}

TEST_F(BuilderTest, TheRebuildGivesObjectsTheirNewRoom) {
    vm::Object& chair = place(test::kBuilderChair, 3.5f, 3.5f);
    const int32_t serial = builder->architectureSerial;
    LotArchitecture before = builder->snapshot();
    // The box from corner 2 to corner 5 encloses tiles 2 to 4, the chair's tile (3, 3) among them.
    ASSERT_TRUE(test::addWallBox(house, 0, 2, 2, 5, 5));
    builder->applyPending();
    builder->commitEdit(std::move(before), 0, {}, {});
    EXPECT_EQ(builder->architectureSerial, serial + 1);
    // Room 0 is what an unenclosed tile has, so any other number shows that the walls made a room.
    const uint16_t room = vm.walkMap->roomAt({3, 3, 1});
    ASSERT_NE(room, 0);
    EXPECT_EQ(chair.data[vm::data::RoomNumber], room);
    // Looks from tile 2 towards tile 1, across the box's side at x = 2.
    EXPECT_TRUE(vm.walkMap->wallBetween({2, 3, 1}, -1, 0));
    ASSERT_TRUE(builder->undo());
    // Undo rebuilds the walk map too, so the room goes and the chair's stored number returns to 0.
    EXPECT_EQ(vm.walkMap->roomAt({3, 3, 1}), 0);
    EXPECT_EQ(chair.data[vm::data::RoomNumber], 0);
}

}  // namespace
}  // namespace qvt
