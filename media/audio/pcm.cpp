/*
 * Turns the bytes of a sound resource into a Pcm: sampleKind picks the format from the leading
 * bytes and decodeSample passes the same bytes to that format's decoder. Sizes claimed in WAV, XA
 * and Speex headers can shorten the output but not stretch it past what the bytes hold. XA is
 * decoded here from two past samples per channel; Speex and MP3 go through their libraries, whose
 * states sit in small owner structs so that a throw frees them. The one state that outlives a call
 * is the result of starting mpg123.
 */
#include "media/audio/pcm.h"

#include <mpg123.h>
#include <speex/speex.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "res/byte_reader.h"

namespace qvt {
namespace {

bool startsWith(std::span<const uint8_t> bytes, std::string_view tag, size_t at = 0) {
    return bytes.size() >= at + tag.size() && std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

bool isTextByte(uint8_t c) { return (c >= 32 && c <= 126) || c == '\t' || c == '\n' || c == '\r'; }

// --- XA ---------------------------------------------------------------------------------

constexpr int kXaPredictors[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
constexpr size_t kXaHeader = 24;
// Per channel: 14 data bytes of two 4-bit samples each, behind one header byte.
constexpr size_t kXaSamplesPerBlock = 28;

// The last two output samples of one channel, newest in p1. They carry over from block to block,
// so blocks must be decoded in order.
struct XaChannel {
    int32_t p1 = 0, p2 = 0;
};

// Shifting the nibble to the top and back extends its sign and scales it by 256, the same scale as
// the predictors; adding 128 rounds the final division. With an empty history, nibble 7 at shift 0
// gives 7 << 12 = 28672, and nibble 15, which is -1, gives -4096.
int16_t xaSample(XaChannel& state, int c1, int c2, int shift, uint32_t nibble) {
    const int32_t value = static_cast<int32_t>(nibble << 28) >> (shift + 8);
    const int32_t sum = (c1 * state.p1 + c2 * state.p2 + value + 128) >> 8;
    // The clamped value, not the raw sum, goes into the history, so an overshoot does not feed the
    // next prediction.
    const auto sample = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    state.p2 = state.p1;
    state.p1 = sample;
    return sample;
}

// --- SPX --------------------------------------------------------------------------------

constexpr size_t kSpxHeader = 15;

struct SpeexDecoder {
    void* state = nullptr;
    SpeexBits bits{};
    // Set only after speex_bits_init, so a throw between creating the state and that call does not
    // destroy bits that were never set up.
    bool bitsReady = false;
    ~SpeexDecoder() {
        if (bitsReady) speex_bits_destroy(&bits);
        if (state) speex_decoder_destroy(state);
    }
};

// --- MP3 --------------------------------------------------------------------------------

int mpg123Started() {
    // A function-local static is initialised once even when several threads arrive together; later
    // calls get the same result, a failure included.
    static const int result = mpg123_init();
    return result;
}

[[noreturn]] void mp3Fail(const char* step, int code) {
    char text[96];
    // The cast prints negative codes as 32-bit hex: -1 reads 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "MP3: %s failed (0x%X)", step, static_cast<unsigned>(code));
    throw FormatError(text);
}

struct Mpg123Handle {
    mpg123_handle* handle = nullptr;
    ~Mpg123Handle() {
        if (handle) mpg123_delete(handle);
    }
};

}  // namespace

int Pcm::peak() const {
    int best = 0;
    // Widening to int comes first because -32768 has no positive 16-bit counterpart; the peak can
    // therefore be 32768.
    for (const int16_t s : samples) best = std::max(best, std::abs(static_cast<int>(s)));
    return best;
}

double Pcm::levelDb() const {
    double sum = 0;
    for (const int16_t s : samples) sum += static_cast<double>(s) * s;
    // Leaves before the division by zero samples and the logarithm of 0. Samples all at 16384 or
    // -16384 give 20 log10(0.5), about -6.02 dB.
    if (samples.empty() || sum == 0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0);
}

const char* sampleKindName(SampleKind kind) {
    switch (kind) {
        case SampleKind::Xa: return "XA";
        case SampleKind::Spx: return "SPX";
        case SampleKind::Mp3: return "MP3";
        case SampleKind::Wav: return "WAV";
        case SampleKind::Utk: return "UTK";
        case SampleKind::Hit: return "HIT";
        case SampleKind::Text: return "text";
        case SampleKind::Unknown: break;
    }
    return "unknown";
}

SampleKind sampleKind(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    if (n >= kXaHeader && startsWith(bytes, "XA")) return SampleKind::Xa;
    if (startsWith(bytes, "SPX1")) return SampleKind::Spx;
    // Without an ID3 tag, an MPEG frame starts with 11 set bits: 0xFF, then a byte of at least
    // 0xE0.
    if (startsWith(bytes, "ID3") || (n >= 4 && bytes[0] == 0xFF && bytes[1] >= 0xE0)) return SampleKind::Mp3;
    if (n >= 12 && startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8)) return SampleKind::Wav;
    if (startsWith(bytes, "UTM0")) return SampleKind::Utk;
    if (startsWith(bytes, "HIT!")) return SampleKind::Hit;
    // Tested last, since tags such as RIFF or SPX1 are printable too. Only the first 64 bytes
    // count, and a single control byte among them, other than tab or a line end, makes the kind
    // Unknown.
    if (n > 0 && std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(n, 64)),
                             isTextByte))
        return SampleKind::Text;
    return SampleKind::Unknown;
}

