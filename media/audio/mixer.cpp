/*
 * Sums PCM voices into one interleaved stereo 16-bit stream. A voice starts in play, which returns
 * an id, and the setters look that id up again, so an id whose voice has ended is simply ignored.
 * Each mix call lets the unpaused voices add themselves to a float buffer, drops those that ended
 * or faded out, then applies the master volume and converts to samples. One mutex guards the voice
 * list and the volumes, so control calls may come from another thread than mix.
 */
#include "media/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvt {
namespace {

// Up to 0.89 a sample passes unchanged; above it tanh bends the rest into the remaining 0.11, so
// loud sums approach 1 without a hard edge. An input of 1.0 gives 0.89 + 0.11 * tanh(1), about
// 0.974.
constexpr float kKnee = 0.89f;
constexpr float kKneeRange = 0.11f;

int16_t toSample(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude > kKnee) x = std::copysign(kKnee + kKneeRange * std::tanh((magnitude - kKnee) / kKneeRange), x);
    x = std::clamp(x, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(x * 32767.0f));
}

bool validChannel(int channel) { return channel >= 0 && channel < kSoundChannels; }

}  // namespace

const char* channelName(int channel) {
    static constexpr const char* kNames[kSoundChannels] = {"sfx", "vox", "music", "ambience", "ui"};
    return validChannel(channel) ? kNames[channel] : "?";
}

// A cutoff that is zero, negative, NaN or practically at half the rate turns the filter off; at
// 44100 the limit is just under 22028. Otherwise only the coefficients and the flag are written.
void Biquad::design(bool highPass, float cutoff, float rate) {
    if (!(cutoff > 0 && cutoff < rate * 0.5f * 0.999f)) {
        enabled = false;
        return;
    }
    const double w = 2 * std::numbers::pi * cutoff / rate;
    const double c = std::cos(w);
    // This is sin(w) / 2Q with Q = 1/sqrt(2), the Butterworth response, which has no peak at the
    // cutoff. Dividing by a0 below normalizes the coefficients.
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1 + alpha;
    if (highPass) {
        b0 = b2 = static_cast<float>((1 + c) / 2 / a0);
        b1 = static_cast<float>(-(1 + c) / a0);
    } else {
        b0 = b2 = static_cast<float>((1 - c) / 2 / a0);
        b1 = static_cast<float>((1 - c) / a0);
    }
    a1 = static_cast<float>(-2 * c / a0);
    a2 = static_cast<float>((1 - alpha) / a0);
    enabled = true;
}

// The rate is a divisor later, so zero falls back to 44100.
Mixer::Mixer(uint32_t rate) : rate_(rate ? rate : 44100) {}

Mixer::~Mixer() { clearVoices(); }

// The caller must hold the mutex, and the pointer is good only until voices_ changes.
Mixer::Voice* Mixer::find(int id) {
    for (Voice& voice : voices_)
        if (voice.id == id) return &voice;
    return nullptr;
}

const Mixer::Voice* Mixer::find(int id) const {
    for (const Voice& voice : voices_)
        if (voice.id == id) return &voice;
    return nullptr;
}

// Returns 0, which is never a voice id, when there is nothing to play. The voice is prepared
// before the lock is taken, so mix waits only for the id and the insertion.
int Mixer::play(PcmRef pcm, const VoiceParams& params) {
    if (!pcm || pcm->channels == 0 || pcm->sampleRate == 0 || pcm->frames() == 0) return 0;
    Voice voice;
    voice.params = params;
    // Source frames per output frame: a 22050 Hz clip at rate 1 into 44100 Hz output steps by 0.5.
    // The floor of 0.01 keeps the voice moving forward.
    voice.step = std::max(params.rate, 0.01f) * static_cast<double>(pcm->sampleRate) / rate_;
    voice.gain = voice.targetGain = params.volume;
    voice.delayFrames = static_cast<int64_t>(std::max(params.delay, 0.0) * rate_);
    voice.position = std::max(params.startOffset, 0.0) * pcm->sampleRate;
    // Written as a negation so that a NaN offset is refused too. An offset at or past the end is
    // refused even for a looping voice.
    if (!(voice.position < static_cast<double>(pcm->frames()))) return 0;
    voice.lowPass.design(false, params.lowPass, static_cast<float>(rate_));
    voice.highPass.design(true, params.highPass, static_cast<float>(rate_));
    voice.pcm = std::move(pcm);

    const std::lock_guard lock(mutex_);
    voice.id = nextVoiceId_;
    // 1, 2, ... the largest int, the negatives up to -1, then 1 again: never 0.
    nextVoiceId_ = static_cast<int>(static_cast<unsigned>(nextVoiceId_) + 1u);
    if (nextVoiceId_ == 0) nextVoiceId_ = 1;
    const int id = voice.id;
    voices_.push_back(std::move(voice));
    return id;
}

