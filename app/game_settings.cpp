#include "app/game_settings.h"

#include <algorithm>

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

void GameSettings::saveTo(UserFolder& folder) const {
    const auto number = [&](const std::string& key, float value) { folder.store(key, optionNumberText(value)); };
    const auto flag = [&](const std::string& key, bool value) { folder.store(key, value ? "1" : "0"); };
    for (int i = 0; i < kAudioChannels; ++i) {
        number(channel("volume.", i), volume[i]);
        flag(channel("mute.", i), mute[i]);
    }
    flag("edgeScrolling", edgeScrolling);
    flag("reflection", reflection);
    for (const auto& [name, level] : options) {
        if (name != "Reflection") number("option." + name, static_cast<float>(level));
    }
    if (screenWidth > 0 && screenHeight > 0) {
        number("screenWidth", static_cast<float>(screenWidth));
        number("screenHeight", static_cast<float>(screenHeight));
    }
    if (refreshRate > 0) number("refreshRate", static_cast<float>(refreshRate));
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
