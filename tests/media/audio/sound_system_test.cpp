/*
 * Drives SoundSystem as a whole: opening an output device, time steps, ducking, stations, and
 * capture to a WAV file. The device and a capture draw on the same mixer, so capturing yields
 * frames just when no output runs, and most tests therefore work offline with clock values of
 * their own. The update method takes an absolute time and works with the difference to the
 * previous call, so the order and spacing of those calls decide the results.
 */
#include "media/audio/sound_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/file_faults.h"
#include <fstream>
#include <iterator>
#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

constexpr const char* kNoDevice = "quolvet: no audio output device; sound is off\n";

// The variable has to be set when a SoundSystem opens its device, so this is declared before one;
// the destructor clears it for the tests that follow.
struct AudioDriver {
    explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nothing but the test drains the mixer then, so the captured frames depend on the times passed
// in.
SoundSystem::Options offline() { return {.muted = false, .startOutput = false}; }

TEST(SoundSystem, WithoutADriverTheSceneGoesOnSilently) {
    const AudioDriver driver("no-such-driver");
    test::TempDir dir;
    testing::internal::CaptureStderr();
    SoundSystem system(dir.path(), {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoDevice);
    EXPECT_FALSE(system.hasOutput());
    system.update(0);
}

TEST(SoundSystem, TheDummyDriverDrainsTheMixer) {
    const AudioDriver driver("dummy");
    test::TempDir dir;
    testing::internal::CaptureStderr();
    SoundSystem system(dir.path(), {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(system.hasOutput());
    const uint64_t before = system.mixer().framesMixed();
    // Waits up to 200 times 10 ms for the device, and leaves early once 2048 frames are mixed. The
    // count starts from before, as the device may have run since the constructor.
    for (int i = 0; i < 200 && system.mixer().framesMixed() < before + 2048; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(system.mixer().framesMixed(), before + 2048);
    system.captureTo(1.0);  // the device consumes the mixer
    EXPECT_EQ(system.capturedFrames(), 0u);
}

TEST(SoundSystem, UpdateStepsAreClampedAndTheDuckingFollowsTheDips) {
    test::TempDir dir;
    // A score of one note a beat, four beats a second.
    test::writeSoundPackage(
        dir.path(),
        {{{kAudioPropertiesType, 0x4C1940C5, 1, 0},
          test::PropertySetBuilder().string("Name", "hood").string("FreshnessScoreName", "hood_table").build()},
         {test::soundKey("hood_table"),
          test::bytesOf("h\t1024\t0\t0\t0\t0\t0\t240\nrow\t1024\t1\t512\t0\t0\t0\t0\t0\t0\t1\t0\t0\t16\t0\t0\t0\t0\t0\tnote\n")},
         {test::soundKey("note"), writeWav(test::constantPcm(1, 10))}});
    SoundSystem system(dir.path(), offline());
    system.setHoodAmbience(true);
    system.update(10);  // the first update: dt 0
    EXPECT_EQ(system.ambience().freshSoundsStarted(), 0u);
    system.update(11);  // a second later, taken as 0.25 s: one beat
    EXPECT_EQ(system.ambience().freshSoundsStarted(), 1u);
    system.update(5);  // back in time: 0
    EXPECT_EQ(system.ambience().freshSoundsStarted(), 1u);

    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(system.channelGain(c), 1);
    system.setDucking(true);
    // The step back to 5 became the new reference, so this one is 0.25 s long; measured from 11 it
    // would be 0 and the gain would stay at 1.
    system.update(5.25);
    EXPECT_FLOAT_EQ(system.channelGain(0), 0.6f);  // sfx toward 0.2 over 0.5 s
    EXPECT_FLOAT_EQ(system.mixer().channelLevel(0), 0.6f);
    // Music falls by 0.45 a step, from 1 to 0.55 to 0.1; the third step is held at the dip.
    system.update(5.5);
    system.update(5.75);
    EXPECT_FLOAT_EQ(system.channelGain(2), 0.1f);  // music reached its dip
    system.setDucking(false);
    system.update(6.0);
    EXPECT_FLOAT_EQ(system.channelGain(2), 0.1f + 0.25f / 5 * 0.9f);
}

TEST(SoundSystem, StationsPauseStopAndLog) {
    test::TempDir dir;
    SoundSystem system(dir.path(), offline());
    system.stopMusic();
    EXPECT_TRUE(system.stationLog().empty());
    system.setStation("Nhood");
    system.setStation("Nhood");
    system.setStation("morv");
    // Leaving Nhood for morv keeps it paused; leaving it for buy, below, drops it.
    ASSERT_TRUE(system.stations().contains("Nhood"));
    EXPECT_TRUE(system.stations().at("Nhood")->paused());
    system.setStation("Nhood");
    system.setStation("buy");
    EXPECT_FALSE(system.stations().contains("Nhood"));
    // An empty name means the lot: the station is paused, not dropped, and the log says (lot).
    system.setStation("");
    EXPECT_TRUE(system.stations().at("buy")->paused());
    EXPECT_EQ(system.currentStation(), "");
    system.setStation("splash");
    system.setStation("buy");
    EXPECT_FALSE(system.stations().contains("splash"));
    system.stopMusic();
    EXPECT_TRUE(system.stations().empty());
    EXPECT_EQ(system.stationLog(), (std::vector<std::string>{"Nhood", "morv", "Nhood", "buy", "(lot)", "splash", "buy", "(stop)"}));
}

TEST(SoundSystem, CapturesInQuarterSecondsAndWritesThemThroughATemporaryFile) {
    test::TempDir dir;
    test::writeSoundPackage(dir.path(), {{test::soundKey("hum"), writeWav(test::constantPcm(8192, 88200))}});
    SoundSystem system(dir.path(), offline());
    system.advanceCapture(0.2);
    EXPECT_EQ(system.capturedFrames(), 0u);
    ASSERT_NE(system.library().play("hum", {}), 0);
    system.advanceCapture(1.0);
    // Four whole quarters of 11025 frames; the 0.2 s before was too short for one.
    EXPECT_EQ(system.capturedFrames(), 44100u);
    EXPECT_EQ(system.capture()[2 * 44099], 8192);

    const std::filesystem::path path = dir / "capture.wav";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(system.writeCapture(path));
    // A constant 8192 is a quarter of full scale, about -12.0 dB, and its RMS equals its peak.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: wrote " + path.string() + " (1.00 s, peak 8192, RMS -12.0 dBFS)\n");
    const std::vector<uint8_t> written = fileBytes(path);
    // A 44-byte header, then 44100 frames of two channels with two bytes each.
    EXPECT_EQ(written.size(), 44u + 176400u);

    // A write that fails keeps the capture written before.
    system.advanceCapture(0.25);
    // The capture is a quarter second longer by now, so a write that got through would change the
    // file's size.
    file_faults::arm(1, file_faults::Fault::fail);
    EXPECT_FALSE(system.writeCapture(path));
    file_faults::disarm();
    EXPECT_EQ(fileBytes(path), written);

    system.resetForLot();
    EXPECT_EQ(system.mixer().voiceCount(), 0);
    system.captureTo(0.25);  // the clock starts again from the frames captured
    // The time given to captureTo is absolute: without the reset, 0.25 s would lie behind the 1.25
    // s captured and add nothing.
    EXPECT_EQ(system.capturedFrames(), 44100u + 11025u + 11025u);
}

TEST(SoundSystem, UiSoundsPlayOnTheirChannel) {
    test::TempDir dir;
    test::writeSoundPackage(dir.path(), {{test::soundKey("click"), writeWav(test::constantPcm(8192, 100))}});
    SoundSystem system(dir.path(), offline());
    system.mixer().setChannelVolume(SoundChannel::Ui, 0.5f);
    ASSERT_NE(system.playUiSound("click"), 0);
    // Asked before any mixing, while the voice of 100 frames is still there.
    EXPECT_TRUE(system.mixer().isChannelPlaying(SoundChannel::Ui));
}

}  // namespace
}  // namespace qvt
