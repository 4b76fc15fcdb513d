/*
 * Turns an audio channel index into its name, -1 giving "voice" and 7 "ambience".
 */
#include "ui/game_settings.h"

#include <algorithm>

namespace qvt {

const char* audioChannelName(int index) {
    constexpr const char* kChannelNames[kAudioChannels] = {"voice", "sfx", "music", "ambience"};
    return kChannelNames[std::clamp(index, 0, kAudioChannels - 1)];
}

}  // namespace qvt
