/*
 * Checks the QFS compressor and decompressor against a second, plainly written compressor.
 * Generators make inputs of different shapes; the output of qfsCompress must equal that of
 * referenceCompress byte for byte and come back whole through qfsDecompress. opsOf splits a stream
 * into its opcodes, so tests can ask for the length and distance of a copy. Streams written by
 * hand cover the header, the errors and forms the decoder must accept. A stream is a nine-byte
 * header, then opcodes with their literals, and usually a stop opcode.
 */
#include "res/qfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>
#include "tests/support/error_text.h"

namespace qvt {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The sequence of mt19937 is fixed by the standard, so a seed gives the same bytes on every
// platform. The generators use its raw values, since the standard distributions may differ between
// libraries.
Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng() >> 24);
    return b;
}

Bytes repeating(size_t n, size_t period, uint32_t seed) {
    const Bytes unit = randomBytes(period, seed);
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = unit[i % period];
    return b;
}

// The loop may overshoot by part of a word, and the final resize cuts the text to exactly n bytes.
Bytes textLike(size_t n, uint32_t seed) {
    static const char* const words[] = {"the", "Tavi", "walks", "to", "a", "fridge", "and", "opens",
                                        "it", "while", "neighbours", "chat", "about", "weather", "in",
                                        "Dovemere", "kitchen", "sleeps", "eats", "quickly"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % std::size(words)];
        s += rng() % 9 == 0 ? ".\n" : " ";
    }
    s.resize(n);
    return bytesOf(s);
}

Bytes longRuns(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        // A run has 1 to 3000 bytes, well past the longest copy of 1028, and the last one is
        // shortened so that the total is exactly n.
        const size_t run = std::min<size_t>(1 + rng() % 3000, n - b.size());
        b.insert(b.end(), run, static_cast<uint8_t>(rng()));
    }
    return b;
}

// Records of a mesh: float positions on a grid with small index words, like model data.
Bytes records(size_t n) {
    Bytes b;
    // A record has 16 bytes, three floats and two 16-bit words, so the last one overshoots n by at
    // most 15 and the reserve covers it.
    b.reserve(n + 32);
    for (uint32_t i = 0; b.size() < n; ++i) {
        const float v[3] = {static_cast<float>(i % 64) * 0.25f, static_cast<float>(i / 64) * 0.25f, 1.5f};
        // The casts wrap at 65536; 4000000 bytes make 250000 records, so there the index words
        // start over several times.
        const uint16_t idx[2] = {static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)};
        const size_t at = b.size();
        b.resize(at + sizeof v + sizeof idx);
        std::memcpy(b.data() + at, v, sizeof v);
        std::memcpy(b.data() + at + sizeof v, idx, sizeof idx);
    }
    b.resize(n);
    return b;
}

// Random bytes with short pieces copied from 100000 to 150000 bytes back, so that keys are
// found in every age the compressor keeps, and some just too old.
Bytes farCopies(size_t n, uint32_t seed) {
    Bytes b = randomBytes(n, seed);
    std::mt19937 rng(seed);
    // Starting at 150000 keeps the source from going below zero, as the farthest lies 149999 bytes
    // back. A piece has at most 63 bytes, so the 64 in the condition keeps it inside the buffer.
    // The limit of 131072 lies within the range of distances.
    for (size_t at = 150000; at + 64 <= n; at += 200 + rng() % 800) {
        const size_t from = at - 100000 - rng() % 50000;
        std::copy_n(b.begin() + static_cast<ptrdiff_t>(from), 4 + rng() % 60, b.begin() + static_cast<ptrdiff_t>(at));
    }
    return b;
}

