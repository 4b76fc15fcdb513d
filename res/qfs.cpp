#include "res/qfs.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace qvt {
namespace {

constexpr size_t kHeaderSize = 9;
constexpr size_t kMaxInput = 0xFFFFFF;
constexpr size_t kMaxDistance = 0x20000;
constexpr size_t kMaxMatch = 1028;
constexpr size_t kMaxLiteralRun = 112;
// No opcode yields more than 257 output bytes per stream byte (a 4-byte copy of 1028).
constexpr uint64_t kMaxExpansion = 257;
// Up to this many key positions the hashed table is smaller than the flat one.
constexpr size_t kHashedTableMaxKeys = size_t{1} << 21;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// calloc'd so that the pages of a large table that are never touched are never zeroed.
template <typename T>
std::unique_ptr<T[], FreeDeleter> zeroedArray(size_t count) {
    void* p = std::calloc(count, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return std::unique_ptr<T[], FreeDeleter>(static_cast<T*>(p));
}

// Slots hold position + 1, so that zeroed memory means "never seen".
class FlatKeyTable {
public:
    FlatKeyTable() : slots_(zeroedArray<uint32_t>(size_t{1} << 24)) {}

    // Records pos as the key's last position and returns the previous one + 1, or 0.
    uint32_t exchange(uint32_t key, uint32_t pos) {
        const uint32_t previous = slots_[key];
        slots_[key] = pos + 1;
        return previous;
    }

private:
    std::unique_ptr<uint32_t[], FreeDeleter> slots_;
};

// Open addressing sized to the input: at most half full, since no more keys can be
// entered than there are positions.
class HashedKeyTable {
public:
    explicit HashedKeyTable(size_t maxKeys) {
        const size_t capacity = std::bit_ceil(std::max<size_t>(maxKeys * 2, 16));
        mask_ = capacity - 1;
        shift_ = 32 - std::countr_zero(capacity);
        slots_ = zeroedArray<Slot>(capacity);
    }

    uint32_t exchange(uint32_t key, uint32_t pos) {
        size_t i = (key * 0x9E3779B1u) >> shift_;
        for (;;) {
            Slot& slot = slots_[i];
            if (slot.position == 0) {
                slot.key = key;
                slot.position = pos + 1;
                return 0;
            }
            if (slot.key == key) {
                const uint32_t previous = slot.position;
                slot.position = pos + 1;
                return previous;
            }
            i = (i + 1) & mask_;
        }
    }

private:
    struct Slot {
        uint32_t key;
        uint32_t position;
    };
    std::unique_ptr<Slot[], FreeDeleter> slots_;
    size_t mask_ = 0;
    int shift_ = 0;
};

// The number of leading bytes of a and b that are equal, at most limit.
size_t matchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= limit) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
            n += 8;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

void writeHeader(uint8_t* out, size_t streamSize, size_t rawSize) {
    out[0] = static_cast<uint8_t>(streamSize);
    out[1] = static_cast<uint8_t>(streamSize >> 8);
    out[2] = static_cast<uint8_t>(streamSize >> 16);
    out[3] = static_cast<uint8_t>(streamSize >> 24);
    out[4] = 0x10;
    out[5] = 0xFB;
    out[6] = static_cast<uint8_t>(rawSize >> 16);
    out[7] = static_cast<uint8_t>(rawSize >> 8);
    out[8] = static_cast<uint8_t>(rawSize);
}

template <typename Table>
std::vector<uint8_t> compressWith(std::span<const uint8_t> input, Table& table) {
    const uint8_t* src = input.data();
    const size_t size = input.size();
    // Literal runs cost one byte per 112 and a match never costs more than it covers.
    std::vector<uint8_t> out(kHeaderSize + size + size / kMaxLiteralRun + 16);
    uint8_t* o = out.data() + kHeaderSize;

    size_t pending = 0;  // first literal not yet written
    auto flushRuns = [&](size_t end) {
        while (end - pending >= 4) {
            const size_t run = std::min((end - pending) & ~size_t{3}, kMaxLiteralRun);
            *o++ = static_cast<uint8_t>(0xE0 + (run - 4) / 4);
            std::memcpy(o, src + pending, run);
            o += run;
            pending += run;
        }
    };

    size_t p = 0;
    while (p + 3 <= size) {
        const uint32_t key = src[p] | src[p + 1] << 8 | src[p + 2] << 16;
        const uint32_t seen = table.exchange(key, static_cast<uint32_t>(p));
        if (seen != 0 && p - (seen - 1) <= kMaxDistance) {
            const size_t d = p - (seen - 1);
            const size_t n = matchLength(src + p, src + (seen - 1), std::min(size - p, kMaxMatch));
            if (n >= 3 && !(d > 1024 && n < 4) && !(d > 16384 && n < 5)) {
                flushRuns(p);
                const size_t k = p - pending;
                const size_t off = d - 1;
                if (n <= 10 && d <= 1024) {
                    *o++ = static_cast<uint8_t>(((n - 3) << 2) | k | ((off >> 3) & 0x60));
                    *o++ = static_cast<uint8_t>(off);
                } else if (n <= 67 && d <= 16384) {
                    *o++ = static_cast<uint8_t>(0x80 | (n - 4));
                    *o++ = static_cast<uint8_t>((off >> 8) | (k << 6));
                    *o++ = static_cast<uint8_t>(off);
                } else {
                    *o++ = static_cast<uint8_t>(0xC0 | (((n - 5) >> 6) & 0x0C) | ((off >> 12) & 0x10) | k);
                    *o++ = static_cast<uint8_t>(off >> 8);
                    *o++ = static_cast<uint8_t>(off);
                    *o++ = static_cast<uint8_t>(n - 5);
                }
                for (size_t i = 0; i < k; ++i) *o++ = src[pending + i];
                p += n;
                pending = p;
                continue;
            }
        }
        ++p;
    }

    flushRuns(size);
    const size_t k = size - pending;
    *o++ = static_cast<uint8_t>(0xFC | k);
    for (size_t i = 0; i < k; ++i) *o++ = src[pending + i];

    out.resize(static_cast<size_t>(o - out.data()));
    writeHeader(out.data(), out.size(), size);
    return out;
}

// Copies count bytes from distance bytes back, repeating them when the distance is
// shorter than the count. room is how many bytes may be written at out.
inline void copyMatch(uint8_t* out, size_t distance, size_t count, size_t room) {
    const uint8_t* from = out - distance;
    if (distance >= 16 && room >= count + 16) {
        // Whole 16-byte blocks: each reads only bytes already final, the overshoot past
        // count is rewritten by later opcodes.
        for (size_t i = 0; i < count; i += 16) std::memcpy(out + i, from + i, 16);
    } else if (distance >= count) {
        std::memcpy(out, from, count);
    } else if (distance == 1) {
        std::memset(out, *from, count);
    } else {
        // The copied span grows by whole periods, so each memcpy reads only bytes before
        // its destination.
        size_t done = std::min(distance, count);
        std::memcpy(out, from, done);
        while (done < count) {
            const size_t chunk = std::min(count - done, distance + done);
            std::memcpy(out + done, from, chunk);
            done += chunk;
        }
    }
}

}  // namespace

