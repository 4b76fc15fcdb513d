// TV broadcast seeds: the demo's file, sections and keys in mixed case, comments, a key
// before any section, the "broadcasts" section and a games channel; then files naming the
// target's movie folders in another case, with a games file after a zero byte.
#include <string>

#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(tv_broadcast) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    return {
        bytes("[Broadcasts]\nchannels = 1\n\n[Novelas]\nFolder = TV\\Novelas\nCommercialFolder = TV\\Comerciais\n"
              "CommercialInterval = 120\n"),
        bytes("stray = 1\n; comment\n[GAMES]\nisGames = 2\nfolder = Games\nfile = Run.movie\n  [ spaced ]  \nx=\n"),
        bytes("[a]\n=\n[b\nfolder=x\n[]\nfolder=y\n"),
        bytes("[News]\nFOLDER = shows\nCommercialFolder = ADS\ncommercialinterval = 0.3\n[Games]\nisgames = 1\n"
              "folder = games\nfile = run.MOVIE\n"),
        bytes(std::string("[News]\nfolder = Shows\\\n") + '\0' + "[news]\ncommercialfolder = ads\n[sport]\nfolder = x\n"),
    };
}