// Puts a header before a hand-written body. The first four bytes, where the compressor stores the
// length of the stream, stay zero, so these tests also show that the decoder does not insist on
// them. The declared output size follows the magic, high byte first.
Bytes stream(uint32_t declared, const Bytes& body) {
    Bytes s{0, 0, 0, 0, 0x10, 0xFB, static_cast<uint8_t>(declared >> 16),
            static_cast<uint8_t>(declared >> 8), static_cast<uint8_t>(declared)};
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

// The compressor's rules written out plainly, with a hash map and byte-wise matching.
Bytes referenceCompress(const Bytes& in) {
    const size_t size = in.size();
    // Holds the place of the header, which can be written only at the end, when the total length
    // is known.
    Bytes out(9);
    std::unordered_map<uint32_t, size_t> last;
    size_t p = 0, pending = 0;
    // Writes pending literals in groups of four, at most 112 to an opcode, and leaves 0 to 3 for
    // the next copy or the stop to carry. With 201 pending it writes 112, then 88, and leaves 1.
    auto runs = [&](size_t end) {
        while (end - pending >= 4) {
            const size_t run = std::min<size_t>((end - pending) / 4 * 4, 112);
            // A run of 4 gives 0xE0 and one of 112 gives 0xFB, just below 0xFC, where the stop
            // opcodes begin.
            out.push_back(static_cast<uint8_t>(0xE0 + (run - 4) / 4));
            out.insert(out.end(), in.begin() + pending, in.begin() + pending + run);
            pending += run;
        }
    };
    while (p + 3 <= size) {
        const uint32_t key = in[p] | in[p + 1] << 8 | in[p + 2] << 16;
        std::optional<size_t> h;
        if (auto it = last.find(key); it != last.end()) h = it->second;
        // Recorded before the match is judged, so a rejected match still makes this the newest
        // place of its key. Positions inside an accepted copy are skipped, as p jumps over them.
        last[key] = p;
        size_t n = 0, d = 0;
        if (h && p - *h <= 0x20000) {
            // The match may grow longer than d. Its source then runs into the bytes being matched,
            // which is how a run of equal bytes becomes a single copy of distance 1.
            d = p - *h;
            while (n < std::min<size_t>(size - p, 1028) && in[p + n] == in[*h + n]) ++n;
        }
        // The distance decides how short an opcode can be: two bytes up to 1024, three up to
        // 16384, four beyond. A match must be at least one byte longer than that opcode to be
        // taken.
        if (n < 3 || (d > 1024 && n < 4) || (d > 16384 && n < 5)) {
            ++p;
            continue;
        }
        runs(p);
        // After runs(p) at most three literals are pending, so k fits two bits. The distance is
        // stored less one, as zero would have no meaning.
        const size_t k = p - pending, o = d - 1;
        if (n <= 10 && d <= 1024) {
            // Three bits hold n - 3 and ten bits hold o. For a distance of 1024, o is 1023: its
            // top two bits become 0x60 in this byte and the low eight are 0xFF in the next.
            out.push_back(static_cast<uint8_t>(((n - 3) << 2) | k | ((o >> 3) & 0x60)));
            out.push_back(static_cast<uint8_t>(o & 0xFF));
        } else if (n <= 67 && d <= 16384) {
            // Six bits hold n - 4, so 67 is the longest, and o has 14 bits, six of them sharing a
            // byte with k.
            out.push_back(static_cast<uint8_t>(0x80 | (n - 4)));
            out.push_back(static_cast<uint8_t>((o >> 8) | (k << 6)));
            out.push_back(static_cast<uint8_t>(o & 0xFF));
        } else {
            // n - 5 has ten bits and o has 17, with the top bits of both packed into this byte.
            // The longest copy, 1028, stores 1023: 0x0C here and 0xFF in the last byte.
            out.push_back(static_cast<uint8_t>(0xC0 | (((n - 5) >> 6) & 0x0C) | ((o >> 12) & 0x10) | k));
            out.push_back(static_cast<uint8_t>((o >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(o & 0xFF));
            out.push_back(static_cast<uint8_t>((n - 5) & 0xFF));
        }
        // The carried literals follow the opcode in the stream but come before the copy in the
        // output.
        out.insert(out.end(), in.begin() + pending, in.begin() + p);
        p += n;
        pending = p;
    }
    runs(size);
    // The stop carries the last 0 to 3 bytes in its low two bits, so it is written even when
    // nothing is left.
    out.push_back(static_cast<uint8_t>(0xFC | (size - pending)));
    out.insert(out.end(), in.begin() + pending, in.end());
    const size_t total = out.size();
    // The two sizes have opposite byte orders: the stream length is low byte first, the input size
    // high byte first.
    const uint8_t header[9] = {static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8),
                               static_cast<uint8_t>(total >> 16), static_cast<uint8_t>(total >> 24),
                               0x10, 0xFB, static_cast<uint8_t>(size >> 16),
                               static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    std::copy(std::begin(header), std::end(header), out.begin());
    return out;
}

// One opcode of a stream: its length in bytes, literals, and the copy it makes.
struct Op {
    // The size leaves out the literals that follow the opcode. A count of 0 marks an opcode that
    // makes no copy, and a distance of 1 means the byte written just before.
    size_t size, literals, count, distance;
    size_t at;  // output position of the copy
};

// Walks the opcodes from behind the header and adds up output positions without decoding data.
// Opcode bytes are read with at(), so a stream cut inside an opcode throws instead of reading past
// the end.
std::vector<Op> opsOf(const Bytes& s) {
    std::vector<Op> ops;
    size_t i = 9, out = 0;
    while (i < s.size()) {
        const uint8_t b0 = s.at(i);
        Op op{1, 0, 0, 0, 0};
        if (b0 < 0x80) {
            // Undoes the packing in referenceCompress: 0x60 shifted by 3 gives 0x300, so 0x60 with
            // 0xFF yields 1023 + 1, the distance 1024.
            op = {2, size_t(b0 & 3), size_t((b0 >> 2) & 7) + 3, size_t((b0 & 0x60) << 3) + s.at(i + 1) + 1, 0};
        } else if (b0 < 0xC0) {
            op = {3, size_t(s.at(i + 1) >> 6), size_t(b0 & 0x3F) + 4,
                  size_t((s.at(i + 1) & 0x3F) << 8) + s.at(i + 2) + 1, 0};
        } else if (b0 < 0xE0) {
            op = {4, size_t(b0 & 3), size_t((b0 & 0x0C) << 6) + s.at(i + 3) + 5,
                  size_t((b0 & 0x10) << 12) + (size_t(s.at(i + 1)) << 8) + s.at(i + 2) + 1, 0};
        } else {
            // Below 0xFC the low five bits count groups of four, so 0xFB means 112 literals; from
            // 0xFC on the low two bits count single bytes.
            op.literals = b0 < 0xFC ? size_t((b0 & 0x1F) + 1) * 4 : size_t(b0 & 3);
        }
        op.at = out + op.literals;
        out += op.literals + op.count;
        i += op.size + op.literals;
        ops.push_back(op);
        if (b0 >= 0xFC) break;
    }
    return ops;
}

std::vector<Op> copiesOf(const Bytes& s) {
    std::vector<Op> copies;
    for (const Op& op : opsOf(s)) {
        if (op.count != 0) copies.push_back(op);
    }
    return copies;
}

TEST(QfsCompress, EmptyInputIsHeaderAndStop) {
    const Bytes s = qfsCompress({});
    EXPECT_EQ(s, (Bytes{10, 0, 0, 0, 0x10, 0xFB, 0, 0, 0, 0xFC}));
    EXPECT_TRUE(qfsDecompress(s).empty());
}

TEST(QfsCompress, ThreeBytesRideInTheStop) {
    // 0xFF is the stop 0xFC with a count of 3. The first byte, 13, is the total: nine of header,
    // one opcode and three literals.
    EXPECT_EQ(qfsCompress(bytesOf("abc")), (Bytes{13, 0, 0, 0, 0x10, 0xFB, 0, 0, 3, 0xFF, 'a', 'b', 'c'}));
}

TEST(QfsCompress, HundredEqualBytesAreOneLongCopyCarryingOneLiteral) {
    const Bytes in(100, 'x');
    const Bytes s = qfsCompress(in);
    // The first byte has no earlier match and goes out as the literal counted in 0xC1. The other
    // 99 are a copy of distance 1, stored as 0, and 99 - 5 = 94. Being longer than 67, the copy
    // needs the four-byte opcode.
    EXPECT_EQ(s, (Bytes{15, 0, 0, 0, 0x10, 0xFB, 0, 0, 100, 0xC1, 0x00, 0x00, 94, 'x', 0xFC}));
    EXPECT_EQ(qfsDecompress(s), in);
}

TEST(QfsCompress, ShortCopiesCarryTheirLiterals) {
    // Four pending literals go out as a run of their own, so the copy carries none. The second
    // input has five: the run takes four, and "Y" rides with the copy, which makes its first byte
    // 0x01.
    EXPECT_EQ(qfsCompress(bytesOf("abcXabc")),
              (Bytes{17, 0, 0, 0, 0x10, 0xFB, 0, 0, 7, 0xE0, 'a', 'b', 'c', 'X', 0x00, 0x03, 0xFC}));
    EXPECT_EQ(qfsCompress(bytesOf("abcXYabc")),
              (Bytes{18, 0, 0, 0, 0x10, 0xFB, 0, 0, 8, 0xE0, 'a', 'b', 'c', 'X', 0x01, 0x04, 'Y', 0xFC}));
}

TEST(QfsCompress, LiteralsGoInRunsOfAtMost112) {
    Bytes in(201);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i);  // no key repeats
    const Bytes s = qfsCompress(in);
    const std::vector<Op> ops = opsOf(s);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(s[9], 0xFB);
    EXPECT_EQ(ops[0].literals, 112u);
    // Each run takes one opcode byte plus its literals, 113 and 89 bytes. The one literal left
    // makes the stop 0xFD.
    EXPECT_EQ(s[9 + 113], 0xF5);
    EXPECT_EQ(ops[1].literals, 88u);
    EXPECT_EQ(s[9 + 113 + 89], 0xFD);
    EXPECT_EQ(s.size(), 9u + 113 + 89 + 2);
    EXPECT_EQ(qfsDecompress(s), in);
}

TEST(QfsCompress, CopyLengthPicksTheOpcode) {
    struct Case {
        size_t run;  // equal bytes after one literal: one copy of distance 1 and this count
        size_t opSize;
    };
    // The lengths stand on both sides of the opcode limits: 10 and 11, 67 and 68, then 1028 as the
    // longest.
    for (const Case c : {Case{10, 2}, Case{11, 3}, Case{67, 3}, Case{68, 4}, Case{1028, 4}}) {
        const Bytes in(c.run + 1, 'q');
        const Bytes s = qfsCompress(in);
        const std::vector<Op> copies = copiesOf(s);
        ASSERT_EQ(copies.size(), 1u) << c.run;
        EXPECT_EQ(copies[0].size, c.opSize) << c.run;
        EXPECT_EQ(copies[0].count, c.run);
        EXPECT_EQ(copies[0].distance, 1u);
        EXPECT_EQ(qfsDecompress(s), in);
    }
    // A run longer than the longest copy starts a second one.
    const Bytes in(1030, 'q');
    const std::vector<Op> copies = copiesOf(qfsCompress(in));
    // Of the 1030 bytes the first is a literal and 1028 are copied. The last one is too short for
    // a key and rides in the stop, so there is one copy.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].count, 1028u);
    EXPECT_EQ(qfsDecompress(qfsCompress(in)), in);
}

TEST(QfsCompress, DistanceLimitsNeedLongerMatches) {
    struct Case {
        size_t length, distance;
        size_t opSize;  // 0: the match is rejected
    };
    const Bytes marker{0xF0, 0xF1, 0xF2, 0xF3, 0xF4};
    for (const Case c : {Case{3, 1024, 2}, Case{3, 1025, 0}, Case{4, 1025, 3}, Case{4, 16384, 3},
                         Case{4, 16385, 0}, Case{5, 16385, 4}, Case{5, 131072, 4}, Case{5, 131073, 0}}) {
        const Bytes m(marker.begin(), marker.begin() + static_cast<ptrdiff_t>(c.length));
        // The filler is shorter than the distance by the marker's length, so the second marker
        // starts exactly c.distance bytes after the first.
        const Bytes in = concat({m, randomBytes(c.distance - c.length, 7), m});
        const Bytes s = qfsCompress(in);
        std::vector<Op> found;
        for (const Op& op : copiesOf(s)) {
            // Chance repeats in the random filler may make copies too, so only the copy that
            // writes the second marker is looked at.
            if (op.at == c.distance) found.push_back(op);
        }
        if (c.opSize == 0) {
            EXPECT_TRUE(found.empty()) << c.length << " at " << c.distance;
        } else {
            ASSERT_EQ(found.size(), 1u) << c.length << " at " << c.distance;
            EXPECT_EQ(found[0].size, c.opSize);
            EXPECT_EQ(found[0].distance, c.distance);
            EXPECT_EQ(found[0].count, c.length);
        }
        EXPECT_EQ(s, referenceCompress(in));
        EXPECT_EQ(qfsDecompress(s), in);
    }
}

TEST(QfsCompress, PositionsInsideAMatchAreNotKeys) {
    // "def" inside the copied "abcdefgh" is not entered, so the last "def" reaches back to
    // the first one, 15 bytes, not to the copy, 7 bytes.
    const Bytes in = bytesOf("abcdefghabcdefghzzdefg");
    const std::vector<Op> copies = copiesOf(qfsCompress(in));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].distance, 8u);
    EXPECT_EQ(copies[0].count, 8u);
    EXPECT_EQ(copies[1].distance, 15u);
    EXPECT_EQ(copies[1].count, 4u);
}

