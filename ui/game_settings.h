// The options the player changes (volumes and mutes of the four audio channels, edge
// scrolling, reflections, named graphics levels, screen size and refresh rate): the record
// the options panel edits and the scenes apply. Reading it from the user folder, saving it
// there and the switches it sets belong to the program (app/game_settings.h).
#pragma once

#include <array>
#include <map>
#include <string>

namespace qvt {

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

    // Both are the program's (app/game_settings.cpp), which owns the option store and the
    // switches. Stores the settings that differ from those the folder's store gives now and
    // saves the options once (only changed keys reach Options.txt); keys not written here
    // (a screen size now 0) keep their stored values.
    void saveTo(UserFolder& folder) const;
    // Sets the graphics switches from the "Shadows" level (3 when absent).
    void applyGraphics() const;

    bool operator==(const GameSettings&) const = default;
};

}  // namespace qvt