Pcm decodeSample(std::span<const uint8_t> bytes) {
    switch (const SampleKind kind = sampleKind(bytes)) {
        case SampleKind::Xa: return decodeXa(bytes);
        case SampleKind::Spx: return decodeSpx(bytes);
        case SampleKind::Mp3: return decodeMp3(bytes);
        case SampleKind::Wav: return decodeWav(bytes);
        default: throw FormatError(std::string("not a sample (") + sampleKindName(kind) + ")");
    }
}

Pcm decodeWav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || !startsWith(bytes, "RIFF") || !startsWith(bytes, "WAVE", 8))
        throw FormatError("not a WAV file");
    ByteReader reader(bytes.data(), bytes.size());
    reader.seek(12);
    Pcm pcm;
    bool haveFormat = false;
    // Walks the chunks until data is found; chunks other than fmt and data are passed over, and
    // fewer than 8 bytes left cannot hold another chunk header.
    while (reader.remaining() >= 8) {
        const uint64_t chunk = reader.offset;
        reader.skip(4);
        const uint32_t n = reader.readU32();
        if (std::memcmp(bytes.data() + chunk, "fmt ", 4) == 0) {
            const uint16_t format = reader.readU16();
            pcm.channels = reader.readU16();
            pcm.sampleRate = reader.readU32();
            reader.skip(6);  // bytes per second, block align
            const uint16_t bits = reader.readU16();
            if (format != 1 || bits != 16) throw FormatError("WAV: only 16-bit PCM is supported");
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + chunk, "data", 4) == 0) {
            if (!haveFormat) throw FormatError("WAV: data before fmt");
            // A data chunk that claims more than the file holds is cut to what is there, and an
            // odd last byte is dropped.
            const uint64_t count = std::min<uint64_t>(n, reader.remaining()) / 2;
            pcm.samples.resize(count);
            const uint8_t* p = bytes.data() + reader.offset;
            if constexpr (std::endian::native == std::endian::little) {
                if (count > 0) std::memcpy(pcm.samples.data(), p, count * 2);
            } else {
                for (uint64_t i = 0; i < count; ++i) pcm.samples[i] = static_cast<int16_t>(loadU16(p + 2 * i));
            }
            return pcm;
        }
        // Counts from the chunk's start, so an fmt chunk longer than the fields read above is
        // skipped whole. Odd sizes carry a pad byte: a chunk at 12 with n = 17 leads to 12 + 8 +
        // 17 + 1 = 38.
        reader.seek(chunk + 8 + uint64_t{n} + (n & 1));
    }
    throw FormatError("WAV: no data chunk");
}

