// End to end on a user's copy of the demo's neighborhood N001: every edit of the
// neighborhood world, each read back as the neighborhood mode would open it; and the same
// edits failed by the file layer's fault seam at their first, middle and last write.
#include <gtest/gtest.h>

#include <functional>

#include "files/family_writer.h"
#include "files/neighborhood_loader.h"
#include "modes/hood_world/decoration_edits.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_bin.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/package_rewrite.h"
#include "modes/hood_world/terrain_config.h"
#include "platform/file_faults.h"
#include "res/dbpf_package.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kTownie = 9;  // a neighbor of no family, a friend of Ana's
constexpr uint32_t kTownieGuid = 0x0DE00190;

// A demo game and a user's copy of its neighborhood, made afresh for each object so that no edit
// carries over to another test. The members are initialized in the order they are declared, and
// the later paths are built from the earlier ones: game needs dir, data needs game and bin needs
// folder. Moving one above what it uses would read a path not yet made.
struct DemoHood {
    test::TempDir dir{"qvt-demo-hood"};
    fs::path game = dir / "game";
    fs::path data = demo::dataFolder(game);
    fs::path folder = dir / "user/Neighborhoods/N001";
    fs::path bin = lotCatalogPath(folder);
    TerrainConfig config;

    DemoHood() {
        // The game has to be written first, for both the copied neighborhood and the config are
        // taken from it.
        demo::writeDemoGame(game);
        test::copyFolder(demo::neighborhoodFolder(game), folder);
        config = loadTerrainConfig(game / "DVData/Sys");
        // Ties across the family, which a move to the bin cuts.
        Neighborhood hood = loadNeighborhoodPackage(folder, false);
        // A copy is changed here; the loaded neighborhood stays as it was, and the rewrite below
        // puts the copy into the package.
        PersonBlock ana = hood.taviDescription(demo::kTaviNeighborId)->person;
        ana.relationIds.push_back(kTownie);
        PersonBlock townie;
        townie.version = kSdscVersion;
        townie.neighborId = kTownie;
        townie.characterGuid = kTownieGuid;
        townie.relationIds = {demo::kTaviNeighborId};
        // The tie is stored in four places: an id in the list of each person and a relationship
        // record in each direction. The move to the bin must clear them all, and its note counts
        // 4.
        Relationship toTownie, fromTownie;
        toTownie.from = fromTownie.to = static_cast<int16_t>(demo::kTaviNeighborId);
        toTownie.to = fromTownie.from = kTownie;
        toTownie.values = fromTownie.values = {50, 10};
        // A relationship's instance holds the "from" id in its upper 16 bits and the "to" id in
        // the lower: from the townie, 9 << 16 is 0x90000, with the other id added below. Swapping
        // the two would name the opposite record. The ids are widened to 32 bits first to leave
        // room for the shift.
        rewriteNeighborhoodPackage(hood,
                                   {{{kSdscType, demo::kTaviNeighborId}, ana.serialize()},
                                    {{kSdscType, kTownie}, townie.serialize()},
                                    {{kSrelType, uint32_t{demo::kTaviNeighborId} << 16 | kTownie}, toTownie.serialize()},
                                    {{kSrelType, uint32_t{kTownie} << 16 | demo::kTaviNeighborId}, fromTownie.serialize()}},
                                   {});
        writeFamilyThumbnail(folder, demo::kFamilyId, {0x89, 'P', 'N', 'G'});
    }

    // The neighborhood as the mode opens it, with its tunables.
    std::unique_ptr<test::LoadedWorld> open() const {
        // Each call reads the folder anew. A world opened before an edit does not show it, so the
        // tests open another one afterwards. The tunables come from the game's config and are set
        // once the context exists.
        auto world = std::make_unique<test::LoadedWorld>(folder, demo::demoDecorFlags());
        setSiteTunables(world->context, config);
        return world;
    }
    fs::path templates() const { return data / "LotTemplates"; }
};

// No file of the folder is a temporary left behind, and every package opens.
void expectTidyAndReadable(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".saving"), std::string::npos) << entry.path();
        if (entry.path().extension() == ".package") {
            // Opening a package is the test here; the contents of its resources are not read.
            EXPECT_NO_THROW(DbpfPackage package(entry.path())) << entry.path();
        }
    }
}

// The demo's house is worth what its saved state says, in the tooltip's appraisal and when
// its family moves out; the empty lot beside it its size.
TEST(DemoHood, TheBuiltLotIsWorthItsHouseAndTheEmptyOneItsGround) {
    DemoHood d;
    // The neighborhood is read before the family moves out, so both appraisals see the lots as the
    // demo made them.
    const Neighborhood hood = loadNeighborhoodPackage(d.folder, false);
    const LotAppraisal house = appraiseLot(*hood.lot(demo::kLotId));
    EXPECT_TRUE(house.built);
    EXPECT_EQ(house.price, demo::kHouseValue);
    const LotAppraisal empty = appraiseLot(*hood.lot(demo::kEmptyLotId));
    EXPECT_FALSE(empty.built);
    EXPECT_GT(empty.price, 0);
    const EditResult out = moveOut(d.folder, demo::kLotId, d.game);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.amount, demo::kHouseValue);
}

