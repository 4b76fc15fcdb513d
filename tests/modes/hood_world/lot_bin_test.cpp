/*
 * Moves a lot and its family out of a neighborhood folder into the bin and back, and checks the
 * result on disk. Control runs moveLotToBin, then readLotCatalog, whose BinLot is handed to
 * placeLotFromBin or, for the family alone, to bringFamilyBack. The edits work on packages, so the
 * tests reload the neighborhood after them instead of trusting a Neighborhood read earlier. Each
 * test builds its own HoodFolder, because a moved lot is gone from it for the rest of the test.
 */
#include "modes/hood_world/lot_bin.h"

#include <gtest/gtest.h>

#include "files/neighborhood_loader.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/package_rewrite.h"
#include "res/dbpf_package.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;
using testing::decorFlags;
using testing::HoodFolder;

// Drops the group and keeps type and instance, so a check needs no group; entries that differ only
// in group fall into one key.
std::set<TypeInstance> keysOf(const fs::path& package) {
    std::set<TypeInstance> keys;
    DbpfPackage p(package);
    for (const DbpfEntry& e : p.entries()) keys.insert({e.type, e.instance});
    return keys;
}

TEST(LotBin, ALotGoesToTheBinWithItsFamilyAndComesBack) {
    HoodFolder f;
    const EditResult stored = moveLotToBin(f.folder, 1, f.bin, f.game);
    ASSERT_TRUE(stored.ok) << stored.message;
    EXPECT_EQ(stored.notes, (std::vector<std::string>{
                                "family 1 \"Lima\" goes with the lot (2 relationships with other Tavis dropped)",
                                "lot 1 moved to the bin as cx_00000001.package"}));
    const Neighborhood left = loadNeighborhoodPackage(f.folder, false);
    // Lot and family both leave the neighborhood package, otherwise the family would point at a
    // lot that is no longer there.
    EXPECT_EQ(left.lot(1), nullptr);
    EXPECT_EQ(left.family(1), nullptr);
    EXPECT_NE(left.relationship(1, 2), nullptr);  // inside the family: kept
    EXPECT_NE(left.relationship(2, 1), nullptr);
    // Each direction is a record of its own, so the tie between 1 and 3 accounts for the 2 in the
    // note.
    EXPECT_EQ(left.relationship(1, 3), nullptr);
    EXPECT_EQ(left.relationship(3, 1), nullptr);
    // The id lists in the descriptions must follow the dropped records: 1 still lists 2, and 3
    // lists nobody.
    EXPECT_EQ(left.taviDescription(1)->person.relationIds, std::vector<uint32_t>{2});
    EXPECT_TRUE(left.taviDescription(3)->person.relationIds.empty());
    EXPECT_FALSE(fs::exists(f.folder / "Lots/N001_Lot1.package"));
    EXPECT_FALSE(keysOf(f.folder / "Thumbnails/N001_FamilyThumbnails.package").count({kThumbnailType, 1}));
    const std::set<TypeInstance> bin = keysOf(f.bin / "cx_00000001.package");
    // The description sits under instance 0, while the family, its name and its thumbnail keep the
    // family number 1, which is how they are found again on the way back.
    for (const TypeInstance& key : {TypeInstance{kLotDescriptionType, 0}, {kFamiType, 1}, {type::STR, 1}, {kThumbnailType, 1}})
        EXPECT_TRUE(bin.count(key)) << key.first;

    const std::vector<BinLot> lots = readLotCatalog(f.bin);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].familyName, "Lima");
    EXPECT_EQ(lots[0].price, 2100);

    // Loaded only now, so the context given to the placement no longer has lot 1 in it.
    const test::LoadedWorld world(f.folder, decorFlags());
    const EditResult back = placeLotFromBin(f.folder, world.context, lots[0], 2, 7, 3, f.game);
    ASSERT_TRUE(back.ok) << back.message;
    // Lot 1 and its file are gone at this point, so the id is free and the lot gets it back.
    EXPECT_EQ(back.lotId, 1u);
    // Read from the end, so any notes ahead of these two do not matter.
    EXPECT_EQ(back.notes.at(back.notes.size() - 2), "family 1 \"Lima\" came back with the lot");
    EXPECT_EQ(back.notes.back(), "lot 1 \"Casa\" from the bin (cx_00000001.package) placed at (2, 7), front 3");
    EXPECT_FALSE(fs::exists(f.bin / "cx_00000001.package"));
    const Neighborhood again = loadNeighborhoodPackage(f.folder, false);
    ASSERT_NE(again.lot(1), nullptr);
    EXPECT_EQ(again.family(1)->record.lotId, 1u);
    EXPECT_EQ(again.family(1)->name, "Lima");
    EXPECT_EQ(again.lot(1)->packagePath, f.folder / "Lots/N001_Lot1.package");
    // The family record belongs to the neighborhood package again and must not stay behind in the
    // lot's own package.
    EXPECT_FALSE(keysOf(again.lot(1)->packagePath).count({kFamiType, 1}));
    EXPECT_TRUE(keysOf(f.folder / "Thumbnails/N001_FamilyThumbnails.package").count({kThumbnailType, 1}));
    EXPECT_EQ(appraiseLot(*again.lot(1)).price, 2100);
}

