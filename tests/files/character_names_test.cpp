/*
 * Checks how character files are numbered and how a path is judged to lie within a folder.
 * characterFileNumber takes the number out of one file name, nextCharacterNumber takes the highest
 * over several folders and adds one, and nextCharacterName first settles which neighborhood the
 * name belongs to. The folder tests use real directories and a symbolic link, because the answer
 * depends on what the paths resolve to.
 */
#include "files/character_names.h"

#include <gtest/gtest.h>

#include "files/folder_paths.h"
#include "res/warn_once.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

TEST(CharacterNames, NumbersOfTheNeighborhoodsFilesOnly) {
    struct Case {
        const char* name;
        std::optional<uint32_t> number;
    };
    // Case and zero padding do not matter, but the whole name must fit: "N0011" merely begins with
    // N001, and ".saving" follows the extension. Writing Case on the first element gives the list
    // its element type; the braces after it convert to that.
    for (const Case c : {Case{"N001_User00003.package", 3}, {"n001_user00010.PACKAGE", 10},
                         {"N001_User7.package", 7}, {"N001_User.package", std::nullopt},
                         {"N002_User00050.package", std::nullopt}, {"N001_User0001a.package", std::nullopt},
                         {"N0011_User00001.package", std::nullopt}, {"N001_User00001.package.saving", std::nullopt},
                         {"N001_User4294967294.package", 4294967294u}}) {
        EXPECT_EQ(characterFileNumber(c.name, "N001"), c.number) << c.name;
    }
    // The warning is given once per process run unless reset, so without this an earlier report
    // could leave the captured output empty.
    resetReportOnceForTesting();
    testing::internal::CaptureStderr();
    // The largest 32-bit value is refused while 4294967294 is accepted, so the highest accepted
    // number plus one still fits in 32 bits.
    EXPECT_EQ(characterFileNumber("N001_User4294967295.package", "N001"), std::nullopt);
    EXPECT_EQ(characterFileNumber("N001_User99999999999999999999.package", "N001"), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("N001_User4294967295.package"), std::string::npos);
}

TEST(CharacterNames, NextNumberOverFolders) {
    test::TempDir dir;
    dir.write("a/N001_User00003.package", "");
    dir.write("b/n001_user00010.PACKAGE", "");
    dir.write("b/N002_User00050.package", "");
    dir.write("b/N001_User99999999999.package", "");
    const fs::path folders[] = {dir / "a", dir / "b", dir / "missing"};
    // The 3 in one folder and the 10 in the other, despite its different case, give 11. The N002
    // file, the number too large for 32 bits and the folder that does not exist add nothing.
    EXPECT_EQ(nextCharacterNumber("N001", folders), 11u);
    EXPECT_EQ(nextCharacterNumber("N003", folders), 0u);
    EXPECT_EQ(characterFileStem("N001", 11), "N001_User00011");
    // Five digits is a minimum width; longer numbers are written out in full.
    EXPECT_EQ(characterFileStem("N001", 1234567), "N001_User1234567");
    // For a path ending in a slash, std::filesystem's filename() is empty, so folderName has to
    // look past it.
    EXPECT_EQ(folderName(dir / "N001/"), "N001");
}

TEST(CharacterNames, NextNameOfALotsNeighborhood) {
    test::TempDir dir;
    dir.write("N002/Characters/n002_user00010.PACKAGE", "");
    dir.write("temp/N002_User00003.package", "");
    dir.write("temp/NPCs/N001_User00050.package", "");  // another neighborhood's
    // The neighborhood is the folder above Characters, N002. Its highest number over the three
    // folders is 10, so the next is 11; the 50 belongs to N001.
    EXPECT_EQ(nextCharacterName(dir / "N002" / "Characters", dir / "temp", dir / "temp" / "NPCs"), "N002_User00011");
    // Without a Characters folder the name falls back to N001, whose 50 in NPCs now counts.
    EXPECT_EQ(nextCharacterName({}, dir / "temp", dir / "temp" / "NPCs"), "N001_User00051");
    EXPECT_EQ(nextCharacterName({}, dir / "none", dir / "none"), "N001_User00000");
}

TEST(FolderPaths, WithinFolderAfterResolvingSteps) {
    test::TempDir dir;
    fs::create_directories(dir / "game" / "DVData" / "Res");
    fs::create_directories(dir / "user");
    fs::create_directory_symlink(dir / "game", dir / "link");
    struct Case {
        fs::path path;
        bool within;
    };
    // The files named here are not created, so the check has to work for paths that do not exist
    // yet. "gamex" shares the text of "game" but is a different folder, and ".." and the link are
    // resolved before comparing.
    for (const Case& c : {Case{dir / "game" / "DVData" / "lot.package", true},
                          {dir / "game", true},
                          {dir / "game/", true},
                          {dir / "user" / ".." / "game" / "x", true},
                          {dir / "link" / "x", true},
                          {dir / "gamex" / "x", false},
                          {dir / "game" / ".." / "user" / "x", false},
                          {dir / "user", false}}) {
        EXPECT_EQ(isWithinFolder(c.path, dir / "game"), c.within) << c.path;
    }
}

// A game root given relative to the current folder can be empty ("DVData/Res" two levels
// up): that is the current folder, as paths joined to it are.
TEST(FolderPaths, EmptyFolderIsTheCurrentFolder) {
    test::TempDir dir;
    fs::create_directories(dir / "game" / "DVData");
    fs::create_directories(dir / "user");
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so both answers are taken while it is
    // changed and checked after it has been put back.
    fs::current_path(dir / "game");
    const bool inside = isWithinFolder("DVData/lot.package", {});
    const bool outside = isWithinFolder(dir / "user" / "lot.package", {});
    fs::current_path(previous);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

}  // namespace
}  // namespace qvt::hood
