/*
 * Condenses bytes into a size and hash, for whole buffers, open files or paths. All three routes
 * feed one ContentHasher, which mixes whole 8-byte words into its state and carries leftover bytes
 * to the next add. The stamp folds in the leftovers and the size last.
 */
#include "platform/content_stamp.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "platform/file_access.h"

namespace qvt {
namespace {

// Both factors are odd, so multiplying modulo 2^64 loses nothing; addWord relies on that.
constexpr uint64_t kWordFactor = 0x87C37B91114253D5;
constexpr uint64_t kStateFactor = 0x4CF5AD432745937F;
constexpr uint64_t kReadChunk = 1 << 20;

// The final avalanche, so that every input bit reaches every output bit.
uint64_t finalMix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCD;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53;
    h ^= h >> 33;
    return h;
}

// Puts the first byte lowest on any host, matching how add fills partial_; otherwise the hash
// would depend on the cuts.
uint64_t littleEndianWord(const uint8_t* p) {
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
    return word;
}

}  // namespace

void ContentHasher::addWord(uint64_t word) {
    // Each step is one-to-one in the word, so two inputs that differ in one word differ in
    // the state that follows it.
    state_ = std::rotl(state_ ^ (word * kWordFactor), 31) * kStateFactor;
}

void ContentHasher::add(std::span<const uint8_t> bytes) {
    size_ += bytes.size();
    size_t i = 0;
    // Completes a carried word first. After 3 bytes, an add of 10 spends 5 here and leaves 5 in
    // partial_.
    while (partialBytes_ != 0 && i < bytes.size()) {
        partial_ |= static_cast<uint64_t>(bytes[i++]) << (8 * partialBytes_);
        if (++partialBytes_ == 8) {
            addWord(partial_);
            partial_ = 0;
            partialBytes_ = 0;
        }
    }
    for (; i + 8 <= bytes.size(); i += 8) addWord(littleEndianWord(bytes.data() + i));
    for (; i < bytes.size(); ++i) partial_ |= static_cast<uint64_t>(bytes[i]) << (8 * partialBytes_++);
}

ContentStamp ContentHasher::stamp() const {
    uint64_t state = state_;
    // Works on a copy, so adding may continue afterwards. The tail is in effect padded with zeros:
    // {1} and {1, 0} mix the same word, and only the size tells them apart.
    if (partialBytes_ != 0) state = std::rotl(state ^ (partial_ * kWordFactor), 31) * kStateFactor;
    return {size_, finalMix(state ^ size_)};
}

ContentStamp contentStamp(std::span<const uint8_t> bytes) {
    ContentHasher hasher;
    hasher.add(bytes);
    return hasher.stamp();
}

std::optional<ContentStamp> contentStamp(const RandomAccessFile& file) {
    // The size is taken once, so bytes appended during the read are not counted. An empty file
    // reads nothing and still gets a stamp.
    const uint64_t size = file.size();
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(size, kReadChunk)));
    ContentHasher hasher;
    for (uint64_t offset = 0; offset < size;) {
        const uint64_t n = std::min(size - offset, kReadChunk);
        if (!file.readAt(offset, chunk.data(), n)) return std::nullopt;
        hasher.add(std::span(chunk.data(), static_cast<size_t>(n)));
        offset += n;
    }
    return hasher.stamp();
}

std::optional<ContentStamp> contentStampOf(const std::filesystem::path& path) {
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(path);
    if (!file) return std::nullopt;
    return contentStamp(*file);
}

}  // namespace qvt
