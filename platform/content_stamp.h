// What a file held when it was read: its size and a 64-bit hash of its bytes, so that a
// save can tell whether another program has written the file since. The hash is no
// cryptographic one: it tells versions of a file apart, it does not resist forgery.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace qvt {

class RandomAccessFile;

struct ContentStamp {
    uint64_t size = 0;
    uint64_t hash = 0;

    friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
};

// The stamp of bytes given in pieces of any size: the same bytes give the same stamp
// however they are cut.
class ContentHasher {
public:
    void add(std::span<const uint8_t> bytes);
    ContentStamp stamp() const;

private:
    void addWord(uint64_t word);

    uint64_t state_ = 0x243F6A8885A308D3;
    uint64_t size_ = 0;
    uint64_t partial_ = 0;  // the bytes of a word not yet whole, the first lowest
    unsigned partialBytes_ = 0;
};

ContentStamp contentStamp(std::span<const uint8_t> bytes);
// Read through the open file, whatever stands at its name now; none when a read fails.
std::optional<ContentStamp> contentStamp(const RandomAccessFile& file);
// The regular file at the path as it is now; none when it cannot be opened or read.
std::optional<ContentStamp> contentStampOf(const std::filesystem::path& path);

}  // namespace qvt
