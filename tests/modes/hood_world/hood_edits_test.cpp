/*
 * Runs the family and lot edits on a neighborhood folder built anew in a temporary directory and
 * checks both the result an edit returns and the package it leaves on disk. Appraisal comes first,
 * because its price is what a move-out refunds, what a family must afford to move in, and what the
 * VM is given through its services. The edit calls take the folder's path and not a loaded
 * neighborhood, so a test that needs unusual data rewrites the package before it calls the edit.
 * The tests share no state, but steps inside one build on each other: a lot must be moved out of
 * before it can be bulldozed or moved into again.
 */
#include "modes/hood_world/hood_edits.h"

#include <gtest/gtest.h>

#include <limits>

#include "files/neighborhood_loader.h"
#include "files/neighborhood_writer.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"
#include "res/byte_writer.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"
#include "tests/support/folder_snapshot.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;
using testing::HoodFolder;

// Reads the package from disk at each call. A neighborhood loaded before an edit does not follow
// it, so tests load again to see what was written.
Neighborhood load(const HoodFolder& f) { return loadNeighborhoodPackage(f.folder, false); }

// Takes one lot through the sources of a price: its saved state with furnishings, the same without
// them once evicted, then its size when there is no package or none that can be read. Furnishings
// are the 200 between 2100 and 1900.
TEST(HoodEdits, ALotIsWorthItsSavedStateOrItsSize) {
    HoodFolder f;
    const Neighborhood hood = load(f);
    const LotAppraisal built = appraiseLot(*hood.lot(1));
    EXPECT_TRUE(built.fromLotFile);
    EXPECT_TRUE(built.built);
    EXPECT_TRUE(built.priceApplies);
    EXPECT_EQ(built.price, 1000 + 300 + 600 + 200);
    EXPECT_EQ(built.extraValue, 750);

    Lot evicted = *hood.lot(1);
    evicted.info.word1 |= kLotFlagEvicted;  // the furnishings went with the family
    EXPECT_EQ(appraiseLot(evicted).price, 1900);

    // Copied from the evicted lot, so its flag is still set; without a package the price comes
    // from the size alone and the flag takes nothing more off.
    Lot empty = evicted;
    empty.packagePath.clear();
    empty.info.width = 4;
    empty.info.depth = 3;
    empty.info.roadEdges = 0x8;  // a road row along y: one depth row less
    const LotAppraisal bySize = appraiseLot(empty);
    EXPECT_FALSE(bySize.fromLotFile);
    EXPECT_FALSE(bySize.built);
    EXPECT_TRUE(bySize.priceApplies);
    EXPECT_EQ(bySize.price, 4200);  // floor(40 x 6.5 x 20 / 100) x 100 - 1000

    // A package that exists but cannot be parsed is priced like a missing one instead of failing
    // the appraisal: 30 x 6.5 x 20 / 100 is 39, times 100 less 1000 gives 2900.
    Lot broken = *hood.lot(1);
    broken.packagePath = f.dir.write("broken.package", "not a package");
    EXPECT_EQ(appraiseLot(broken).price, 2900);  // by size: 30 by 20 without the road row
}

