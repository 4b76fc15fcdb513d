// LotSound: the sound scene of one lot, driven once a frame: the VM's sound requests
// (voices that follow their objects, "stereo_" music players, wall speakers relaying the
// nearest stereo), the sound events of the Tavis' animations, the lot's ambience from its
// floors, water, tombstones and time of day, the effect and TV sounds, and the summary
// line of what the run sounded like.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/audio/floor_surfaces.h"
#include "media/audio/sound_system.h"

namespace qvt {

class ResourceIndex;
class TaviActor;
struct Lot;
namespace vm {
class VM;
struct SoundEvent;
}  // namespace vm

// What a lot's run sounded like: the counters the summary line reads.
struct SoundTally {
    uint64_t vmSounds = 0;
    uint64_t animationEvents = 0;
    uint64_t effectSoundsPlayed = 0;
    uint64_t tvShowsHeard = 0;
    uint64_t unresolved = 0;
    uint64_t voicesPlayed = 0;
    uint64_t ambienceNotes = 0;
    std::map<std::string, uint64_t> played;   // sound name -> plays
    std::map<std::string, uint64_t> missing;  // name -> times it resolved to nothing
    std::map<std::string, float> ambienceLevels;
    float timeOfDay = 0;  // fraction of a day
    std::vector<std::string> stationLog;
};

// The one-line summary: the counts, the most played and missing names, the voices, the
// ambience levels at the time of day and the music stations. "QVT_SOUND_LOG" lists every
// played name in place of the voices.
std::string soundSummary(const SoundTally& tally);

// One running effect that has a sound, as the effects hand it over each frame.
struct EffectSound {
    std::pair<int32_t, int32_t> key;  // the effect instance
    uint32_t nameHash = 0;
    float x = 0, y = 0, z = 0;
};

// One TV set that shows a broadcast.
struct TvSound {
    int16_t objectId = 0;
    uint64_t clip = 0;  // identity of the clip that plays
    PcmRef pcm;
    double offset = 0;  // s into the clip
};

struct SoundPoint {
    float x = -1, y = -1, z = 0;
};

class LotSound {
public:
    struct SoundActor {
        TaviActor* actor = nullptr;
        int16_t objectId = 0;
        std::string shoeType;
    };
    struct ObjectVoice {
        std::string name;
        int voice = 0;
    };
    struct StereoEntry {
        std::unique_ptr<MusicPlayer> player;
        bool wall = false;
        StereoSound settings;
    };
    struct EffectVoice {
        int voice = 0;
        bool looping = false;
    };
    struct TvVoice {
        uint64_t clip = 0;
        int voice = 0;
    };

    // (the scene's sound system, the game's index, the lot, the name its music plays under)
    LotSound(SoundSystem& system, const ResourceIndex& index, const Lot& lot, std::string lotName);
    // Stops every voice it started at once.
    ~LotSound();
    LotSound(const LotSound&) = delete;
    LotSound& operator=(const LotSound&) = delete;

    // The actor must outlive this.
    void addActor(TaviActor* actor, int16_t objectId, std::string shoeType);
    bool hasActor(int16_t objectId) const;
    // The actor of the object is gone; its sounds with it.
    void removeActor(int16_t objectId);
    // The per-frame step; the VM may be null.
    void update(vm::VM* vm, double now, const SoundListener& listener);

    // The object's place, else its actor's body, else (-1, -1, 0): no position.
    SoundPoint objectPosition(vm::VM* vm, int16_t id) const;
    SoundContext soundInfo(vm::VM* vm, int16_t id, const SoundPoint& position, const std::string& shoeType);

    void handleVmSound(vm::VM& vm, const vm::SoundEvent& request);
    void relayWallSpeakers(vm::VM& vm);
    void playEffectSounds(const std::vector<EffectSound>& sounds);
    void playTvSounds(vm::VM* vm, const std::vector<TvSound>& tvs);

    std::string summary() const;
    SoundTally tally() const;

    const std::map<int16_t, StereoEntry>& stereos() const { return stereos_; }
    const std::map<int16_t, std::vector<ObjectVoice>>& objectVoices() const { return objectVoices_; }
    const std::map<std::pair<int32_t, int32_t>, EffectVoice>& effectVoices() const { return effectVoices_; }
    const std::map<int16_t, TvVoice>& tvVoices() const { return tvVoices_; }
    const AmbienceScorer& ambience() const { return *ambience_; }
    const FloorSurfaces& surfaces() const { return surfaces_; }
    const std::vector<std::pair<float, float>>& tombstones() const { return tombstones_; }
    float timeOfDay() const { return timeOfDay_; }
    uint64_t unresolved() const { return unresolved_; }

private:
    void playAnimationEvents(vm::VM* vm, double now);
    void updateAmbience(vm::VM* vm, double now, double dt, const SoundListener& listener);

    SoundSystem* system_;
    SoundLibrary* library_;
    std::string lotName_;
    std::unique_ptr<AmbienceScorer> ambience_;
    std::map<int16_t, StereoEntry> stereos_;
    FloorSurfaces surfaces_;
    std::vector<std::pair<float, float>> tombstones_;
    std::map<uint32_t, bool> tombstoneCache_;
    double lastTombstoneScan_ = -10.0;
    std::vector<SoundActor> actors_;
    std::map<int16_t, std::vector<ObjectVoice>> objectVoices_;
    std::map<std::pair<int32_t, int32_t>, EffectVoice> effectVoices_;
    std::map<uint32_t, std::string> effectSoundNames_;
    uint64_t effectSoundsPlayed_ = 0;
    std::map<int16_t, TvVoice> tvVoices_;
    uint64_t tvShowsHeard_ = 0;
    double lastUpdate_ = 0;
    bool hasUpdated_ = false;
    float timeOfDay_ = 0;
    uint64_t vmSounds_ = 0;
    uint64_t animationEvents_ = 0;
    uint64_t unresolved_ = 0;
};

}  // namespace qvt
