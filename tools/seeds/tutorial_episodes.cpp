// Tutorial episode seeds: the demo's episode file, and one with every key in other cases,
// comments, quotes and numbers that do not parse.
#include <string>

#include "tests/support/front_end_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(tutorial_episodes) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    return {
        bytes(qvt::test::episodeDefinitionsText()),
        bytes("lotname 2\nEPISODE -3 # a comment\n\tTextResource \"x y\" 99999999999\nthumbnailresource 0x 0x1FFFFFFFF\n"
              "neighborhoodprefix \"\nlotname **5\nepisodegroup +2x\nepisode\n#\n\n"),
    };
}
