/*
 * Turns what the user gives for --hood and --hood-lot into a neighborhood folder and a lot's
 * package, and checks the exact error text when that fails. Each test builds its own game tree in
 * a temporary folder, and what lies on disk at the time of a call decides the answer. A lot
 * without a package is refused when its neighborhood lies inside the game's data, but gets one
 * made from a template in that data when the neighborhood lies elsewhere.
 */
#include "modes/hood/hood_lot_resolution.h"

#include <gtest/gtest.h>

#include "modes/hood/hood_folder.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// These are only paths; the folders appear when a test writes into them. Each member is built from
// the one before, so their order matters.
struct Data {
    test::TempDir dir;
    fs::path res = dir / "Dovemere/DVData/Res";
    fs::path neighborhoods = res / "UserData/Neighborhoods";
};

TEST(HoodFolder, AFolderAFileOrANameInTheGamesNeighborhoods) {
    Data d;
    d.dir.write("Dovemere/DVData/Res/UserData/Neighborhoods/N001/N001_Neighborhood.package", "x");
    d.dir.write("elsewhere/N002/N002_Neighborhood.package", "x");
    const fs::path n2 = d.dir / "elsewhere/N002";
    // N002 lies outside the game's tree, so only a path can reach it; a bare name is looked up
    // under neighborhoods.
    EXPECT_EQ(hood::neighborhoodFolder(d.res, n2.string()), n2);
    EXPECT_EQ(hood::neighborhoodFolder(d.res, (n2 / "N002_Neighborhood.package").string()), n2);
    EXPECT_EQ(hood::neighborhoodFolder(d.res, "N001"), d.neighborhoods / "N001");
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { hood::neighborhoodFolder(d.res, "N003"); }),
              "--hood: no neighborhood \"N003\" in " + d.neighborhoods.string());
}

TEST(HoodLotResolution, TheLotsPackageOrTheRefusalToMakeOne) {
    Data d;
    test::NeighborhoodBuilder builder("N001");
    // Lots 1 and 2 both have records but only lot 1 has a package, while lot 7 has no record at
    // all, which gives a different message.
    builder.lot(test::sampleLotInfo(1)).lot(test::sampleLotInfo(2)).lotPackage(1);
    const fs::path folder = builder.write(d.neighborhoods);
    EXPECT_EQ(resolveHoodLot(d.res, "N001", 1), folder / "Lots/N001_Lot1.package");
    EXPECT_EQ(resolveHoodLot(d.res, folder.string(), 1), folder / "Lots/N001_Lot1.package");
    // The game's own copy is never written: a lot there without a package stays without.
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { resolveHoodLot(d.res, "N001", 2); }),
              "--hood-lot: lot 2 has no lot file: refusing to write into the game's data (" +
                  (folder / "N001_Neighborhood.package").string() + ")");
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { resolveHoodLot(d.res, "N001", 7); }),
              "--hood-lot: neighborhood N001 has no lot 7");
}

TEST(HoodLotResolution, AUserLotWithoutAPackageGetsOneFromItsTemplate) {
    Data d;
    test::NeighborhoodBuilder builder("N001");
    // A file whose name merely begins with the package's name does not count as the lot's package.
    builder.lot(test::sampleLotInfo(2)).lotFile("N001_Lot2.package.gone");
    // This folder is outside d.res, so a package may be written here.
    const fs::path folder = builder.write(d.dir / "user/Neighborhoods");
    // No template exists yet. The message gives the size in cells, 2x3, which matches the template
    // named 20x30 below at 10 units a cell.
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { resolveHoodLot(d.res, folder.string(), 2); }),
              "--hood-lot: lot 2 has no lot file: no lot template for lot 2 (2x3, front 2) in " +
                  (d.res / "LotTemplates").string());
    // Its corner heights are not flat: the template of its own size, as it stands.
    test::writePackage(d.res / "LotTemplates/CommunityLotTemplate20x30.package", test::lotTemplateResources(20, 30));
    testing::internal::CaptureStdout();
    EXPECT_EQ(resolveHoodLot(d.res, folder.string(), 2), folder / "Lots/N001_Lot2.package");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: lot 2: its road strip faces no road; CommunityLotTemplate20x30.package unturned\n"
              "quolvet: lot 2 file N001_Lot2.package from CommunityLotTemplate20x30.package\n");
    // The first call left the package on disk; asking again must give the same path.
    EXPECT_EQ(resolveHoodLot(d.res, folder.string(), 2), folder / "Lots/N001_Lot2.package");
}

}  // namespace
}  // namespace qvt
