/*
 * Checks that pattern scores are gathered from two sources, script files and property sets inside
 * packages, into one map for floors and one for walls. The script tests parse a single text into a
 * fresh map. The package tests write files to a temporary folder, index them and ask for that
 * index's scores, which are kept between calls, so the last test covers when a kept answer must
 * not be reused.
 */
#include "lot/house/pattern_scores.h"

#include <gtest/gtest.h>

#include <optional>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::PackageResource;
using test::TempDir;

PatternScoreMap readScript(const TempDir& dir, std::string_view text, std::string_view keyword = "floorPattern") {
    PatternScoreMap map;
    readPatternScript(dir.write("script.txt", text), keyword, map);
    return map;
}

TEST(PatternScript, KeywordLinesNameEntriesAndCrapscoreLinesScoreTheCurrentOne) {
    TempDir dir;
    // The three values are cost, niceness multiplier and crapscore; a script sets just the last
    // here, so the others stay at 0 and 1.
    EXPECT_EQ(readScript(dir, "floorPattern \"Oak Planks\"\ncrapscore 2.5\n"),
              (PatternScoreMap{{"oak planks", {0, 1.0f, 2.5f}}}));
    // A score before the first name has no entry to go to and is dropped; keywords match whatever
    // their case.
    EXPECT_EQ(readScript(dir, "crapscore 4\nFLOORPATTERN \"Tile\" # note\n  CrapScore 1 # a comment\n"),
              (PatternScoreMap{{"tile", {0, 1.0f, 1.0f}}}));
    // One double quote resets the current name: the later crapscore is not applied.
    EXPECT_EQ(readScript(dir, "floorPattern \"A\"\nfloorPattern \"B\ncrapscore 3\n"),
              (PatternScoreMap{{"a", {0, 1.0f, 0.0f}}}));
    // An unreadable score leaves the entry at 0, and a commented-out name starts no entry.
    EXPECT_EQ(readScript(dir, "floorPattern \"A\"\ncrapscore junk\n# floorPattern \"C\"\n"),
              (PatternScoreMap{{"a", {0, 1.0f, 0.0f}}}));
    EXPECT_EQ(readScript(dir, "wallPattern \"Brick\"\ncrapscore 1\n", "floorPattern"), PatternScoreMap{});

    PatternScoreMap map;
    readPatternScript(dir / "missing.txt", "floorPattern", map);
    EXPECT_TRUE(map.empty());
}

std::vector<uint8_t> pattern(const PropertySet& items) { return writePropertySetXml(items); }

TEST(PatternScores, ScriptsBesideTheDataAndPropertySetsOfThePackagesAreGathered) {
    TempDir dir;
    dir.write("Game/Res/Catalog/Scripts/floorPatterns.txt", "floorPattern \"Oak\"\ncrapscore 2\n");
    dir.write("Game/Res/Catalog/Scripts/wallPatterns.txt", "wallPattern \"Brick\"\n");
    const std::vector<PackageResource> resources = {
        {{kPatternPropertySetType, 1, 1, 0}, pattern({{"type", "floor"}, {"guid", "255"}})},
        {{kPatternPropertySetType, 1, 2, 0},
         pattern({{"type", "wall"}, {"guid", "4294967296"}, {"cost", "12"}, {"nicenessmultiplier", "1.5"},
                  {"crapscore", "0.25"}})},
        {{kPatternPropertySetType, 1, 3, 0}, pattern({{"type", "Floor"}, {"guid", "1"}})},
        {{kPatternPropertySetType, 1, 4, 0}, pattern({{"type", "floor"}, {"guid", "x"}})},
        {{kPatternPropertySetType, 1, 5, 0}, pattern({{"type", "floor"}})},
    };
    const auto path = test::writePackage(dir / "Game/Res/Catalog/patterns.package", resources);
    const ResourceIndex index(std::vector<std::filesystem::path>{path}, nullptr);

    EXPECT_EQ(findResFolder(index), dir / "Game/Res");
    const PatternScores& scores = patternScoresFor(index);
    // Keys of property sets are the guid in hex: 255 gives ff, and 4294967296, one past 32 bits,
    // is held at ffffffff. The sets with guid x and with no guid leave just the entry 0 between
    // them, and type Floor is not taken for floor, so key 1 is absent.
    EXPECT_EQ(scores.floors, (PatternScoreMap{{"0", {}}, {"ff", {}}, {"oak", {0, 1.0f, 2.0f}}}));
    EXPECT_EQ(scores.walls, (PatternScoreMap{{"brick", {}}, {"ffffffff", {12, 1.5f, 0.25f}}}));
    ASSERT_NE(scores.floorScore("OAK"), nullptr);
    EXPECT_EQ(scores.floorScore("pine"), nullptr);
    // The second call must return the very same object, not an equal copy.
    EXPECT_EQ(&patternScoresFor(index), &scores);
}

TEST(PatternScores, AnIndexWithoutPatternsHasNoneAndNoDataFolder) {
    TempDir dir;
    // A parent folder named Res is not enough by itself for findResFolder to report it.
    const auto path = test::writePackage(dir / "Res/other.package", {{{1, 2, 3, 0}, {1, 2, 3}}});
    const ResourceIndex index(std::vector<std::filesystem::path>{path}, nullptr);
    EXPECT_TRUE(findResFolder(index).empty());
    const PatternScores& scores = patternScoresFor(index);
    EXPECT_TRUE(scores.floors.empty());
    EXPECT_TRUE(scores.walls.empty());
}

TEST(PatternScores, AnIndexBuiltWhereAFreedOneWasHasScoresOfItsOwn) {
    TempDir dir;
    const auto first = test::writePackage(dir / "A/patterns.package",
                                          {{{kPatternPropertySetType, 1, 1, 0}, pattern({{"type", "floor"}, {"guid", "1"}})}});
    const auto second = test::writePackage(dir / "B/patterns.package",
                                           {{{kPatternPropertySetType, 1, 1, 0}, pattern({{"type", "wall"}, {"guid", "2"}})}});
    // The same storage, so the second index has the first one's address and resource count.
    std::optional<ResourceIndex> index;
    index.emplace(std::vector<std::filesystem::path>{first}, nullptr);
    EXPECT_EQ(patternScoresFor(*index).floors, (PatternScoreMap{{"1", {}}}));
    index.reset();
    index.emplace(std::vector<std::filesystem::path>{second}, nullptr);
    // Scores remembered by address alone would still show floor 1 from the first package.
    const PatternScores& scores = patternScoresFor(*index);
    EXPECT_TRUE(scores.floors.empty());
    EXPECT_EQ(scores.walls, (PatternScoreMap{{"2", {}}}));
}

}  // namespace
}  // namespace qvt
