// The sound banks of a data folder whose "Sound" folder holds the fuzzed bytes as a package:
// the library over them (its audio property sets), every hit list resolved through its
// nested lists and played, every sample decoded, and each music station played for a few
// tracks without a device. The package goes to a folder of the process's own. Only the
// errors the readers document may escape: FormatError, DbpfError and QfsError.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/memory_temp.h"
#include "media/audio/mixer.h"
#include "media/audio/music_player.h"
#include "media/audio/sound_banks.h"
#include "media/audio/sound_library.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads, decodes and mixes stay small whatever the lists claim.
constexpr size_t kMaxPlayed = 16;
constexpr size_t kMixFrames = 2048;
constexpr int kMusicUpdates = 4;

const fs::path& dataFolder() {
    static const qvt::test::TempDir dir("qvt-fuzz-sound-banks");
    static const bool made = fs::create_directories(dir / "Sound");
    (void)made;
    return dir.path();
}

template <typename Step>
void guarded(Step&& step) {
    try {
        step();
    } catch (const qvt::FormatError&) {
    } catch (const qvt::DbpfError&) {
    } catch (const qvt::QfsError&) {
    }
}

void playThrough(qvt::SoundLibrary& library, qvt::Mixer& mixer) {
    const qvt::SoundBanks& banks = library.banks();
    size_t played = 0;
    for (const qvt::ResourceRef& list : banks.entriesOfType(qvt::kHitListType)) {
        if (played++ == kMaxPlayed) break;
        const std::string name = qvt::soundKeyText(list.entry->key());
        guarded([&] { (void)banks.resolve(name); });
        guarded([&] { (void)banks.propertySet({list.entry->instance, list.entry->instanceHigh}); });
        guarded([&] { library.play(name, {}); });
    }
    played = 0;
    for (const qvt::ResourceRef& sample : banks.samples()) {
        if (played++ == kMaxPlayed) break;
        guarded([&] { (void)library.decodedSample(sample); });
    }
    std::vector<int16_t> out(2 * kMixFrames);
    mixer.mix(out.data(), kMixFrames);
    for (const char* station : {"salsa", "pop", "Nhood", "MORV"}) {
        if (!library.isStation(station)) continue;
        qvt::MusicPlayer player(library);
        guarded([&] {
            player.setStation(station, {}, -1);
            for (int i = 0; i < kMusicUpdates; ++i) {
                player.update();
                mixer.mix(out.data(), kMixFrames);
            }
        });
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)dataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path package = dataFolder() / "Sound" / "Fuzzed.package";
    std::ofstream(package, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    guarded([&] {
        qvt::Mixer mixer;
        qvt::SoundLibrary library(dataFolder(), mixer, 1);
        playThrough(library, mixer);
    });
    return 0;
}
