/*
 * Finds, parses and decodes Reia animations. ReiaFile walks the RIFF chunks once and records where
 * each frame's payload lies in the bytes it owns. ReiaDecoder keeps a single picture and adds
 * frames to it in order, so showing a frame requires that all earlier ones have been applied.
 * advanceTo() turns time into a frame index, seekFrame() replays up to it, and applyFrame()
 * decodes one payload.
 */
#include "media/movie/reia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kTile = 32;
constexpr int kTilePixels = kTile * kTile;

}  // namespace

bool isReia(std::span<const uint8_t> bytes) {
    // The length is tested first because the comparisons read up to byte 16. Bytes 4 to 7 are not
    // checked.
    return bytes.size() >= 16 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "Reiahead", 8) == 0;
}

std::optional<std::vector<uint8_t>> findUiReia(const fs::path& dataFolder, uint32_t instance) {
    const fs::path candidates[] = {dataFolder / "Locale" / localeName() / "UI" / "ui.package",
                                   dataFolder / "UI" / "ui.package"};
    for (const fs::path& path : candidates) {
        // With an error code the check does not throw, so a missing package just moves the search
        // on.
        std::error_code error;
        if (!fs::is_regular_file(path, error)) continue;
        try {
            DbpfPackage package(path);
            const DbpfEntry* entry = package.find({0, kReiaGroup, instance, 0});
            if (entry == nullptr) continue;
            std::vector<uint8_t> bytes = package.read(*entry);
            // An entry that is not a Reia does not end the search: the next package is tried as
            // well.
            if (isReia(bytes)) return bytes;
        } catch (const std::exception&) {
            // A package that cannot be read holds no animation; the next one may.
        }
    }
    return std::nullopt;
}

ReiaFile::ReiaFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    if (!isReia(bytes_)) throw std::runtime_error("not a Reia (RIFF ... Reiahead)");
    const uint64_t total = bytes_.size();
    if (total >= 20) {
        // The chunks start after "RIFF", four size bytes and "Reia", so the "head" that isReia()
        // matched is the tag of the first chunk. The test for 20 bytes guarantees one whole chunk
        // header and keeps the subtraction below from wrapping.
        uint64_t offset = 12;
        while (total - offset >= 8) {
            const uint8_t* chunk = bytes_.data() + offset;
            const uint64_t size = loadU32(chunk + 4);
            // A chunk that claims more bytes than remain ends the walk; frames found before it are
            // kept.
            if (size > total - offset - 8) break;
            const uint8_t* payload = chunk + 8;
            if (std::memcmp(chunk, "head", 4) == 0 && size > 23) {
                width_ = loadU32(payload + 4);
                height_ = loadU32(payload + 8);
                const uint32_t n = loadU32(payload + 12), d = loadU32(payload + 16);
                // The rate is a fraction: n = 30 and d = 1 give 1/30 s per frame. If either is
                // zero the default of 1/30 s stays, so frameSeconds_ is never zero when
                // advanceTo() divides by it.
                if (n != 0 && d != 0) frameSeconds_ = static_cast<double>(d) / n;
            } else if (std::memcmp(chunk, "frme", 4) == 0) {
                frames_.push_back({offset + 8, static_cast<uint32_t>(size)});
            }
            // Chunks are padded to an even length: a size of 5 moves on by 14. When the pad byte
            // is absent at the end of the file, offset lands one past total, and the unsigned
            // subtraction in the loop test would wrap without the next check.
            offset += 8 + size + (size % 2);
            if (offset > total) break;
        }
    }
    // The upper limit also bounds the decoder's picture, at most 8192 x 8192 x 4 = 268435456
    // bytes.
    if (width_ == 0 || height_ == 0 || width_ > 8192 || height_ > 8192)
        throw std::runtime_error("Reia without a valid head chunk");
}

ReiaDecoder::ReiaDecoder(const ReiaFile& file) : file_(&file) {
    image_.width = static_cast<int32_t>(file.width());
    image_.height = static_cast<int32_t>(file.height());
    reset();
}

