#include "media/movie_playback.h"

#include <cstdio>

namespace qvt {
namespace {

constexpr const char* kNotBuilt = "movies are not built";

}  // namespace

const RgbaImage* MoviePlayback::update() { return nullptr; }

void MoviePlayback::finishClip() {}

MoviePlayback& moviePlayback() {
    static MoviePlayback playback;
    return playback;
}

void setUpMovieAudio(const std::filesystem::path&, bool) {}

void playMovies(std::vector<std::string> names, std::function<void()> done) {
    // Each movie fails as one that cannot be opened does: reported, and the list goes on.
    for (const std::string& name : names) std::fprintf(stderr, "quolvet: movie %s: %s\n", name.c_str(), kNotBuilt);
    if (done) done();
}

bool moviePlaying() { return false; }

void skipMovie() {}

int exportMovie(const std::filesystem::path&, const std::string& name, const std::filesystem::path&, long, double, int,
                int, const std::string&) {
    std::fprintf(stderr, "quolvet: movie %s: %s\n", name.c_str(), kNotBuilt);
    return 1;
}

}  // namespace qvt
