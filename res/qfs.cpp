#include "res/qfs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace qvt {
namespace {

constexpr size_t kHeaderSize = 9;
constexpr size_t kMaxInput = 0xFFFFFF;
constexpr size_t kMaxDistance = 0x20000;
constexpr size_t kMaxMatch = 1028;
constexpr size_t kMaxLiteralRun = 112;
// No opcode yields more than 257 output bytes per stream byte (a 4-byte copy of 1028).
constexpr uint64_t kMaxExpansion = 257;
// The decoder's fast path needs this much input (the longest opcode with its literals and
// a block of over-read) and room in the output (the longest copy with block overshoot).
constexpr size_t kFastInput = 1 + kMaxLiteralRun + 16;
constexpr size_t kFastRoom = 3 + kMaxMatch + 16 + kMaxLiteralRun;

inline uint32_t keyAt(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

// The last position of every 3-byte key entered, as far as it can still matter: a key last
// seen more than kMaxDistance back gives no match, exactly as one never seen, and stays so.
// Positions are kept in generations of kMaxDistance, each in its own open-addressing table:
// a key's last position is in the current generation's table or, failing that, the
// previous one's; anything older is too far. A generation has no more keys than
// positions, so the tables stay at most a quarter full and small enough for the caches
// whatever the input size. A slot holds only the position: its key is in the input there.
class KeyTable {
public:
    KeyTable(const uint8_t* input, size_t positions) : input_(input) {
        const size_t keys = std::min(positions, kMaxDistance);
        capacity_ = std::bit_ceil(std::max<size_t>(keys * 4, 16));
        shift_ = 32 - std::countr_zero(capacity_);
        current_ = std::make_unique<uint32_t[]>(capacity_);
        if (positions > kMaxDistance) previous_ = std::make_unique<uint32_t[]>(capacity_);
    }

    // Records pos as the last position of the key there and returns the one before + 1,
    // or 0. Positions come in increasing order.
    uint32_t exchange(uint32_t pos) {
        while (pos >= generationEnd_) {
            std::swap(current_, previous_);
            std::fill_n(current_.get(), capacity_, 0u);
            generationEnd_ += kMaxDistance;
        }
        const uint32_t key = keyAt(input_ + pos);
        uint32_t* slot = probe(current_.get(), key);
        const uint32_t last = *slot;
        *slot = pos + 1;
        if (last != 0 || previous_ == nullptr) return last;
        return *probe(previous_.get(), key);
    }

private:
    // The key's slot, or the empty one where it belongs. Slots hold position + 1, so that
    // zero means empty.
    uint32_t* probe(uint32_t* slots, uint32_t key) const {
        size_t i = home(key);
        while (slots[i] != 0 && keyAt(input_ + slots[i] - 1) != key) i = (i + 1) & (capacity_ - 1);
        return &slots[i];
    }

    size_t home(uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }

    const uint8_t* input_;
    std::unique_ptr<uint32_t[]> current_, previous_;
    size_t capacity_ = 0;
    int shift_ = 0;
    size_t generationEnd_ = kMaxDistance;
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
    // Kept in locals: the byte stores below could otherwise alias the vector's members.
    uint8_t* base = out.data();
    uint8_t* op = base;
    uint8_t* bufEnd = base + out.size();

    while (ip < iend) {
        const size_t avail = static_cast<size_t>(iend - ip);
        const uint8_t b0 = ip[0];

        // Far from both ends no opcode can be cut short or overflow (the buffer never
        // exceeds the declared size), so only the distance needs checking, and every copy
        // may write whole blocks past its end.
        if (avail >= kFastInput && static_cast<size_t>(bufEnd - op) >= kFastRoom && b0 < 0xFC) {
            if (b0 >= 0xE0) {
                const size_t run = ((b0 & 0x1Fu) + 1) * 4;
                std::memcpy(op, ip + 1, kMaxLiteralRun);
                op += run;
                ip += 1 + run;
                continue;
            }
            // The three copy forms; a literal run was handled above.
            const uint32_t b1 = ip[1], b2 = ip[2], b3 = ip[3];
            const bool shortForm = b0 < 0x80, longForm = b0 >= 0xC0;
            const size_t literals = shortForm || longForm ? (b0 & 3u) : (b1 >> 6);
            const size_t count = shortForm  ? ((b0 >> 2) & 7u) + 3
                                 : longForm ? ((b0 & 0x0Cu) << 6) + b3 + 5
                                            : (b0 & 0x3Fu) + 4;
            const size_t distance = shortForm  ? ((b0 & 0x60u) << 3) + b1 + 1
                                    : longForm ? ((b0 & 0x10u) << 12) + (b1 << 8) + b2 + 1
                                               : ((b1 & 0x3Fu) << 8) + b2 + 1;
            ip += shortForm ? 2 : longForm ? 4 : 3;
            std::memcpy(op, ip, 4);
            op += literals;
            ip += literals;
            if (distance > static_cast<size_t>(op - base)) throw QfsError("QFS back-reference out of range");
            const uint8_t* from = op - distance;
            if (distance >= 16) {
                std::memcpy(op, from, 16);
                for (size_t i = 16; i < count; i += 16) std::memcpy(op + i, from + i, 16);
            } else if (distance >= 8) {
                for (size_t i = 0; i < count; i += 8) std::memcpy(op + i, from + i, 8);
            } else {
                copyMatch(op, distance, count, count);
            }
            op += count;
            continue;
        }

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
        const size_t length = static_cast<size_t>(op - base);
        const size_t afterLiterals = length + literals;
        if (distance > afterLiterals) throw QfsError("QFS back-reference out of range");
        const size_t total = afterLiterals + count;
        if (total > declared) throw QfsError("QFS output overflow");
        if (total > out.size()) {
            out.resize(declared);
            base = out.data();
            op = base + length;
            bufEnd = base + out.size();
        }

        const uint8_t* lp = ip + opSize;
        if (literals != 0) std::memcpy(op, lp, literals);
        if (count != 0) copyMatch(op + literals, distance, count, static_cast<size_t>(bufEnd - op) - literals);
        op += literals + count;
        ip = lp + literals;
        if (stop) break;
    }

    if (static_cast<size_t>(op - base) != declared) throw QfsError("QFS size mismatch");
    return out;
}

std::vector<uint8_t> qfsCompress(std::span<const uint8_t> input) {
    if (input.size() > kMaxInput) throw QfsError("input too large for QFS");
    const uint8_t* src = input.data();
    const size_t size = input.size();
    KeyTable table(src, size >= 3 ? size - 2 : 0);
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
        const uint32_t seen = table.exchange(static_cast<uint32_t>(p));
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

}  // namespace qvt