bool qfsIsStream(std::span<const uint8_t> bytes) {
    return bytes.size() > 8 && bytes[4] == 0x10 && bytes[5] == 0xFB;
}

uint32_t qfsUncompressedSize(std::span<const uint8_t> bytes) {
    if (!qfsIsStream(bytes)) throw QfsError("not a QFS stream");
    return static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 8 | bytes[8];
}

std::vector<uint8_t> qfsDecompress(std::span<const uint8_t> bytes) {
    const size_t declared = qfsUncompressedSize(bytes);
    const uint8_t* ip = bytes.data() + kHeaderSize;
    const uint8_t* const iend = bytes.data() + bytes.size();

    // A size the stream cannot reach ends in an error anyway; don't let it size the buffer.
    const uint64_t reachable = kMaxExpansion * (bytes.size() - kHeaderSize);
    std::vector<uint8_t> out(static_cast<size_t>(std::min<uint64_t>(declared, reachable)));
    size_t length = 0;

    while (ip < iend) {
        const size_t avail = static_cast<size_t>(iend - ip);
        const uint8_t b0 = ip[0];
        size_t opSize, literals, count = 0, distance = 0;
        bool stop = false;
        if (b0 < 0x80) {
            if (avail < 2) throw QfsError("QFS stream truncated");
            opSize = 2;
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            distance = ((b0 & 0x60u) << 3) + ip[1] + 1;
        } else if (b0 < 0xC0) {
            if (avail < 3) throw QfsError("QFS stream truncated");
            opSize = 3;
            literals = ip[1] >> 6;
            count = (b0 & 0x3F) + 4;
            distance = ((ip[1] & 0x3Fu) << 8) + ip[2] + 1;
        } else if (b0 < 0xE0) {
            if (avail < 4) throw QfsError("QFS stream truncated");
            opSize = 4;
            literals = b0 & 3;
            count = ((b0 & 0x0Cu) << 6) + ip[3] + 5;
            distance = ((b0 & 0x10u) << 12) + (static_cast<size_t>(ip[1]) << 8) + ip[2] + 1;
        } else if (b0 < 0xFC) {
            opSize = 1;
            literals = ((b0 & 0x1Fu) + 1) * 4;
        } else {
            opSize = 1;
            literals = b0 & 3;
            stop = true;
        }
        if (avail - opSize < literals) throw QfsError("QFS stream truncated");

        // Every check before any write, in the order the bytes would be appended.
        const size_t afterLiterals = length + literals;
        if (distance > afterLiterals) throw QfsError("QFS back-reference out of range");
        const size_t total = afterLiterals + count;
        if (total > declared) throw QfsError("QFS output overflow");
        if (total > out.size()) out.resize(declared);

        uint8_t* op = out.data() + length;
        const uint8_t* lp = ip + opSize;
        const size_t room = out.size() - length;
        if (avail - opSize >= literals + 16 && room >= literals + 16) {
            for (size_t i = 0; i < literals; i += 16) std::memcpy(op + i, lp + i, 16);
        } else if (literals != 0) {
            std::memcpy(op, lp, literals);
        }
        if (count != 0) copyMatch(op + literals, distance, count, room - literals);
        length = total;
        ip = lp + literals;
        if (stop) break;
    }

    if (length != declared) throw QfsError("QFS size mismatch");
    return out;
}

std::vector<uint8_t> qfsCompress(std::span<const uint8_t> bytes) {
    return qfs_internal::compress(bytes, qfs_internal::KeyTable::automatic);
}

namespace qfs_internal {

std::vector<uint8_t> compress(std::span<const uint8_t> bytes, KeyTable table) {
    if (bytes.size() > kMaxInput) throw QfsError("input too large for QFS");
    const size_t keys = bytes.size() >= 3 ? bytes.size() - 2 : 0;
    if (table == KeyTable::automatic) {
        table = keys <= kHashedTableMaxKeys ? KeyTable::hashed : KeyTable::flat;
    }
    if (table == KeyTable::flat) {
        FlatKeyTable flat;
        return compressWith(bytes, flat);
    }
    HashedKeyTable hashed(keys);
    return compressWith(bytes, hashed);
}

}  // namespace qfs_internal
}  // namespace qvt
