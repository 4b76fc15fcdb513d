// Movie seeds: key, 'm' and 'e' frames of moving pictures with a sound track, a sound-only
// file, and a frame of every macroblock kind.
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(movie) {
    using namespace qvt;
    const Pcm tone = test::sineTone(330, 0.2, 22050, 2);
    const Pcm mono = test::sineTone(500, 0.1, 22050, 1);
    std::vector<uint8_t> soundOnly = test::soundHeaderChunk(22050, 1, mono.frames(), 3);
    for (const auto& chunk : test::soundDataChunks(mono, 8)) soundOnly.insert(soundOnly.end(), chunk.begin(), chunk.end());
    return {
        test::movieBytes(test::movieFrames(32, 32, 6, 3), 66.66666666666667, &tone),
        test::movieBytes(test::movieFrames(48, 16, 4, 2)),
        soundOnly,
    };
}