TEST(HoodEdits, WhoLivesWhereAndWhoMayMoveIn) {
    HoodFolder f;
    Neighborhood hood = load(f);
    EXPECT_EQ(familyOnLot(hood, 1), 1u);
    EXPECT_EQ(familyOnLot(hood, 0), 0u);
    ASSERT_EQ(familiesInBin(hood).size(), 1u);
    EXPECT_EQ(familiesInBin(hood)[0]->id, 2u);
    // A family with this high id is not listed in the bin, so the count stays at one. The
    // reference holds only while no further family is added to the vector.
    Family& high = hood.families.emplace_back(hood.families[1]);
    high.id = 32729;
    EXPECT_EQ(familiesInBin(hood).size(), 1u);

    // Only the id and the path change, which gives a vacant second lot beside the occupied one for
    // the cases below.
    Lot& second = hood.lots.emplace_back(*hood.lot(1));
    second.id = 2;
    second.packagePath.clear();  // priced by size: 2900
    struct Case {
        uint32_t family, lot;
        uint8_t kind;
        uint32_t funds;
        int status;
    };
    // Funds of 500 fail against the price of 2900 for kind 0, yet pass for kind 2, where no price
    // applies. The top bit of the kind is ignored: 0x80 answers as 0 and 0x81 as 1.
    const Case cases[] = {
        {2, 9, 0, 5000, kNoSuchLot},      {0, 2, 0, 5000, kNoSuchFamily}, {7, 2, 0, 5000, kNoSuchFamily},
        {2, 2, 1, 5000, kCommunityLot},   {2, 1, 0, 5000, kOccupied},     {2, 2, 0, 500, kCannotAfford},
        {2, 2, 2, 500, kMoveInOk},        {2, 2, 0x80, 5000, kMoveInOk},  {2, 2, 0x81, 5000, kCommunityLot},
    };
    // Kind and funds are always set on lot 2 and family 2, whichever pair the row asks about; the
    // row for lot 1 therefore tests that lot as the fixture built it.
    for (const Case& c : cases) {
        hood.lot(2)->info.kind = c.kind;
        hood.family(2)->record.funds = c.funds;
        EXPECT_EQ(canMoveIn(hood, c.family, c.lot), c.status) << c.family << " " << c.lot << " " << int(c.kind);
    }
    // The last row left kind 0x81, which would answer community lot before the members were looked
    // at. Funds stay at 5000, enough for the price, so the missing members are the one reason
    // left.
    hood.lot(2)->info.kind = 0;
    hood.family(2)->record.members.clear();
    hood.family(2)->memberIds.clear();
    EXPECT_EQ(canMoveIn(hood, 2, 2), kNoMembers);
    EXPECT_EQ(moveInStatusName(kCannotAfford), "cannot afford");
    EXPECT_EQ(moveInStatusName(4), "?");
}

// A round trip of one family. Leaving pays 2100 at once (20000 to 22100), while returning leaves
// the funds alone and only sets the moving-in flag, since the price is charged when the lot loads.
TEST(HoodEdits, MovingOutRefundsTheLotAndFlagsItEvicted) {
    HoodFolder f;
    const EditResult out = moveOut(f.folder, 1, f.game);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.amount, 2100);
    EXPECT_EQ(out.fundsBefore, 20000);
    EXPECT_EQ(out.fundsAfter, 22100);
    EXPECT_EQ(out.notes, (std::vector<std::string>{
                             "family 1 \"Lima\" moved out of lot 1 with 2100: funds 20000 -> 22100; the lot is flagged "
                             "evicted"}));
    Neighborhood hood = load(f);
    EXPECT_EQ(hood.family(1)->record.lotId, 0u);
    EXPECT_TRUE(hood.lot(1)->info.word1 & kLotFlagEvicted);
    EXPECT_EQ(moveOut(f.folder, 1, f.game).message, "nobody lives on lot 1");
    EXPECT_EQ(moveOut(f.folder, 5, f.game).message, "no lot 5");

    const EditResult in = moveIn(f.folder, 1, 1, f.game);
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(in.amount, 1900);  // evicted: without its furnishings
    EXPECT_EQ(in.fundsBefore, 22100);
    EXPECT_EQ(in.fundsAfter, 22100);
    EXPECT_EQ(in.notes.at(0), "family 1 \"Lima\" moved into lot 1 (the price, 1900, is charged when the lot loads)");
    hood = load(f);
    EXPECT_EQ(hood.family(1)->record.lotId, 1u);
    EXPECT_TRUE(hood.family(1)->record.word6 & kFamilyFlagMovingIn);
    // Family 2 has 500, too little for this lot as well, so the answer shows that occupancy is
    // tested before funds.
    EXPECT_EQ(moveIn(f.folder, 2, 1, f.game).message, "cannot move in: occupied");
}

