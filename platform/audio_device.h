// AudioDevice: SDL's default audio output, 16-bit stereo at a given rate in periods of
// 1024 frames, filled by a pull callback on SDL's audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qvt::platform {

class AudioDevice {
public:
    // Fills `frames` interleaved stereo frames; runs on the audio thread.
    using Pull = std::function<void(int16_t* out, size_t frames)>;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False when SDL's audio does not start or its default output does not open.
    bool open(uint32_t rate, Pull pull);
    // Stops the callback (waiting for a pass under way) and closes the device.
    void close();
    bool isOpen() const { return device_ != 0; }

private:
    static void callback(void* self, uint8_t* stream, int length);

    Pull pull_;
    uint32_t device_ = 0;
    bool audioStarted_ = false;
};

}  // namespace qvt::platform
