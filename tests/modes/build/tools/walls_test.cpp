// Drawing and deleting walls and fences, and the room tool.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::BuilderTest;

using test::kSign;

// A section costs 70 whatever its direction, and sections already standing are skipped, not
// charged again.
TEST_F(BuilderTest, WallRunsChargeForTheMissingSections) {
    BuildEditResult r = builder->drawWall(1, 2, 2, 6, 2);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "4 wall sections for " + kSign + "280");
    EXPECT_EQ(r.cost, 280);
    EXPECT_EQ(funds(), 5000 - 280);
    // The builder's level 1 is the house's storey 0, here and in the lookups below.
    const LotWall* wall = house.findWallSegment(0, 3, 2, 4, 2);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->type, 1u);
    EXPECT_EQ(house.wallPatternNames.at(wall->pattern1), "blank");
    EXPECT_EQ(wall->pattern1, wall->pattern2);

    r = builder->drawWall(1, 0 + 2, 2, 8, 2);
    EXPECT_EQ(r.message, "2 wall sections for " + kSign + "140") << "only the missing two";
    r = builder->drawWall(1, 2, 2, 8, 2);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "the walls are there already");
    // The run that found its walls in place succeeded but left no undo entry, so just the two that
    // built something count.
    EXPECT_EQ(builder->undoCount(), 2u);

    r = builder->drawWall(1, 2, 5, 8, 6);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "walls go along the grid or at 45 degrees");
    r = builder->drawWall(1, 2, 5, 5, 8);
    EXPECT_EQ(r.message, "3 wall sections for " + kSign + "210") << "a diagonal run";
    // The ends are given in reverse order: a section is found from either end.
    EXPECT_NE(house.findWallSegment(0, 4, 7, 3, 6), nullptr);
}

TEST_F(BuilderTest, WallRunRefusalsLeaveTheLotAsItWas) {
    // One short of the two sections' 140.
    setFunds(139);
    const LotArchitecture before = builder->snapshot();
    BuildEditResult r = builder->drawWall(1, 2, 2, 4, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "not enough money (" + kSign + "140)");
    EXPECT_EQ(r.cost, 0);
    EXPECT_EQ(builder->snapshot(), before);

    setFunds(5000);
    // The Tavi stands on tile (3,1), whose high-y side is the second section of the run. The first
    // section is clear and would already be up when the second is refused.
    tavi(3.5f, 1.5f);
    r = builder->drawWall(1, 2, 2, 5, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "cannot build a wall from (3,2) to (4,2): a Tavi is in the way");
    EXPECT_EQ(r.errorCode, 75);
    EXPECT_EQ(builder->snapshot(), before) << "the first section is not kept";
    EXPECT_EQ(funds(), 5000);

    // A sloped corner that a wall holds cannot be levelled.
    house.elevations[static_cast<size_t>(8 * 13 + 8)] = 0.5f;
    house.addWall(0, 8, 8, 8, 9, 1, 0);
    // Taken after the slope and the wall are set up, so the comparison shows what the refused run
    // did and not the preparation.
    const LotArchitecture sloped = builder->snapshot();
    // The first section, (6,8) to (7,8), goes through; the second ends on the held corner (8,8),
    // and the whole run is taken back.
    r = builder->drawWall(1, 6, 8, 9, 8);
    EXPECT_EQ(r.message, "cannot build a wall from (7,8) to (8,8): the ground there cannot be levelled");
    EXPECT_EQ(r.errorCode, 91);
    EXPECT_EQ(builder->snapshot(), sloped);
}

TEST_F(BuilderTest, WallsLevelTheGroundUnderThem) {
    // Index 4 * 13 + 5 is ground corner (4,5), in the middle of the run along y = 5.
    house.elevations[static_cast<size_t>(4 * 13 + 5)] = 0.4f;
    const BuildEditResult r = builder->drawWall(1, 3, 5, 6, 5);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(house.elevation(0, 4, 5), 0.0f);
    // Unlike the terrain brush, which carries the storeys above along with the ground, levelling
    // for a wall moves the ground corner alone.
    EXPECT_EQ(house.elevation(1, 4, 5), 3.0f) << "the storey above keeps its height";
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.elevation(0, 4, 5), 0.4f);
}

TEST_F(BuilderTest, FencesAndTheirPosts) {
    const FenceCatalogEntry& picket = catalog.fences[0];
    BuildEditResult r = builder->drawFence(1, 1, 3, 4, 3, picket);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "3 sections of Picket for " + kSign + "135");
    // Posts stand on corners, so three sections in a row need four.
    EXPECT_EQ(house.fencePosts.size(), 4u);
    const LotWall* section = house.findWallSegment(0, 1, 3, 2, 3);
    ASSERT_NE(section, nullptr);
    // Fences share the wall list and are told apart by type, which holds the fence's guid; they
    // carry no wall pattern.
    EXPECT_EQ(section->type, test::kFenceGuid);
    EXPECT_EQ(section->pattern1, 0xFFFF);
    // A run that ends on a corner with a post of another fence kind adds no post there.
    house.fencePosts.back().fenceGuid = 999;
    r = builder->drawFence(1, 4, 3, 4, 5, picket);
    EXPECT_EQ(r.message, "2 sections of Picket for " + kSign + "90");
    // The run touches three corners, and (4,3) already has a post, so two are added to the four.
    EXPECT_EQ(house.fencePosts.size(), 6u);
    r = builder->drawFence(1, 4, 3, 4, 5, picket);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "the fence is there already");
    r = builder->drawFence(1, 4, 3, 5, 5, picket);
    EXPECT_EQ(r.message, "fences go along the grid or at 45 degrees");
    r = builder->drawFence(1, 0, 0, 3, 0, picket);
    EXPECT_TRUE(r.ok) << "a fence along the lot's border row: " << r.message;
}

