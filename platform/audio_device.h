// AudioDevice: a stream into SDL's default audio output, 16-bit stereo at a given rate in
// periods of 1024 frames, filled by a pull callback on SDL's audio thread. The streams open
// at one rate share one SDL device and are summed: many drivers (the dummy one, a bare
// ALSA card) open their default output once only, and the movies' output stays open
// while each scene opens its own.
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
    friend struct SharedOutput;

    Pull pull_;
    uint32_t device_ = 0;  // the shared SDL device while this stream is in it
};

}  // namespace qvt::platform
