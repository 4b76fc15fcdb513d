/*
 * Opens the device with a callback that calls the mixer directly, so the mixer must stay alive
 * until stop has closed it.
 */
#include "media/audio/audio_output.h"

#include "media/audio/mixer.h"

namespace qvt {

bool AudioOutput::start() {
    if (running_.load()) return true;
    stop();
    Mixer* mixer = mixer_;
    const bool opened = device_.open(mixer->sampleRate(), [mixer](int16_t* out, size_t frames) { mixer->mix(out, frames); });
    running_.store(opened);
    return opened;
}

void AudioOutput::stop() {
    running_.store(false);
    device_.close();
}

}  // namespace qvt
