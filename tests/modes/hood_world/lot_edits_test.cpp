/*
 * Places, moves and furnishes lots in a neighborhood folder and checks the notes, the stored
 * records and the lot's own package. An edit takes a context from a LoadedWorld, which is a
 * picture of the folder at load time, so the tests load a new one to see the result. The record in
 * the neighborhood package and the file under Lots have to agree on id, size and name. Refused
 * edits are checked against a snapshot of the folder.
 */
#include "modes/hood_world/lot_edits.h"

#include <gtest/gtest.h>

#include "files/neighborhood_loader.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_catalog.h"
#include "res/dbpf_package.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"
#include "tests/support/folder_snapshot.h"
#include "vm/state/saved_state.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;
using testing::decorFlags;
using testing::HoodFolder;
using testing::kGround;

// Covers the whole placing path: the rules, the roads and terrain round the lot, the lot's record
// and the package made from a template.
TEST(LotEdits, AnEmptyLotBesideTheRoadGetsItsGroundRoadsAndPackage) {
    HoodFolder f;
    const test::LoadedWorld world(f.folder, decorFlags());
    // The size asked for leaves out the road row. 3 by 3 at (9, 8) gains the row at y = 7 and so
    // stands as 3 by 4 at (9, 7).
    const EditResult placed = placeEmptyLot(f.folder, world.context, {3, 3}, 9, 8, 3, f.game, "Nova", 0, f.templates);
    ASSERT_TRUE(placed.ok) << placed.message;
    EXPECT_EQ(placed.lotId, 2u);
    // The whole list is compared, so the order of the notes is fixed too: roads, props, terrain,
    // the record and last the file.
    EXPECT_EQ(placed.notes, (std::vector<std::string>{
                                "1 abutting roads on edge 0 flattened to 5.250000",
                                "1 abutting roads on edge 2 flattened to 5.250000",
                                "3 road segments round the lot smoothed",
                                "16 roads laid on the flattened terrain",
                                "1 trees and props removed from the lot",
                                "0 terrain vertices flattened under the abutting roads",
                                "0 terrain vertices smoothed under the lot",
                                "empty lot 2 (3x4 with the road) placed at (9, 7), front 3",
                                "lot 2 info: made facing edge 0, 4x3, turned to front 3",
                                "lot 2 file N001_Lot2.package from LotTemplate40x30.package",
                            }));

    const test::LoadedWorld after(f.folder, decorFlags());
    const Lot* lot = after.hood.lot(2);
    ASSERT_NE(lot, nullptr);
    // Read back from disk. The record is made facing its own edge 0 and then turned to front 3, so
    // orientation and facing differ.
    EXPECT_EQ(lot->info.name, "Nova");
    EXPECT_EQ(lot->info.version, 13);
    EXPECT_EQ(lot->info.baseVersion, 7);
    EXPECT_EQ(lot->info.orientation, 0);
    EXPECT_EQ(lot->info.facing, 3);
    EXPECT_EQ(lot->info.roadEdges, 0x1);  // its front, edge 0 of its own
    EXPECT_FLOAT_EQ(lot->info.floatValue, kGround);
    EXPECT_EQ(lot->info.texture, kNewLotTexture);
    // The record is 4 wide and 3 deep in its own frame; turned to front 3 it covers 12 - 9 = 3 by
    // 11 - 7 = 4 tiles.
    EXPECT_EQ(footprint(lot->info), (TileRect{9, 7, 12, 11}));
    EXPECT_EQ(lot->packagePath, f.folder / "Lots/N001_Lot2.package");
    // The tree on the lot's ground is gone and the prop that stood elsewhere remains.
    EXPECT_TRUE(after.occupants.flora.empty());
    EXPECT_EQ(after.occupants.props.size(), 1u);
    // Turned to face edge 0, it still stands where it was placed with its road on its front.
    EXPECT_TRUE(checkLotMove(after.context, lot->info, 2, 9, 7, 3).fits);

    // The package began as a copy of a template, so the values belonging to this lot must have
    // been written into it.
    DbpfPackage package(lot->packagePath);
    const LotObjects state = readLotObjectStates(package);
    const std::vector<uint8_t> simi = state.simulatorStateBytes();
    EXPECT_EQ(loadU32(simi.data() + 20), 2u);  // the lot id
    EXPECT_EQ(simi[82], 0);                    // its kind
    EXPECT_EQ(state.lotValue, 4800u);           // its worth: 3 by 3 cells without the road row
    // Without this flag a package with no description at all would pass, since the checks in the
    // loop would never run.
    bool described = false;
    for (const DbpfEntry& e : package.entries()) {
        if (e.type != kLotDescriptionType) continue;
        described = true;
        const LotInfo description = readCatalogLotInfo(package.read(e));
        // The same 4 and name as in the neighborhood record: the package describes the lot in its
        // own frame, not as it lies on the map.
        EXPECT_EQ(description.width, 4u);
        EXPECT_EQ(description.name, "Nova");
    }
    EXPECT_TRUE(described);
}

