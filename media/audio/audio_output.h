// AudioOutput: feeds one Mixer to the default audio device from the device's own thread.
#pragma once

#include <atomic>

#include "platform/audio_device.h"

namespace qvt {

class Mixer;

class AudioOutput {
public:
    explicit AudioOutput(Mixer& mixer) : mixer_(&mixer) {}
    ~AudioOutput() { stop(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // True when it runs already or the device opened.
    bool start();
    // The audio thread has mixed its last pass when this returns.
    void stop();
    bool running() const { return running_.load(); }

private:
    Mixer* mixer_;
    platform::AudioDevice device_;
    std::atomic<bool> running_{false};
};

}  // namespace qvt
