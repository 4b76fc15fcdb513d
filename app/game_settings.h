// The options the rest of the program reads (volumes and mutes of the four audio
// channels, edge scrolling, reflections, named graphics levels, screen size and refresh
// rate), read from and saved to the user folder's option store, and the process-wide
// graphics switches derived from them.
#pragma once

#include <array>
#include <map>
#include <string>

namespace qvt {

class SoundSystem;
class UserFolder;

inline constexpr int kAudioChannels = 4;
// "voice", "sfx", "music", "ambience"; the index is clamped into 0..3.
const char* audioChannelName(int index);

// The named levels, in the order they are read.
inline constexpr std::array<const char*, 16> kNamedOptions = {
    "Shadows",      "LightingQuality", "EffectsQuality",   "ObjectDetail",
    "MaterialDetail", "UITransparency", "SquarePixels",   "ObjectHiding",
    "LivePIP",      "SpecialEventCamera", "NeighborhoodCameraDrift", "SnapshotSize",
    "SnapshotQuality", "VideoSize",    "VideoSound",       "VideoQuality"};

struct GameSettings {
    std::array<float, kAudioChannels> volume{1.0f, 1.0f, 1.0f, 1.0f};  // 0..1
    std::array<bool, kAudioChannels> mute{};
    bool edgeScrolling = true;
    bool reflection = true;
    // Named levels of 1 or more; "Reflection" always follows the reflection flag (2 on,
    // 1 off) and is never saved as a named level.
    std::map<std::string, int> options;
    int screenWidth = 0;  // 0: not chosen
    int screenHeight = 0;
    int refreshRate = 0;

    // Stores every setting in the folder's option store and writes Options.txt once;
    // keys not written here (a screen size now 0) keep their stored values.
    void saveTo(UserFolder& folder) const;
    // Sets the graphics switches from the "Shadows" level (3 when absent).
    void applyGraphics() const;
};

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