TEST(LotEdits, PlacingAndMovingAreRefusedWithTheRulesReason) {
    HoodFolder f;
    const test::LoadedWorld world(f.folder, decorFlags());
    // Taken of the whole temporary tree, so a write to the neighborhood, the templates or the
    // game's data would show.
    const test::FolderSnapshot before = test::snapshotFolder(f.dir.path());
    const EditResult rock = placeEmptyLot(f.folder, world.context, {3, 3}, 12, 8, 3, f.game, "x", 0, f.templates);
    EXPECT_FALSE(rock.ok);
    // The first 55 characters end inside the prop's number, so the rest of that number is not
    // pinned down.
    EXPECT_EQ(rock.message.substr(0, 55), "cannot place the lot here: objects in the way (prop 0x0");
    EXPECT_EQ(moveLot(f.folder, world.context, 9, 2, 7, 3, f.game).message, "no lot 9");
    // The move has its own wording for the same kind of refusal.
    EXPECT_EQ(moveLot(f.folder, world.context, 1, 2, 12, 3, f.game).message, "cannot move the lot here: no road");
    EXPECT_EQ(placeEmptyLot(f.dir / "Dovemere/x", world.context, {3, 3}, 9, 8, 3, f.game, "x", 0, f.templates).message,
              "refusing to write into the game's data (" + (f.dir / "Dovemere/x").string() + ")");
    // Lock files are left out, since a refused edit may still have taken a lock.
    EXPECT_EQ(test::withoutLockFiles(test::snapshotFolder(f.dir.path())), before);
}

TEST(LotEdits, ALotMovesWithItsRoadEdgesAndItsGround) {
    HoodFolder f;
    {
        // Its ground elsewhere, in a record too old to keep one: the move sets both.
        Neighborhood hood = loadNeighborhoodPackage(f.folder, false);
        LotInfo old = hood.lot(1)->info;
        old.baseVersion = 6;
        // Written before the world is loaded, so the context sees the old record too.
        rewriteNeighborhoodPackage(hood, {{{kLotInfoType, 1}, old.serialize()}}, {});
    }
    const test::LoadedWorld world(f.folder, decorFlags());
    const EditResult moved = moveLot(f.folder, world.context, 1, 9, 7, 3, f.game);
    ASSERT_TRUE(moved.ok) << moved.message;
    EXPECT_EQ(moved.lotId, 1u);
    EXPECT_EQ(moved.notes.back(), "lot 1 moved to (9, 7), front 3");
    const test::LoadedWorld after(f.folder);
    // A move keeps the size: 3 by 3 tiles, now with its corner at (9, 7).
    EXPECT_EQ(footprint(after.hood.lot(1)->info), (TileRect{9, 7, 12, 10}));
    EXPECT_EQ(after.hood.lot(1)->info.baseVersion, 7);
    EXPECT_EQ(after.hood.lot(1)->info.floatValue, kGround);
    EXPECT_TRUE(after.occupants.flora.empty());  // the tree in its way, removed on the plop
    // The lot keeps its id when it moves, so the family's link stays valid without being
    // rewritten.
    EXPECT_EQ(after.hood.family(1)->record.lotId, 1u);
}