Pcm decodeXa(std::span<const uint8_t> bytes) {
    if (bytes.size() < kXaHeader || !startsWith(bytes, "XA")) throw FormatError("not an XA resource");
    const uint8_t* h = bytes.data();
    const uint32_t decodedSize = loadU32(h + 4);
    const uint16_t channels = loadU16(h + 10);
    const uint32_t rate = loadU32(h + 12);
    const uint16_t bits = loadU16(h + 22);
    // The limit of two channels also keeps the state and block arrays below large enough.
    if (channels < 1 || channels > 2 || bits != 16 || rate == 0)
        throw FormatError("XA: unsupported format (" + std::to_string(channels) + " channels, " +
                          std::to_string(bits) + " bits)");

    const size_t blockSize = 15 * size_t{channels};
    const size_t payload = bytes.size() - kXaHeader;
    // Rounds up so that a cut-off last block still counts: a stereo payload of 31 bytes makes 2
    // blocks of 30, the second holding 1 real byte.
    const size_t blocks = (payload + blockSize - 1) / blockSize;
    Pcm pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    // The header's size may claim anything; the payload says what there is.
    pcm.samples.resize(blocks * kXaSamplesPerBlock * channels);

    XaChannel state[2];
    uint8_t block[30];
    for (size_t b = 0; b < blocks; ++b) {
        const size_t start = kXaHeader + b * blockSize;
        const size_t have = std::min(blockSize, bytes.size() - start);
        // Clears what the previous block left, so the missing bytes of a short last block read as
        // zero.
        std::memset(block, 0, sizeof block);
        std::memcpy(block, bytes.data() + start, have);
        int16_t* out = pcm.samples.data() + b * kXaSamplesPerBlock * channels;
        for (size_t j = 0; j < channels; ++j) {
            const uint8_t header = block[j];
            const int* c = kXaPredictors[(header >> 4) & 3];
            const int shift = header & 15;
            for (size_t k = 0; k < 14; ++k) {
                // The channels' header bytes come first, then their data bytes in turn: in stereo,
                // channel 0 reads block[2], block[4] and so on, channel 1 block[3], block[5]. The
                // high nibble is the earlier sample.
                const uint8_t data = block[channels + k * channels + j];
                out[(2 * k) * channels + j] = xaSample(state[j], c[0], c[1], shift, data >> 4);
                out[(2 * k + 1) * channels + j] = xaSample(state[j], c[0], c[1], shift, data & 15u);
            }
        }
    }
    const uint64_t half = decodedSize / 2;
    // Cuts the padding of the last block, on a whole frame: a stereo size of 102 bytes is 51
    // samples, kept as 50. A claimed size of 0 or 1 leaves everything in.
    if (decodedSize > 1 && half < pcm.samples.size()) pcm.samples.resize(half - half % channels);
    return pcm;
}

Pcm decodeSpx(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSpxHeader || !startsWith(bytes, "SPX1")) throw FormatError("not an SPX1 resource");
    const uint8_t* h = bytes.data();
    const uint8_t channels = h[4];
    const uint32_t decodedSize = loadU32(h + 5);
    const uint32_t mode = loadU32(h + 9);
    const uint16_t headerFrame = loadU16(h + 13);
    if (channels != 1) throw FormatError("SPX: " + std::to_string(channels) + " channels");
    if (mode > 2) throw FormatError("SPX: unknown Speex mode " + std::to_string(mode));

    SpeexDecoder decoder;
    decoder.state = speex_decoder_init(speex_lib_get_mode(static_cast<int>(mode)));
    if (!decoder.state) throw FormatError("SPX: speex_decoder_init failed");
    spx_int32_t frameSize = 0, rate = 0;
    speex_decoder_ctl(decoder.state, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_decoder_ctl(decoder.state, SPEEX_GET_SAMPLING_RATE, &rate);
    // A header frame size of 0 accepts whatever the mode uses; another value must match it.
    if (frameSize <= 0 || (headerFrame != 0 && headerFrame != frameSize))
        throw FormatError("SPX: frame size " + std::to_string(headerFrame) + " != Speex's " +
                          std::to_string(frameSize));
    speex_bits_init(&decoder.bits);
    decoder.bitsReady = true;

    Pcm pcm;
    pcm.sampleRate = static_cast<uint32_t>(rate);
    pcm.channels = 1;
    // Every frame takes at least two bytes, so the payload bounds what the header claims.
    const uint64_t mostFrames = (bytes.size() - kSpxHeader) / 2;
    pcm.samples.reserve(std::min<uint64_t>(decodedSize / 2, mostFrames * static_cast<uint64_t>(frameSize)));
    std::vector<spx_int16_t> frame(static_cast<size_t>(frameSize));
    size_t at = kSpxHeader;
    while (at < bytes.size()) {
        const size_t length = bytes[at];
        // Each frame is a length byte and that many bytes. The loop condition keeps at below the
        // size, so the subtraction cannot wrap.
        if (length == 0 || length > bytes.size() - at - 1)
            throw FormatError("SPX: truncated frame at " + std::to_string(at));
        speex_bits_read_from(&decoder.bits, reinterpret_cast<const char*>(bytes.data() + at + 1),
                             static_cast<int>(length));
        if (speex_decode_int(decoder.state, &decoder.bits, frame.data()) != 0)
            throw FormatError("SPX: bad Speex frame at " + std::to_string(at));
        pcm.samples.insert(pcm.samples.end(), frame.begin(), frame.end());
        at += 1 + length;
    }
    const uint64_t half = decodedSize / 2;
    // Speex yields whole frames, so the tail may be padding: with 160-sample frames, a size of
    // 1000 bytes cuts four frames, 640 samples, to 500.
    if (decodedSize > 1 && half < pcm.samples.size()) pcm.samples.resize(half);
    return pcm;
}