// The flag a move-in sets is the one the lot's save clears, so the lot charges once.
TEST(HoodEdits, TheLotsFirstSaveEndsTheMoveIn) {
    HoodFolder f;
    ASSERT_TRUE(moveOut(f.folder, 1, f.game).ok);
    ASSERT_TRUE(moveIn(f.folder, 1, 1, f.game).ok);
    const Neighborhood moved = load(f);
    ASSERT_TRUE(moved.family(1)->record.word6 & kFamilyFlagMovingIn);

    // Stands in for a play session on lot 1: every family is carried over as saved, with the
    // moving-in flag still set, so that clearing it can only be the writer's doing.
    NeighborhoodState played;
    played.lotFamily = 1;
    played.lotId = 1;
    for (const Family& family : moved.families)
        played.families[static_cast<int16_t>(family.id)] = {static_cast<int32_t>(family.record.funds),
                                                            static_cast<int16_t>(family.record.lotId),
                                                            family.record.word6, family.record.word5, family.name, {}};
    // Only this field carries the charge; the entry in played.families keeps 22100. The saved
    // 20200 shows that the lot family's funds are taken from here.
    played.lotFamilyFunds = played.families[1].funds - 1900;  // charged as the lot loaded
    const fs::path saved = f.dir / "saved.package";
    // Written to a separate file, so the package that was loaded stays as the source.
    writeNeighborhood(played, moved, moved.packagePath, saved);
    const Neighborhood after = loadNeighborhoodPackage(saved, false);
    EXPECT_FALSE(after.family(1)->record.word6 & kFamilyFlagMovingIn);
    // Compares the whole word, so a save that dropped another flag along with this one would fail.
    EXPECT_EQ(after.family(1)->record.word6, moved.family(1)->record.word6 & ~kFamilyFlagMovingIn);
    EXPECT_EQ(after.family(1)->record.funds, moved.family(1)->record.funds - 1900);
    EXPECT_EQ(after.family(1)->record.lotId, 1u);
}

TEST(HoodEdits, FundsNearTheTopSaturateAndCommunityKindsRefundNothing) {
    HoodFolder f;
    Neighborhood hood = load(f);
    FamilyRecord rich = hood.family(1)->record;
    // 100 below the limit, so the refund of 2100 would pass it by 2000; the funds must stop at the
    // limit and not wrap to a negative amount.
    rich.funds = std::numeric_limits<int32_t>::max() - 100;
    // The second argument replaces resources by type and instance, the third removes them. It must
    // run before the edit, which reads the package from the folder.
    rewriteNeighborhoodPackage(hood, {{{kFamiType, 1}, rich.serialize()}}, {});
    const EditResult out = moveOut(f.folder, 1, f.game);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.fundsAfter, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(load(f).family(1)->record.funds, static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));

    HoodFolder kind;
    hood = load(kind);
    LotInfo community = hood.lot(1)->info;
    // No price applies to this kind, so the family leaves with nothing, but the move-out itself
    // still succeeds.
    community.kind = 3;
    rewriteNeighborhoodPackage(hood, {{{kLotInfoType, 1}, community.serialize()}}, {});
    const EditResult none = moveOut(kind.folder, 1, kind.game);
    ASSERT_TRUE(none.ok) << none.message;
    EXPECT_EQ(none.amount, 0);
    EXPECT_EQ(none.fundsAfter, 20000);
}

