/*
 * Checks how the tutorial's episode definitions are parsed and then completed from other files.
 * parseTutorialEpisodes turns the text into episodes and a matching list of text references.
 * readTutorialEpisodes reads that text from the data folder, looks up titles and descriptions in
 * the text packages and takes the state from the user's saved lot. A lookup that fails leaves the
 * episode its default, and a broken file is also reported on stderr. The tests that expect a
 * report first clear the memory of earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/warn_once.h"
#include "tests/support/front_end_package.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/front/tutorial_episodes.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// For texts that define a single episode. With none, the failure is recorded and a default episode
// returned, since front() on an empty list is undefined.
TutorialEpisode onlyEpisode(const std::string& text) {
    const TutorialEpisodeFile file = parseTutorialEpisodes(text);
    EXPECT_EQ(file.episodes.size(), 1u) << text;
    // The two lists run in step: texts[i] belongs to episodes[i].
    EXPECT_EQ(file.texts.size(), file.episodes.size());
    return file.episodes.empty() ? TutorialEpisode{} : file.episodes.front();
}

// A user's tutorial copy whose lot file of the episode holds the simulator word 26.
fs::path savedTutorial(const test::TempDir& dir, const std::string& lotFile, uint16_t word26, size_t globals = 32) {
    LotObjects state;
    state.simulatorRead = true;
    state.simulatorVersion = 203;
    state.globals.assign(globals, 0);
    // With 26 globals the last index is 25, so the word has no place and is left out. The last
    // case of the state test relies on that.
    if (globals > 26) state.globals[26] = word26;
    test::writePackage(dir / "Tutorial" / "Lots" / lotFile,
                       {{{saved::kSimulatorType, 0x1D000000, 1, 0}, state.simulatorStateBytes()}});
    return dir / "Tutorial";
}

TEST(TutorialEpisodes, FilesWithoutEpisodeLinesHaveNone) {
    // Keys before the first episode line belong to no episode and are dropped. "episodes 1" opens
    // none, because the whole word must match.
    for (const char* text : {"", "# only a comment\n\n   \t\n", "lotname 3\ntextresource Intro 1\n", "episodes 1\n"})
        EXPECT_TRUE(parseTutorialEpisodes(text).episodes.empty()) << text;
}

TEST(TutorialEpisodes, EachKeyReadsItsValue) {
    struct Case {
        const char* line;
        TutorialEpisode expected;
    };
    TutorialEpisode lot7;
    lot7.lot = 7;
    TutorialEpisode quoted;
    quoted.neighborhood = "My Hood";
    TutorialEpisode lonelyQuote;
    lonelyQuote.neighborhood = "\"";
    TutorialEpisode thumbnail;
    // The prefix sets the base: 0x10 is hexadecimal and 020, with its leading 0, octal, so both
    // are 16.
    thumbnail.thumbnail = {0x856DDBAC, 16, 16};
    TutorialEpisode right;
    right.group = 2;
    TutorialEpisode lenient;
    // Reading stops at the first character that is no digit, so "-12abc" gives -12.
    lenient.group = -12;
    // The lines also show that a star before the number is skipped, that the case of a key does
    // not matter, that # starts a comment and that an unknown key changes nothing.
    const Case cases[] = {
        {"lotname *7", lot7},
        {"LOTNAME 7   # the house", lot7},
        {"neighborhoodprefix \"My Hood\"  ", quoted},
        {"neighborhoodprefix \"", lonelyQuote},
        {"thumbnailresource 0x10 020", thumbnail},
        {"EpisodeGroup 2", right},
        {"episodegroup   -12abc", lenient},
        {"unknownkey 5", TutorialEpisode{}},
    };
    for (const Case& c : cases) {
        TutorialEpisode expected = c.expected;
        // Every case stands under the line "Episode 3", so the expected episode gets that number
        // as well.
        expected.episode = 3;
        EXPECT_EQ(onlyEpisode(std::string("Episode 3 # intro\n") + c.line + "\n"), expected) << c.line;
    }
    // A number that cannot be read counts as 0, but the line still opens an episode.
    EXPECT_EQ(onlyEpisode("episode x\n").episode, 0);
    const TutorialTextRef texts =
        parseTutorialEpisodes("episode 1\ntextresource Intro 12\ntitletextindex 0\ndescriptiontextindex 5\n").texts.at(0);
    EXPECT_EQ(texts, (TutorialTextRef{"Intro", 12, 0, 5}));
}

TEST(TutorialEpisodes, ABadThumbnailNumberIsReportedAndSkipsOnlyItsKey) {
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    const TutorialEpisodeFile file = parseTutorialEpisodes(
        "episode 1\nthumbnailresource 0x10 0x20\nthumbnailresource 0x10 zz\nlotname 4\n"
        "episode 2\nthumbnailresource 0x1FFFFFFFF 1\nthumbnailresource 5\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(file.episodes.size(), 2u);
    // The bad second line leaves the good first value in place, and the lotname after it is still
    // read.
    EXPECT_EQ(file.episodes[0].thumbnail, (TutorialEpisode::Key{0x856DDBAC, 0x10, 0x20}));
    EXPECT_EQ(file.episodes[0].lot, 4);
    // 0x1FFFFFFFF needs 33 bits and is refused, not cut down; a lone 5 lacks the second number.
    // Neither sets any part of the key.
    EXPECT_EQ(file.episodes[1].thumbnail, TutorialEpisode::Key{});
    EXPECT_NE(err.find("quolvet: tutorial episodes (thumbnailresource 0x10 zz): "), std::string::npos) << err;
    EXPECT_NE(err.find("(thumbnailresource 0x1FFFFFFFF 1)"), std::string::npos) << err;
    EXPECT_NE(err.find("(thumbnailresource 5)"), std::string::npos) << err;
}

TEST(TutorialEpisodes, TitlesComeFromTheTextPackageElseTheEpisodeNumber) {
    test::TempDir data("qvt-tutorial");
    test::writeTutorialFiles(data.path());
    // The texts' name is found in any case; a missing table or index leaves the defaults.
    data.write("Tutorial/EpisodeDefinitions.txt",
               test::episodeDefinitionsText() +
                   "episode 3\ntextresource TUTORIALTEXTS 9\nepisode 4\ntextresource Missing 1\n"
                   "episode 5\ntextresource tutorialtexts 1\ntitletextindex 0\ndescriptiontextindex 9\n");
    const std::vector<TutorialEpisode> episodes = readTutorialEpisodes(data.path(), {});
    ASSERT_EQ(episodes.size(), 5u);
    const std::vector<std::string> texts = test::tutorialTexts();
    EXPECT_EQ(episodes[0].title, texts[0]);
    EXPECT_EQ(episodes[0].description, texts[1]);
    EXPECT_EQ(episodes[0].neighborhood, "Tutorial");
    EXPECT_EQ(episodes[0].lot, 1);
    EXPECT_EQ(episodes[0].group, 1);
    EXPECT_EQ(episodes[1].title, texts[2]);
    EXPECT_EQ(episodes[1].group, 2);
    EXPECT_EQ(episodes[1].thumbnail, (TutorialEpisode::Key{0x856DDBAC, 0x499DB772, 0x0DE20021}));
    // The default title uses the episode's number, not its index: index 2 is "Tutorial 3". The
    // description has no such default and stays empty.
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(episodes[i].title, "Tutorial " + std::to_string(i + 1)) << i;
        EXPECT_EQ(episodes[i].description, "") << i;
    }
    // A folder without definitions gives an empty list.
    EXPECT_TRUE(readTutorialEpisodes(data / "nowhere", {}).empty());
}

TEST(TutorialEpisodes, ABrokenTextPackageIsReportedOnceAndTheEpisodeKeepsItsDefaults) {
    resetReportOnceForTesting();
    test::TempDir data("qvt-tutorial");
    data.write("Text/Intro.package", "not a package");
    data.write("Tutorial/EpisodeDefinitions.txt", "episode 1\ntextresource Intro 12\nepisode 2\ntextresource intro 12\n");
    ::testing::internal::CaptureStderr();
    const std::vector<TutorialEpisode> episodes = readTutorialEpisodes(data.path(), {});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(episodes.size(), 2u);
    EXPECT_EQ(episodes[0].title, "Tutorial 1");
    EXPECT_NE(err.find("quolvet: tutorial titles (Intro 12): "), std::string::npos) << err;
    // Reports go by the name as the line spells it, so Intro and intro are two reports even though
    // both lead to the same broken package.
    EXPECT_NE(err.find("(intro 12)"), std::string::npos) << err;
}

TEST(TutorialEpisodes, TheStateIsWord26OfTheUsersSavedLot) {
    test::TempDir data("qvt-tutorial");
    test::writeTutorialFiles(data.path());
    test::TempDir user("qvt-tutorial-user");
    // Without a user folder, or without the lot, the state is 0.
    EXPECT_EQ(readTutorialEpisodes(data.path(), {}).at(0).state, 0);
    EXPECT_EQ(readTutorialEpisodes(data.path(), user / "Tutorial").at(0).state, 0);
    EXPECT_EQ(readTutorialEpisodes(data.path(), savedTutorial(user, "Tutorial_Lot1.package", 2)).at(0).state, 2);
    // The word is read as a signed 16-bit number: 0xFFFE is 65534 - 65536 = -2. The second episode
    // gets it from the same lot file.
    EXPECT_EQ(readTutorialEpisodes(data.path(), savedTutorial(user, "Tutorial_Lot1.package", 0xFFFE)).at(1).state, -2);
    // Too few globals leave it as it was.
    EXPECT_EQ(readTutorialEpisodes(data.path(), savedTutorial(user, "Tutorial_Lot1.package", 2, 26)).at(0).state, 0);
}

TEST(TutorialEpisodes, ABrokenSavedLotIsReportedOnce) {
    resetReportOnceForTesting();
    test::TempDir data("qvt-tutorial");
    test::writeTutorialFiles(data.path());
    test::TempDir user("qvt-tutorial-user");
    user.write("Tutorial/Lots/Tutorial_Lot1.package", "broken");
    ::testing::internal::CaptureStderr();
    const std::vector<TutorialEpisode> episodes = readTutorialEpisodes(data.path(), user / "Tutorial");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(episodes.at(0).state, 0);
    // The title does not depend on the saved lot, so it is still found when the lot cannot be
    // read.
    EXPECT_EQ(episodes.at(0).title, test::tutorialTexts()[0]);
    EXPECT_NE(err.find("quolvet: tutorial state (Tutorial_Lot1.package): "), std::string::npos) << err;
}

TEST(TutorialEpisodes, TrimmingTakesTrailingBlanksAndOnePairOfQuotes) {
    // The blanks go first; otherwise the closing quote would not be the last character and the
    // pair would stay.
    EXPECT_EQ(trimConfigValue("\"a b\" \t\r"), "a b");
    EXPECT_EQ(trimConfigValue("\"\""), "");
    // A single quote is both first and last character, so a pair needs a length of at least 2.
    EXPECT_EQ(trimConfigValue("\""), "\"");
    EXPECT_EQ(trimConfigValue("\"a"), "\"a");
    EXPECT_EQ(trimConfigValue("\"\"x\"\""), "\"x\"");
}

}  // namespace
}  // namespace qvt
