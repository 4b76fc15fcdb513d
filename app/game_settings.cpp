#include "app/game_settings.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/user_folder.h"
#include "media/audio/sound_system.h"

namespace qvt {
namespace {

// Truncation toward zero of a finite float, clamped first so that the conversion is
// defined: 2147483520 is the largest float below 2^31.
int truncatedLevel(float value) { return static_cast<int>(std::clamp(value, -2147483520.0f, 2147483520.0f)); }

std::string channel(const char* prefix, int i) { return std::string(prefix) + audioChannelName(i); }

}  // namespace

GameSettings readGameSettings(const UserFolder& folder) {
    GameSettings settings;
    for (int i = 0; i < kAudioChannels; ++i) {
        settings.volume[i] = std::clamp(folder.getFloat(channel("volume.", i), 1.0f), 0.0f, 1.0f);
        settings.mute[i] = folder.getBool(channel("mute.", i), false);
    }
    settings.edgeScrolling = folder.getBool("edgeScrolling", true);
    settings.reflection = folder.getBool("reflection", true);
    for (const char* name : kNamedOptions) {
        const float level = folder.getFloat(std::string("option.") + name, 0.0f);
        if (level >= 1.0f) settings.options[name] = truncatedLevel(level);
    }
    settings.options["Reflection"] = settings.reflection ? 2 : 1;
    const auto size = [&](const char* key) { return std::max(truncatedLevel(folder.getFloat(key, 0.0f)), 0); };
    settings.screenWidth = size("screenWidth");
    settings.screenHeight = size("screenHeight");
    settings.refreshRate = size("refreshRate");
    return settings;
}

namespace {

// The store's entries for the settings; a screen size or refresh rate of 0 has none.
std::map<std::string, std::string> optionEntries(const GameSettings& settings) {
    std::map<std::string, std::string> entries;
    const auto number = [&](const std::string& key, float value) { entries[key] = optionNumberText(value); };
    const auto flag = [&](const std::string& key, bool value) { entries[key] = value ? "1" : "0"; };
    for (int i = 0; i < kAudioChannels; ++i) {
        number(channel("volume.", i), settings.volume[i]);
        flag(channel("mute.", i), settings.mute[i]);
    }
    flag("edgeScrolling", settings.edgeScrolling);
    flag("reflection", settings.reflection);
    for (const auto& [name, level] : settings.options) {
        if (name != "Reflection") number("option." + name, static_cast<float>(level));
    }
    if (settings.screenWidth > 0 && settings.screenHeight > 0) {
        number("screenWidth", static_cast<float>(settings.screenWidth));
        number("screenHeight", static_cast<float>(settings.screenHeight));
    }
    if (settings.refreshRate > 0) number("refreshRate", static_cast<float>(settings.refreshRate));
    return entries;
}

}  // namespace

void GameSettings::saveTo(UserFolder& folder) const {
    // Only what differs from the settings the store gives now (its defaults for keys it
    // lacks) is a change: a setting left alone here keeps what another program on the
    // user folder may have written meanwhile.
    const std::map<std::string, std::string> before = optionEntries(readGameSettings(folder));
    for (const auto& [key, text] : optionEntries(*this)) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != text) folder.store(key, text);
    }
    folder.saveOptions();
}

void GameSettings::applyGraphics() const {
    const auto it = options.find("Shadows");
    const int shadows = it == options.end() ? 3 : it->second;
    GraphicsSwitches& switches = graphicsSwitches();
    switches.lightMapShadows = shadows >= 2;
    switches.actorShadows = shadows >= 3;
}

void applyVolumes(SoundSystem& system, const GameSettings& settings) {
    // The options' order: voice, sfx, music, ambience.
    constexpr int kChannelOf[kAudioChannels] = {SoundChannel::Vox, SoundChannel::Sfx, SoundChannel::Music,
                                                SoundChannel::Ambience};
    for (int i = 0; i < kAudioChannels; ++i)
        system.mixer().setChannelVolume(kChannelOf[i], settings.mute[i] ? 0.0f : settings.volume[i]);
}

}  // namespace qvt
