#include "media/movie/movie_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "res/byte_reader.h"
#include "res/string_table.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kCoefficients[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
constexpr uint64_t kBlockBytes = 15;
constexpr uint64_t kBlockSamples = 28;

// One channel's decoder within a chunk: where its next block starts and its last two
// samples.
struct AdpcmChannel {
    uint64_t at = 0;
    int32_t current = 0, previous = 0;
    const int* coefficients = kCoefficients[0];
    int shift = 0;

    void head(uint8_t byte) {
        // Predictors 4 to 7 have no row of their own: they take that of their low bits.
        coefficients = kCoefficients[(byte >> 4) & 3];
        shift = 20 - (byte & 15);
    }
    // Sample i of the block whose data starts at `at`; bytes past the payload read as 0.
    int16_t sample(const uint8_t* payload, uint64_t size, uint64_t i) {
        const uint64_t byteAt = at + i / 2;
        const uint8_t byte = byteAt < size ? payload[byteAt] : 0;
        const int nibble = i % 2 == 0 ? byte >> 4 : byte & 15;
        const int32_t n = nibble >= 8 ? nibble - 16 : nibble;
        const int32_t v = n * (1 << shift) + coefficients[0] * current + coefficients[1] * previous;
        const int32_t out = v >= 0x800000 ? 32767 : v < -0x800000 ? -32768 : v >> 8;
        previous = current;
        current = out;
        return static_cast<int16_t>(out);
    }
};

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
    out.samples.reserve(total);

    for (const MovieSoundChunk& chunk : sound_) {
        const uint64_t blocks = blocksOf(chunk);
        if (blocks == 0) continue;
        const uint8_t* payload = bytes_.data() + chunk.offset;
        const uint64_t before = out.samples.size() / channels;
        out.samples.resize(out.samples.size() + channels * blocks * kBlockSamples, 0);
        int16_t* stretch = out.samples.data() + before * channels;
        const uint64_t size = chunk.size;
        // Each channel's start, and the blocks it decodes: those whose head lies in the
        // payload; the rest of its stretch stays silent.
        std::array<AdpcmChannel, 6> state{};
        std::array<uint64_t, 6> decoded{};
        for (uint64_t c = 0; c < channels; ++c) {
            AdpcmChannel& ch = state[c];
            ch.at = uint64_t{loadU32(payload + 4 + 4 * c)} + 4 * (channels + 1);
            if (ch.at > size || size - ch.at < 4) continue;
            ch.current = static_cast<int16_t>(loadU16(payload + ch.at));
            ch.previous = static_cast<int16_t>(loadU16(payload + ch.at + 2));
            ch.at += 4;
            decoded[c] = ch.at < size ? std::min(blocks, (size - ch.at + kBlockBytes - 1) / kBlockBytes) : 0;
        }
        const auto decodeBlock = [&](AdpcmChannel& ch, uint64_t b, uint64_t c) {
            ch.head(payload[ch.at++]);
            int16_t* to = stretch + b * kBlockSamples * channels + c;
            for (uint64_t i = 0; i < kBlockSamples; ++i) to[i * channels] = ch.sample(payload, size, i);
            ch.at += 14;
        };
        uint64_t b = 0;
        if (channels == 2) {
            // Each sample waits on the one before it: two channels side by side overlap
            // their chains.
            AdpcmChannel left = state[0], right = state[1];
            for (; b < std::min(decoded[0], decoded[1]); ++b) {
                left.head(payload[left.at++]);
                right.head(payload[right.at++]);
                int16_t* to = stretch + b * kBlockSamples * 2;
                for (uint64_t i = 0; i < kBlockSamples; ++i) {
                    to[2 * i] = left.sample(payload, size, i);
                    to[2 * i + 1] = right.sample(payload, size, i);
                }
                left.at += 14;
                right.at += 14;
            }
            state[0] = left;
            state[1] = right;
        }
        for (uint64_t c = 0; c < channels; ++c)
            for (uint64_t k = b; k < decoded[c]; ++k) decodeBlock(state[c], k, c);
    }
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
