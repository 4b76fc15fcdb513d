// Reads arbitrary bytes as a tutorial episode file: completed without a data folder,
// every episode has a title, and each has its text reference; then as the data folder's
// "Tutorial/EpisodeDefinitions.txt" beside the test writer's text packages, with a user
// tutorial folder holding a saved tutorial lot, read as the main menu reads it: the same
// episodes as the text's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz/memory_temp.h"
#include "res/warn_once.h"
#include "tests/support/front_end_package.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/front/tutorial_episodes.h"
#include "vm/state/saved_state.h"

namespace {

namespace fs = std::filesystem;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// The data folder of the test writer's tutorial files, and a user tutorial folder whose
// first lot is saved (word 26 of its globals 2).
struct Folders {
    qvt::test::TempDir root{"qvt-fuzz-tutorial-episodes"};
    fs::path data = root / "data";
    fs::path user = root / "user" / "Tutorial";

    Folders() {
        qvt::test::writeTutorialFiles(data);
        qvt::LotObjects state;
        state.simulatorRead = true;
        state.simulatorVersion = 203;
        state.globals.assign(32, 0);
        state.globals[26] = 2;
        qvt::test::writePackage(user / "Lots" / "Tutorial_Lot1.package",
                                {{{qvt::saved::kSimulatorType, 0x1D000000, 1, 0}, state.simulatorStateBytes()}});
    }
};

const Folders& folders() {
    static const Folders f;
    return f;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qvt::TutorialEpisodeFile file = qvt::parseTutorialEpisodes(text);
    expect(file.texts.size() == file.episodes.size());
    const size_t count = file.episodes.size();
    const auto episodes = qvt::completeTutorialEpisodes(std::move(file), {}, {});
    expect(episodes.size() == count);
    for (const qvt::TutorialEpisode& episode : episodes) expect(!episode.title.empty());

    const Folders& f = folders();
    std::ofstream(f.data / "Tutorial" / "EpisodeDefinitions.txt", std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    const std::vector<qvt::TutorialEpisode> read = qvt::readTutorialEpisodes(f.data, f.user);
    expect(read.size() == count);
    for (size_t i = 0; i < read.size(); ++i) {
        expect(!read[i].title.empty());
        expect(read[i].episode == episodes[i].episode && read[i].lot == episodes[i].lot);
    }
    return 0;
}