// The blocks build on one another and must stay in this order: the new lot gets id 3 because 1 and
// 2 exist, the lot from the bin then gets 4, and the later blocks name lots 3 and 4 by number.
TEST(DemoHood, EveryEditOfTheNeighborhoodOnAUsersCopy) {
    DemoHood d;
    const test::FolderSnapshot gameBefore = test::snapshotFolder(d.game);

    {  // The rock stands where this lot would.
        const auto world = d.open();
        const test::FolderSnapshot before = test::snapshotFolder(d.folder);
        // With front 1 the road row is added on the far side: 3 by 3 tiles from (2, 4) become 3 by
        // 4, which is (20, 40) to (50, 80) in units. The rock at (35, 55) reaches 1.5 each way, so
        // it lies wholly inside.
        const EditResult refused =
            placeEmptyLot(d.folder, world->context, {3, 3}, 2, 4, 1, d.game, "Pedreira", 0, d.templates());
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message,
                  "cannot place the lot here: objects in the way (prop 0x0de00402 at (35.0, 55.0), bounds (33.5, 53.5)-"
                  "(36.5, 56.5), lot (20, 40)-(50, 80))");
        // A refused edit must leave the folder as it was; lock files are left out of the
        // comparison.
        EXPECT_EQ(test::withoutLockFiles(test::snapshotFolder(d.folder)), before);
    }

    {  // A new lot beside the road row, over the tree.
        const auto world = d.open();
        // The position given is the corner of the lot without its road. Front 3 puts the road row
        // on the near side, so y 8 becomes 7 and the footprint is x 13 to 16 and y 7 to 11.
        const EditResult placed =
            placeEmptyLot(d.folder, world->context, {3, 3}, 13, 8, 3, d.game, "Lote Novo", 0, d.templates());
        ASSERT_TRUE(placed.ok) << placed.message;
        EXPECT_EQ(placed.lotId, 3u);
        // The notes are compared whole and in order, so a change to a step's wording or place
        // shows up here. The two counts of 0 are expected: these steps find nothing left to
        // change.
        EXPECT_EQ(placed.notes, (std::vector<std::string>{
                                    "1 abutting roads on edge 0 flattened to 5.250000",
                                    "2 road segments round the lot smoothed",
                                    "8 roads laid on the flattened terrain",
                                    "1 trees and props removed from the lot",
                                    "0 terrain vertices flattened under the abutting roads",
                                    "0 terrain vertices smoothed under the lot",
                                    "empty lot 3 (3x4 with the road) placed at (13, 7), front 3",
                                    "lot 3 info: made facing edge 0, 4x3, turned to front 3",
                                    "lot 3 file N001_Lot3.package from LotTemplate40x30.package",
                                }));
        const auto after = d.open();
        const Lot* lot = after->hood.lot(3);
        ASSERT_NE(lot, nullptr);
        EXPECT_EQ(footprint(lot->info), (TileRect{13, 7, 16, 11}));
        EXPECT_EQ(lot->packagePath, d.folder / "Lots/N001_Lot3.package");
        EXPECT_TRUE(after->occupants.flora.empty());
        // The road was flattened to the height it already had, so the ground and the road beside
        // the lot read as before.
        EXPECT_FLOAT_EQ(after->terrain.vertexHeight(12, 7), demo::kGroundHeight);
        EXPECT_FLOAT_EQ(after->occupants.roads[12].corners[0].z, demo::kRoadHeight);
        DbpfPackage package(lot->packagePath);
        bool described = false;
        // The new lot's package must hold a lot description, not merely exist.
        for (const DbpfEntry& e : package.entries()) described = described || e.type == kLotDescriptionType;
        EXPECT_TRUE(described);
        // The flattening done on opening finds nothing to change, so the placement left the ground
        // as the next opening wants it. It runs on the loaded terrain and writes nothing to disk.
        EXPECT_EQ(after->terrain.flattenUnderLots(after->hood.lots, after->occupants), 0u);
    }

    {  // Lot 2 crosses to the south of the road row.
        // The world is opened again so that the new lot 3 is part of what the move is checked
        // against.
        const auto world = d.open();
        const EditResult moved = moveLot(d.folder, world->context, demo::kEmptyLotId, 9, 4, 1, d.game);
        ASSERT_TRUE(moved.ok) << moved.message;
        EXPECT_EQ(moved.notes.back(), "lot 2 moved to (9, 4), front 1");
        // The opened world is a temporary that lives to the end of this statement, long enough for
        // the footprint to be taken from it.
        EXPECT_EQ(footprint(d.open()->hood.lot(2)->info), (TileRect{9, 4, 12, 8}));
    }

    {  // Lot 1 goes to the bin with the family, and comes back.
        const EditResult stored = moveLotToBin(d.folder, demo::kLotId, d.bin, d.game);
        ASSERT_TRUE(stored.ok) << stored.message;
        EXPECT_EQ(stored.notes, (std::vector<std::string>{
                                    "family 1 \"Lima\" goes with the lot (4 relationships with other Tavis dropped)",
                                    "lot 1 moved to the bin as cx_00000001.package"}));
        const auto gone = d.open();
        EXPECT_EQ(gone->hood.lot(1), nullptr);
        EXPECT_EQ(gone->hood.family(1), nullptr);
        EXPECT_EQ(gone->hood.relationship(kTownie, demo::kTaviNeighborId), nullptr);
        // The townie stays in the neighborhood but no longer names the person who left; an id left
        // over would point to no one.
        EXPECT_EQ(gone->hood.taviDescription(kTownie)->person.relationIds, std::vector<uint32_t>{});

        const std::vector<BinLot> lots = readLotCatalog(d.bin);
        ASSERT_EQ(lots.size(), 1u);
        EXPECT_EQ(lots[0].familyName, "Lima");
        // The context was opened after the lot had left, so its old place reads as free. Unlike
        // the new lot above, the position given here already includes the road row: (2, 7) is also
        // what the note reports.
        const EditResult back = placeLotFromBin(d.folder, gone->context, lots[0], 2, 7, 3, d.game);
        ASSERT_TRUE(back.ok) << back.message;
        // The lot does not get its old id 1 back, although that is free; 4 follows the highest id
        // in use, 3.
        EXPECT_EQ(back.lotId, 4u);
        EXPECT_EQ(back.notes.back(), "lot 4 \"Casa Demo\" from the bin (cx_00000001.package) placed at (2, 7), front 3");
        const auto returned = d.open();
        ASSERT_NE(returned->hood.family(1), nullptr);
        // The family keeps its id 1, but its record must follow the lot to the new id 4.
        EXPECT_EQ(returned->hood.family(1)->record.lotId, 4u);
        EXPECT_EQ(familyOnLot(returned->hood, 4), 1u);
        // Placing a lot takes it out of the bin, so it cannot be placed a second time.
        EXPECT_TRUE(readLotCatalog(d.bin).empty());
    }

    {  // The family moves out and in again.
        // moveOut names the lot, while moveIn below names the family first and then the lot.
        const EditResult out = moveOut(d.folder, 4, d.game);
        ASSERT_TRUE(out.ok) << out.message;
        EXPECT_EQ(out.fundsBefore, 20000);
        EXPECT_EQ(out.fundsAfter, 20000 + out.amount);
        // A lot id of 0 marks a family that lives nowhere.
        EXPECT_EQ(d.open()->hood.family(1)->record.lotId, 0u);
        const EditResult in = moveIn(d.folder, 1, 4, d.game);
        ASSERT_TRUE(in.ok) << in.message;
        EXPECT_EQ(familyOnLot(d.open()->hood, 4), 1u);
    }

    {  // A tree planted, the rock taken away.
        const auto world = d.open();
        DecorProduct tree;
        tree.guid = demo::kTreeGuid;
        tree.name = "Ipê";
        tree.sort = "flora";
        tree.allowedInLot = tree.removeOnLotPlop = true;
        const EditResult planted =
            placeDecoration(d.folder, world->context, tree, test::placementAt(125, 125, demo::kGroundHeight, 2.5f), 90, d.game);
        ASSERT_TRUE(planted.ok) << planted.message;
        // The GUID appears in decimal here, 232784897 being 0x0DE00401, while the refusal to build
        // over the rock gave it in hex.
        EXPECT_EQ(planted.notes, std::vector<std::string>{"Ipê (232784897) placed at 125,125"});
        const EditResult removed = removeDecoration(d.folder, {}, false, 0, d.game);
        ASSERT_TRUE(removed.ok) << removed.message;
        const auto after = d.open();
        // One tree, not two: the demo's own was removed when lot 3 was placed over it.
        ASSERT_EQ(after->occupants.flora.size(), 1u);
        EXPECT_EQ(after->occupants.flora[0].placement.x, 125);
        EXPECT_TRUE(after->occupants.props.empty());
    }

    {  // The new lot bulldozed, and the story told.
        const EditResult bulldozed = bulldozeLot(d.folder, 3, d.game);
        ASSERT_TRUE(bulldozed.ok) << bulldozed.message;
        EXPECT_EQ(bulldozed.notes, (std::vector<std::string>{"lot 3 \"Lote Novo\" bulldozed",
                                                             "removed " + (d.folder / "Lots/N001_Lot3.package").string()}));
        const EditResult story = setNeighborhoodStory(d.folder, "Uma rua, duas casas.", d.game);
        ASSERT_TRUE(story.ok) << story.message;
        const Neighborhood hood = loadNeighborhoodPackage(d.folder, false);
        EXPECT_EQ(hood.lot(3), nullptr);
        EXPECT_EQ(hood.storyText, "Uma rua, duas casas.");
        // Setting the story's text leaves the neighborhood's name alone.
        EXPECT_EQ(hood.storyName, "Demo");
        EXPECT_TRUE(hood.notes.empty());
    }

    // The snapshot was taken before the first edit, so this covers the whole sequence: no edit may
    // change a file of the game.
    EXPECT_EQ(test::snapshotFolder(d.game), gameBefore);
    expectTidyAndReadable(d.dir / "user");
}

