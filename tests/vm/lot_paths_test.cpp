/*
 * Checks that the Characters folder and the neighborhood package are found from a lot's path, and
 * that an empty path comes back when they are not there.
 */
#include "vm/lot_paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "vm_fixture.h"

namespace qvt::vm {
namespace {

namespace fs = std::filesystem;

TEST(LotPaths, CharactersAndNeighborhoodBesideTheLotsFolder) {
    test::TempDir dir;
    dir.write("N001/N001_Neighborhood.package", "");
    dir.write("N001/Lots/N001_Lot1.package", "");
    fs::create_directories(dir / "N001" / "Characters");
    dir.write("N002/Lots/N002_Lot1.package", "");
    dir.write("Other/N003_Lot1.package", "");
    EXPECT_EQ(lotAndCharacterDirs(dir / "N001" / "Lots" / "N001_Lot1.package"), dir / "N001" / "Characters");
    EXPECT_EQ(neighborhoodPackageOfLot(dir / "N001" / "Lots" / "N001_Lot1.package"),
              dir / "N001" / "N001_Neighborhood.package");
    // N002 has a Lots folder but nothing beside it; the lot in Other is not in a Lots folder at
    // all.
    EXPECT_EQ(lotAndCharacterDirs(dir / "N002" / "Lots" / "N002_Lot1.package"), fs::path());
    EXPECT_EQ(neighborhoodPackageOfLot(dir / "N002" / "Lots" / "N002_Lot1.package"), fs::path());
    EXPECT_EQ(lotAndCharacterDirs(dir / "Other" / "N003_Lot1.package"), fs::path());
    EXPECT_EQ(neighborhoodPackageOfLot(dir / "Other" / "N003_Lot1.package"), fs::path());

    // A relative lot path must resolve against the working directory. That directory belongs to
    // the whole process, so it is put back for later tests; a failed EXPECT does not skip this.
    const fs::path before = fs::current_path();
    fs::current_path(dir / "N001");
    EXPECT_EQ(lotAndCharacterDirs("Lots/N001_Lot1.package"), dir / "N001" / "Characters");
    fs::current_path(before);
}

}  // namespace
}  // namespace qvt::vm
