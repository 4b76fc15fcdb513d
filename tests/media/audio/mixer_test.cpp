/*
 * Mixes constant, ramp and sine sounds and checks the interleaved 16-bit stereo samples that come
 * out. No audio device is involved: time passes only when mix() is called, so mixFrames is the
 * clock, and delays, fades and voice ends can be checked on exact frames. Levels are worked out as
 * fractions of full scale, with the sound's sample divided by 32768 and the result scaled back by
 * expected(). Each test builds its own Mixer, so voice ids and the frame count start afresh.
 */
#include "media/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/audio_fixtures.h"

namespace qvt {
namespace {

// Advances the mixer by `frames`. Frame i of the result has its left sample at out[2 * i] and its
// right one at out[2 * i + 1].
std::vector<int16_t> mixFrames(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    mixer.mix(out.data(), frames);
    return out;
}

PcmRef constant(int16_t value, size_t frames, uint32_t rate = 44100, uint16_t channels = 1) {
    return std::make_shared<const Pcm>(test::constantPcm(value, frames, rate, channels));
}

// Output scales by 32767 though input is divided by 32768, so 8192 gives 0.25 and expected(0.25)
// rounds 8191.75 back to 8192.
int16_t expected(double x) { return static_cast<int16_t>(std::lround(x * 32767.0)); }

TEST(Mixer, RefusesEmptySoundsAndOffsetsPastTheEnd) {
    Mixer mixer;
    EXPECT_EQ(mixer.play(nullptr, {}), 0);
    EXPECT_EQ(mixer.play(std::make_shared<const Pcm>(), {}), 0);
    EXPECT_EQ(mixer.play(constant(1, 10, 0), {}), 0);
    VoiceParams past;
    past.loop = true;
    // Looping does not wrap an offset past the end; the play is refused.
    past.startOffset = 1.0;  // the sound lasts 0.5 s
    EXPECT_EQ(mixer.play(constant(1, 22050), past), 0);
    // A refused play uses up no id, so the first voice accepted gets 1.
    EXPECT_EQ(mixer.play(constant(1, 10), {}), 1);
    EXPECT_EQ(mixer.play(constant(1, 10), {}), 2);
    EXPECT_EQ(mixer.voiceCount(), 2);
}

TEST(Mixer, ConstantPowerPan) {
    struct Case {
        float pan;
        double left, right;
    } cases[] = {{0, 0.25, 0.25}, {-1, 0.25 * std::sqrt(2.0), 0}, {1, 0, 0.25 * std::sqrt(2.0)}, {-3, 0.25 * std::sqrt(2.0), 0}};
    // A centred mono sound keeps its level on both sides. Hard left or right raises the one side
    // by the square root of two, 0.25 to about 0.354, so the total power stays the same. A pan of
    // -3 acts as -1.
    for (const Case& c : cases) {
        Mixer mixer;
        VoiceParams params;
        params.pan = c.pan;
        mixer.play(constant(8192, 100), params);
        const std::vector<int16_t> out = mixFrames(mixer, 4);
        EXPECT_NEAR(out[2], expected(c.left), 1) << c.pan;
        EXPECT_NEAR(out[3], expected(c.right), 1) << c.pan;
    }
}

TEST(Mixer, AFullScaleSumOfTwoVoicesIsSoftClipped) {
    Mixer mixer;
    mixer.play(constant(29491, 100), {});  // 0.9
    mixer.play(constant(29491, 100), {});
    const std::vector<int16_t> out = mixFrames(mixer, 2);
    // The sum is about 1.8, far above the knee at 0.89, so tanh is nearly 1 and the output rounds
    // to 32767 without wrapping.
    const double x = 2 * 29491 / 32768.0;
    EXPECT_EQ(out[0], expected(0.89 + 0.11 * std::tanh((x - 0.89) / 0.11)));
    EXPECT_LT(0.89 + 0.11 * std::tanh((x - 0.89) / 0.11), 1.0);

    // Above the knee the curve bends before the hard limit.
    Mixer knee;
    knee.play(constant(-31130, 100), {});  // -0.95
    const int16_t bent = mixFrames(knee, 1)[0];
    EXPECT_EQ(bent, expected(-(0.89 + 0.11 * std::tanh((31130 / 32768.0 - 0.89) / 0.11))));
    // 0.95 bends to about 0.9447, which is -30955 here instead of -31129; the margin of 100 tells
    // the curve from a plain hard limit.
    EXPECT_GT(bent, expected(-0.95) + 100);
}

TEST(Mixer, ZeroTimeStopRemovesAtOnceAndAFadeRemovesAtItsEnd) {
    Mixer mixer;
    const int now = mixer.play(constant(8192, 100000), {});
    mixer.setVolume(now, 0, 0, true);
    EXPECT_FALSE(mixer.isPlaying(now));

    VoiceParams loop;
    // The sound has only 1000 frames, so it must loop to outlast the fade of 22050.
    loop.loop = true;
    const int fading = mixer.play(constant(16384, 1000), loop);
    mixer.setVolume(fading, 0, 0.5, true);  // 22050 frames
    std::vector<int16_t> out = mixFrames(mixer, 11025);
    EXPECT_NEAR(out[0], expected(0.5), 2);
    // Half of the fade has passed, so half of the 0.5 is left. The level falls by about 0.74 of a
    // sample step per frame, which the tolerance has to cover.
    EXPECT_NEAR(out[2 * 11024], expected(0.25), 4);
    out = mixFrames(mixer, 11025);
    EXPECT_NEAR(out[2 * 11024], 0, 2);
    EXPECT_FALSE(mixer.isPlaying(fading));
}

TEST(Mixer, HalfRateSoundsInterpolateBetweenNeighbours) {
    Pcm ramp;
    ramp.sampleRate = 22050;
    ramp.channels = 1;
    for (int i = 0; i < 8; ++i) ramp.samples.push_back(static_cast<int16_t>(1000 * i));
    Mixer mixer;
    mixer.play(std::make_shared<const Pcm>(ramp), {});
    const std::vector<int16_t> out = mixFrames(mixer, 20);
    // Each output frame moves half a source frame: i = 3 reads position 1.5, halfway between 1000
    // and 2000, which gives 1500.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(out[2 * i], expected(500.0 * i / 32768.0)) << i;
    // The last frame holds, then the voice is done.
    EXPECT_EQ(out[2 * 15], expected(7000 / 32768.0));
    // Position 16 / 2 = 8 is past the last source frame, 7.
    EXPECT_EQ(out[2 * 16], 0);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(Mixer, StereoSoundsKeepTheirSides) {
    Pcm stereo;
    stereo.sampleRate = 44100;
    stereo.channels = 3;  // a third channel is not heard
    stereo.samples = {8192, -8192, 30000, 8192, -8192, 30000};
    Mixer mixer;
    mixer.play(std::make_shared<const Pcm>(stereo), {});
    const std::vector<int16_t> out = mixFrames(mixer, 1);
    EXPECT_EQ(out[0], expected(0.25));
    EXPECT_EQ(out[1], expected(-0.25));
}

TEST(Mixer, FiltersAreOffAtOrAboveNyquistAndCutWhatTheyShould) {
    const auto tone = std::make_shared<const Pcm>(test::sineTone(15000, 0.2, 44100, 1, -6));
    // A new mixer for each call keeps filter state from leaking between runs, so the unfiltered
    // results can be compared for equality.
    auto rms = [&](float lowPass) {
        Mixer mixer;
        VoiceParams params;
        params.lowPass = lowPass;
        mixer.play(tone, params);
        const std::vector<int16_t> out = mixFrames(mixer, 4096);
        double sum = 0;
        // The first 2048 frames are left out so that the filter's onset does not count.
        for (size_t i = 2048; i < 4096; ++i) sum += double(out[2 * i]) * out[2 * i];
        return std::sqrt(sum / 2048);
    };
    const double plain = rms(0);
    EXPECT_DOUBLE_EQ(rms(22050), plain);
    EXPECT_DOUBLE_EQ(rms(30000), plain);
    // The 15000 Hz tone lies 30 times above this cutoff.
    EXPECT_LT(rms(500), plain / 100);
    Biquad off;
    off.design(false, 22050, 44100);
    EXPECT_FALSE(off.enabled);
    off.design(true, 1000, 44100);
    EXPECT_TRUE(off.enabled);
}

TEST(Mixer, MutedVoicesAdvanceAndFinishInSilence) {
    Mixer mixer;
    mixer.setMuted(true);
    mixer.play(constant(8192, 100), {});
    const std::vector<int16_t> out = mixFrames(mixer, 200);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
    // The sound has 100 frames and 200 were mixed, so the muted voice still ran to its end.
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_EQ(mixer.framesMixed(), 200u);
}

TEST(Mixer, DelayPauseAndChannels) {
    Mixer mixer;
    VoiceParams delayed;
    delayed.channel = SoundChannel::Vox;
    // Ten frames of delay: frames 0 to 9 are silent and the sound starts in frame 10.
    delayed.delay = 10.0 / 44100;
    const int id = mixer.play(constant(8192, 100), delayed);
    // A voice still in its delay does not make its channel count as playing, and neither does a
    // paused one below.
    EXPECT_FALSE(mixer.isChannelPlaying(SoundChannel::Vox));
    std::vector<int16_t> out = mixFrames(mixer, 12);
    EXPECT_EQ(out[2 * 9], 0);
    EXPECT_EQ(out[2 * 10], expected(0.25));
    EXPECT_TRUE(mixer.isChannelPlaying(SoundChannel::Vox));
    mixer.setPaused(id, true);
    EXPECT_FALSE(mixer.isChannelPlaying(SoundChannel::Vox));
    mixer.setPaused(id, false);

    mixer.setChannelVolume(SoundChannel::Vox, 0.5f);
    mixer.setChannelLevel(SoundChannel::Vox, 0.5f);
    out = mixFrames(mixer, 1);
    // Volume and level multiply: 0.25 * 0.5 * 0.5 = 0.0625.
    EXPECT_EQ(out[0], expected(0.0625));
    // Both settings are clamped to the range 0 to 1.
    mixer.setChannelVolume(SoundChannel::Vox, -1);
    mixer.setChannelLevel(SoundChannel::Vox, 3);
    EXPECT_EQ(mixer.channelVolume(SoundChannel::Vox), 0);
    EXPECT_EQ(mixer.channelLevel(SoundChannel::Vox), 1);
    // An unknown channel reads as volume 0.
    EXPECT_EQ(mixer.channelVolume(7), 0);
    mixer.setChannelVolume(7, 1);  // ignored

    mixer.stopChannel(SoundChannel::Sfx);
    EXPECT_TRUE(mixer.isPlaying(id));
    mixer.stopChannel(SoundChannel::Vox);
    EXPECT_FALSE(mixer.isPlaying(id));
    EXPECT_STREQ(channelName(3), "ambience");
    EXPECT_STREQ(channelName(5), "?");
}

}  // namespace
}  // namespace qvt