TEST_F(BuilderTest, DeletingWallsSellsWhatHangsOnThem) {
    ASSERT_TRUE(builder->drawWall(1, 2, 4, 5, 4).ok);
    ASSERT_TRUE(builder->drawFence(1, 5, 4, 7, 4, catalog.fences[0]).ok);
    house.addWall(0, 1, 4, 2, 4, 3, 0);  // a roof wall
    vm::Object& picture = place(test::kBuilderPicture, 3.5f, 4.5f, 1, 6);  // facing -y: toward the wall
    picture.data[13] = 1;  // hangs by its side 0
    const int32_t start = funds();

    // The run covers the roof wall, the walls and the fence, and each delete call picks out its
    // own kind. A section gives back 36 of its 45, four fifths.
    BuildEditResult r = builder->deleteFences(1, 1, 4, 7, 4);
    EXPECT_EQ(r.message, "2 fence sections deleted for " + kSign + "72") << "walls stay";
    EXPECT_TRUE(house.fencePosts.empty()) << "no fence ends there any more";
    EXPECT_NE(house.findWallSegment(0, 2, 4, 3, 4), nullptr);

    // An object in use blocks the deletion before anything is sold; the same call goes through
    // once the count is back at 0.
    picture.data[vm::data::InUseCount] = 1;
    r = builder->deleteWalls(1, 1, 4, 5, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 27);
    EXPECT_EQ(r.message, "cannot delete the wall: an object on the wall is in use");
    picture.data[vm::data::InUseCount] = 0;

    r = builder->deleteWalls(1, 1, 4, 5, 4);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "3 wall sections deleted for " + kSign + "168, 1 attached objects sold for " + kSign + "90");
    // A sale is a negative cost: 168 for three walls at 56 of their 70 each, plus 90 for the
    // picture.
    EXPECT_EQ(r.cost, -258);
    EXPECT_EQ(funds(), start + 72 + 258);
    // Selling moves the object off the lot and keeps it in the VM, which is why this reference can
    // still be read and undo can put the same object back.
    EXPECT_LT(picture.x, 0) << "sold off the lot";
    EXPECT_NE(house.findWallSegment(0, 1, 4, 2, 4), nullptr) << "roof walls are never deleted";
    EXPECT_EQ(builder->deleteWalls(1, 1, 4, 5, 4).message, "no walls there");

    // The id is kept to check the tile index as well as the object's own position, since undo and
    // redo have to update both.
    const std::vector<int16_t> hung{picture.id};
    EXPECT_TRUE(vm.objectsOnTile({3, 4, 1}).empty());
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(picture.x, 3.5f) << "the picture back on its wall";
    EXPECT_EQ(funds(), start + 72);
    // The indexes follow the undo and the redo: the picture's tile, the walls' edges.
    EXPECT_EQ(vm.objectsOnTile({3, 4, 1}), hung);
    EXPECT_NE(house.findWallSegment(0, 3, 4, 2, 4), nullptr);
    ASSERT_TRUE(builder->redo());
    EXPECT_LT(picture.x, 0);
    EXPECT_EQ(funds(), start + 72 + 258);
    EXPECT_TRUE(vm.objectsOnTile({3, 4, 1}).empty());
    EXPECT_EQ(house.findWallSegment(0, 3, 4, 2, 4), nullptr);
}

TEST_F(BuilderTest, ATaviBesideTheWallStopsItsDeletion) {
    ASSERT_TRUE(builder->drawWall(1, 2, 4, 5, 4).ok);
    // Tile (4,4) lies along the last of the three sections, so the check has to look past the
    // first one.
    tavi(4.5f, 4.5f);
    const BuildEditResult r = builder->deleteWalls(1, 2, 4, 5, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 75);
    EXPECT_EQ(r.message, "cannot delete the wall: a Tavi is in the way");
    EXPECT_NE(house.findWallSegment(0, 4, 4, 5, 4), nullptr);
}

