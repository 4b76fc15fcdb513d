// Options.txt seeds: the text the option store writes for saved settings, for a store
// with keys the program does not know, and a hand-edited file with comments and blanks.
#include <string>

#include "app/game_settings.h"
#include "app/user_folder.h"
#include "tools/seeds/seeds.h"

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

QVT_FUZZ_SEEDS(options) {
    std::map<std::string, std::string> saved;
    const auto put = [&](const std::string& key, const std::string& value) { saved[key] = value; };
    for (int i = 0; i < qvt::kAudioChannels; ++i) {
        put(std::string("volume.") + qvt::audioChannelName(i), qvt::optionNumberText(0.25f * static_cast<float>(i)));
        put(std::string("mute.") + qvt::audioChannelName(i), i % 2 ? "1" : "0");
    }
    for (const char* name : qvt::kNamedOptions) put(std::string("option.") + name, qvt::optionNumberText(2));
    put("screenWidth", qvt::optionNumberText(1280));
    put("screenHeight", qvt::optionNumberText(720));
    put("refreshRate", qvt::optionNumberText(60));
    std::map<std::string, std::string> unknown = {{"#hash", "kept"}, {"", "empty key"}, {"a", "x = y"}};
    return {
        bytes(qvt::formatOptionsText(saved)),
        bytes(qvt::formatOptionsText(unknown)),
        bytes("# comment\n  # entry = 1\nno equals\n\nvolume.music\t= 1.7\r\nmute.sfx=yes\nscreenWidth = -5\n"
              "option.Shadows = 0.5\noption.LightingQuality = 1e30\nrefreshRate = nan\n"),
    };
}