TEST(LotEdits, ATemplateOfTheLotsOwnSizeOrNone) {
    HoodFolder f;
    const test::FolderSnapshot before = test::snapshotFolder(f.folder);
    // Lot 1 already has its file, so this succeeds without doing anything: no notes and no change
    // on disk.
    const EditResult has = placeLotFromTemplate(f.folder, 1, f.templates, f.game);
    EXPECT_TRUE(has.ok);
    EXPECT_TRUE(has.notes.empty());
    EXPECT_EQ(test::withoutLockFiles(test::snapshotFolder(f.folder)), before);
    EXPECT_EQ(placeLotFromTemplate(f.folder, 4, f.templates, f.game).message, "no lot 4");

    // Lot 1 without its file and with a hill in its ground: its own size, unturned.
    fs::remove(f.folder / "Lots/N001_Lot1.package");
    Neighborhood hood = loadNeighborhoodPackage(f.folder, false);
    LotInfo hill = hood.lot(1)->info;
    // Heights are stored as the raw bits of a float, so the 1.0 has to be converted before it goes
    // in.
    hill.heights[5] = test::floatBits(1.0f);
    rewriteNeighborhoodPackage(hood, {{{kLotInfoType, 1}, hill.serialize()}}, {});
    // Lot 1 is 3 by 3 cells and needs LotTemplate30x30.package, which the fixture does not have
    // until it is written below.
    EXPECT_EQ(placeLotFromTemplate(f.folder, 1, f.templates, f.game).message,
              "no lot template for lot 1 (3x3, front 3) in " + f.templates.string());
    test::writePackage(f.templates / "LotTemplate30x30.package", test::lotTemplateResources(30, 30));
    const EditResult made = placeLotFromTemplate(f.folder, 1, f.templates, f.game);
    ASSERT_TRUE(made.ok) << made.message;
    EXPECT_EQ(made.notes, (std::vector<std::string>{
                              "lot 1: its road strip faces no road; LotTemplate30x30.package unturned",
                              "lot 1 file N001_Lot1.package from LotTemplate30x30.package"}));
    // Only the file is made. The record, the hill included, stays as it was.
    EXPECT_EQ(loadNeighborhoodPackage(f.folder, false).lot(1)->info, hill);
}

TEST(LotEdits, NewIdsPassOverLotFilesLeftBehind) {
    HoodFolder f;
    const Neighborhood hood = loadNeighborhoodPackage(f.folder, false);
    EXPECT_EQ(newLotId(hood, f.folder), 2u);
    // Lot 2 has no record, but its file is there. Reusing the id would make the new lot's package
    // collide with it, so 3 is next.
    f.dir.write("user/Neighborhoods/N001/Lots/N001_Lot2.package", "stray");
    EXPECT_EQ(newLotId(hood, f.folder), 3u);
    // Without lots and without a folder, ids start at 1.
    EXPECT_EQ(newLotId(Neighborhood{}, f.dir / "none"), 1u);

    LotInfo info = test::sampleLotInfo(9, 5);
    // Out-of-range input is brought into range: y -3 becomes 0, and the turns 6 and 5 wrap at 4 to
    // 2 and 1. The base version rises from 5 to 7, since an older record has no room for the
    // ground height.
    const LotInfo placed = makeLotInfo(info, 4, 7, -3, 6, 2.5f, 5);
    EXPECT_EQ(placed.version, 13);
    EXPECT_EQ(placed.baseVersion, 7);
    EXPECT_EQ(placed.lotId, 4u);
    EXPECT_EQ(placed.x, 7u);
    EXPECT_EQ(placed.y, 0u);
    EXPECT_EQ(placed.orientation, 2);
    EXPECT_EQ(placed.facing, 1);
    EXPECT_EQ(placed.floatValue, 2.5f);
    EXPECT_EQ(readLotInfo(placed.serialize()).floatValue, 2.5f);  // the ground height is kept
    // The base version is only ever raised: 8 is already above 7 and stays.
    EXPECT_EQ(makeLotInfo(test::sampleLotInfo(9, 8), 4, 0, 0, 0, 0, 0).baseVersion, 8);
}

}  // namespace
}  // namespace qvt::hood