void ReiaDecoder::reset() {
    image_.pixels.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height) * 4, 0);
    for (size_t i = 3; i < image_.pixels.size(); i += 4) image_.pixels[i] = 255;
    applied_ = 0;
}

bool ReiaDecoder::seekFrame(long index) {
    const std::vector<ReiaFrame>& frames = file_->frames();
    if (frames.empty()) return false;
    // A negative index applies nothing: after the reset the picture stays black.
    const long target = std::min<long>(index, static_cast<long>(frames.size()) - 1);
    // Deltas cannot be taken back, so going backwards starts again from black: with 10 frames
    // applied, target 5 resets and replays frames 0 to 5. A target equal to the frame shown does
    // nothing.
    if (target < applied_ - 1) reset();
    bool clean = true;
    while (applied_ <= target) {
        // applyFrame() stands before && so that it still runs after an earlier failure. A frame
        // that fails is counted as applied, with the deltas it added before failing left in place.
        clean = applyFrame(frames[static_cast<size_t>(applied_)]) && clean;
        ++applied_;
    }
    return clean;
}

bool ReiaDecoder::advanceTo(double seconds) {
    // The small addition keeps a time on a frame boundary from rounding down to the frame before.
    // At 1/30 s per frame, 0.05 s gives 1.5 and so frame 1. The limit is compared as a double,
    // before a huge value could overflow the cast to long.
    const double index = std::floor(std::max(seconds, 0.0) / file_->frameSeconds() + 0.000001);
    const double last = static_cast<double>(file_->frames().size());
    return seekFrame(index < last ? static_cast<long>(index) : static_cast<long>(last));
}

// Tiles come row by row, each led by a byte that is 0 when the tile is unchanged. Otherwise runs
// follow until all 1024 pixels are covered. False means that the data ran out or a run crossed the
// end of its tile.
bool ReiaDecoder::applyFrame(const ReiaFrame& frame) {
    const uint8_t* data = file_->bytes().data() + frame.offset;
    const uint64_t size = frame.size;
    const int width = image_.width, height = image_.height;
    const int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    uint64_t at = 0;
    const auto addDelta = [&](int tileX, int tileY, int pixel, const uint8_t* delta) {
        const int x = tileX * kTile + pixel % kTile, y = tileY * kTile + pixel / kTile;
        // Tile counts are rounded up, so a picture 100 wide has 4 columns and the last reaches x =
        // 127. Pixels past the edge are still coded in the data and are dropped here.
        if (x >= width || y >= height) return;
        uint8_t* p = image_.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
        // Deltas are stored blue, green, red, the reverse of the picture's order. The sum wraps at
        // 256, which is how a colour gets darker: 200 + 246 becomes 190. Alpha is left alone.
        p[0] = static_cast<uint8_t>(p[0] + delta[2]);
        p[1] = static_cast<uint8_t>(p[1] + delta[1]);
        p[2] = static_cast<uint8_t>(p[2] + delta[0]);
    };
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            if (at >= size) return false;
            if (data[at++] == 0) continue;
            int pixel = 0;
            while (pixel < kTilePixels) {
                if (at >= size) return false;
                const uint8_t count = data[at++];
                if (count >= 128) {
                    // One delta repeated: a count of 128 covers 129 pixels and 255 covers 2.
                    const int run = 257 - count;
                    if (pixel + run > kTilePixels || size - at < 3) return false;
                    for (int i = 0; i < run; ++i) addDelta(tx, ty, pixel + i, data + at);
                    at += 3;
                    pixel += run;
                } else {
                    // Separate deltas, one for each pixel: a count of 0 covers 1 pixel and 127
                    // covers 128.
                    const int run = count + 1;
                    if (pixel + run > kTilePixels || size - at < 3 * static_cast<uint64_t>(run)) return false;
                    for (int i = 0; i < run; ++i) addDelta(tx, ty, pixel + i, data + at + 3 * i);
                    at += 3 * static_cast<uint64_t>(run);
                    pixel += run;
                }
            }
        }
    }
    return true;
}

}  // namespace qvt