TEST(LotBin, AFamilyWhoseIdIsTakenComesBackRenumbered) {
    HoodFolder f;
    ASSERT_TRUE(moveLotToBin(f.folder, 1, f.bin, f.game).ok);
    // Another family takes number 1 while the Limas are in the bin. The neighborhood is read again
    // after the rewrite, since bringFamilyBack works from the object it is given and must see that
    // 1 is taken.
    Neighborhood hood = loadNeighborhoodPackage(f.folder, false);
    FamilyRecord other;
    other.familyNumber = 1;
    other.members = {0x999};
    rewriteNeighborhoodPackage(hood, {{{kFamiType, 1}, other.serialize()}}, {});
    hood = loadNeighborhoodPackage(f.folder, false);
    const std::vector<BinLot> lots = readLotCatalog(f.bin);
    EXPECT_EQ(bringFamilyBack(hood, lots.at(0), 1), "family 3 \"Lima\" came back with the lot");
    const Neighborhood back = loadNeighborhoodPackage(f.folder, false);
    ASSERT_NE(back.family(3), nullptr);
    EXPECT_EQ(back.family(3)->record.lotId, 1u);
    // The new number has to reach the record itself and the members' person data, not just the key
    // it is stored under.
    EXPECT_EQ(back.family(3)->record.familyNumber, 3u);
    EXPECT_EQ(back.family(1)->record.members, std::vector<uint32_t>{0x999});
    EXPECT_EQ(back.family(3)->memberIds, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(back.taviDescription(1)->person.personData[kPersonFamilyId], 3);

    // Only this copy's id changes, so the bin package has no record under 77 and the answer is a
    // message instead of a family.
    BinLot none = lots.at(0);
    none.familyId = 77;
    EXPECT_EQ(bringFamilyBack(hood, none, 1), "the bin lot's family record is missing");
}

TEST(LotBin, BinNumbersPassEveryStoredNameAndOnlyBuiltLotsGo) {
    HoodFolder f;
    f.dir.write("user/LotCatalog/cx_00000005.package", "unreadable, but its name is taken");
    const EditResult stored = moveLotToBin(f.folder, 1, f.bin, f.game);
    ASSERT_TRUE(stored.ok) << stored.message;
    // The number comes from the file names, not from what can be opened: 5 is taken, so the next
    // is 6.
    EXPECT_EQ(stored.notes.back(), "lot 1 moved to the bin as cx_00000006.package");
    EXPECT_EQ(moveLotToBin(f.folder, 1, f.bin, f.game).message, "no lot 1");

    // A second folder, because lot 1 has already left the first one.
    HoodFolder g;
    EXPECT_EQ(moveLotToBin(g.folder, 1, {}, g.game).message, "no Lots & Houses bin for this neighborhood");
    EXPECT_EQ(moveLotToBin(g.folder, 1, g.game / "bin", g.game).message,
              "refusing to write into the game's data (" + (g.game / "bin").string() + ")");
    // A lot without its package file counts as empty and cannot go to the bin.
    fs::remove(g.folder / "Lots/N001_Lot1.package");
    EXPECT_EQ(moveLotToBin(g.folder, 1, g.bin, g.game).message, "empty lot");
    // The refusals come before anything is created, so the bin folder still does not exist.
    EXPECT_FALSE(fs::exists(g.bin));
}

}  // namespace
}  // namespace qvt::hood
