// SoundLibrary: the sound data of one sound system and its playback. The sound banks; the
// audio property sets read once (aliases, events, shoe types, skill sounds, ambience
// scores, the zoom curve, reserved names, music and mix values); the random generator
// every choice of the audio code draws from; the decoded-sample cache; the voices it
// started, positional ones placed relative to the listener. Main thread only; the mixer
// locks itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/ambience_score.h"
#include "media/audio/mixer.h"
#include "media/audio/sound_banks.h"

namespace qvt {

inline constexpr uint32_t kAudioPropertiesType = 0xEBFEE33F;

struct PlayParams {
    float x = 0, y = 0, z = 0;
    int positional = 0;
    int loop = 0;
    float volume = 1.0f;
    float pan = 0;
    uint8_t channel = SoundChannel::Sfx;
    uint8_t channelGiven = 0;
    double startOffset = 0;
    float lowPass = 0;
    float highPass = 0;
};

// What a sound event's role words are filled from.
struct SoundContext {
    std::string destSurface;
    std::string sourceSurface;
    std::string sourceFootstep;
    std::string objectQuality;
    std::string vox;
    std::string physicalSkill;
    std::string creativeSkill;
};

// A "stereo_" name: the station, whether it is a wall speaker, its volume and filters.
struct StereoSound {
    std::string base;
    int wall = 0;
    float volume = 1.0f;
    float lowPass = 0;
    float highPass = 0;
};
std::optional<StereoSound> parseStereoName(std::string_view name);

// The music and mix values of the property sets.
struct AudioMixSettings {
    float defaultMusicVolume = 0.7f;
    double trackFadeOutTime = 3.0;  // s
    float musicScalar2d = 0.75f;
    float musicDip = 0.1f;
    float sfxDip = 0.2f;
    float voxDip = 0.3f;
    double dipStartTime = 0.5;  // s
    double dipStopTime = 5.0;
    float rolloff = 1.2f;
};

struct ListenerPoint {
    float x = 0, y = 0, z = 0;
};

class SoundLibrary {
public:
    // The banks of the data folder in the process's locale, the property sets read from
    // them; an unreadable set is reported once ("sound properties") and skipped.
    SoundLibrary(const std::filesystem::path& dataFolder, Mixer& mixer, uint32_t seed);
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Takes what one audio property set holds; the constructor reads every set of the
    // banks this way, then sorts the score definitions by name.
    void addPropertySet(const PropertySet& set, SoundId id);

    // --- Names ---------------------------------------------------------------------------
    std::string resolveEventName(std::string_view eventName, const SoundContext& context) const;
    std::string skillSound(std::string_view key, int level) const;
    std::string shoeTypeName(int id) const;
    bool isLooping(std::string_view name) const;
    bool isReservedName(std::string_view name) const;
    // Whether a "Music/<name>" group exists, case aside.
    bool isStation(std::string_view name) const;
    float zoomRadius(float zoom) const { return evaluateCurve(zoomRadiusCurve_, zoom); }
    float dipStep(float level, bool dipping, float target, double dt) const;
    const std::vector<std::string>* events(std::string_view name) const;
    const AudioMixSettings& settings() const { return settings_; }
    const std::vector<AmbienceScore>& scores() const { return scores_; }

    // --- Playback ------------------------------------------------------------------------
    // The sample decoded once; null for one that failed (reported once, "sound").
    PcmRef decodedSample(const ResourceRef& ref);
    // One of the samples the name stands for, chosen at random; null for none.
    PcmRef pickSample(std::string_view name, SoundChannel* channelOut);
    // The voice, 0 when nothing started (a name that stands for nothing counts as missing).
    int play(std::string_view name, PlayParams params);
    int startVoice(PcmRef pcm, const PlayParams& params);
    void setVoiceVolume(int voice, float volume, double fadeSeconds);
    void moveVoice(int voice, float x, float y, float z);
    void stopVoice(int voice, double fadeSeconds);
    void stopVoiceNow(int voice);
    // The direction's length; the side axis follows it when it is not 0.
    float setListener(float x, float y, float z, float dirX, float dirY);
    // Drops finished positional voices and places the others for the listener.
    void updatePositionalVoices();
    // (gain, pan) of a source for the listener.
    std::pair<float, float> spatial(float x, float y, float z, float minDistance) const;
    bool isPositional(int voice) const;

    // Loaded once and kept, an absent one too.
    const FreshnessScore* freshnessTable(const std::string& name);

    void countMissing(const std::string& name) { ++missing_[name]; }
    uint64_t voicesStarted() const { return voicesStarted_; }
    const std::map<std::string, uint64_t>& played() const { return played_; }
    const std::map<std::string, uint64_t>& missing() const { return missing_; }
    std::mt19937& random() { return random_; }
    Mixer& mixer() { return *mixer_; }
    const SoundBanks& banks() const { return banks_; }

private:
    struct PositionalVoice {
        int voice = 0;
        float x = 0, y = 0, z = 0;
        float volume = 1;
        float minDistance = 5;
    };
    std::vector<PositionalVoice>::iterator findPositional(int voice);

    uint64_t voicesStarted_ = 0;
    std::map<std::string, uint64_t> played_;
    std::map<std::string, uint64_t> missing_;
    Mixer* mixer_;
    SoundBanks banks_;
    std::mt19937 random_;
    std::map<std::string, std::string> aliases_;
    std::map<std::string, std::vector<std::string>> events_;
    std::map<int, std::string> shoeTypes_;
    std::map<std::string, std::vector<std::string>> skillSounds_;
    std::vector<AmbienceScore> scores_;
    std::vector<float> zoomRadiusCurve_{0, 20, 1, 8};
    std::vector<std::string> reservedNames_;
    AudioMixSettings settings_;
    std::map<SoundId, PcmRef> cache_;
    std::map<std::string, std::optional<FreshnessScore>> freshness_;
    std::vector<PositionalVoice> positional_;
    ListenerPoint listener_;
    float listenerRight_[2] = {1, 0};
};

}  // namespace qvt
