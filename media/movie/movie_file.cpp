#include "media/movie/movie_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "res/byte_reader.h"
#include "res/string_table.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kCoefficients[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
constexpr uint64_t kBlockBytes = 15;
constexpr uint64_t kBlockSamples = 28;

// One channel's stretch within a chunk: where its next block's head lies, the blocks left,
// its last two samples and where its next sample goes.
struct AdpcmRun {
    const uint8_t* payload = nullptr;
    uint64_t size = 0;
    uint64_t at = 0;
    uint64_t blocks = 0;
    int32_t current = 0, previous = 0;
    int16_t* to = nullptr;
    uint64_t stride = 1;

    // The blocks from the next on whose 16 bytes after the head all lie in the payload:
    // those the wide decoder may load whole.
    uint64_t wholeBlocks() const {
        if (size < 17 || at > size - 17) return 0;
        return std::min(blocks, (size - 17 - at) / kBlockBytes + 1);
    }
};

inline int32_t nextSample(int32_t drive, const int* k, int32_t& current, int32_t& previous) {
    const int32_t v = drive + k[0] * current + k[1] * previous;
    const int32_t out = std::clamp(v >> 8, -32768, 32767);
    previous = current;
    current = out;
    return out;
}

// Blocks one at a time; code bytes past the payload read as 0.
void decodeNarrow(AdpcmRun& run, uint64_t count) {
    for (uint64_t b = 0; b < count; ++b) {
        const uint8_t head = run.payload[run.at];
        // Predictors 4 to 7 have no row of their own: they take that of their low bits.
        const int* k = kCoefficients[(head >> 4) & 3];
        const int shift = 20 - (head & 15);
        uint8_t codes[14] = {};
        const uint64_t from = run.at + 1;
        if (from < run.size) std::memcpy(codes, run.payload + from, std::min<uint64_t>(14, run.size - from));
        int16_t* to = run.to;
        for (const uint8_t byte : codes) {
            // The high nibble first, each a signed 4-bit code.
            const int32_t high = static_cast<int8_t>(byte) >> 4, low = static_cast<int8_t>(byte << 4) >> 4;
            to[0] = static_cast<int16_t>(nextSample(high * (1 << shift), k, run.current, run.previous));
            to[run.stride] = static_cast<int16_t>(nextSample(low * (1 << shift), k, run.current, run.previous));
            to += 2 * run.stride;
        }
        run.at += kBlockBytes;
        run.to += kBlockSamples * run.stride;
    }
    run.blocks -= count;
}

#if defined(__SSE2__)
// The wide decoder runs four channel stretches in the lanes of a register, as many
// registers at once as hide the latency of each sample's wait on the one before it. Per
// head byte: the predictor's pair (K0 low, K1 high) for pmaddwd against (current,
// previous), and the pair whose sum times 32 times the code is the code shifted.
struct HeadTables {
    uint32_t coefficients[256];
    uint32_t scale[256];
};
constexpr HeadTables kHeads = [] {
    HeadTables t{};
    for (int h = 0; h < 256; ++h) {
        const int* k = kCoefficients[(h >> 4) & 3];
        t.coefficients[h] = static_cast<uint16_t>(k[0]) | uint32_t{static_cast<uint16_t>(k[1])} << 16;
        const int shift = 20 - (h & 15);
        t.scale[h] = shift == 5 ? 1u : (1u << (shift - 6)) * 0x10001u;
    }
    return t;
}();

