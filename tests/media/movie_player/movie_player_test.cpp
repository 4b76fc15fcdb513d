/*
 * Checks clip creation, playback lists, frame export and image fitting against small generated
 * data instead of real movies. Tests that need clips first build a MovieData, which writes a
 * package and two movies into a temporary folder and then points the shared playback at it. Clips
 * from makeClip are driven by hand with explicit times, so their results are exact; movies started
 * through playMovie or playMovies move on when update is called. That playback state is reached
 * through free functions and outlives a single test, so the fixture clears it on the way out.
 */
#include "media/movie_player/movie_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "media/audio/mixer.h"
#include "media/audio/pcm.h"
#include "media/movie/reia.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Clip names spell this id in hex after "reia:", in upper or lower case, so changing it means
// changing those strings too.
constexpr uint32_t kLoadingReia = 0x8DA3ADE7;

// A data folder with a UI animation and two movies: "short" (15 frames, 1 s of pictures)
// and "long" (the same pictures under 2 s of a tone).
struct MovieData {
    test::TempDir dir;
    Pcm tone = test::sineTone(440, 2.0, 22050, 1, -6);

    // The files must exist before a test asks for a clip. Six pictures at the writer's default
    // rate last 0.20 s, which is 30 a second; the frame numbers expected below rest on that.
    MovieData() {
        std::vector<RgbaImage> frames;
        for (int i = 0; i < 6; ++i) frames.push_back(test::reiaPicture(64, 32, i, 6));
        test::writePackage(dir / "UI" / "ui.package", {{{0, kReiaGroup, kLoadingReia, 0}, test::reiaBytes(frames)}});
        test::writeMovieFile(dir / "Movies" / "short.movie", test::movieFrames(32, 32, 15));
        test::writeMovieFile(dir / "Movies" / "long.movie", test::movieFrames(32, 32, 15), 66.66666666666667, &tone);
        initMoviePlayback(dir.path(), false);
    }
    // Drops a clip a test left playing, so that the next test starts with nothing current.
    ~MovieData() { moviePlayback().clear(); }
};

