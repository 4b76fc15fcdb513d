// movie_files seeds: movies of the test writer (pictures alone, and pictures under a tone)
// and a Reia of the writer's pictures.
#include "media/audio/pcm.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tools/seeds/movie_files_selector.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(movie_files) {
    using namespace qvt;
    using S = seeds::MovieFilesSelector;
    seeds::Seeds out;
    out.push_back(seeds::selectedSeed(S::Movie, test::movieBytes(test::movieFrames(32, 32, 6))));
    const Pcm tone = test::sineTone(440, 0.5, 22050, 1, -6);
    out.push_back(seeds::selectedSeed(S::Movie, test::movieBytes(test::movieFrames(16, 16, 4), 66.66666666666667, &tone)));
    std::vector<RgbaImage> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(test::reiaPicture(64, 48, i, 4));
    out.push_back(seeds::selectedSeed(S::Reia, test::reiaBytes(frames)));
    return out;
}
