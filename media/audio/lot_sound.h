// LotSound: the sound scene of one lot, fed once a frame with the VM's sound requests,
// and its summary line for the reports. Sound resolution is not built yet: every play
// request counts as a VM sound whose name resolved to nothing, and nothing is heard.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/audio/sound_system.h"

namespace qvt {

class ResourceIndex;
struct Lot;
namespace vm {
class VM;
}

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

// The sound of one running effect in a frame: the effect's id and the component's key, the
// hash of the sound's name, and where it plays.
struct EffectSound {
    std::array<int32_t, 2> key = {0, 0};
    uint32_t nameHash = 0;
    float x = 0, y = 0, z = 0;
};

class LotSound {
public:
    // (the scene's sound system, the game's index, the lot, the lot's name for its music)
    LotSound(SoundSystem& system, const ResourceIndex& index, const Lot& lot, std::string lotName);

    // Takes every queued sound request of the VM (which may be null).
    void update(vm::VM* vm, double now, const SoundListener& listener);
    // The running effects' sounds of the frame; with sound resolution not built, none plays.
    void playEffectSounds(const std::vector<EffectSound>& sounds);

    std::string summary() const;
    const SoundTally& tally() const { return tally_; }

private:
    SoundSystem* system_;
    std::string lotName_;
    SoundTally tally_;
};

}  // namespace qvt