TEST(QfsCompress, RejectedMatchesStillRecordTheirPosition) {
    // "K!?" at 0 and 2000 is too far for three bytes; at 2010 it reaches the one at 2000.
    const Bytes key = bytesOf("K!?");
    const Bytes in = concat({key, randomBytes(1997, 3), key, randomBytes(7, 4), key});
    const std::vector<Op> copies = copiesOf(qfsCompress(in));
    std::vector<Op> found;
    for (const Op& op : copies) {
        // 3 + 1997 + 3 + 7 = 2010 is where the third key starts.
        if (op.at == 2010) found.push_back(op);
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].distance, 10u);
    for (const Op& op : copies) EXPECT_NE(op.at, 2000u);
}

// 2^24 bytes is the first size that the three size bytes of the header cannot hold.
TEST(QfsCompress, InputPastTheLimitIsRefused) {
    const Bytes in(16777216, 0);
    EXPECT_EQ(test::errorText<QfsError>([&] { qfsCompress(in); }), "input too large for QFS");
}

struct Input {
    const char* kind;
    Bytes bytes;
};

// The periods are picked around the compressor's limits: 1029 is one more than the longest copy,
// 20000 needs the four-byte opcode, and 140000 is farther back than the 131072 a copy can reach.
std::vector<Input> inputs() {
    std::vector<Input> all{
        {"one byte", {7}},
        {"two bytes", {7, 7}},
        {"four equal", Bytes(4, 9)},
        {"five", bytesOf("abcab")},
        {"six equal", Bytes(6, 0)},
        {"random 1000", randomBytes(1000, 1)},
        {"random 140000", randomBytes(140000, 2)},
        {"period 1", Bytes(5000, 0xAA)},
        {"period 2", repeating(3001, 2, 3)},
        {"period 7", repeating(20000, 7, 4)},
        {"period 1029", repeating(30000, 1029, 5)},
        {"period 20000", repeating(100000, 20000, 6)},
        {"period 140000", repeating(300000, 140000, 7)},
        {"text", textLike(200000, 8)},
        {"long runs", longRuns(300000, 9)},
        {"records", records(100000)},
        {"far copies", farCopies(700000, 10)},
    };
    // Joins the inputs into one, so that the compressor also has to pass from one kind of data to
    // the next.
    Bytes mixed;
    for (const Input& in : all) mixed.insert(mixed.end(), in.bytes.begin(), in.bytes.end());
    all.push_back({"mixed", std::move(mixed)});
    return all;
}

