/*
 * Tests how the program reads its command line and finds its game data. The first two tests run
 * tables of argument lists through the option and lot package functions. The other two build small
 * game folders in a temporary directory and check which one is chosen, first from a given folder
 * and then by the full search.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/environment.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

TEST(App, OptionsAreTheElementAfterTheFirstMatchBeforeTheLastPosition) {
    struct Case {
        Args args;
        const char* name;
        std::optional<std::string> value;
        // Kept apart from value because a switch in last place is present yet has no value.
        bool present;
    };
    const Case cases[] = {
        {{"q", "--frames", "3"}, "--frames", "3", true},
        {{"q", "--time", "--frames"}, "--frames", std::nullopt, true},       // last: no value
        {{"q", "--time", "--frames"}, "--time", "--frames", true},           // any element is a value
        {{"q", "--x", "1", "--x", "2"}, "--x", "1", true},                   // the first one
        {{"--frames", "3"}, "--frames", std::nullopt, false},               // argv[0] is never a switch
        {{"q", "--Frames", "3"}, "--frames", std::nullopt, false},          // case-sensitive
        {{"q", "--frames=3"}, "--frames", std::nullopt, false},             // whole elements only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findOption(c.args, c.name), c.value) << c.name;
        EXPECT_EQ(hasSwitch(c.args, c.name), c.present) << c.name;
    }
}

// The expected args keep the program name and drop the data folder "Res". The argument after "Res"
// is taken out as the lot package unless it starts with two dashes; in that case it stays among
// the args with whatever follows.
TEST(App, OnlyTheSecondArgumentCanBeALotPackage) {
    struct Case {
        Args argv;
        Args args;
        std::optional<fs::path> lot;
    };
    const Case cases[] = {
        {{"q", "Res", "mylot.package", "--vm"}, {"q", "--vm"}, "mylot.package"},
        {{"q", "Res", "--menu", "lot.package"}, {"q", "--menu", "lot.package"}, std::nullopt},
        {{"q", "Res", "-"}, {"q"}, "-"},  // one character is never a switch
        {{"q", "Res", "--"}, {"q", "--"}, std::nullopt},
        {{"q", "Res"}, {"q"}, std::nullopt},
        {{"q"}, {"q"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = collectArguments(c.argv);
        EXPECT_EQ(line.args, c.args);
        EXPECT_EQ(line.lotPackage, c.lot);
    }
}

void makeGame(const fs::path& root) {
    // The cameras file under this path is what these tests use to mark a folder as game data.
    fs::create_directories(root / "DVData/Res/UserData/Cameras");
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    std::ofstream(root / "DVData/Res/UserData/Cameras/cameras.txt") << "camera Live\n";
}

// Folders are added one at a time and earlier ones stay, so each expectation shows which of those
// present wins. The root itself beats "game", which beats "data/game"; adding "quolvet-data" does
// not displace "data/game".
TEST(App, TheDataFolderIsProbedInItsSubfoldersInOrder) {
    test::TempDir dir;
    makeGame(dir / "a/data/game");
    EXPECT_EQ(probeDataFolder(dir / "a"), dir / "a/data/game");
    makeGame(dir / "a/quolvet-data");
    EXPECT_EQ(probeDataFolder(dir / "a"), dir / "a/data/game");
    makeGame(dir / "a/game");
    EXPECT_EQ(probeDataFolder(dir / "a"), dir / "a/game");
    makeGame(dir / "a");
    EXPECT_EQ(probeDataFolder(dir / "a"), dir / "a");
    // Any kind of entry counts, a folder too; nothing under it does not.
    fs::create_directories(dir / "b/DVData/Res/UserData/Cameras/cameras.txt");
    EXPECT_EQ(probeDataFolder(dir / "b"), dir / "b");
    EXPECT_EQ(probeDataFolder(dir / "c"), std::nullopt);
}

TEST(App, TheSearchTriesQvtDataThenTheExecutableFolderUpwards) {
    test::TempDir dir;
    makeGame(dir / "Dovemere");
    fs::create_directories(dir / "Dovemere/tools/quolvet/bin");
    makeGame(dir / "elsewhere/game");
    {
        env::ScopedOverride data("QVT_DATA", std::nullopt);
        // The match is three folders above the start: bin, quolvet, tools, then Dovemere.
        EXPECT_EQ(findDataFolder(dir / "Dovemere/tools/quolvet/bin"), dir / "Dovemere");
        EXPECT_EQ(findDataFolder(dir / "nowhere"), std::nullopt);
    }
    {
        env::ScopedOverride data("QVT_DATA", (dir / "elsewhere").string());
        // Dovemere could still be reached from the start folder, so this shows that the variable
        // is tried first, and that its folder is probed in subfolders too.
        EXPECT_EQ(findDataFolder(dir / "Dovemere/tools"), dir / "elsewhere/game");
    }
    {
        env::ScopedOverride data("QVT_DATA", (dir / "nowhere").string());
        // A variable that leads to no game data does not end the search; it goes on from the
        // executable's folder.
        EXPECT_EQ(findDataFolder(dir / "Dovemere/tools"), dir / "Dovemere");
    }
}

}  // namespace
}  // namespace qvt