// The edit once, counting the file layer's operations; then on fresh copies failed at the
// first, the middle and the last of them. A failure once the edit's journal is in place is
// made good at once: the edit is then done.
void failEachWay(const std::function<EditResult(DemoHood&)>& edit,
                 const std::function<void(const DemoHood&)>& nothingLost) {
    uint64_t operations = 0;
    {
        DemoHood d;
        // Operation 0 matches none, so this run counts without failing. The demo is set up before
        // arming, which keeps its own writes out of the count.
        file_faults::arm(0, file_faults::Fault::fail);
        const EditResult done = edit(d);
        operations = file_faults::operations();
        // Disarmed before the checks, because a failed ASSERT leaves the function at once and
        // would let the fault reach later tests.
        file_faults::disarm();
        ASSERT_TRUE(done.ok) << done.message;
        ASSERT_GT(operations, 3u);
    }
    // For 10 operations these are 1, 5 and 10. The check above asks for more than 3, so the three
    // are distinct.
    for (const uint64_t n : {uint64_t{1}, (operations + 1) / 2, operations}) {
        SCOPED_TRACE("failed at operation " + std::to_string(n) + " of " + std::to_string(operations));
        DemoHood d;
        file_faults::arm(n, file_faults::Fault::fail);
        const EditResult failed = edit(d);
        file_faults::disarm();
        // Success is allowed, since a late failure may be made good; a failed edit has to say why.
        EXPECT_TRUE(failed.ok || !failed.message.empty());
        expectTidyAndReadable(d.dir / "user");
        const Neighborhood hood = loadNeighborhoodPackage(d.folder, false);
        // The first note is read only when the check fails, and then the list is not empty.
        EXPECT_TRUE(hood.notes.empty()) << hood.notes.front();
        nothingLost(d);
    }
}