TEST(QfsRoundTrip, EveryKindOfInputComesBackAndMatchesTheRules) {
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.kind);
        const Bytes s = qfsCompress(in.bytes);
        EXPECT_EQ(s, referenceCompress(in.bytes));
        // The first four bytes give the length of the whole stream, header included, low byte
        // first.
        EXPECT_EQ(s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24, static_cast<int>(s.size()));
        ASSERT_TRUE(qfsIsStream(s));
        EXPECT_EQ(qfsUncompressedSize(s), in.bytes.size());
        EXPECT_EQ(qfsDecompress(s), in.bytes);
    }
}

TEST(QfsRoundTrip, EveryPrefixOfAShortInput) {
    // Both random parts use seed 11, so the last 20 bytes repeat the start of the earlier 40 and
    // give a late match across the bytes between.
    const Bytes mixed = concat({bytesOf("aaaaaaaaabcabcabcab"), randomBytes(40, 11), Bytes(30, 'z'),
                                textLike(60, 12), randomBytes(20, 11)});
    // Growing the input byte by byte ends it at every point, including inside a match and with
    // different numbers of literals left for the stop.
    for (size_t n = 0; n <= mixed.size(); ++n) {
        const Bytes in(mixed.begin(), mixed.begin() + static_cast<ptrdiff_t>(n));
        const Bytes s = qfsCompress(in);
        ASSERT_EQ(s, referenceCompress(in)) << n;
        ASSERT_EQ(qfsDecompress(s), in) << n;
    }
}

