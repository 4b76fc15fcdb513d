// TV broadcast seeds: the demo's file, sections and keys in mixed case, comments, a key
// before any section, the "broadcasts" section and a games channel.
#include <string>

#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(tv_broadcast) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    return {
        bytes("[Broadcasts]\nchannels = 1\n\n[Novelas]\nFolder = TV\\Novelas\nCommercialFolder = TV\\Comerciais\n"
              "CommercialInterval = 120\n"),
        bytes("stray = 1\n; comment\n[GAMES]\nisGames = 2\nfolder = Games\nfile = Run.movie\n  [ spaced ]  \nx=\n"),
        bytes("[a]\n=\n[b\nfolder=x\n[]\nfolder=y\n"),
    };
}
