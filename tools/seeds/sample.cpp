// Sample seeds: WAV from writeWav, SPX1 from libspeex's encoder in all three modes, the
// committed MP3, XA blocks, and the kinds the decoder refuses.
#include "media/audio/pcm.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(sample) {
    using namespace qvt;
    std::vector<uint8_t> xaBlocks;
    for (int b = 0; b < 3; ++b) {
        xaBlocks.push_back(static_cast<uint8_t>(0x10 * b + 4));
        xaBlocks.push_back(static_cast<uint8_t>(0x30 - b));
        for (int k = 0; k < 28; ++k) xaBlocks.push_back(static_cast<uint8_t>(37 * k + b));
    }
    return {
        writeWav(test::sineTone(440, 0.01, 22050, 2)),
        writeWav(test::sineTone(440, 0.005, 44100, 1)),
        test::writeSpx1(test::sineTone(440, 0.06, 8000).samples, 0),
        test::writeSpx1(test::sineTone(440, 0.04, 16000).samples, 1),
        test::writeSpx1(test::sineTone(440, 0.04, 32000).samples, 2),
        test::shortMp3(),
        test::xaBytes(2, 22050, 300, xaBlocks),
        test::xaBytes(1, 44100, 0, std::vector<uint8_t>(xaBlocks.begin(), xaBlocks.begin() + 40)),
        test::bytesOf("HIT!...."),
        test::bytesOf("version 1\ncalls 2\n"),
    };
}