bool mp3DecoderAvailable() { return mpg123Started() == MPG123_OK; }

Pcm decodeMp3(std::span<const uint8_t> bytes) {
    if (bytes.empty()) throw FormatError("MP3: empty");
    if (const int started = mpg123Started(); started != MPG123_OK) mp3Fail("mpg123_init", started);

    int error = MPG123_OK;
    Mpg123Handle decoder;
    decoder.handle = mpg123_new(nullptr, &error);
    if (!decoder.handle) mp3Fail("mpg123_new", error);
    mpg123_handle* mh = decoder.handle;
    if ((error = mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0)) != MPG123_OK) mp3Fail("mpg123_param", error);
    // 16-bit samples only, at whatever rate and channel count the stream has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        if ((error = mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16)) != MPG123_OK)
            mp3Fail("mpg123_format", error);
    if ((error = mpg123_open_feed(mh)) != MPG123_OK) mp3Fail("mpg123_open_feed", error);
    // The whole input goes in at once, so when mpg123_read later asks for more, the stream has
    // ended.
    if ((error = mpg123_feed(mh, bytes.data(), bytes.size())) != MPG123_OK) mp3Fail("mpg123_feed", error);

    Pcm pcm;
    unsigned char buffer[16384];
    bool haveFormat = false;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, buffer, sizeof buffer, &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            if ((error = mpg123_getformat(mh, &rate, &channels, &encoding)) != MPG123_OK)
                mp3Fail("mpg123_getformat", error);
            if (rate <= 0 || channels <= 0) throw FormatError("MP3: no audio format");
            // A stream that changes its format half-way keeps what it had.
            if (haveFormat && (static_cast<uint32_t>(rate) != pcm.sampleRate || channels != pcm.channels)) break;
            pcm.sampleRate = static_cast<uint32_t>(rate);
            pcm.channels = static_cast<uint16_t>(channels);
            haveFormat = true;
        }
        // Samples are stored before the result is judged, because the last read can bring data
        // along with its end code.
        if (done > 0 && haveFormat) {
            const size_t start = pcm.samples.size();
            pcm.samples.resize(start + done / 2);
            std::memcpy(pcm.samples.data() + start, buffer, (done / 2) * 2);
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) mp3Fail("mpg123_read", result);
    }
    // Drops an incomplete last frame so that the interleaving holds.
    if (pcm.channels > 0) pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % pcm.channels);
    if (pcm.samples.empty()) throw FormatError("MP3: no samples");
    return pcm;
}

HitList readHitList(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    HitList list;
    list.header = reader.readU32();
    const uint32_t count = reader.readU32();
    // Checked before the reserve, so a false count cannot ask for a huge allocation. Dividing the
    // size avoids the overflow of count * 8, which for 0x20000000 would be 0 in 32 bits.
    if ((bytes.size() - 8) / 8 < count) throw FormatError("hit list: count past end");
    list.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Read in its own statement because C++ leaves the order of evaluating call arguments
        // open, and the two words must be read in turn.
        const uint32_t instance = reader.readU32();
        list.entries.emplace_back(instance, reader.readU32());
    }
    return list;
}

std::vector<uint8_t> writeWav(const Pcm& pcm) {
    const uint32_t n = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + size_t{n});
    auto tag = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    auto u32 = [&](uint32_t v) {
        // Shifting writes the low byte first on any host, as RIFF requires.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
    // give n = 200, a size of 236 and 244 bytes in all.
    u32(n + 36);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(pcm.channels);
    u32(pcm.sampleRate);
    u32(pcm.sampleRate * pcm.channels * 2);
    u16(pcm.channels * 2u);
    u16(16);
    tag("data");
    u32(n);
    for (const int16_t s : pcm.samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace qvt
