// Decodes arbitrary bytes as a sound sample of whatever kind they look like; only
// FormatError may escape, and a decoded sound holds whole frames.
#include <cstddef>
#include <cstdint>

#include "media/audio/pcm.h"
#include "res/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::Pcm pcm;
    try {
        pcm = qvt::decodeSample({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const qvt::SampleKind kind = qvt::sampleKind({data, size});
    if (kind != qvt::SampleKind::Wav && pcm.channels != 0 && pcm.samples.size() % pcm.channels != 0) __builtin_trap();
    if (qvt::writeWav(pcm).size() != 44 + 2 * pcm.samples.size()) __builtin_trap();
    pcm.peak();
    pcm.levelDb();
    return 0;
}
