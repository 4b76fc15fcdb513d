/*
 * Builds sound data for tests: plain PCM, the bytes of SPX1, XA and hit list resources, an MP3
 * read from disk, and the keys and packages to store them under. The byte writers share two
 * little-endian helpers. Several header fields are taken from the caller unchecked, so a test can
 * also produce headers that contradict their data.
 */
#include "tests/support/audio_fixtures.h"

#include <speex/speex.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

#include "res/resource_index.h"

namespace qvt::test {
namespace {

// Keeps the low 16 bits, lowest byte first: 0x0821 becomes 21 08.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Pcm sineTone(double hz, double seconds, uint32_t rate, uint16_t channels, double dbfs) {
    Pcm pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    // 0 dB is full scale, 32767, and -20 dB a tenth of it. dbfs must not be above 0, or the peaks
    // would not fit in int16_t.
    const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
    const auto frames = static_cast<size_t>(seconds * rate);
    pcm.samples.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
        // Samples are interleaved, and each channel gets the same value.
        for (uint16_t c = 0; c < channels; ++c) pcm.samples.push_back(s);
    }
    return pcm;
}

Pcm constantPcm(int16_t value, size_t frames, uint32_t rate, uint16_t channels) {
    Pcm pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    pcm.samples.assign(frames * channels, value);
    return pcm;
}

std::vector<uint8_t> writeSpx1(const std::vector<int16_t>& samples, int mode, uint16_t headerFrameSize) {
    void* encoder = speex_encoder_init(speex_lib_get_mode(mode));
    // Thrown before the bit buffer is set up, so there is nothing to release yet.
    if (!encoder) throw std::runtime_error("writeSpx1: no encoder");
    spx_int32_t frameSize = 0;
    // The encoder decides how many samples a frame takes, and the loop steps by that.
    // headerFrameSize only goes into the header, so the two can differ.
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<uint8_t> out = {'S', 'P', 'X', '1', 1};
    // The length in bytes of the decoded 16-bit samples, without the padding of the last frame.
    putU32(out, static_cast<uint32_t>(samples.size() * 2));
    putU32(out, static_cast<uint32_t>(mode));
    putU16(out, headerFrameSize);
    std::vector<spx_int16_t> frame(static_cast<size_t>(frameSize));
    for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(frameSize)) {
        // Clearing first pads a short last frame with silence: 200 samples in frames of 160 leave
        // 40 samples and 120 zeros.
        std::fill(frame.begin(), frame.end(), 0);
        for (size_t i = 0; i < frame.size() && at + i < samples.size(); ++i) frame[i] = samples[at + i];
        // Without the reset, each packet would also contain the frames before it.
        speex_bits_reset(&bits);
        speex_encode_int(encoder, frame.data(), &bits);
        char bytes[256];
        // A packet's length is stored in one byte, so 255 is the limit.
        const int n = speex_bits_write(&bits, bytes, 255);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), bytes, bytes + n);
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    return out;
}

std::vector<uint8_t> xaBytes(uint16_t channels, uint32_t rate, uint32_t decodedSize, const std::vector<uint8_t>& blocks,
                             uint16_t bits) {
    std::vector<uint8_t> out = {'X', 'A', 0, 0};
    putU32(out, decodedSize);
    putU16(out, 1);
    putU16(out, channels);
    putU32(out, rate);
    // Bytes per second and then bytes per sample frame, both for 16-bit output whatever bits says:
    // stereo at 44100 gives 176400 and 4.
    putU32(out, rate * channels * 2);
    putU16(out, channels * 2u);
    putU16(out, bits);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

std::vector<uint8_t> hitListBytes(const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t header,
                                  int64_t count) {
    std::vector<uint8_t> out;
    putU32(out, header);
    // A negative count means the real number of entries; any other value is written as given, even
    // if it disagrees with the list.
    putU32(out, count < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(count));
    for (const auto& [instance, instanceHigh] : entries) {
        putU32(out, instance);
        putU32(out, instanceHigh);
    }
    return out;
}

std::vector<uint8_t> shortMp3() {
    // Binary mode keeps the bytes free of newline translation.
    std::ifstream in(std::filesystem::path(QVT_AUDIO_DATA_DIR) / "tone.mp3", std::ios::binary);
    if (!in) throw std::runtime_error("shortMp3: tone.mp3 missing");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both halves of the instance come from the name, so equal names with the same type and group give
// equal keys.
ResourceKey soundKey(std::string_view name, uint32_t type, uint32_t group) {
    return {type, group, nameInstanceId(name), nameInstanceHighId(name)};
}

void writeSoundPackage(const std::filesystem::path& dataFolder, const std::vector<PackageResource>& resources,
                       std::string_view file) {
    writePackage(dataFolder / "Sound" / file, resources);
}

}  // namespace qvt::test
