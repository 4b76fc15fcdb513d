// Pcm, decoded sound, and the sample decoders: the kind of a sample resource from its
// first bytes, WAV (16-bit PCM), XA (4-bit ADPCM), SPX1 (Speex frames, libspeex) and MP3
// (libmpg123's feed decoder); the hit-list reader; the WAV image of a Pcm. Every decoder
// throws FormatError for malformed input and holds nothing of it afterwards; all of them
// may run on several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt {

// Interleaved signed 16-bit samples. Shared as PcmRef once built and never written again,
// so the mixer's thread reads it without a lock.
struct Pcm {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;

    uint64_t frames() const { return channels ? samples.size() / channels : 0; }
    // The largest absolute sample value; 0 without samples.
    int peak() const;
    // 20 log10(rms / 32768); minus infinity without samples or for silence.
    double levelDb() const;
};
using PcmRef = std::shared_ptr<const Pcm>;

enum class SampleKind : uint8_t { Unknown = 0, Xa = 1, Spx = 2, Mp3 = 3, Wav = 4, Utk = 5, Hit = 6, Text = 7 };
// "unknown", "XA", "SPX", "MP3", "WAV", "UTK", "HIT", "text".
const char* sampleKindName(SampleKind kind);
SampleKind sampleKind(std::span<const uint8_t> bytes);

// By kind; any kind but XA, SPX, MP3 and WAV throws "not a sample (<kind name>)".
Pcm decodeSample(std::span<const uint8_t> bytes);
Pcm decodeWav(std::span<const uint8_t> bytes);
Pcm decodeXa(std::span<const uint8_t> bytes);
Pcm decodeSpx(std::span<const uint8_t> bytes);
// 16-bit samples at the stream's own rate and channel count; a failing decoder step is
// "MP3: <step> failed (0x<code>)".
Pcm decodeMp3(std::span<const uint8_t> bytes);
// Whether the MP3 decoder library started; never throws.
bool mp3DecoderAvailable();

// A list of sound ids (instance, instance-high).
struct HitList {
    uint32_t header = 0;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};
HitList readHitList(std::span<const uint8_t> bytes);

// The 44-byte RIFF/WAVE header of 16-bit PCM and the samples.
std::vector<uint8_t> writeWav(const Pcm& pcm);

}  // namespace qvt