TEST_F(BuilderTest, RoomsOfWallsOnLevelledGround) {
    BuildEditResult r = builder->buildRoom(1, 5, 4, 2, 6);  // corners in any order
    EXPECT_TRUE(r.ok) << r.message;
    // The room is 3 by 2 tiles, so its outline is 2 * (3 + 2) = 10 sections at 70.
    EXPECT_EQ(r.message, "a room of 10 wall sections for " + kSign + "700");
    // A nonzero room number shows that the walk map was rebuilt with the new walls.
    EXPECT_NE(vm.walkMap->roomAt({3, 5, 1}), 0);
    r = builder->buildRoom(1, 2, 4, 5, 6);
    EXPECT_EQ(r.message, "the walls are there already");
    EXPECT_EQ(builder->undoCount(), 1u);
    r = builder->buildRoom(1, 5, 4, 7, 6);
    // Its outline is 8 sections, and the two along x = 5 already stand, which leaves 6 to pay for.
    EXPECT_EQ(r.message, "a room of 6 wall sections for " + kSign + "420") << "one side is shared";
    EXPECT_EQ(builder->buildRoom(1, 2, 2, 2, 6).message, "a room needs an area");

    // On sloped ground the inside is levelled, corners included.
    house.elevations[static_cast<size_t>(9 * 13 + 9)] = 0.3f;
    house.elevations[static_cast<size_t>(8 * 13 + 10)] = 0.2f;
    r = builder->buildRoom(1, 8, 8, 10, 10);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(house.elevation(0, 9, 9), 0.0f);
    EXPECT_EQ(house.elevation(0, 8, 10), 0.0f);
    r = builder->buildRoom(1, 8, 8, 10, 10);
    EXPECT_EQ(r.message, "the walls are there already");
}

TEST_F(BuilderTest, RoomRefusals) {
    setFunds(100);
    const LotArchitecture before = builder->snapshot();
    BuildEditResult r = builder->buildRoom(1, 2, 2, 4, 4);
    EXPECT_FALSE(r.ok);
    // Eight sections around 2 by 2 tiles at 70.
    EXPECT_EQ(r.message, "not enough money (" + kSign + "560)");
    EXPECT_EQ(builder->snapshot(), before);
    setFunds(5000);
    // A sofa whose two parts stand on both sides of the room's low-x side.
    vm::Object& sofa = place(test::kBuilderChair, 2.5f, 3.5f);
    // The lead word ties this part to the first. Neither tile is blocked by itself; the wall along
    // x = 2 would cut between the two parts.
    place(test::kBuilderChair, 1.5f, 3.5f).data[vm::data::MultiTileLead] = sofa.id;
    r = builder->buildRoom(1, 2, 2, 4, 4);
    EXPECT_EQ(r.message, "cannot build the room: an object is in the way");
    EXPECT_EQ(r.errorCode, 12);
    EXPECT_EQ(builder->snapshot(), before);
}

}  // namespace
}  // namespace qvt

namespace qvt {
namespace {

// Bit n of data word 13 lets an object hang by its side n, so 1 stands for side 0 and 2 for side
// 1. Facing turns those sides, so both the flag and the direction have to match the section.
TEST_F(BuilderTest, WhatHangsOnAWallSection) {
    ASSERT_TRUE(builder->drawWall(1, 2, 4, 5, 4).ok);
    // Facing -y from the tile above the wall: side 0 points at it; the wall-side flag says
    // whether it hangs there.
    vm::Object& flagged = place(test::kBuilderPicture, 2.5f, 4.5f, 1, 6);
    flagged.data[13] = 1;
    vm::Object& loose = place(test::kBuilderPicture, 3.5f, 4.5f, 1, 6);
    loose.data[13] = 2;  // hangs by side 1 only, which points along the wall
    // A window (a wall piece, type 9) facing away from the wall from below it: its side 2
    // points at the wall, which a wall piece uses whatever its flags; a chair there does not.
    vm::Object& window = place(test::kBuilderWindow, 4.5f, 3.5f, 1, 6);
    place(test::kBuilderChair, 3.5f, 3.5f, 1, 6);
    // The search covers tiles on both sides of the section but returns just what is attached to
    // it; the chair near the next section is left out although it faces the same way as the
    // window.
    EXPECT_EQ(builder->objectsOnWallSection(1, 2, 4, 3, 4), (std::vector<int16_t>{flagged.id}));
    EXPECT_TRUE(builder->objectsOnWallSection(1, 3, 4, 4, 4).empty()) << "side 1 does not face the wall";
    EXPECT_EQ(builder->objectsOnWallSection(1, 4, 4, 5, 4), (std::vector<int16_t>{window.id}));
    // The diagonal crosses the flagged picture's own tile, and the picture still does not count.
    EXPECT_TRUE(builder->objectsOnWallSection(1, 2, 4, 3, 5).empty()) << "nothing hangs on a diagonal";

    // A Tavi held by the hung object puts it in use.
    vm::Object& person = tavi(2.5f, 5.5f);
    // The link is the container word, not the position: the Tavi stands on tile (2,5), one away
    // from the picture.
    person.data[vm::data::Container] = flagged.id;
    bool inUse = false;
    // The in-use answer comes back through the optional last argument, which the calls above leave
    // out.
    builder->objectsOnWallSection(1, 2, 4, 3, 4, &inUse);
    EXPECT_TRUE(inUse);
}

}  // namespace
}  // namespace qvt