TEST(QfsRoundTrip, LargestInput) {
    Bytes in = concat({textLike(6000000, 13), longRuns(6000000, 14), records(4000000)});
    // Fills up to 2^24 - 1 bytes, the largest size the header can declare.
    const Bytes tail = randomBytes(16777215 - in.size(), 15);
    in.insert(in.end(), tail.begin(), tail.end());
    ASSERT_EQ(in.size(), 16777215u);
    const Bytes s = qfsCompress(in);
    EXPECT_EQ(qfsUncompressedSize(s), 16777215u);
    EXPECT_TRUE(qfsDecompress(s) == in);
}

TEST(QfsDecompress, HeaderChecks) {
    // A bare header already counts as a stream. The bad ones below are one byte short, have a
    // wrong second magic byte, or are empty.
    const Bytes nine{0, 0, 0, 0, 0x10, 0xFB, 0, 0, 0};
    EXPECT_TRUE(qfsIsStream(nine));
    EXPECT_EQ(qfsUncompressedSize(stream(0x123456, {})), 0x123456u);
    const Bytes eight(nine.begin(), nine.end() - 1);
    Bytes wrongMagic = nine;
    wrongMagic[5] = 0xFA;
    for (const Bytes& bad : {eight, wrongMagic, Bytes{}}) {
        EXPECT_FALSE(qfsIsStream(bad));
        EXPECT_EQ(test::errorText<QfsError>([&] { qfsUncompressedSize(bad); }), "not a QFS stream");
        EXPECT_EQ(test::errorText<QfsError>([&] { qfsDecompress(bad); }), "not a QFS stream");
    }
}

