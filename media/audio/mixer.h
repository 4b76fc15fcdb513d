// Mixer: decoded sounds played as voices and mixed into interleaved 16-bit stereo at the
// mixer's rate: per-voice fades, constant-power pan, linear resampling, a low-pass and a
// high-pass filter, five channel groups with a user volume and a level each, a master
// volume and a soft clipper.
//
// The audio thread calls mix, which holds the mutex for its whole pass; every other call
// takes it too. Only one thread may call mix on a mixer.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/audio/pcm.h"

namespace qvt {

// The mixer's channel groups.
enum SoundChannel : uint8_t { Sfx = 0, Vox = 1, Music = 2, Ambience = 3, Ui = 4 };
inline constexpr int kSoundChannels = 5;
// "sfx", "vox", "music", "ambience", "ui"; "?" for another number.
const char* channelName(int channel);

struct VoiceParams {
    uint8_t channel = 0;
    float volume = 1.0f;
    float pan = 0;  // -1 left to +1 right
    bool loop = false;
    float rate = 1.0f;       // playback speed
    double delay = 0;        // s before it sounds
    double startOffset = 0;  // s into the sound
    float lowPass = 0;       // Hz cut-off, 0 none
    float highPass = 0;
};

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {0, 0}, z2[2] = {0, 0};
    bool enabled = false;

    // Designs the filter again (its state stays); off unless 0 < cutoff < rate × 0.4995.
    void design(bool highPass, float cutoff, float rate);
    float run(int side, float x) {
        const float y = b0 * x + z1[side];
        z1[side] = b1 * x - a1 * y + z2[side];
        z2[side] = b2 * x - a2 * y;
        return y;
    }
};

class Mixer {
public:
    // 44100 Hz for a rate of 0.
    explicit Mixer(uint32_t rate = 44100);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t sampleRate() const { return rate_; }

    // The new voice's id; 0 for an empty or frameless sound or an offset past its end.
    int play(PcmRef pcm, const VoiceParams& params);
    // Fades the voice to the volume over the time; with stopAtZero it goes once it is silent.
    void setVolume(int id, float volume, double seconds, bool stopAtZero);
    void setPan(int id, float pan);
    void setPaused(int id, bool paused);
    void setFilters(int id, float lowPass, float highPass);
    void stop(int id);
    void stopChannel(int channel);
    void clearVoices();
    bool isPlaying(int id) const;
    // A voice of the channel that sounds: not paused, its delay run out.
    bool isChannelPlaying(int channel) const;

    void setChannelVolume(int channel, float volume);
    float channelVolume(int channel) const;
    void setChannelLevel(int channel, float level);
    float channelLevel(int channel) const;
    void setMasterVolume(float volume);
    void setMuted(bool muted);
    bool isMuted() const;

    int voiceCount() const;
    uint64_t framesMixed() const;

    // Fills `frames` interleaved stereo frames.
    void mix(int16_t* out, size_t frames);

private:
    struct Voice {
        int id = 0;
        PcmRef pcm;
        VoiceParams params;
        double position = 0;  // frames of the sound
        double step = 1;      // frames of the sound per output frame
        float gain = 1, targetGain = 1, gainStep = 0;
        bool stopAtTarget = false;
        bool paused = false;
        int64_t delayFrames = 0;
        Biquad lowPass, highPass;
        bool finished = false;
    };
    Voice* find(int id);
    const Voice* find(int id) const;
    void mixVoice(Voice& voice, float* buffer, size_t frames) const;

    const uint32_t rate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::array<float, kSoundChannels> channelVolume_{1, 1, 1, 1, 1};
    std::array<float, kSoundChannels> channelLevel_{1, 1, 1, 1, 1};
    float masterVolume_ = 1;
    bool muted_ = false;
    int nextVoiceId_ = 1;
    uint64_t framesMixed_ = 0;
    std::vector<float> mixBuffer_;
};

}  // namespace qvt