// Ramps from the current gain, so a new call can take over a running fade; one without stopAtZero
// also cancels a pending stop. Fading 1 to 0 over 0.5 s at 44100 Hz changes the gain by -1/22050
// per frame.
void Mixer::setVolume(int id, float volume, double seconds, bool stopAtZero) {
    const std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return;
    const float v = std::max(volume, 0.0f);
    voice->targetGain = v;
    voice->params.volume = v;
    voice->stopAtTarget = stopAtZero;
    const double frames = static_cast<double>(rate_) * seconds;
    // A fade shorter than one frame takes effect at once, and a voice silenced this way is erased
    // here instead of waiting for mix.
    if (!(frames >= 1)) {
        voice->gain = v;
        voice->gainStep = 0;
        if (stopAtZero && v == 0)
            voices_.erase(voices_.begin() + (voice - voices_.data()));
        return;
    }
    voice->gainStep = static_cast<float>((v - voice->gain) / frames);
}

void Mixer::setPan(int id, float pan) {
    const std::lock_guard lock(mutex_);
    if (Voice* voice = find(id)) voice->params.pan = std::clamp(pan, -1.0f, 1.0f);
}

void Mixer::setPaused(int id, bool paused) {
    const std::lock_guard lock(mutex_);
    if (Voice* voice = find(id)) voice->paused = paused;
}

void Mixer::setFilters(int id, float lowPass, float highPass) {
    const std::lock_guard lock(mutex_);
    Voice* voice = find(id);
    if (!voice) return;
    voice->params.lowPass = lowPass;
    voice->params.highPass = highPass;
    voice->lowPass.design(false, lowPass, static_cast<float>(rate_));
    voice->highPass.design(true, highPass, static_cast<float>(rate_));
}

void Mixer::stop(int id) {
    const std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopChannel(int channel) {
    const std::lock_guard lock(mutex_);
    std::erase_if(voices_, [channel](const Voice& v) { return v.params.channel == channel; });
}

void Mixer::clearVoices() {
    // Declared outside the locked block so that the voices are destroyed after the mutex is
    // released.
    std::vector<Voice> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(voices_);
    }
}

bool Mixer::isPlaying(int id) const {
    const std::lock_guard lock(mutex_);
    return find(id) != nullptr;
}

// Unlike isPlaying, this does not count voices that are paused or still waiting out their delay.
bool Mixer::isChannelPlaying(int channel) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [channel](const Voice& v) {
        return v.params.channel == channel && !v.paused && v.delayFrames <= 0;
    });
}

// Volume has no upper bound, while the level is held to 0..1; mixVoice multiplies the two.
void Mixer::setChannelVolume(int channel, float volume) {
    if (!validChannel(channel)) return;
    const std::lock_guard lock(mutex_);
    channelVolume_[channel] = std::max(volume, 0.0f);
}

float Mixer::channelVolume(int channel) const {
    if (!validChannel(channel)) return 0;
    const std::lock_guard lock(mutex_);
    return channelVolume_[channel];
}

void Mixer::setChannelLevel(int channel, float level) {
    if (!validChannel(channel)) return;
    const std::lock_guard lock(mutex_);
    channelLevel_[channel] = std::clamp(level, 0.0f, 1.0f);
}

float Mixer::channelLevel(int channel) const {
    if (!validChannel(channel)) return 0;
    const std::lock_guard lock(mutex_);
    return channelLevel_[channel];
}

void Mixer::setMasterVolume(float volume) {
    const std::lock_guard lock(mutex_);
    masterVolume_ = std::max(volume, 0.0f);
}

// Muting acts on the master gain alone, so voices keep advancing and ending while muted.
void Mixer::setMuted(bool muted) {
    const std::lock_guard lock(mutex_);
    muted_ = muted;
}

bool Mixer::isMuted() const {
    const std::lock_guard lock(mutex_);
    return muted_;
}

int Mixer::voiceCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

uint64_t Mixer::framesMixed() const {
    const std::lock_guard lock(mutex_);
    return framesMixed_;
}