// Each lane's samples go to their own place, or (paired) lanes 0 and 1 and lanes 2 and 3
// are the two channels of a stereo frame, side by side.
template <int Registers, bool Paired>
void decodeWide(AdpcmRun* runs, uint64_t count) {
    constexpr int kLanes = 4 * Registers;
    const __m128i zero = _mm_setzero_si128(), high = _mm_set1_epi8(static_cast<char>(0xF0));
    __m128i pair[Registers], last[Registers];
    for (int r = 0; r < Registers; ++r) {
        const AdpcmRun* q = runs + 4 * r;
        const auto s = [](int32_t v) { return static_cast<int16_t>(v); };
        pair[r] = _mm_setr_epi16(s(q[0].current), s(q[0].previous), s(q[1].current), s(q[1].previous), s(q[2].current),
                                 s(q[2].previous), s(q[3].current), s(q[3].previous));
        last[r] = _mm_setr_epi16(s(q[0].current), s(q[1].current), s(q[2].current), s(q[3].current), 0, 0, 0, 0);
    }
    for (uint64_t b = 0; b < count; ++b) {
        __m128i k[Registers], scale[Registers], bytes[Registers][4];
        for (int r = 0; r < Registers; ++r) {
            const AdpcmRun* q = runs + 4 * r;
            uint8_t head[4];
            __m128i v[4];
            for (int l = 0; l < 4; ++l) {
                const uint8_t* block = q[l].payload + q[l].at + b * kBlockBytes;
                head[l] = block[0];
                v[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
            }
            k[r] = _mm_setr_epi32(static_cast<int>(kHeads.coefficients[head[0]]), static_cast<int>(kHeads.coefficients[head[1]]),
                                  static_cast<int>(kHeads.coefficients[head[2]]), static_cast<int>(kHeads.coefficients[head[3]]));
            scale[r] = _mm_setr_epi32(static_cast<int>(kHeads.scale[head[0]]), static_cast<int>(kHeads.scale[head[1]]),
                                      static_cast<int>(kHeads.scale[head[2]]), static_cast<int>(kHeads.scale[head[3]]));
            // Byte j of each lane side by side: bytes[r][j / 4], 32 bits each.
            const __m128i a = _mm_unpacklo_epi8(v[0], v[1]), c = _mm_unpacklo_epi8(v[2], v[3]);
            const __m128i d = _mm_unpackhi_epi8(v[0], v[1]), e = _mm_unpackhi_epi8(v[2], v[3]);
            bytes[r][0] = _mm_unpacklo_epi16(a, c);
            bytes[r][1] = _mm_unpackhi_epi16(a, c);
            bytes[r][2] = _mm_unpacklo_epi16(d, e);
            bytes[r][3] = _mm_unpackhi_epi16(d, e);
        }
        // Two code bytes at a time: four samples of each lane.
#pragma GCC unroll 7
        for (int j = 0; j < 14; j += 2) {
            __m128i drive[Registers][4];
            for (int r = 0; r < Registers; ++r) {
                // Each code at the top of its byte (the code times 16), widened to 16 bits as
                // the code times 32, doubled into a pair and scaled.
                const __m128i t = bytes[r][j / 4];
                const __m128i codes[2] = {_mm_and_si128(t, high), _mm_and_si128(_mm_slli_epi16(t, 4), high)};
                for (int n = 0; n < 2; ++n) {
                    const __m128i w = _mm_srai_epi16(j % 4 == 0 ? _mm_unpacklo_epi8(zero, codes[n]) : _mm_unpackhi_epi8(zero, codes[n]), 7);
                    drive[r][n] = _mm_madd_epi16(_mm_unpacklo_epi16(w, w), scale[r]);
                    drive[r][2 + n] = _mm_madd_epi16(_mm_unpackhi_epi16(w, w), scale[r]);
                }
            }
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                const uint64_t sample = b * kBlockSamples + static_cast<uint64_t>(2 * j + i);
#pragma GCC unroll 2
                for (int r = 0; r < Registers; ++r) {
                    const __m128i v = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pair[r], k[r]), drive[r][i]), 8);
                    // Saturation to 16 bits is the clamp.
                    const __m128i out = _mm_packs_epi32(v, v);
                    pair[r] = _mm_unpacklo_epi16(out, last[r]);
                    last[r] = out;
                    AdpcmRun* q = runs + 4 * r;
                    if constexpr (Paired) {
                        const uint64_t frame = static_cast<uint64_t>(_mm_cvtsi128_si64(out));
                        const auto first = static_cast<uint32_t>(frame), second = static_cast<uint32_t>(frame >> 32);
                        std::memcpy(q[0].to + 2 * sample, &first, 4);
                        std::memcpy(q[2].to + 2 * sample, &second, 4);
                    } else {
                        q[0].to[sample * q[0].stride] = static_cast<int16_t>(_mm_extract_epi16(out, 0));
                        q[1].to[sample * q[1].stride] = static_cast<int16_t>(_mm_extract_epi16(out, 1));
                        q[2].to[sample * q[2].stride] = static_cast<int16_t>(_mm_extract_epi16(out, 2));
                        q[3].to[sample * q[3].stride] = static_cast<int16_t>(_mm_extract_epi16(out, 3));
                    }
                }
            }
        }
    }
    for (int l = 0; l < kLanes; ++l) {
        AdpcmRun& run = runs[l];
        uint32_t both[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(both), pair[l / 4]);
        run.current = static_cast<int16_t>(both[l % 4] & 0xFFFF);
        run.previous = static_cast<int16_t>(both[l % 4] >> 16);
        run.at += count * kBlockBytes;
        run.to += count * kBlockSamples * run.stride;
        run.blocks -= count;
    }
}

