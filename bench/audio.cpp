// Sound beside its baselines, each in the same run: the mixer's 1024-frame pass over 32
// voices (mixed rates and pans, half of them filtered) beside a plain int16 summing loop
// over the same buffers, in seconds of voice mixed per second ("voice_s"); the Speex and
// MP3 decoders beside a bare libspeex and mpg123 loop over the same bytes; the XA and WAV
// decoders beside a copy of as many samples. Decoders count samples out per second.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <speex/speex.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "media/audio/mixer.h"
#include "media/audio/pcm.h"
#include "tests/support/audio_fixtures.h"

namespace {

using namespace qvt;

// The pan formula in BM_MixerMix divides by kVoices - 1, so this must stay at 2 or more.
constexpr int kVoices = 32;
constexpr size_t kFrames = 1024;

// The rate follows i % 4 and the channel count i % 2, so the two are tied: the 22050 and 32000 Hz
// sounds are mono, the 44100 and 48000 Hz ones stereo. The tone's first argument runs from 200 to
// 200 + 37 * 31 = 1347, so no two voices carry the same wave.
std::vector<PcmRef> voiceSounds() {
    static const uint32_t rates[] = {22050, 44100, 32000, 48000};
    std::vector<PcmRef> sounds;
    for (int i = 0; i < kVoices; ++i)
        sounds.push_back(std::make_shared<const Pcm>(test::sineTone(200 + 37 * i, 2.0, rates[i % 4], 1 + i % 2, -30)));
    return sounds;
}

// One iteration stands for 32 * 1024 / 44100, about 0.74 seconds of voice, whatever rates the
// sounds have. As a rate this reads as the number of voices that could be mixed in real time. Call
// it after the timing loop, when state.iterations() is the number that ran.
void setCounters(benchmark::State& state) {
    state.counters["voice_s"] = benchmark::Counter(kVoices * static_cast<double>(kFrames) / 44100 *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_MixerMix(benchmark::State& state) {
    Mixer mixer;
    for (const PcmRef& pcm : voiceSounds()) {
        VoiceParams params;
        // Read before play, the count serves as the index of the voice about to be added. Pan then
        // runs evenly from -1 at voice 0 to 1 at voice 31.
        const int i = mixer.voiceCount();
        // The sounds last 2 s, which is about 86 passes of 1024 frames at 44100 Hz. Without
        // looping, voices would run out during a long measurement and later passes would have less
        // to mix.
        params.loop = true;
        params.pan = -1.0f + 2.0f * static_cast<float>(i) / (kVoices - 1);
        params.volume = 0.5f;
        // Odd voices are also the stereo ones from voiceSounds, so the filtered half is the 44100
        // and 48000 Hz stereo half.
        if (i % 2) {
            params.lowPass = 6000;
            params.highPass = 200;
        }
        mixer.play(pcm, params);
    }
    std::vector<int16_t> out(2 * kFrames);
    for (auto _ : state) {
        mixer.mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state);
}
BENCHMARK(BM_MixerMix);

// The same sounds summed frame by frame into 16-bit stereo, nothing more.
void BM_PlainSum(benchmark::State& state) {
    const std::vector<PcmRef> sounds = voiceSounds();
    std::vector<int16_t> out(2 * kFrames);
    std::vector<int32_t> sum(2 * kFrames);
    // Carried from one iteration to the next, so that successive passes move on through the sounds
    // instead of summing the same 1024 frames again.
    size_t offset = 0;
    for (auto _ : state) {
        // The loops below add into sum, so a pass that skipped this would pile onto the one
        // before.
        std::fill(sum.begin(), sum.end(), 0);
        for (const PcmRef& pcm : sounds) {
            const int16_t* s = pcm->samples.data();
            const size_t channels = pcm->channels, frames = pcm->frames();
            for (size_t i = 0; i < kFrames; ++i) {
                // Each sound wraps at its own length. There is no rate conversion: one source
                // frame is used per output frame, so the 22050 Hz sounds run at twice their speed.
                // The modulo needs at least one frame in the sound.
                const int16_t* f = s + ((offset + i) % frames) * channels;
                sum[2 * i] += f[0];
                // For mono, channels - 1 is 0 and the right side gets the same sample as the left;
                // for stereo it picks the second sample.
                sum[2 * i + 1] += f[channels - 1];
            }
        }
        // The sum is kept in 32 bits because 32 full-scale voices reach 32 * 32768 = 1048576.
        // Clamping comes before the cast, so 40000 becomes 32767 instead of wrapping to a negative
        // sample.
        for (size_t i = 0; i < 2 * kFrames; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
        offset += kFrames;
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state);
}
BENCHMARK(BM_PlainSum);

// Encoded once, on the first call, and shared by BM_DecodeSpx and BM_SpeexLoop, so that both
// decode identical bytes.
const std::vector<uint8_t>& spxBytes() {
    static const std::vector<uint8_t> bytes = test::writeSpx1(test::sineTone(440, 2.0, 16000).samples, 1);
    return bytes;
}

void BM_DecodeSpx(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        const Pcm pcm = decodeSpx(spxBytes());
        samples += pcm.samples.size();
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSpx);

// libspeex alone over the same frames: one decoder, every frame into one growing vector.
void BM_SpeexLoop(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = spxBytes();
    size_t samples = 0;
    for (auto _ : state) {
        // Mode 1 is libspeex's wideband mode, which fits the 16000 Hz tone in spxBytes.
        void* decoder = speex_decoder_init(speex_lib_get_mode(1));
        spx_int32_t frameSize = 0;
        speex_decoder_ctl(decoder, SPEEX_GET_FRAME_SIZE, &frameSize);
        SpeexBits bits;
        speex_bits_init(&bits);
        std::vector<int16_t> out;
        // speex_decode_int writes a whole frame into this buffer, so its size has to come from the
        // decoder.
        std::vector<spx_int16_t> frame(static_cast<size_t>(frameSize));
        // Frames start at byte 15, each a length byte followed by that many bytes. A length of 70
        // at 15 covers bytes 16 to 85 and puts the next length at 86.
        for (size_t at = 15; at < bytes.size(); at += 1 + bytes[at]) {
            speex_bits_read_from(&bits, reinterpret_cast<const char*>(bytes.data() + at + 1), bytes[at]);
            speex_decode_int(decoder, &bits, frame.data());
            out.insert(out.end(), frame.begin(), frame.end());
        }
        speex_bits_destroy(&bits);
        speex_decoder_destroy(decoder);
        samples += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpeexLoop);

void BM_DecodeMp3(benchmark::State& state) {
    const std::vector<uint8_t> bytes = test::shortMp3();
    size_t samples = 0;
    for (auto _ : state) {
        const Pcm pcm = decodeMp3(bytes);
        samples += pcm.samples.size();
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3);

// mpg123's feed decoder alone over the same bytes, with its default output format.
void BM_Mpg123Loop(benchmark::State& state) {
    const std::vector<uint8_t> bytes = test::shortMp3();
    mpg123_init();
    size_t samples = 0;
    for (auto _ : state) {
        mpg123_handle* mh = mpg123_new(nullptr, nullptr);
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_open_feed(mh);
        // The whole file is fed at once, so when mpg123_read later asks for more data the input is
        // used up.
        mpg123_feed(mh, bytes.data(), bytes.size());
        std::vector<int16_t> out;
        unsigned char buffer[16384];
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(mh, buffer, sizeof buffer, &done);
            const size_t start = out.size();
            // done counts bytes and out holds 16-bit samples, so a full buffer of 16384 bytes adds
            // 8192 samples.
            out.resize(start + done / 2);
            std::memcpy(out.data() + start, buffer, done / 2 * 2);
            // MPG123_NEW_FORMAT announces the output format before the first samples and must not
            // end the loop. Other results do, and since the copy comes first, bytes delivered
            // along with the final status are kept.
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        }
        mpg123_delete(mh);
        samples += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpg123Loop);

const std::vector<uint8_t>& xaBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> blocks(30 * 3150);  // stereo, about 2 s at 44100 Hz
        // Filler that varies from byte to byte yet is the same in each run: bits 13 to 20 of the
        // product become the byte.
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        return test::xaBytes(2, 44100, 0, blocks);
    }();
    return bytes;
}

const std::vector<uint8_t>& wavBytes() {
    static const std::vector<uint8_t> bytes = writeWav(test::sineTone(440, 2.0, 44100, 2));
    return bytes;
}

// The decoder is a template argument, so each instantiation calls its function directly and not
// through a runtime pointer.
template <Pcm (*Decode)(std::span<const uint8_t>)>
void decodeBench(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    size_t samples = 0;
    for (auto _ : state) {
        const Pcm pcm = Decode(bytes);
        samples += pcm.samples.size();
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void BM_DecodeXa(benchmark::State& state) { decodeBench<decodeXa>(state, xaBytes()); }
BENCHMARK(BM_DecodeXa);

void BM_DecodeWav(benchmark::State& state) { decodeBench<decodeWav>(state, wavBytes()); }
BENCHMARK(BM_DecodeWav);

// As many samples as each decoder gives, copied into a new vector.
void copyBench(benchmark::State& state, size_t count) {
    const std::vector<int16_t> source(count, 7);
    size_t samples = 0;
    for (auto _ : state) {
        // A new vector per iteration, so the baseline pays for an allocation as well as for the
        // copy.
        std::vector<int16_t> copy(source.begin(), source.end());
        samples += copy.size();
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

// The decode here is evaluated once, before copyBench starts its loop; it supplies the sample
// count and is not timed.
void BM_CopyXaSamples(benchmark::State& state) { copyBench(state, decodeXa(xaBytes()).samples.size()); }
BENCHMARK(BM_CopyXaSamples);

void BM_CopyWavSamples(benchmark::State& state) { copyBench(state, decodeWav(wavBytes()).samples.size()); }
BENCHMARK(BM_CopyWavSamples);

}  // namespace

BENCHMARK_MAIN();
