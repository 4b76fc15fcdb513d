#include "media/audio/movie_sound.h"

#include <gtest/gtest.h>

#include "media/audio/mixer.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"

namespace qvt {
namespace {

// A movie of 60 frames (4 s) on a mixer that has mixed `seconds` since its voice started.
struct SoundRig {
    Mixer mixer{44100};
    MovieSound sound;

    explicit SoundRig(double seconds, bool withVoice = true) {
        sound.movie = std::make_unique<MovieFile>(test::movieBytes(test::movieFrames(16, 16, 60, 15)));
        sound.player = std::make_unique<MoviePlayer>(*sound.movie);
        sound.mixer = &mixer;
        sound.duration = 4;
        if (withVoice) {
            sound.voice = mixer.play(std::make_shared<Pcm>(test::sineTone(440, 1.0)), {});
            sound.startFrame = mixer.framesMixed();
        }
        std::vector<int16_t> out(2 * 4410);
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) mixer.mix(out.data(), 4410);
    }
};

TEST(MovieSound, PicturesFollowTheAudioClockWithinTheirBounds) {
    struct Case {
        double audio, offset, caller, picture;
    };
    for (const Case& c : std::vector<Case>{{2.0, 0, 3.0, 2.7}, {2.0, 0, 1.0, 2.0}, {0.1, 0.5, 0.2, 0.0}, {2.0, 0.5, 1.0, 1.5}}) {
        SoundRig rig(c.audio);
        rig.sound.clockFromAudio = true;
        rig.sound.clockOffset = c.offset;
        EXPECT_TRUE(rig.sound.update(c.caller));
        EXPECT_NEAR(rig.sound.lastTime, c.picture, 1e-9) << c.audio << " " << c.caller;
        EXPECT_EQ(rig.sound.frame.width, 16);
    }
    // Without the audio clock, or without a voice, the caller's time holds.
    SoundRig wall(2.0);
    EXPECT_TRUE(wall.sound.update(3.0));
    EXPECT_DOUBLE_EQ(wall.sound.lastTime, 3.0);
    SoundRig silent(2.0, false);
    silent.sound.clockFromAudio = true;
    EXPECT_DOUBLE_EQ(silent.sound.clock(), -1.0);
    EXPECT_TRUE(silent.sound.update(1.02));
    EXPECT_DOUBLE_EQ(silent.sound.lastTime, 1.02);
    EXPECT_FALSE(silent.sound.update(1.03));
}

TEST(MovieSound, TheClockRunsOnAfterTheSoundEndsAndSkipStopsEverything) {
    // The one-second tone is gone from the mixer after 3 s; its clock goes on.
    SoundRig rig(3.0);
    EXPECT_EQ(rig.mixer.voiceCount(), 0);
    EXPECT_NEAR(rig.sound.clock(), 3.0, 1e-9);

    SoundRig skipped(0.5);
    skipped.sound.skip();
    EXPECT_TRUE(skipped.sound.stopped);
    EXPECT_DOUBLE_EQ(skipped.sound.clock(), -1.0);
    EXPECT_FALSE(skipped.sound.update(1.0));
    // The voice fades out over 0.15 s and then goes.
    std::vector<int16_t> out(2 * 44100);
    skipped.mixer.mix(out.data(), 44100 / 5);
    EXPECT_EQ(skipped.mixer.voiceCount(), 0);
}

TEST(MovieSound, DestructionStopsTheVoiceAtOnce) {
    Mixer mixer(44100);
    {
        MovieSound sound;
        sound.mixer = &mixer;
        sound.voice = mixer.play(std::make_shared<Pcm>(test::sineTone(440, 1.0)), {});
        ASSERT_EQ(mixer.voiceCount(), 1);
    }
    EXPECT_EQ(mixer.voiceCount(), 0);
}

}  // namespace
}  // namespace qvt