template <int Registers>
void decodeWide(AdpcmRun* runs) {
    uint64_t count = runs[0].wholeBlocks();
    for (int l = 1; l < 4 * Registers; ++l) count = std::min(count, runs[l].wholeBlocks());
    if (count == 0) return;
    bool paired = true;
    for (int l = 0; l < 4 * Registers; l += 2)
        paired = paired && runs[l].stride == 2 && runs[l + 1].stride == 2 && runs[l + 1].to == runs[l].to + 1;
    if (paired)
        decodeWide<Registers, true>(runs, count);
    else
        decodeWide<Registers, false>(runs, count);
}
#endif

std::vector<uint8_t> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot open " + path.string());
    return bytes;
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

MovieFile::MovieFile(const fs::path& path) : MovieFile(readWhole(path)) {}

MovieFile::MovieFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    indexChunks();
    if (frames_.empty() && sound_.empty()) throw std::runtime_error("not an Vantrel movie (no MAD or SCDl chunks)");
}

void MovieFile::indexChunks() {
    const uint64_t total = bytes_.size();
    uint64_t offset = 0;
    while (total - offset >= 8) {
        const uint8_t* chunk = bytes_.data() + offset;
        const uint32_t size = loadU32(chunk + 4);
        if (size < 8 || size > total - offset) break;
        if (std::memcmp(chunk, "MAD", 3) == 0 && (chunk[3] == 'k' || chunk[3] == 'm' || chunk[3] == 'e')) {
            if (size > 25) {
                if (frames_.empty()) {
                    width_ = loadU16(chunk + 16);
                    height_ = loadU16(chunk + 18);
                    const uint32_t fixed = loadU32(chunk + 12);
                    frameMs_ = fixed == 0 ? kDefaultFrameMilliseconds : fixed / 65536.0;
                }
                frames_.push_back({offset, size, static_cast<char>(chunk[3])});
            }
        } else if (std::memcmp(chunk, "SCHl", 4) == 0) {
            readSoundHeader(chunk + 8, size - 8);
        } else if (std::memcmp(chunk, "SCDl", 4) == 0) {
            sound_.push_back({offset + 8, size - 8});
        }
        offset += size;
    }
}

void MovieFile::readSoundHeader(const uint8_t* payload, uint64_t size) {
    header_ = MovieAudioHeader{};
    uint64_t at = size >= 4 && payload[0] == 'P' && payload[1] == 'T' ? 4 : 0;
    bool values = false;
    while (at < size) {
        const uint8_t tag = payload[at++];
        if (tag == 0xFF) break;
        if (!values && tag == 0xFD) {
            values = true;
            continue;
        }
        if (at >= size) break;
        const uint8_t length = payload[at++];
        if (length > size - at) break;
        if (values) {
            uint64_t value = 0;
            for (uint8_t i = 0; i < length; ++i) value = value << 8 | payload[at + i];
            const auto v = static_cast<int64_t>(value);
            switch (tag) {
                case 0x80: header_.version = v; break;
                case 0x82: header_.channels = v; break;
                case 0x83: header_.compression = v; break;
                case 0x84: header_.sampleRate = v; break;
                case 0x85: header_.sampleCount = v; break;
                default: break;
            }
        }
        at += length;
    }
    if (header_.sampleRate < 0) header_.sampleRate = header_.version == 3 ? 48000 : 22050;
}

