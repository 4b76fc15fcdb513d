// The options' volumes reach the mixer's channels, and the check dump's MP3 step.
#include <gtest/gtest.h>

#include "app/game_settings.h"
#include "app/lot/check_dump.h"
#include "media/audio/sound_system.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

TEST(ApplyVolumes, EachOptionReachesItsChannelAndAMuteSilencesIt) {
    test::TempDir dir;
    SoundSystem system(dir.path(), {.startOutput = false});
    GameSettings settings;
    settings.volume = {0.1f, 0.2f, 0.3f, 0.4f};  // voice, sfx, music, ambience
    // Mute shares its index with volume, so entry 2 is music: its 0.3 must reach the mixer as 0
    // while the other three channels keep their own values.
    settings.mute[2] = true;
    applyVolumes(system, settings);
    EXPECT_FLOAT_EQ(system.mixer().channelVolume(SoundChannel::Vox), 0.1f);
    EXPECT_FLOAT_EQ(system.mixer().channelVolume(SoundChannel::Sfx), 0.2f);
    EXPECT_FLOAT_EQ(system.mixer().channelVolume(SoundChannel::Music), 0);
    EXPECT_FLOAT_EQ(system.mixer().channelVolume(SoundChannel::Ambience), 0.4f);
    // The settings carry four volumes and none is for Ui, so that channel has to stay at full
    // volume.
    EXPECT_FLOAT_EQ(system.mixer().channelVolume(SoundChannel::Ui), 1);
}

TEST(Mp3Check, DecodesTheFirstMp3SampleOrSaysThereIsNone) {
    test::TempDir none;
    test::writeSoundPackage(none.path(), {{test::soundKey("wav"), writeWav(test::constantPcm(1, 10))}});
    const SoundBanks withoutMp3(none.path(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mp3Check(withoutMp3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: no MP3 resource\n");

    test::TempDir dir;
    // The WAV sits beside the MP3, so the check has to pass over a sample of another format to
    // find the tone.
    test::writeSoundPackage(dir.path(), {{test::soundKey("wav"), writeWav(test::constantPcm(1, 10))},
                                         {test::soundKey("tone"), test::shortMp3()}});
    const SoundBanks banks(dir.path(), "");
    testing::internal::CaptureStderr();
    const auto mp3 = mp3Check(banks);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->rate, 44100u);
    EXPECT_EQ(mp3->channels, 1u);
    // MP3 stores whole frames of 1152 samples, about 26 ms at 44100 Hz, so the decoded length may
    // differ from the nominal quarter second; 0.06 allows about two frames.
    EXPECT_NEAR(mp3->seconds, 0.25, 0.06);
    // rfind from position 0 matches only at the very start, and stopping at "0." leaves the
    // decoded fraction open.
    EXPECT_EQ(err.rfind("quolvet: mp3 44100 Hz 1 ch 0.", 0), 0u) << err;
}

}  // namespace
}  // namespace qvt
