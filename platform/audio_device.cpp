#include "platform/audio_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qvt::platform {

// The SDL devices the streams are in, one a rate. Opening and closing take `mutex`; the
// audio thread reads a device's streams under SDL's lock of that device, which every
// change of them takes too.
struct SharedOutput {
    struct Device {
        uint32_t id = 0;
        uint32_t rate = 0;
        std::vector<AudioDevice*> streams;
        std::vector<int16_t> scratch;  // the audio thread's, for the second stream on; a period long
    };

    // Never destroyed: streams held by other statics close after it would be.
    static SharedOutput& get() {
        static SharedOutput* output = new SharedOutput;
        return *output;
    }

    static void callback(void* userdata, uint8_t* stream, int length) {
        Device& device = *static_cast<Device*>(userdata);
        auto* out = reinterpret_cast<int16_t*>(stream);
        const auto samples = static_cast<size_t>(length) / 2;
        const size_t frames = samples / 2;
        SDL_memset(stream, 0, static_cast<size_t>(length));
        bool first = true;
        for (AudioDevice* each : device.streams) {
            if (!each->pull_) continue;
            if (first) {
                each->pull_(out, frames);
                first = false;
                continue;
            }
            if (device.scratch.size() < samples) device.scratch.resize(samples);
            std::fill_n(device.scratch.data(), samples, int16_t{0});
            each->pull_(device.scratch.data(), frames);
            for (size_t i = 0; i < samples; ++i)
                out[i] = static_cast<int16_t>(std::clamp(int{out[i]} + int{device.scratch[i]}, -32768, 32767));
        }
    }

    std::mutex mutex;
    // Stable addresses: SDL holds each as its callback's user data.
    std::vector<std::unique_ptr<Device>> devices;
};

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(uint32_t rate, Pull pull) {
    close();
    SharedOutput& shared = SharedOutput::get();
    const std::lock_guard lock(shared.mutex);
    auto found = std::find_if(shared.devices.begin(), shared.devices.end(),
                              [&](const auto& device) { return device->rate == rate; });
    if (found == shared.devices.end()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        auto device = std::make_unique<SharedOutput::Device>();
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SharedOutput::callback;
        want.userdata = device.get();
        SDL_AudioSpec have{};
        // No device count is asked for: many drivers list none, or cannot count, and still
        // open their default output.
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        device->rate = rate;
        // Made before the device runs: the audio thread allocates nothing for a period.
        device->scratch.resize(size_t{have.samples} * 2);
        shared.devices.push_back(std::move(device));
        found = shared.devices.end() - 1;
        SDL_PauseAudioDevice((*found)->id, 0);
    }
    SharedOutput::Device& device = **found;
    SDL_LockAudioDevice(device.id);
    pull_ = std::move(pull);
    device.streams.push_back(this);
    SDL_UnlockAudioDevice(device.id);
    device_ = device.id;
    return true;
}

void AudioDevice::close() {
    if (device_ == 0) return;
    SharedOutput& shared = SharedOutput::get();
    const std::lock_guard lock(shared.mutex);
    const auto found = std::find_if(shared.devices.begin(), shared.devices.end(),
                                    [&](const auto& device) { return device->id == device_; });
    if (found != shared.devices.end()) {
        SharedOutput::Device& device = **found;
        // Waits for a pass under way: the pull may not run once close returns.
        SDL_LockAudioDevice(device.id);
        std::erase(device.streams, this);
        pull_ = nullptr;
        SDL_UnlockAudioDevice(device.id);
        if (device.streams.empty()) {
            SDL_CloseAudioDevice(device.id);
            shared.devices.erase(found);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    pull_ = nullptr;
    device_ = 0;
}

}  // namespace qvt::platform
