// The options (ui/game_settings.h) read from and saved to the user folder's option store;
// the graphics switches derived from them are render/graphics_switches.h.
#pragma once

#include "render/graphics_switches.h"
#include "ui/game_settings.h"

namespace qvt {

class SoundSystem;
class UserFolder;

GameSettings readGameSettings(const UserFolder& folder);

// The mixer's channel volumes from the options: voice to channel 1, sound effects to 0,
// music to 2, ambience to 3; a muted one gets 0.
void applyVolumes(SoundSystem& system, const GameSettings& settings);

}  // namespace qvt