TEST(QfsDecompress, MalformedStreamsFailWithTheirMessage) {
    struct Case {
        const char* what;
        Bytes stream;
        const char* error;
    };
    // Where two errors apply, the expected text fixes which is reported. In "range before
    // overflow" the literal passes the declared 4 bytes, and the distance of 6 reaches back beyond
    // the 5 bytes then written; the range error wins.
    const Case cases[] = {
        {"two-byte opcode at the last byte", stream(10, {0x00}), "QFS stream truncated"},
        {"three-byte opcode cut", stream(10, {0x80, 0x00}), "QFS stream truncated"},
        {"four-byte opcode cut", stream(10, {0xC0, 0x00, 0x00}), "QFS stream truncated"},
        {"literal run cut", stream(10, {0xE0, 1, 2, 3}), "QFS stream truncated"},
        {"copy's literal missing", stream(10, {0x01, 0x00}), "QFS stream truncated"},
        {"stop's literals missing", stream(10, {0xFE, 1}), "QFS stream truncated"},
        {"distance 5 after 4 bytes", stream(10, {0xE0, 1, 2, 3, 4, 0x00, 0x04}), "QFS back-reference out of range"},
        {"copy before any output", stream(10, {0x00, 0x00}), "QFS back-reference out of range"},
        {"far copy", stream(10, {0xD0, 0x00, 0x00, 0x00}), "QFS back-reference out of range"},
        {"range before overflow", stream(4, {0xE0, 1, 2, 3, 4, 0x01, 0x05, 5}), "QFS back-reference out of range"},
        {"declared 10, decodes 12", stream(10, {0xE0, 1, 2, 3, 4, 0x14, 0x00, 0xFC}), "QFS output overflow"},
        {"literals past the size", stream(10, {0xE2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), "QFS output overflow"},
        {"stop literal past the size", stream(0, {0xFD, 1}), "QFS output overflow"},
        {"declared 10, decodes 8", stream(10, {0xE1, 1, 2, 3, 4, 5, 6, 7, 8, 0xFC}), "QFS size mismatch"},
        {"no stop and short", stream(10, {0xE0, 1, 2, 3, 4}), "QFS size mismatch"},
        {"size no body can reach", stream(0xFFFFFF, {0xFC}), "QFS size mismatch"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::errorText<QfsError>([&] { qfsDecompress(c.stream); }), c.error) << c.what;
    }
}

TEST(QfsDecompress, WellFormedStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes out;
    };
    // Reaching the declared size is enough, with or without a stop. The repeating copy has
    // distance 3 and count 10, so it reads bytes it has just written and must go forward one by
    // one: "abc" grows to 13 bytes.
    const Case cases[] = {
        {"bytes after the stop are ignored", stream(1, {0xFD, 'a', 0xFF, 0x00}), bytesOf("a")},
        {"the input may end without a stop", stream(4, {0xE0, 'a', 'b', 'c', 'd'}), bytesOf("abcd")},
        {"nothing after the header", stream(0, {}), {}},
        {"copy repeats a shorter period", stream(13, {0x1F, 0x02, 'a', 'b', 'c', 0xFC}), bytesOf("abcabcabcabca")},
        {"longest copy", stream(1029, {0xCD, 0x00, 0x00, 0xFF, 'x', 0xFC}), Bytes(1029, 'x')},
        {"three-byte copy and stop literals", stream(8, {0x81, 0x40, 0x00, 'a', 0xFE, 'b', 'c'}), bytesOf("aaaaaabc")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qfsDecompress(c.stream), c.out) << c.what;
    }
}

}  // namespace
}  // namespace qvt
