#include "platform/audio_device.h"

#include <SDL2/SDL.h>

#include <utility>

namespace qvt::platform {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(uint32_t rate, Pull pull) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted_ = true;
    // No device count is asked for: many drivers list none, or cannot count, and still open
    // their default output.
    pull_ = std::move(pull);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
    }
    pull_ = nullptr;
}

void AudioDevice::callback(void* self, uint8_t* stream, int length) {
    auto& device = *static_cast<AudioDevice*>(self);
    const auto frames = static_cast<size_t>(length) / 4;
    if (device.pull_) {
        device.pull_(reinterpret_cast<int16_t*>(stream), frames);
    } else {
        SDL_memset(stream, 0, static_cast<size_t>(length));
    }
}

}  // namespace qvt::platform
