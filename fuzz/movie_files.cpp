// Movies and UI animations as the game finds them in a data folder of the process's own,
// the first byte choosing: a ".movie" file, found by its name in any case, opened from its
// path, played as a clip with its sound on a mixer and exported (two pictures and the
// sound mixed meanwhile); or a Reia under the instance of a "reia:" clip and of every
// loading screen in "UI/ui.package", found there, played as a looped clip and as each
// scene's loading screen. Only the openings' runtime errors may escape; a clip never runs
// past its end or shows a picture of the wrong size.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/memory_temp.h"
#include "media/audio/mixer.h"
#include "media/movie/movie_file.h"
#include "media/movie/reia.h"
#include "media/movie_player/movie_player.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "tests/support/package_builder.h"
#include "tests/support/ui_package.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/movie_files_selector.h"
#include "ui/front/loading_screen.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;
using seeds::MovieFilesSelector;

constexpr uint32_t kClipReia = 0x1234;
constexpr uint32_t kFirstLoadingReia = 0x8DA3ADE7, kLastLoadingReia = 0x8DA3ADED;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

struct Fixture {
    test::TempDir data{"qvt-fuzz-movie-files"};
    Mixer mixer{44100};
    std::vector<int16_t> mixed = std::vector<int16_t>(2 * 1024);
    // The loading screens' captions: a font, and their titles in the game's text tables.
    Fixture() {
        test::writeFontFolder(data / "UI" / "Fonts", {{"GenBodyMedium", 0x10, 14, {"DejaVuSans.ttf"}}});
        const std::vector<uint8_t> ui = writeStringTable({"", "", "Create A Family", "The %s Family"});
        test::writePackage(data / "Text" / "UIText.package", {{{type::STR, 0xFFFFFFFF, 7, 0}, ui}});
        std::vector<std::string> hood(44, "Bairro");
        test::writePackage(data / "Text" / "Neighborhood.package", {{{type::STR, 0xFFFFFFFF, 132, 0}, writeStringTable(hood)}});
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void expectPicture(const RgbaImage& image) {
    expect(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
}

// A few steps of the clip, forward, far past its end and skipped.
void play(Clip& clip, Fixture& f) {
    for (const double t : {0.0, 0.05, 0.4, 0.3, 1e6}) {
        (void)clip.advance(t);
        expectPicture(clip.image());
        f.mixer.mix(f.mixed.data(), f.mixed.size() / 2);
    }
    (void)clip.describe();
    clip.skip();
    f.mixer.clearVoices();
}

void movie(Fixture& f, const uint8_t* data, size_t size) {
    const fs::path path = f.data / "Movies" / "Intro.movie";
    writeFile(path, data, size);
    expect(findMovieFile(f.data.path(), "intro") == path);
    try {
        const MovieFile file(path);
        (void)file.audio();
    } catch (const std::runtime_error&) {
        return;  // not a movie: the clip's and the export's openings refuse it too
    }
    try {
        const std::unique_ptr<Clip> clip = makeClip(f.data.path(), "Intro", {&f.mixer, false, 0.05, 0.5f});
        play(*clip, f);
    } catch (const std::runtime_error&) {
    }
    const fs::path out = f.data / "out";
    (void)exportMovieFrames(f.data.path(), "intro", out / "frame.png", 2, 0.5, 32, 24, (out / "sound.wav").string());
}

void reia(Fixture& f, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (isReia(bytes)) {
        // The head allows pictures of 8192 by 8192 and each clip holds one: the fuzzer's
        // memory does not.
        try {
            const ReiaFile file{std::vector<uint8_t>(bytes)};
            if (uint64_t{file.width()} * file.height() > (uint64_t{1} << 20)) return;
        } catch (const std::runtime_error&) {
        }
    }
    std::vector<test::PackageResource> ui = {{{0, kReiaGroup, kClipReia, 0}, bytes}};
    for (uint32_t instance = kFirstLoadingReia; instance <= kLastLoadingReia; ++instance)
        ui.push_back({{0, kReiaGroup, instance, 0}, bytes});
    test::writePackage(f.data / "UI" / "ui.package", ui);
    const std::optional<std::vector<uint8_t>> found = findUiReia(f.data.path(), kClipReia);
    expect(found.has_value() == isReia(bytes));
    if (!found) return;
    try {
        const std::unique_ptr<Clip> clip = makeClip(f.data.path(), "reia:1234:loop", {});
        play(*clip, f);
    } catch (const std::runtime_error&) {
        return;
    }
    LotEntry entry;
    entry.lotFound = true;
    entry.lotName = "Casa";
    entry.hasFamily = entry.familyKnown = true;
    entry.familyName = "Lima";
    for (int kind = 0; kind <= 3; ++kind) {
        const LoadingScreen screen = loadingScreenFor(f.data.path(), kind, kind == 3, entry);
        const std::optional<std::vector<uint8_t>> animation = findUiReia(f.data.path(), screen.reia);
        if (!animation) continue;
        float progress = 0;
        LoadingClip clip(*animation, screen, [&] { return progress += 0.25f; });
        (void)clip.advance(0.1);
        clip.markFinished();
        play(clip, f);
        expect(clip.ended());
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::preferMemoryTemporaryFolder();
    (void)fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] >= seeds::kMovieFilesSelectorCount) return 0;
    Fixture& f = fixture();
    switch (static_cast<MovieFilesSelector>(data[0])) {
        case MovieFilesSelector::Movie: movie(f, data + 1, size - 1); break;
        case MovieFilesSelector::Reia: reia(f, data + 1, size - 1); break;
    }
    return 0;
}
