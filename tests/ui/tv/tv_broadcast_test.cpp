/*
 * Tests the television schedule with movie files written to a temporary folder. TvData lays out
 * the movies and the config, and the TvBroadcast it builds hands its pictures to a callback that
 * records a name and a red value for each upload. The playback tests first tune a channel through
 * tvScreenMaterial, because the playback they look up exists from then on. Most then move the
 * clock with update and check which file plays, since when and with what sound. Programmes and
 * commercials differ in frame count, so playing() can tell them apart without a path.
 */
#include "ui/tv/tv_broadcast.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// A movie of `frames` frames at 100 ms whose pictures are one colour, told by its red.
void writeMovie(const fs::path& path, int frames, uint8_t red, bool sound = false) {
    std::vector<test::MovieFrameSpec> specs;
    for (int i = 0; i < frames; ++i) {
        // The pixel list starts empty and the loop appends 256 pixels of four bytes, so a 16 x 16
        // picture holds 1024 bytes.
        RgbaImage image{16, 16, {}};
        for (int p = 0; p < 256; ++p) image.pixels.insert(image.pixels.end(), {red, 40, 40, 255});
        specs.push_back({image, i == 0 ? 'k' : 'm'});
    }
    // The tone lasts as long as the pictures, so 5 frames give 0.5 s. A silent movie gets a null
    // pointer instead.
    const Pcm tone = test::sineTone(440, frames * 0.1, 22050);
    test::writeMovieFile(path, specs, 100, sound ? &tone : nullptr);
}

// Movies/Shows: a.movie (0.5 s, red 200), b.movie (1 s, red 100); Movies/Ads: c.movie,
// d.movie (0.2 s each). Broadcast.ini names them.
struct TvData {
    test::TempDir dir;
    // Uploads in order of arrival: the texture name and the red of the first pixel, which is
    // enough because each picture is one colour.
    std::vector<std::pair<std::string, uint8_t>> uploads;

    // With ads false no Movies/Ads folder is made, so a channel has only its programmes to play.
    TvData(const std::string& config, bool ads = true) {
        writeMovie(dir / "Movies" / "Shows" / "a.movie", 5, 200, true);
        // The upper case extension checks that the listing takes a movie whatever the case of its
        // ending.
        writeMovie(dir / "Movies" / "Shows" / "b.MOVIE", 10, 100);
        if (ads) {
            writeMovie(dir / "Movies" / "Ads" / "c.movie", 2, 20);
            writeMovie(dir / "Movies" / "Ads" / "d.movie", 2, 30);
        }
        dir.write("UserData/Config/Broadcast.ini", config);
    }
    TvBroadcast broadcast() {
        // The callback holds this, so the TvData must stay in place and outlive the broadcast. An
        // image without pixels is recorded as red 0.
        return TvBroadcast([this](const std::string& name, const RgbaImage& image) {
            uploads.push_back({name, image.pixels.empty() ? 0 : image.pixels[0]});
        }, dir.path());
    }
};

ObjectModel tvModel() {
    ObjectModel model;
    model.parts.resize(3);
    model.parts[0].subsetName = "Screen";
    model.parts[1].subsetName = "body";
    model.parts[2].subsetName = "screen";
    // All parts start with the same material, so a part that was turned into a screen shows by its
    // changed name.
    for (ObjectModel::Part& part : model.parts) part.materialName = "tv_case";
    return model;
}

// The file each channel plays, by its name, at each time.
std::string playing(const TvBroadcast& broadcast, const std::string& channel) {
    // at() throws for a channel that was not tuned, and the key is the lower case channel name.
    const TvChannelPlayback& playback = broadcast.playbacks().at(channel);
    if (!playback.movie) return "-";
    const size_t frames = playback.movie->frames().size();
    // The frame counts are those TvData writes: 5 for a, 10 for b, and 2 for both commercials,
    // which are not told apart here.
    return frames == 5 ? "a" : frames == 10 ? "b" : "ad";
}

