// The scene's sound system: the mixer with its four channel volumes, the audio output and
// the UI sounds. Audio output is not built yet: no device is opened, nothing is mixed or
// heard, and the mixer's counts stay 0.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
    static constexpr int kChannels = 4;

    // (the game's data folder, the mixer's option, whether to open the audio output)
    SoundSystem(std::filesystem::path dataFolder, bool mixerOption, bool audioOutput);

    bool deviceOn() const { return false; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Channel 0 to 3; a negative volume is 0, another channel is ignored.
    void setVolume(int channel, float volume);
    float volume(int channel) const;

    // Plays a UI sound by name: heard by nobody without a device.
    void playUiSound(std::string_view name);
    void update(double now);

    uint64_t mixerFrames() const { return 0; }
    size_t voiceCount() const { return 0; }
    // The music stations played, in order.
    const std::vector<std::string>& stationLog() const { return stationLog_; }

private:
    std::filesystem::path dataFolder_;
    std::array<float, kChannels> volumes_{1, 1, 1, 1};
    std::vector<std::string> stationLog_;
};

}  // namespace qvt
