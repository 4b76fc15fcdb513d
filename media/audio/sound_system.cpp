#include "media/audio/sound_system.h"

#include <algorithm>
#include <cstdio>

namespace qvt {

SoundSystem::SoundSystem(std::filesystem::path dataFolder, bool, bool audioOutput) : dataFolder_(std::move(dataFolder)) {
    if (audioOutput) std::fputs("quolvet: no audio output device; sound is off\n", stderr);
}

void SoundSystem::setVolume(int channel, float volume) {
    if (channel < 0 || channel >= kChannels) return;
    volumes_[channel] = std::max(volume, 0.0f);
}

float SoundSystem::volume(int channel) const {
    return channel >= 0 && channel < kChannels ? volumes_[channel] : 0.0f;
}

void SoundSystem::playUiSound(std::string_view) {}

void SoundSystem::update(double) {}

}  // namespace qvt