TEST(TvBroadcastConfig, SectionsAndKeysInAnyCaseValuesAsTheyStand) {
    // A key before the first section belongs to no channel, [Broadcasts] is not a channel, and
    // [empty] sets no key. That leaves news and games, the two channels expected below.
    TvData data("folder = ignored\n"
                "; a comment\n"
                "[Broadcasts]\nfolder = nope\n"
                "[News]\n  FOLDER = Shows/Today  \nCommercialFolder=Ads\ncommercialinterval = 2.5\nisGames=0\nother=1\n"
                "[Games]\nisgames = 2\nfile = Run.movie\n"
                "[empty]\n"
                "just text\n");
    TvBroadcast broadcast = data.broadcast();
    ASSERT_EQ(broadcast.channels().size(), 2u);
    const TvChannel& news = broadcast.channels().at("news");
    EXPECT_EQ(news.folder, "Shows/Today");
    EXPECT_EQ(news.commercialFolder, "Ads");
    EXPECT_DOUBLE_EQ(news.commercialInterval, 2.5);
    EXPECT_FALSE(news.isGames);
    EXPECT_TRUE(broadcast.channels().at("games").isGames);
    EXPECT_EQ(broadcast.channels().at("games").file, "Run.movie");
    EXPECT_TRUE(broadcast.hasChannel("NEWS"));
    EXPECT_FALSE(broadcast.hasChannel("broadcasts"));
    EXPECT_FALSE(broadcast.hasChannel("empty"));

    // The games' files add channels and overwrite the keys they set.
    data.dir.write("Movies/Games/INI/more.INI", "[news]\nfolder = Shows\n[sport]\nfolder = x\n");
    // The .txt ending keeps this file from being read, while more.INI above is read despite its
    // upper case.
    data.dir.write("Movies/Games/INI/skip.txt", "[never]\nfolder = x\n");
    TvBroadcast again = data.broadcast();
    // The merge goes key by key: the folder changes, but the commercial folder from Broadcast.ini
    // stays.
    EXPECT_EQ(again.channels().at("news").folder, "Shows");
    EXPECT_EQ(again.channels().at("news").commercialFolder, "Ads");
    EXPECT_TRUE(again.hasChannel("sport"));
    EXPECT_FALSE(again.hasChannel("never"));
}

TEST(TvPaths, FilesAndFoldersAreFoundInAnyCase) {
    TvData data("");
    // Backslashes, doubled slashes and wrong case all lead to the name as it is on disk. A path
    // with a missing part gives an empty path, and listing an empty path gives an empty list.
    EXPECT_EQ(resolvePathNoCase(data.dir.path(), "movies\\SHOWS"), data.dir / "Movies" / "Shows");
    EXPECT_EQ(resolvePathNoCase(data.dir.path(), "Movies//shows/A.MOVIE"), data.dir / "Movies" / "Shows" / "a.movie");
    EXPECT_EQ(resolvePathNoCase(data.dir.path(), "Movies/None"), fs::path());
    EXPECT_EQ(listMovieFiles(data.dir / "Movies" / "Shows"),
              (std::vector<fs::path>{data.dir / "Movies" / "Shows" / "a.movie", data.dir / "Movies" / "Shows" / "b.MOVIE"}));
    EXPECT_TRUE(listMovieFiles({}).empty());
    EXPECT_EQ(trimSpaces(" \t x y \r"), "x y");
}

TEST(TvBroadcast, ProgrammesPlayInOrderBackToBackForeverWithoutCommercials) {
    TvData data("[news]\nfolder = shows\n", false);
    TvBroadcast broadcast = data.broadcast();
    ObjectModel model = tvModel();
    tvScreenMaterial(broadcast, model, {{"screen", "News"}});
    std::vector<std::string> seen;
    // One round lasts 1.5 s: a from 0, b from 0.5, a from 1.5, b from 2.0, a from 3.0. The last
    // step is 3.25, so the start must be 3.0, the end of b, and not the time of the update that
    // noticed it.
    for (double t = 0; t < 3.4; t += 0.25) {
        broadcast.update(t);
        const std::string now = playing(broadcast, "news");
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a", "b", "a"}));
    EXPECT_DOUBLE_EQ(broadcast.playbacks().at("news").start, 3.0);
}

TEST(TvBroadcast, EveryProgrammeIsFollowedByACommercialNeverTheSameTwice) {
    TvData data("[news]\nfolder = Shows\ncommercialfolder = ads\n");
    TvBroadcast broadcast = data.broadcast();
    ObjectModel model = tvModel();
    tvScreenMaterial(broadcast, model, {{"screen", "news"}});
    // playbacks() gives const access, but nextFile changes the playback, so the cast lets the test
    // draw files without running the clock.
    TvChannelPlayback& playback = const_cast<TvChannelPlayback&>(broadcast.playbacks().at("news"));
    // Tuning has already taken the first file, told by serial 1, so the list begins with it and
    // the first draw must be a commercial.
    std::vector<std::string> files = {playback.sound.serial == 1 ? "a.movie" : "?"};
    std::mt19937 engine(7);
    fs::path file;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(playback.nextFile(engine, file));
        files.push_back(file.filename().string());
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const bool ad = files[i] == "c.movie" || files[i] == "d.movie";
        EXPECT_EQ(ad, i % 2 == 1) << i << " " << files[i];
        // Commercials stand at odd places, so the first is at 1 and the first that has one before
        // it is at 3.
        if (ad && i >= 3) {
            EXPECT_NE(files[i], files[i - 2]) << i;
        }
    }
    EXPECT_EQ(files[2], "b.MOVIE");
    EXPECT_EQ(files[4], "a.movie");
}