TEST(DemoHood, AnEditFailedByTheFileLayerLosesNothing) {
    failEachWay(
        [](DemoHood& d) { return moveLotToBin(d.folder, demo::kLotId, d.bin, d.game); },
        [](const DemoHood& d) {
            // The lot and its family are in the neighborhood or in the bin, not in both.
            const Neighborhood hood = loadNeighborhoodPackage(d.folder, false);
            const std::vector<BinLot> lots = readLotCatalog(d.bin);
            // The lot counts as present only with both its record and its package file; a record
            // whose file is gone would be a lost lot.
            const bool inHood = hood.lot(demo::kLotId) && fs::exists(hood.lot(demo::kLotId)->packagePath);
            // Exactly one of the two must hold. Both true would be a doubled lot, both false a
            // lost one.
            EXPECT_NE(inHood, lots.size() == 1);
            // The size is tested first, so lots[0] is not touched when the bin is empty.
            EXPECT_NE(hood.family(demo::kFamilyId) != nullptr, lots.size() == 1 && lots[0].familyName == "Lima");
        });
    failEachWay(
        [](DemoHood& d) {
            // The world is opened inside the edit, so each run checks its site against its own
            // fresh copy.
            const auto world = d.open();
            return placeEmptyLot(d.folder, world->context, {3, 3}, 13, 8, 3, d.game, "Lote Novo", 0, d.templates());
        },
        [](const DemoHood& d) {
            const auto world = d.open();
            // Whether the new lot exists is left open, since the edit may have been completed or
            // dropped. What was there before must remain: both lots, the family on its lot and the
            // 20 road pieces.
            EXPECT_NE(world->hood.lot(demo::kLotId), nullptr);
            EXPECT_NE(world->hood.lot(demo::kEmptyLotId), nullptr);
            EXPECT_EQ(world->hood.family(demo::kFamilyId)->record.lotId, demo::kLotId);
            EXPECT_EQ(world->occupants.roads.size(), 20u);
        });
}

}  // namespace
}  // namespace qvt::hood
