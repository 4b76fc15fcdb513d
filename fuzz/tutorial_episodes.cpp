// Reads arbitrary bytes as a tutorial episode file and completes its episodes without a
// data folder: every episode has a title, and each has its text reference.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "res/warn_once.h"
#include "ui/front/tutorial_episodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    qvt::TutorialEpisodeFile file = qvt::parseTutorialEpisodes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (file.texts.size() != file.episodes.size()) __builtin_trap();
    const size_t count = file.episodes.size();
    const auto episodes = qvt::completeTutorialEpisodes(std::move(file), {}, {});
    if (episodes.size() != count) __builtin_trap();
    for (const qvt::TutorialEpisode& episode : episodes)
        if (episode.title.empty()) __builtin_trap();
    return 0;
}
