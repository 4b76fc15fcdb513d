/*
 * Runs the music player over small sound packages written to a temporary directory, with a real
 * library and mixer but no device. Two things move a test forward: scene.play() mixes audio so
 * that voices run out, and player.update() lets the player react by starting the next track.
 * Without setAsync(true) a station's first track plays as soon as setStation returns; with it,
 * tests have to poll through waitForVoice. Tracks are recognised by currentTrack(), whose text
 * ends in the instance id given to track().
 */
#include "media/audio/music_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/audio/sound_library.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// Resource groups under which the tracks are stored; the stations "salsa" and "pop" select them.
constexpr uint32_t kSalsaStation = 0xFFC8EDCE;
constexpr uint32_t kPop = 0xFF23C3BF;

// Tracks of 0.1 s whose first sample tells them apart.
test::PackageResource track(uint32_t group, uint32_t instance, int16_t mark) {
    Pcm pcm = test::constantPcm(100, 4410);
    pcm.samples[0] = mark;
    return {{kSoundSampleType, group, instance, 0}, writeWav(pcm)};
}

// The library is given the mixer and the directory, so it is declared last and destroyed first. It
// is created in the constructor body because the package has to be on disk before the library
// opens the directory.
struct MusicScene {
    test::TempDir dir;
    Mixer mixer;
    std::unique_ptr<SoundLibrary> library;
    explicit MusicScene(const std::vector<test::PackageResource>& resources) {
        test::writeSoundPackage(dir.path(), resources);
        library = std::make_unique<SoundLibrary>(dir.path(), mixer, 20786);
    }
    // Mixes the given time at 44100 Hz. The 0.2 s used by the tests is 8820 frames, twice the
    // length of a track, so a voice that is not paused always ends.
    void play(double seconds) {
        std::vector<int16_t> out(2 * static_cast<size_t>(seconds * 44100));
        mixer.mix(out.data(), out.size() / 2);
    }
};

// Updates until a voice other than `previous` starts (async decodes finish on their own
// time; until the next one is ready the player keeps the voice that ended).
void waitForVoice(MusicPlayer& player, int previous = 0) {
    const auto waiting = [&] { return player.voice() == 0 || player.voice() == previous; };
    for (int i = 0; i < 2000 && waiting(); ++i) {
        player.update();
        if (waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal assertion returns only from this helper; the calling test goes on. The loop sleeps
    // for at most 2000 rounds of 1 ms or slightly more, so a decode that never arrives fails here
    // instead of hanging.
    ASSERT_FALSE(waiting());
}

TEST(MusicPlayer, AStationOfOneTrackRepeatsItWithoutADevice) {
    MusicScene scene({track(kSalsaStation, 1, 7), track(kPop, 2, 9)});
    MusicPlayer player(*scene.library);
    player.setStation("SALSA", {}, -1);  // case aside
    EXPECT_EQ(player.playlistSize(), 1u);
    ASSERT_NE(player.voice(), 0);
    EXPECT_EQ(player.currentTrack(), "00000000-00000001");
    const int first = player.voice();
    player.update();
    EXPECT_TRUE(player.hasPending());  // the next decode is held, deferred
    scene.play(0.2);
    player.update();
    // The same track starts again as a new voice, so the id changes while the track name stays.
    EXPECT_NE(player.voice(), first);
    EXPECT_EQ(player.currentTrack(), "00000000-00000001");
    // Not positional: the music volume times its scalar.
    EXPECT_FLOAT_EQ(player.musicLevel(), 0.7f * 0.75f);
}

TEST(MusicPlayer, ADecodeAheadWaitsForItsTurn) {
    MusicScene scene({track(kSalsaStation, 1, 1), track(kSalsaStation, 2, 2), track(kSalsaStation, 3, 3)});
    MusicPlayer player(*scene.library);
    player.setAsync(true);
    player.setStation("salsa", {}, -1);
    std::vector<std::string> order;
    int previous = 0;
    // Six rounds go through the three tracks twice. The starting order is not assumed, only that
    // it repeats: order[3] must equal order[0].
    for (int round = 0; round < 6; ++round) {
        waitForVoice(player, previous);
        previous = player.voice();
        order.push_back(player.currentTrack());
        // Many frames while the track plays: the one decode ahead is kept, not redone.
        for (int frame = 0; frame < 20; ++frame) {
            player.update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        scene.play(0.2);
        // This may already start the next voice or still keep the ended one, if its decode is not
        // ready; waitForVoice copes with both.
        player.update();
    }
    for (size_t i = 3; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 3]) << i;
    EXPECT_NE(order[0], order[1]);
    EXPECT_NE(order[1], order[2]);
}

TEST(MusicPlayer, AStationChangeNeverWaitsAndDropsTheOldDecode) {
    MusicScene scene({track(kSalsaStation, 1, 1), track(kPop, 2, 2)});
    MusicPlayer player(*scene.library);
    player.setAsync(true);
    player.setStation("salsa", {}, -1);
    const auto start = std::chrono::steady_clock::now();
    player.setStation("pop", {}, 0.5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    waitForVoice(player);
    // If the decode begun for "salsa" were still used, the name would end in 1 here.
    EXPECT_EQ(player.currentTrack(), "00000000-00000002");
    EXPECT_EQ(player.station(), "pop");
}

TEST(MusicPlayer, SameStationOnlyMovesPausedPlaysNothing) {
    MusicScene scene({track(kSalsaStation, 1, 1)});
    MusicPlayer player(*scene.library);
    player.setStation("salsa", {1, 2, 0, 1}, -1);
    const int voice = player.voice();
    ASSERT_NE(voice, 0);
    EXPECT_TRUE(scene.library->isPositional(voice));
    // Naming the station that already plays moves the placement and keeps the voice running.
    player.setStation("salsa", {5, 5, 0, 1}, -1);
    EXPECT_EQ(player.voice(), voice);
    EXPECT_FLOAT_EQ(player.placement().x, 5);

    player.setPaused(true);
    scene.play(0.2);  // a paused voice does not advance
    // The track lasts 0.1 s, so it would be gone after 0.2 s had it not been paused.
    EXPECT_TRUE(scene.mixer.isPlaying(voice));
    player.setPaused(false);
    scene.play(0.2);
    player.setPaused(true);
    player.update();
    // The old voice has ended and update() starts no other while paused.
    EXPECT_FALSE(scene.mixer.isPlaying(player.voice()));

    player.setStation("", {}, 0);
    EXPECT_EQ(player.playlistSize(), 0u);
    EXPECT_EQ(player.voice(), 0);
}

TEST(MusicPlayer, ABrokenTrackIsReportedAndSkipped) {
    MusicScene scene({{{kSoundSampleType, kSalsaStation, 5, 0}, test::bytesOf("RIFF....WAVEjunk")}});
    MusicPlayer player(*scene.library);
    // Capture begins before setStation and covers update() too, so the comparison also shows that
    // the track is reported only once.
    testing::internal::CaptureStderr();
    player.setStation("salsa", {}, -1);
    player.update();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: music (00000000-00000005): WAV: no data chunk\n");
    EXPECT_EQ(player.voice(), 0);
}

}  // namespace
}  // namespace qvt
