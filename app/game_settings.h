// The options (ui/game_settings.h) read from and saved to the user folder's option store,
// and the process-wide graphics switches derived from them.
#pragma once

#include "ui/game_settings.h"

namespace qvt {

class SoundSystem;
class UserFolder;

GameSettings readGameSettings(const UserFolder& folder);

// Written only by GameSettings::applyGraphics; both on until its first call.
struct GraphicsSwitches {
    bool lightMapShadows = true;  // "Shadows" 2 or more
    bool actorShadows = true;     // "Shadows" 3 or more
};
GraphicsSwitches& graphicsSwitches();

// The mixer's channel volumes from the options: voice to channel 1, sound effects to 0,
// music to 2, ambience to 3; a muted one gets 0.
void applyVolumes(SoundSystem& system, const GameSettings& settings);

}  // namespace qvt