// Called with the mutex held; adds to the buffer rather than overwriting it. A voice on an invalid
// channel is silent but still runs to its end.
void Mixer::mixVoice(Voice& voice, float* buffer, size_t frames) const {
    const int channel = voice.params.channel;
    const float g0 = validChannel(channel) ? channelVolume_[channel] * channelLevel_[channel] : 0.0f;
    // Constant-power pan: the squares of both gains always sum to 2. Centre gives 1 and 1, full
    // left gives about 1.414 and 0.
    const float theta = (1 + std::clamp(voice.params.pan, -1.0f, 1.0f)) * std::numbers::pi_v<float> / 4;
    const float leftGain = std::numbers::sqrt2_v<float> * std::cos(theta);
    const float rightGain = std::numbers::sqrt2_v<float> * std::sin(theta);

    size_t first = 0;
    // The delay can end inside a block: with 1000 frames left and blocks of 512, the first block
    // is skipped whole and the second starts at frame 488.
    if (voice.delayFrames >= 1) {
        const auto skipped = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(frames), voice.delayFrames));
        first = skipped;
        voice.delayFrames -= static_cast<int64_t>(skipped);
    }
    const Pcm& pcm = *voice.pcm;
    const int16_t* s = pcm.samples.data();
    const size_t channels = pcm.channels;
    const uint64_t count = pcm.frames();
    const double end = static_cast<double>(count);
    const bool loop = voice.params.loop;
    const bool stereo = channels >= 2;
    constexpr float kScale = 1.0f / 32768.0f;

    for (size_t i = first; i < frames; ++i) {
        if (voice.position >= end) {
            if (!loop) {
                voice.finished = true;
                break;
            }
            // Keeps the fraction past the end, so the loop does not drift, and copes with a step
            // longer than the clip.
            voice.position = std::fmod(voice.position, end);
        }
        const auto k = static_cast<uint64_t>(voice.position);
        uint64_t next = k + 1;
        // The last frame interpolates towards the first when looping, otherwise towards itself, so
        // nothing past the samples is read.
        if (next >= count) next = loop ? 0 : k;
        const float f = static_cast<float>(voice.position - static_cast<double>(k));
        const int16_t* a = s + k * channels;
        const int16_t* b = s + next * channels;
        float left = (a[0] + f * static_cast<float>(b[0] - a[0])) * kScale;
        float right = stereo ? (a[1] + f * static_cast<float>(b[1] - a[1])) * kScale : left;
        if (voice.lowPass.enabled) {
            left = voice.lowPass.run(0, left);
            right = voice.lowPass.run(1, right);
        }
        if (voice.highPass.enabled) {
            left = voice.highPass.run(0, left);
            right = voice.highPass.run(1, right);
        }
        const float g = g0 * voice.gain;
        buffer[2 * i] += left * g * leftGain;
        buffer[2 * i + 1] += right * g * rightGain;
        if (voice.gainStep != 0) {
            // Rounding may make the ramp miss its target slightly, so crossing it snaps the gain
            // to the exact value. The zeroed step also tells mix that the fade is over.
            voice.gain += voice.gainStep;
            if ((voice.gainStep > 0 && voice.gain >= voice.targetGain) ||
                (voice.gainStep < 0 && voice.gain <= voice.targetGain)) {
                voice.gain = voice.targetGain;
                voice.gainStep = 0;
            }
        }
        voice.position += voice.step;
    }
    // Catches a voice that ends exactly with the block, so that mix removes it now and not one
    // block later.
    if (!loop && voice.position >= end) voice.finished = true;
}

// The output must hold 2 * frames samples. The scratch buffer is used outside the lock as well, so
// only one thread may call mix at a time.
void Mixer::mix(int16_t* out, size_t frames) {
    if (mixBuffer_.size() < 2 * frames) mixBuffer_.resize(2 * frames);
    float* buffer = mixBuffer_.data();
    {
        const std::lock_guard lock(mutex_);
        std::fill(buffer, buffer + 2 * frames, 0.0f);
        for (Voice& voice : voices_)
            if (!voice.paused) mixVoice(voice, buffer, frames);
        // Removal waits until the loop is done, since erasing would shift the voices it walks
        // over. A stop-at-target voice goes only once its ramp has ended at zero gain.
        std::erase_if(voices_, [](const Voice& v) {
            return v.finished || (v.stopAtTarget && v.gainStep == 0 && !(v.gain > 0));
        });
        const float master = muted_ ? 0.0f : masterVolume_;
        for (size_t i = 0; i < 2 * frames; ++i) buffer[i] *= master;
        framesMixed_ += frames;
    }
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = toSample(buffer[i]);
}

}  // namespace qvt