// Catches std::exception, not std::runtime_error, because the stoul failures are std::logic_error
// types and would otherwise escape.
std::string makeError(const fs::path& data, const std::string& name) {
    try {
        makeClip(data, name, {});
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(MakeClip, NamesGiveReiaClipsOrMoviesOrTheirErrors) {
    MovieData data;
    const std::unique_ptr<Clip> looped = makeClip(data.dir.path(), "reia:8DA3ADE7:loop", {});
    EXPECT_EQ(looped->describe(), "Reia 64x32, 6 frames, 0.20 s, looped");
    // A looped clip wraps its time: 100.05 s leaves 0.05 s into a 0.20 s loop, and 0.05 * 30 = 1.5
    // gives frame 1.
    looped->advance(100.05);
    EXPECT_FALSE(looped->ended());
    EXPECT_EQ(looped->frameIndex(), 1);
    looped->skip();
    EXPECT_TRUE(looped->ended());
    const std::unique_ptr<Clip> once = makeClip(data.dir.path(), "reia:8da3ade7", {});
    EXPECT_EQ(once->frameIndex(), 0);
    once->advance(0.2);
    // The end is inclusive: a clip advanced to exactly its duration has ended.
    EXPECT_TRUE(once->ended());
    EXPECT_EQ(once->soundMixed(), -1);

    EXPECT_EQ(makeError(data.dir.path(), "reia:ZZ"), "invalid stoul argument");
    // Nine hex digits do not fit in 32 bits.
    EXPECT_EQ(makeError(data.dir.path(), "reia:123456789"), "stoul argument out of range");
    EXPECT_EQ(makeError(data.dir.path(), "reia:1234"), "no Reia 1234 in ui.package");
    EXPECT_EQ(makeError(data.dir.path(), "missing"), "not found");
    const std::unique_ptr<Clip> movie = makeClip(data.dir.path(), "short", {});
    EXPECT_EQ(movie->describe(), "32x32, 15 frames, 1.00 s");
    EXPECT_EQ(movie->image().width, 32);
}

TEST(MovieClip, SoundLongerThanThePicturesSetsTheLengthAndTheLastPictureStays) {
    MovieData data;
    Mixer mixer(44100);
    const std::unique_ptr<Clip> clip = makeClip(data.dir.path(), "long", {&mixer, false, 0, 1.0f});
    EXPECT_NEAR(clip->duration(), 2.0, 0.02);
    // Making the clip already starts its voice, before any advance.
    EXPECT_EQ(mixer.voiceCount(), 1);
    clip->advance(1.5);
    // At 1.5 s the pictures, 1 s long, have run out while the tone goes on, so the last of the 15
    // frames stays up.
    EXPECT_EQ(clip->frameIndex(), 14);
    EXPECT_FALSE(clip->ended());
    clip->advance(2.1);
    EXPECT_TRUE(clip->ended());
    EXPECT_EQ(clip->frameIndex(), 14);
}

TEST(MovieClip, WithTheOutputRunningALaggingSoundHoldsThePictureAtMostThreeTenthsOfASecondBehind) {
    MovieData data;
    Mixer mixer(44100);
    const std::unique_ptr<Clip> clip = makeClip(data.dir.path(), "long", {&mixer, true, 0, 1.0f});
    // Two channels of 4410 frames, which is 0.1 s at 44100.
    std::vector<int16_t> out(2 * 4410);
    mixer.mix(out.data(), 4410);  // 0.1 s of sound while 0.9 s of wall time passed
    clip->advance(0.9);
    // Sound at 0.1 s lags 0.9 s of wall time by more than the limit, so the clock is 0.9 - 0.3 =
    // 0.6.
    EXPECT_NEAR(clip->clock(), 0.6, 1e-9);
    EXPECT_NEAR(clip->soundMixed(), 0.1, 1e-9);
    clip->advance(0.35);
    // Here 0.35 - 0.3 = 0.05 is behind the sound, so the clock follows the sound at 0.1.
    EXPECT_NEAR(clip->clock(), 0.1, 1e-9);
}

TEST(MoviePlayback, AListPlaysInOrderFailuresGoOnAndSkipEndsAtTheNextUpdate) {
    MovieData data;
    std::vector<std::string> log;
    playMovies({"reia:ZZ", "reia:8DA3ADE7:loop", "short"}, [&] { log.push_back("done"); });
    ASSERT_TRUE(moviePlaying());
    // The unparsable first name is passed over within playMovies itself, before any update.
    EXPECT_EQ(moviePlayback().current()->describe(), "Reia 64x32, 6 frames, 0.20 s, looped");
    ASSERT_NE(moviePlayback().update(), nullptr);
    EXPECT_FALSE(loadingClipPlaying());
    skipMovie();
    // This one update both ends the skipped loop and starts the next movie, so it returns a
    // picture 32 wide rather than null.
    const RgbaImage* frame = moviePlayback().update();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(moviePlayback().current()->describe(), "32x32, 15 frames, 1.00 s");
    // The completion belongs to the whole list, not to each entry.
    EXPECT_TRUE(log.empty());
    skipMovie();
    EXPECT_EQ(moviePlayback().update(), nullptr);
    EXPECT_FALSE(moviePlaying());
    EXPECT_EQ(log, std::vector<std::string>{"done"});

    // A movie that cannot be made runs its completion at once.
    bool ran = false;
    EXPECT_FALSE(playMovie("absent", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(moviePlaying());
}

TEST(MoviePlayback, ANewStartReplacesTheClipWithoutItsCompletion) {
    MovieData data;
    int first = 0, second = 0;
    ASSERT_TRUE(playMovie("short", [&] { ++first; }));
    ASSERT_TRUE(playMovie("reia:8DA3ADE7", [&] { ++second; }));
    // Playback follows real time, so the wait must exceed the animation's 0.20 s for the next
    // update to end it.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(moviePlayback().update(), nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportMovieFrames, ThreeFramesAtThirdsOfTheTimeAndTheMixedTone) {
    MovieData data;
    test::TempDir out;
    testing::internal::CaptureStdout();
    const int code = exportMovieFrames(data.dir.path(), "long", out / "shot.png", 3, 0, 64, 48,
                                       (out / "s.wav").string());
    const std::string text = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    for (const char* name : {"shot-1.png", "shot-2.png", "shot-3.png"}) EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_NE(text.find("quolvet: movie long: 32x32, 15 frames, 2.00 s\n"), std::string::npos) << text;
    // The export is 88155 frames long, so the first third ends at 29385 frames, or 0.666 s. At 15
    // pictures a second that is 9.99, hence picture 9.
    EXPECT_NE(text.find("shot-1.png: clock 0.666 s, sound at 0.666 s (29385 frames mixed), picture frame 9 (m, shown "
                        "0.600-0.667 s)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("picture frame 14 (e, shown 0.933-1.000 s)"), std::string::npos) << text;
    const std::vector<uint8_t> wav = fileBytes(out / "s.wav");
    // Guards the unsigned subtraction below: an unreadable file gives no bytes, and the size would
    // wrap around.
    ASSERT_GT(wav.size(), 44u);
    // A 44-byte header, then 4 bytes for each stereo frame of 16-bit samples.
    const size_t frames = (wav.size() - 44) / 4;
    EXPECT_EQ(frames, 88155u);
    const size_t line = text.find("s.wav (2.00 s, peak ");
    ASSERT_NE(line, std::string::npos) << text;
    // The searched text is 20 characters long, so the number starts right after it.
    const int peak = std::stoi(text.substr(line + 20));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 20000);

    testing::internal::CaptureStderr();
    EXPECT_EQ(exportMovieFrames(data.dir.path(), "absent", out / "x.png", 1, 0, 64, 48, ""), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: movie \"absent\": not found\n");
}

TEST(ExportMovieFrames, AMovieWithoutPicturesShowsNoFrame) {
    MovieData data;
    // Only sound chunks are written, so the movie opens with a length but an empty frame list.
    std::vector<uint8_t> bytes = test::soundHeaderChunk(22050, 1, data.tone.frames());
    for (const auto& chunk : test::soundDataChunks(data.tone)) bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    std::ofstream(data.dir / "Movies" / "sound.movie", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    test::TempDir out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(exportMovieFrames(data.dir.path(), "sound", out / "s.png", 1, 1.0, 64, 48, ""), 0);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("picture frame -1 (-, shown 0.000-0.000 s)"), std::string::npos) << text;
}

TEST(FitImage, ScalesIntoTheMiddleOnBlack) {
    RgbaImage source{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    const RgbaImage fit = fitImage(source, 8, 8);
    ASSERT_EQ(fit.width, 8);
    const auto at = [&](int x, int y) { return std::vector<int>(fit.pixels.begin() + (y * 8 + x) * 4, fit.pixels.begin() + (y * 8 + x) * 4 + 4); };
    // 8 by 4 drawn from row 2: black above and below.
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(at(0, 2), (std::vector<int>{255, 0, 0, 255}));
    // Row 5 is the last drawn row, as the picture covers rows 2 to 5.
    EXPECT_EQ(at(7, 5), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(7, 6), (std::vector<int>{0, 0, 0, 255}));
    // Between the two, a blend.
    EXPECT_GT(at(4, 3)[0], 0);
    EXPECT_GT(at(4, 3)[2], 0);
    // An empty source still gives a full 4 by 2 image of opaque black.
    EXPECT_EQ(fitImage({}, 4, 2).pixels, (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST(RenderLoadingFrame, StepsTheCurrentClipAndFitsIt) {
    MovieData data;
    // With no clip playing there is nothing to draw, and the result has no pixels.
    EXPECT_TRUE(renderLoadingFrame(64, 64, 1.0).pixels.empty());
    ASSERT_TRUE(playMovie("reia:8DA3ADE7", {}));
    const RgbaImage frame = renderLoadingFrame(128, 64, 0.1);
    EXPECT_EQ(frame.width, 128);
    // A step of 0.1 s at 30 frames a second lands on frame 3.
    EXPECT_EQ(moviePlayback().current()->frameIndex(), 3);
}

}  // namespace
}  // namespace qvt
