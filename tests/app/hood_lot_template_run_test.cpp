// End to end: a neighborhood lot without its package is made from its lot template, with
// the ground and the storey a roof over it stands on, and played in the VM alone, the
// game's folder untouched.
#include <gtest/gtest.h>

#include <filesystem>

#include "lot/house/read_lot.h"
#include "res/dbpf_package.h"
#include "tests/app/app_runs.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

TEST(HoodLotRun, ALotWithoutItsPackageIsMadeFromItsTemplateAndPlays) {
    test::TempDir dir("qvt-hood-lot-run");
    const fs::path game = test::writeDemo(dir.path());
    const fs::path copy = dir / "copy/N001";
    test::copyFolder(demo::neighborhoodFolder(game), copy);
    fs::remove(copy / "Lots/N001_Lot2.package");
    const test::FolderSnapshot before = test::snapshotFolder(game);

    const platform::ProcessResult run =
        test::runProgram(dir.path(), {"build/demo/DVData/Res", "--hood", copy.string(), "--hood-lot", "2", "--user-dir", "user"},
                         {{"QVT_VM_ONLY", "1"}});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("quolvet: lot 2 file N001_Lot2.package from LotTemplate40x30.package\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("quolvet: ticks 30\n"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::is_regular_file(copy / "Lots/N001_Lot2.package"));
    DbpfPackage package(copy / "Lots/N001_Lot2.package");
    const Lot lot = readLot(package);
    EXPECT_EQ(lot.firstLevel, 0);
    EXPECT_EQ(lot.levelCount, 2);
    EXPECT_EQ(test::snapshotFolder(game), before);
}

}  // namespace
}  // namespace qvt