MovieAudio MovieFile::audio() const {
    MovieAudio out;
    if (sound_.empty()) return out;
    out.sampleRate = static_cast<uint32_t>(header_.sampleRate);
    out.channels = static_cast<uint16_t>(header_.channels);
    const uint64_t channels = out.channels;

    // The blocks a chunk codes: those it claims, but never more than its payload holds, so
    // that a short chunk claiming billions of samples grows the track by what it carries.
    const auto blocksOf = [&](const MovieSoundChunk& chunk) -> uint64_t {
        if (channels < 1 || channels > 6 || chunk.size < 4 * channels + 4) return 0;
        const uint8_t* payload = bytes_.data() + chunk.offset;
        uint64_t held = 0;
        for (uint64_t c = 0; c < channels; ++c) {
            const uint64_t start = uint64_t{loadU32(payload + 4 + 4 * c)} + 4 * (channels + 1) + 4;
            if (start < chunk.size) held = std::max(held, (chunk.size - start + kBlockBytes - 1) / kBlockBytes);
        }
        return std::min<uint64_t>(loadU32(payload) / kBlockSamples, held);
    };
    uint64_t total = 0;
    for (const MovieSoundChunk& chunk : sound_) total += blocksOf(chunk) * kBlockSamples * channels;
    // Blocks a channel does not decode stay silent.
    out.samples.resize(total);

    // Every channel of every chunk starts from its own pair of samples: each is a run of its
    // own, and runs side by side decode at once.
    std::vector<AdpcmRun> runs;
    runs.reserve(sound_.size() * channels);
    int16_t* stretch = out.samples.data();
    for (const MovieSoundChunk& chunk : sound_) {
        const uint64_t blocks = blocksOf(chunk);
        if (blocks == 0) continue;
        const uint8_t* payload = bytes_.data() + chunk.offset;
        const uint64_t size = chunk.size;
        // Each channel's start, and the blocks it decodes: those whose head lies in the
        // payload.
        for (uint64_t c = 0; c < channels; ++c) {
            AdpcmRun run{payload, size};
            run.at = uint64_t{loadU32(payload + 4 + 4 * c)} + 4 * (channels + 1);
            if (run.at > size || size - run.at < 4) continue;
            run.current = static_cast<int16_t>(loadU16(payload + run.at));
            run.previous = static_cast<int16_t>(loadU16(payload + run.at + 2));
            run.at += 4;
            run.blocks = run.at < size ? std::min(blocks, (size - run.at + kBlockBytes - 1) / kBlockBytes) : 0;
            run.to = stretch + c;
            run.stride = channels;
            if (run.blocks > 0) runs.push_back(run);
        }
        stretch += blocks * kBlockSamples * channels;
    }
    size_t r = 0;
#if defined(__SSE2__)
    for (; r + 8 <= runs.size(); r += 8) decodeWide<2>(runs.data() + r);
    for (; r + 4 <= runs.size(); r += 4) decodeWide<1>(runs.data() + r);
#endif
    (void)r;
    for (AdpcmRun& run : runs) decodeNarrow(run, run.blocks);
    return out;
}

fs::path findMovieFile(const fs::path& dataFolder, const std::string& name) {
    if (name.empty()) return {};
    if (isRegularFile(name)) return name;
    const std::string file = endsWith(name, ".movie") ? name : name + ".movie";
    const fs::path local = localizedPath(dataFolder, fs::path("Movies") / file, localeName());
    if (isRegularFile(local)) return local;
    const fs::path movies = dataFolder / "Movies";
    std::error_code error;
    if (!fs::is_directory(movies, error)) return {};
    const std::string wanted = lower(fs::path(file).filename().string());
    fs::path found;
    for (fs::recursive_directory_iterator it(movies, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || lower(it->path().filename().string()) != wanted) continue;
        // The walk's order is the file system's: the smallest path is the same on every run.
        if (found.empty() || it->path() < found) found = it->path();
    }
    return found;
}

long MoviePlayer::frameIndexAt(double seconds) const {
    const size_t count = file_->frames().size();
    if (count == 0) return 0;
    const double frameSeconds = file_->frameMilliseconds() / 1000.0;
    const double index = std::floor(std::max(seconds, 0.0) / frameSeconds + 0.000001);
    const double last = static_cast<double>(count - 1);
    if (!(index < last)) return static_cast<long>(count - 1);
    return static_cast<long>(index);
}

bool MoviePlayer::advanceTo(double seconds) {
    const std::vector<MovieFrameChunk>& frames = file_->frames();
    if (frames.empty()) return false;
    const long target = frameIndexAt(seconds);
    if (next_ == target + 1) return false;
    if (target < next_ - 1) next_ = 0;
    long start = next_;
    if (next_ < target) {
        for (long i = target; i > next_; --i) {
            if (frames[static_cast<size_t>(i)].kind == 'k') {
                start = i;
                break;
            }
        }
    }
    for (long i = start; i <= target; ++i) {
        const MovieFrameChunk& frame = frames[static_cast<size_t>(i)];
        decoder_.decodeFrame(file_->bytes().data() + frame.offset, frame.size);
    }
    next_ = target + 1;
    return true;
}

}  // namespace qvt