TEST(TvBroadcast, ScreensShareTheirChannelAndAClockJumpReplaysTheSchedule) {
    TvData data("[news]\nfolder = Shows\ncommercialfolder = Ads\n[other]\nfolder = Shows\n");
    TvBroadcast broadcast = data.broadcast();
    ObjectModel first = tvModel(), second = tvModel();
    // The subset is matched in any case, so parts 0 and 2 both become screens. The pair that names
    // no subset and no channel adds no playback.
    tvScreenMaterial(broadcast, first, {{"SCREEN", "news"}, {"missing", "nowhere"}});
    tvScreenMaterial(broadcast, second, {{"screen", "NEWS"}});
    EXPECT_EQ(first.parts[0].materialName, "movie:news");
    EXPECT_EQ(first.parts[1].materialName, "tv_case");
    EXPECT_EQ(first.parts[2].materialName, "movie:news");
    const MaterialDefinition& material = second.materials.at("movie:news");
    EXPECT_EQ(material.type, "StandardMaterial");
    EXPECT_EQ(material.property("stdMatBaseTextureName"), "movie:news");
    EXPECT_EQ(material.property("stdMatLightingEnabled"), "false");
    EXPECT_EQ(broadcast.playbacks().size(), 1u);
    EXPECT_EQ(broadcast.playbacks().at("news").programmes.size(), 2u);
    // Tuning uploads one black frame, and the second model joins the same playback without another
    // upload.
    ASSERT_EQ(data.uploads.size(), 1u);
    EXPECT_EQ(data.uploads[0], (std::pair<std::string, uint8_t>{"movie:news_txtr", 0}));

    broadcast.update(0.05);
    ASSERT_EQ(data.uploads.size(), 2u);
    EXPECT_GT(data.uploads[1].second, 180);
    // a (0.5 s), an ad (0.2 s), b (1 s), an ad, then a again from 1.9 s.
    broadcast.update(2.0);
    const TvChannelPlayback& playback = broadcast.playbacks().at("news");
    EXPECT_EQ(playing(broadcast, "news"), "a");
    EXPECT_NEAR(playback.start, 1.9, 1e-9);
    // One update runs through all the files that have ended, and the serial counts each file
    // opened: a, ad, b, ad, a.
    EXPECT_EQ(playback.sound.serial, 5u);
    EXPECT_NEAR(data.uploads.back().second, 200, 20);
    const std::optional<TvChannelSound> sound = broadcast.currentSound("News");
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->start, 1.9, 1e-9);
    ASSERT_TRUE(sound->pcm);
    EXPECT_EQ(sound->pcm->sampleRate, 22050u);
    // b has no sound; a channel never tuned has none either.
    broadcast.update(3.0);
    EXPECT_FALSE(broadcast.currentSound("news"));
    EXPECT_FALSE(broadcast.currentSound("other"));
}

TEST(TvBroadcast, FilesThatFailAreToldOnceAndTheScheduleGoesOn) {
    TvData data("[news]\nfolder = Shows\n", false);
    // The leading 0 sorts the broken file first, so it is the one that tuning tries to open.
    std::ofstream(data.dir / "Movies" / "Shows" / "0broken.movie") << "not a movie";
    testing::internal::CaptureStderr();
    TvBroadcast broadcast = data.broadcast();
    broadcast.setSoundEnabled(false);
    ObjectModel model = tvModel();
    tvScreenMaterial(broadcast, model, {{"screen", "news"}});
    EXPECT_FALSE(broadcast.playbacks().at("news").movie);
    // A round without the broken file lasts 1.5 s, so the last update at 9.75 s is 0.75 s into the
    // seventh round, which is b. The broken file comes up again in later rounds.
    for (int i = 0; i < 40; ++i) broadcast.update(i * 0.25);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = "quolvet: tv (" + (data.dir / "Movies" / "Shows" / "0broken.movie").string() +
                             "): not an Vantrel movie (no MAD or SCDl chunks)\n";
    // The whole captured text is compared, so a second message of any kind would fail the test.
    EXPECT_EQ(errors, line);
    EXPECT_EQ(playing(broadcast, "news"), "b");
    EXPECT_FALSE(broadcast.currentSound("news"));

    // A channel without programmes never starts and leaves its black frame.
    TvData empty("[news]\nfolder = Nothing\n", false);
    TvBroadcast quiet = empty.broadcast();
    ObjectModel other = tvModel();
    tvScreenMaterial(quiet, other, {{"screen", "news"}});
    quiet.update(5);
    EXPECT_FALSE(quiet.playbacks().at("news").started);
    EXPECT_EQ(empty.uploads.size(), 1u);
}

}  // namespace
}  // namespace qvt
