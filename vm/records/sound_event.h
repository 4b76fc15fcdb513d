// SoundEvent: one request of the behaviour trees to the audio side, queued by the VM.
#pragma once

#include <cstdint>
#include <string>

namespace qvt::vm {

struct SoundEvent {
    enum Kind : uint8_t { Play = 0, Stop = 1, StopAll = 2 };

    uint8_t kind = Play;
    int16_t objectId = 0;
    std::string name;  // empty for stop all
    bool looped = false;
    float volume = 1.0f;
    uint8_t flags = 0;  // the primitive's flags byte; 0 for stop all
};

}  // namespace qvt::vm
