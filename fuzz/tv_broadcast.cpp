// A broadcast file's text up to the first zero byte (the rest, when there is one, as a
// games file of "Movies/Games/INI"), in a data folder of the process's own whose "Movies"
// hold a few movies of the test writer in folders of mixed case: the player reads both
// files as the game does, its channels are checked against the parser's rules (lower-case
// names, never the "broadcasts" section), and each channel finds its folders and files in
// any case, starts its first movie and plays on over a programme's end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_temp.h"
#include "media/audio/pcm.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/tv/tv_broadcast.h"

namespace {

namespace fs = std::filesystem;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// Movies/Shows: a.movie (with a tone) and b.MOVIE; Movies/Ads: c.movie; Movies/Games: Run.movie.
const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-tv-broadcast");
    static const bool made = [] {
        const auto movie = [](const fs::path& path, int frames, bool sound) {
            const qvt::Pcm tone = qvt::test::sineTone(440, frames * 0.1, 22050);
            qvt::test::writeMovieFile(path, qvt::test::movieFrames(16, 16, frames), 100, sound ? &tone : nullptr);
        };
        movie(dir / "Movies" / "Shows" / "a.movie", 3, true);
        movie(dir / "Movies" / "Shows" / "b.MOVIE", 2, false);
        movie(dir / "Movies" / "Ads" / "c.movie", 2, false);
        movie(dir / "Movies" / "Games" / "Run.movie", 2, true);
        fs::create_directories(dir / "Movies" / "Games" / "INI");
        fs::create_directories(dir / "UserData" / "Config");
        return true;
    }();
    (void)made;
    return dir.path();
}

void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    write(folder() / "UserData" / "Config" / "Broadcast.ini", input.substr(0, cut));
    const fs::path games = folder() / "Movies" / "Games" / "INI" / "Games.ini";
    std::error_code ignored;
    if (cut == std::string_view::npos) fs::remove(games, ignored);
    else write(games, input.substr(cut + 1));

    qvt::TvBroadcast broadcast(qvt::TvBroadcast::TextureSink{}, folder());
    for (const auto& [name, channel] : broadcast.channels()) {
        if (name == "broadcasts") __builtin_trap();
        for (char c : name)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
        if (!broadcast.hasChannel(name)) __builtin_trap();
    }
    // A few channels at most: each one opens its movies.
    size_t started = 0;
    for (const auto& [name, channel] : broadcast.channels()) {
        if (started++ == 4) break;
        const qvt::TvChannelPlayback& playback = broadcast.playbackFor(name);
        for (const fs::path& file : playback.programmes) expect(file.string().starts_with(folder().string()));
        for (const fs::path& file : playback.commercials) expect(file.string().starts_with(folder().string()));
    }
    for (const double t : {0.1, 0.35, 1.2, 3.0}) {
        broadcast.update(t);
        for (const auto& [name, playback] : broadcast.playbacks()) (void)broadcast.currentSound(name);
    }
    return 0;
}
