// SoundSystem: the sound engine of one scene: the mixer, the audio output that feeds it
// to the device (none when sound is off or no device opened: the scene then goes on
// silently), the sound library, one music player per station, the scene's ambience, the
// channel ducking and an offline capture of mixed sound that can be written as WAV.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/ambience.h"
#include "media/audio/audio_output.h"
#include "media/audio/mixer.h"
#include "media/audio/music_player.h"
#include "media/audio/sound_library.h"

namespace qvt {

// Where the lot scene hears from: the camera target, a horizontal side axis and a
// distance factor 0..1.
struct SoundListener {
    float x = 0, y = 0, z = 0;
    float dx = 1, dy = 0;
    float zoom = 0;
};

class SoundSystem {
public:
    struct Options {
        bool muted = false;
        bool startOutput = true;  // open the audio device
    };

    // Without a device "quolvet: no audio output device; sound is off" goes to standard
    // error and the output stays empty.
    SoundSystem(std::filesystem::path dataFolder, Options options);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    bool hasOutput() const { return output_ != nullptr; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }
    SoundLibrary& library() { return *library_; }
    const SoundLibrary& library() const { return *library_; }
    AmbienceScorer& ambience() { return *ambience_; }

    // Once a frame: the stations, the scene's ambience, the ducking, the positional voices.
    void update(double now);

    void setStation(const std::string& name);
    void stopMusic();
    void setMusicPaused(bool paused);
    const std::string& currentStation() const { return currentStation_; }
    const std::vector<std::string>& stationLog() const { return stationLog_; }
    const std::map<std::string, std::unique_ptr<MusicPlayer>>& stations() const { return stations_; }

    void setHoodAmbience(bool hood) { hoodAmbience_ = hood; }
    void setDucking(bool ducking) { ducking_ = ducking; }
    float channelGain(int channel) const { return channelGain_.at(static_cast<size_t>(channel)); }

    // A UI sound by name: channel 4, without a position.
    int playUiSound(std::string_view name);

    // Drops the scene's ambience and the sfx, vox and ambience voices; restarts the
    // capture clock.
    void resetForLot();
    // Offline capture, only without an output: mixes up to the time (s).
    void captureTo(double t);
    // Updates and captures in steps of exactly 0.25 s.
    void advanceCapture(double dt);
    // Through a temporary file: a failed write keeps what the path held.
    bool writeCapture(const std::filesystem::path& path);
    uint64_t capturedFrames() const { return capturedFrames_; }
    const std::vector<int16_t>& capture() const { return capture_; }

private:
    Mixer mixer_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<SoundLibrary> library_;
    std::map<std::string, std::unique_ptr<MusicPlayer>> stations_;
    std::unique_ptr<AmbienceScorer> ambience_;
    std::string currentStation_;
    std::vector<std::string> stationLog_;
    bool musicPaused_ = false;
    bool hoodAmbience_ = false;
    bool ducking_ = false;
    std::array<float, 3> channelGain_{1, 1, 1};
    double lastUpdate_ = -1;
    std::vector<int16_t> capture_;
    uint64_t capturedFrames_ = 0;
    uint64_t captureOffset_ = 0;
    uint64_t writtenFrames_ = 0;
    double captureTime_ = 0;
};

}  // namespace qvt
