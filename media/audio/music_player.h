// MusicPlayer: one music station: the tracks of the station's sound group, shuffled and
// played one after another, the next one decoded ahead so that a track change never waits
// for the decoder. With `async` the decode runs on a worker thread; without it (no audio
// device) it runs on the main thread when its result is taken, which keeps headless runs
// deterministic. A station change never blocks on a running decode.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "media/audio/pcm.h"
#include "res/resource_index.h"

namespace qvt {

class SoundLibrary;

struct MusicPlacement {
    float x = 0, y = 0, z = 0;
    int positional = 0;
};

class MusicPlayer {
public:
    struct Decoded {
        PcmRef pcm;       // null when the track failed
        std::string key;  // "%08X-%08X": instance-high, instance
    };

    explicit MusicPlayer(SoundLibrary& library) : library_(&library) {}
    // Stops the voice at once, then waits for the decodes under way.
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // A negative fade is the library's track fade-out time.
    void setStation(const std::string& name, const MusicPlacement& placement, double fadeSeconds);
    void update();
    void setVolume(float volume, float lowPass, float highPass);
    void setPaused(bool paused);
    void setAsync(bool async) { async_ = async; }

    const std::string& station() const { return station_; }
    const std::string& currentTrack() const { return currentTrack_; }
    int voice() const { return voice_; }
    bool paused() const { return paused_; }
    float volume() const { return volume_; }
    float lowPass() const { return lowPass_; }
    float highPass() const { return highPass_; }
    const MusicPlacement& placement() const { return placement_; }
    size_t playlistSize() const { return playlist_.size(); }
    bool hasPending() const { return pending_.valid(); }
    size_t abandonedCount() const { return abandoned_.size(); }
    // The volume a track plays at: the library's music volume (times its scalar for music
    // without a position) times the player's.
    float musicLevel() const;

    // The tracks of a station, in bank order: samples whose group is "Music/<name>", case aside.
    static std::vector<ResourceRef> stationTracks(const SoundLibrary& library, const std::string& name);

private:
    void prefetch();

    SoundLibrary* library_;
    std::string station_;
    MusicPlacement placement_;
    std::vector<ResourceRef> playlist_;
    uint64_t next_ = 0;
    int voice_ = 0;
    std::string currentTrack_;
    bool async_ = false;
    bool paused_ = false;
    float volume_ = 1.0f;
    float lowPass_ = 0;
    float highPass_ = 0;
    std::future<Decoded> pending_;
    std::vector<std::future<Decoded>> abandoned_;
};

}  // namespace qvt