TEST(HoodEdits, BulldozingNeedsAnEmptyLotAndKeepsTheGamesFiles) {
    HoodFolder f;
    EXPECT_EQ(bulldozeLot(f.folder, 1, f.game).message,
              "the Lima family lives on lot 1: move it to the Family Bin first");
    ASSERT_TRUE(moveOut(f.folder, 1, f.game).ok);
    const fs::path lotFile = f.folder / "Lots/N001_Lot1.package";
    const EditResult done = bulldozeLot(f.folder, 1, f.game);
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(done.notes, (std::vector<std::string>{"lot 1 \"Casa\" bulldozed", "removed " + lotFile.string()}));
    EXPECT_FALSE(fs::exists(lotFile));
    EXPECT_EQ(load(f).lot(1), nullptr);
    EXPECT_EQ(bulldozeLot(f.folder, 1, f.game).message, "no lot 1");

    // A neighborhood in the game's folder is refused, and nothing of it changes.
    HoodFolder g;
    // Emptied first, so that the resident family cannot be the reason for the refusal below.
    ASSERT_TRUE(moveOut(g.folder, 1, g.game).ok);
    const test::FolderSnapshot before = test::snapshotFolder(g.folder);
    // Passing the neighborhood's parent as the game's folder puts the package inside the game's
    // data.
    EXPECT_EQ(bulldozeLot(g.folder, 1, g.folder.parent_path()).message,
              "refusing to write into the game's data (" + g.package().string() + ")");
    // Compares the whole folder, which also catches a lot file removed before the refusal.
    EXPECT_EQ(test::snapshotFolder(g.folder), before);
}

TEST(HoodEdits, TheStoryIsEachLanguagesSecondText) {
    HoodFolder f;
    // The story replaces the second text; the first, the name, must survive it.
    const EditResult set = setNeighborhoodStory(f.folder, "Era uma vez", f.game);
    ASSERT_TRUE(set.ok) << set.message;
    EXPECT_EQ(set.notes.at(0), "neighborhood story set (11 bytes)");
    const Neighborhood hood = load(f);
    EXPECT_EQ(hood.storyName, "N001");
    EXPECT_EQ(hood.storyText, "Era uma vez");

    // A table of two languages, the second with its name alone.
    std::vector<uint8_t> table(64, 0);
    appendU16(table, 0xFFFD);
    // The number of entries, which must match the three appended below.
    appendU16(table, 3);
    // Each entry is a language byte and two zero-terminated strings, the second left empty.
    // Language 35 has no second text, so setting the story must add one: three entries become
    // four.
    for (const auto& [language, text] : {std::pair<uint8_t, const char*>{1, "N"}, {1, "old"}, {35, "Bairro"}}) {
        appendU8(table, language);
        appendBytes(table, text);
        appendU8(table, 0);
        appendU8(table, 0);
    }
    rewriteNeighborhoodPackage(hood, {{{type::CTSS, 1}, table}}, {});
    ASSERT_TRUE(setNeighborhoodStory(f.folder, "nova", f.game).ok);
    DbpfPackage package(f.package());
    StringTable written;
    for (const DbpfEntry& e : package.entries())
        if (e.type == type::CTSS) written = parseStringTable(package.read(e));
    EXPECT_EQ(written.get(0, 35), "Bairro");
    EXPECT_EQ(written.get(1, 35), "nova");
    EXPECT_EQ(written.get(0, 1), "N");
    EXPECT_EQ(written.get(1, 1), "nova");
    EXPECT_EQ(written.entries.size(), 4u);

    // With the resource gone the edit reports an error and does not create a table.
    rewriteNeighborhoodPackage(hood, {}, {{type::CTSS, 1}});
    EXPECT_EQ(setNeighborhoodStory(f.folder, "x", f.game).message, "the neighborhood package has no CTSS");
}

// The VM has its own appraisal type; this checks that the installed service fills it with the
// price of the saved state, 2100.
TEST(HoodEdits, TheVmAsksTheAppraisal) {
    HoodFolder f;
    vm::Services services;
    installVmServices(services);
    const vm::LotAppraisal a = services.appraiseLot(*load(f).lot(1));
    EXPECT_EQ(a.price, 2100);
    EXPECT_EQ(a.worth, 2100);
}

}  // namespace
}  // namespace qvt::hood
