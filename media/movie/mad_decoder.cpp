/*
 * Decodes movie video chunks into planar luma and chroma buffers and converts the picture to RGBA.
 * decodeFrame checks the header, resizes when the dimensions change, then reads 16 x 16
 * macroblocks as six 8 x 8 blocks, each either copied from the reference buffer with a motion
 * vector or rebuilt through the code lookup, the quantiser and madInverseTransform. A frame is
 * written to whichever of two buffers is not the reference, so its source stays intact meanwhile.
 * frameImage comes after decodeFrame and leaves the decoder's state as it is.
 */
#include "media/movie/mad_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace qvt {
namespace {

// (code, length, run, level), shortest codes first.
constexpr std::array<MadCode, 111> kCodes = {{
    {0b11, 2, 0, 1},
    {0b011, 3, 1, 1},
    {0b0100, 4, 0, 2},
    {0b0101, 4, 2, 1},
    {0b00101, 5, 0, 3},
    {0b00111, 5, 3, 1},
    {0b00110, 5, 4, 1},
    {0b000110, 6, 1, 2},
    {0b000111, 6, 5, 1},
    {0b000101, 6, 6, 1},
    {0b000100, 6, 7, 1},
    {0b0000110, 7, 0, 4},
    {0b0000100, 7, 2, 2},
    {0b0000111, 7, 8, 1},
    {0b0000101, 7, 9, 1},
    {0b00100110, 8, 0, 5},
    {0b00100001, 8, 0, 6},
    {0b00100101, 8, 1, 3},
    {0b00100100, 8, 3, 2},
    {0b00100111, 8, 10, 1},
    {0b00100011, 8, 11, 1},
    {0b00100010, 8, 12, 1},
    {0b00100000, 8, 13, 1},
    {0b0000001010, 10, 0, 7},
    {0b0000001100, 10, 1, 4},
    {0b0000001011, 10, 2, 3},
    {0b0000001111, 10, 4, 2},
    {0b0000001001, 10, 5, 2},
    {0b0000001110, 10, 14, 1},
    {0b0000001101, 10, 15, 1},
    {0b0000001000, 10, 16, 1},
    {0b000000011101, 12, 0, 8},
    {0b000000011000, 12, 0, 9},
    {0b000000010011, 12, 0, 10},
    {0b000000010000, 12, 0, 11},
    {0b000000011011, 12, 1, 5},
    {0b000000010100, 12, 2, 4},
    {0b000000011100, 12, 3, 3},
    {0b000000010010, 12, 4, 3},
    {0b000000011110, 12, 6, 2},
    {0b000000010101, 12, 7, 2},
    {0b000000010001, 12, 8, 2},
    {0b000000011111, 12, 17, 1},
    {0b000000011010, 12, 18, 1},
    {0b000000011001, 12, 19, 1},
    {0b000000010111, 12, 20, 1},
    {0b000000010110, 12, 21, 1},
    {0b0000000011010, 13, 0, 12},
    {0b0000000011001, 13, 0, 13},
    {0b0000000011000, 13, 0, 14},
    {0b0000000010111, 13, 0, 15},
    {0b0000000010110, 13, 1, 6},
    {0b0000000010101, 13, 1, 7},
    {0b0000000010100, 13, 2, 5},
    {0b0000000010011, 13, 3, 4},
    {0b0000000010010, 13, 5, 3},
    {0b0000000010001, 13, 9, 2},
    {0b0000000010000, 13, 10, 2},
    {0b0000000011111, 13, 22, 1},
    {0b0000000011110, 13, 23, 1},
    {0b0000000011101, 13, 24, 1},
    {0b0000000011100, 13, 25, 1},
    {0b0000000011011, 13, 26, 1},
    {0b00000000011111, 14, 0, 16},
    {0b00000000011110, 14, 0, 17},
    {0b00000000011101, 14, 0, 18},
    {0b00000000011100, 14, 0, 19},
    {0b00000000011011, 14, 0, 20},
    {0b00000000011010, 14, 0, 21},
    {0b00000000011001, 14, 0, 22},
    {0b00000000011000, 14, 0, 23},
    {0b00000000010111, 14, 0, 24},
    {0b00000000010110, 14, 0, 25},
    {0b00000000010101, 14, 0, 26},
    {0b00000000010100, 14, 0, 27},
    {0b00000000010011, 14, 0, 28},
    {0b00000000010010, 14, 0, 29},
    {0b00000000010001, 14, 0, 30},
    {0b00000000010000, 14, 0, 31},
    {0b000000000011000, 15, 0, 32},
    {0b000000000010111, 15, 0, 33},
    {0b000000000010110, 15, 0, 34},
    {0b000000000010101, 15, 0, 35},
    {0b000000000010100, 15, 0, 36},
    {0b000000000010011, 15, 0, 37},
    {0b000000000010010, 15, 0, 38},
    {0b000000000010001, 15, 0, 39},
    {0b000000000010000, 15, 0, 40},
    {0b000000000011111, 15, 1, 8},
    {0b000000000011110, 15, 1, 9},
    {0b000000000011101, 15, 1, 10},
    {0b000000000011100, 15, 1, 11},
    {0b000000000011011, 15, 1, 12},
    {0b000000000011010, 15, 1, 13},
    {0b000000000011001, 15, 1, 14},
    {0b0000000000010011, 16, 1, 15},
    {0b0000000000010010, 16, 1, 16},
    {0b0000000000010001, 16, 1, 17},
    {0b0000000000010000, 16, 1, 18},
    {0b0000000000010100, 16, 6, 3},
    {0b0000000000011010, 16, 11, 2},
    {0b0000000000011001, 16, 12, 2},
    {0b0000000000011000, 16, 13, 2},
    {0b0000000000010111, 16, 14, 2},
    {0b0000000000010110, 16, 15, 2},
    {0b0000000000010101, 16, 16, 2},
    {0b0000000000011111, 16, 27, 1},
    {0b0000000000011110, 16, 28, 1},
    {0b0000000000011101, 16, 29, 1},
    {0b0000000000011100, 16, 30, 1},
    {0b0000000000011011, 16, 31, 1},
}};

// Maps a coefficient's place in the stream to its row-major index in the block: place 2 is index
// 8, row 1, column 0.
constexpr std::array<uint8_t, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quantiser weights in row-major order, not stream order. madQuantiser skips entry 0, because the
// first coefficient has a fixed factor.
constexpr std::array<uint8_t, 64> kIntra = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// kNoCode is zero and the default kind, so lookup entries that no code fills read as invalid.
enum CodeKind : uint8_t { kNoCode = 0, kRunLevel = 1, kEscape = 2, kEndOfBlock = 3 };

// What the next 16 bits mean. runPlusOne is the whole step to the next coefficient: the zeros
// passed over plus the coefficient itself.
struct CodeEntry {
    uint8_t kind = kNoCode;
    uint8_t runPlusOne = 0;
    uint8_t level = 0;
    uint8_t length = 0;
};

// Lookup is indexed by the next 16 bits of the stream, so one access finds a code of up to 16
// bits. The factors in g are row-major.
struct Tables {
    std::vector<CodeEntry> lookup = std::vector<CodeEntry>(65536);
    std::array<uint32_t, 64> g{};
};

// Stores the entry under each 16-bit value that begins with the code. The 2-bit code 0b11 fills
// 49152 to 65535, 16384 entries. Codes must not be prefixes of one another, or a later fill would
// overwrite an earlier one.
void fill(Tables& t, uint32_t bits, int length, CodeEntry entry) {
    entry.length = static_cast<uint8_t>(length);
    const uint32_t first = bits << (16 - length);
    const uint32_t count = 1u << (16 - length);
    for (uint32_t i = 0; i < count; ++i) t.lookup[first + i] = entry;
}

// Built on the first call and constant afterwards; the language makes that initialisation safe
// between threads.
const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        fill(t, 0b10, 2, {kEndOfBlock, 0, 0, 0});
        fill(t, 0b000001, 6, {kEscape, 0, 0, 0});
        for (const MadCode& code : kCodes)
            fill(t, code.bits, code.length, {kRunLevel, static_cast<uint8_t>(code.run + 1), code.level, 0});
        // The transform leaves out a scale factor for each row and column. Dividing by both here
        // folds them into the quantiser: g[0] is 4096 and g[1] is 4096 / 1.387, rounded to 2953.
        const auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); };
        for (int i = 0; i < 64; ++i) t.g[i] = static_cast<uint32_t>(std::lround(4096.0 / (s(i / 8) * s(i % 8))));
        return t;
    }();
    return built;
}

// 16-bit little-endian words, each read from its most significant bit; zeros past the end.
class BitReader {
public:
    BitReader(const uint8_t* data, uint64_t bytes) : data_(data), words_(bytes / 2) {}

    // Joins two neighbouring words so that a 16-bit window can start at any bit, then shifts off
    // the bits already used.
    uint32_t peek16() const {
        const uint64_t w = position_ >> 4;
        const uint32_t both = word(w) << 16 | word(w + 1);
        return (both << (position_ & 15)) >> 16;
    }
    uint32_t read(int n) {
        const uint32_t value = n == 0 ? 0 : peek16() >> (16 - n);
        position_ += static_cast<uint64_t>(n);
        return value;
    }
    void skip(int n) { position_ += static_cast<uint64_t>(n); }
    // Reading exactly to the end is still within the data; one bit more is past it.
    bool pastEnd() const { return position_ > words_ * 16; }

private:
    // The zeros returned past the end match no code in the lookup, so a coefficient loop on
    // exhausted data stops.
    uint32_t word(uint64_t w) const { return w < words_ ? uint32_t{data_[2 * w]} | uint32_t{data_[2 * w + 1]} << 8 : 0; }

    const uint8_t* data_;
    uint64_t words_;
    uint64_t position_ = 0;
};

// Gives -16 to 16. A 0 bit is zero; otherwise a sign bit and four more follow: 1 1 1111 is 15 - 16
// = -1, and 1 0 0000 is 1.
int motionValue(BitReader& bits) {
    if (bits.read(1) == 0) return 0;
    if (bits.read(1) == 1) return static_cast<int>(bits.read(4)) - 16;
    return static_cast<int>(bits.read(4)) + 1;
}

// Flipping the sign bit and subtracting its weight extends the sign: 8-bit 255 becomes 127, then
// 127 - 128 = -1. Bits above the given width must be zero.
int signExtend(uint32_t value, int bits) {
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int>((value ^ sign)) - static_cast<int>(sign);
}

// One pass of the transform over eight values a stride apart, in 64 bits so that hostile
// coefficients cannot overflow.
void transform(const int64_t c[8], int64_t out[8]) {
    // Fixed-point constants: 181/256 is about cos(pi/4), 473/512 about cos(pi/8) and 196/512 about
    // sin(pi/8). The inputs must already carry the factors from Tables::g.
    const int64_t a1 = c[1] + c[7], a7 = c[1] - c[7], a5 = c[5] + c[3], a3 = c[5] - c[3];
    const int64_t a2 = c[2] + c[6], a6 = (181 * (c[2] - c[6])) >> 8, a0 = c[0] + c[4], a4 = c[0] - c[4];
    const int64_t e = (473 * a7 - 196 * a3) >> 9, f = (181 * (a1 - a5)) >> 8, b3 = (473 * a3 + 196 * a7) >> 9;
    const int64_t b0 = e + a1 + a5, b1 = e + f, b2 = b3 + f;
    // Outputs k and 7 - k share the part from the even inputs and differ only in the sign of the
    // part from the odd ones.
    out[0] = a0 + a2 + a6 + b0;
    out[1] = a4 + a6 + b1;
    out[2] = a4 - a6 + b2;
    out[3] = a0 - a2 - a6 + b3;
    out[4] = a0 - a2 - a6 - b3;
    out[5] = a4 - a6 - b2;
    out[6] = a4 + a6 - b1;
    out[7] = a0 + a2 + a6 - b0;
}

uint8_t clampByte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

}  // namespace

const std::array<MadCode, 111>& madCodes() { return kCodes; }
const std::array<uint8_t, 64>& madZigZag() { return kZigZag; }
const std::array<uint8_t, 64>& madIntraMatrix() { return kIntra; }

// Factors in row-major order for one frame's scale. q[0] is 4096 / 256 = 16 whatever the scale;
// for scale 1, q[1] is (2953 * 16 + 32) / 1024 = 46. The largest product, at index 63 with scale
// 255, still fits 32 bits.
std::array<uint32_t, 64> madQuantiser(uint8_t scale) {
    const Tables& t = tables();
    std::array<uint32_t, 64> q{};
    q[0] = t.g[0] / 256;
    for (int i = 1; i < 64; ++i) q[i] = (t.g[i] * kIntra[i] * scale + 32) / 1024;
    return q;
}

// Transforms the columns first, then the rows, and writes 8 x 8 clamped bytes, with stride being
// the distance between output rows.
void madInverseTransform(const int32_t coefficients[64], uint8_t out[64], int stride) {
    int16_t columns[64];
    int64_t c[8], o[8];
    for (int x = 0; x < 8; ++x) {
        // The 4 is a rounding bias for the final shift by 4; placed on the first coefficient, it
        // reaches all 64 outputs. A lone 2048 gives (2048 + 4) >> 4 = 128.
        for (int y = 0; y < 8; ++y) c[y] = coefficients[y * 8 + x] + (x == 0 && y == 0 ? 4 : 0);
        bool flat = true;
        for (int y = 1; y < 8; ++y) flat = flat && c[y] == 0;
        // With only c[0] set, transform would return it in all eight outputs, so the shortcut
        // gives the same result.
        if (flat) {
            for (int y = 0; y < 8; ++y) columns[y * 8 + x] = static_cast<int16_t>(c[0]);
            continue;
        }
        transform(c, o);
        for (int y = 0; y < 8; ++y) columns[y * 8 + x] = static_cast<int16_t>(o[y]);
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) c[x] = columns[y * 8 + x];
        transform(c, o);
        for (int x = 0; x < 8; ++x) out[y * stride + x] = clampByte(o[x] >> 4);
    }
}

// Rounds each side up to whole macroblocks, 100 becoming 112, and drops the old pictures. The next
// frame therefore has no reference to copy from.
void MovieDecoder::resize(int width, int height) {
    width_ = width;
    height_ = height;
    paddedWidth_ = (width + 15) / 16 * 16;
    paddedHeight_ = (height + 15) / 16 * 16;
    const size_t luma = static_cast<size_t>(paddedWidth_) * static_cast<size_t>(paddedHeight_);
    for (std::vector<uint8_t>& buffer : buffers_) {
        // One allocation holds luma and two quarter-size chroma planes. Luma 0 with chroma 128
        // comes out of frameImage as black.
        buffer.assign(luma + luma / 2, 128);
        std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(luma), uint8_t{0});
    }
    reference_ = 0;
    hasReference_ = false;
    shown_ = 0;
}

uint8_t* MovieDecoder::plane(int buffer, int index) {
    return const_cast<uint8_t*>(static_cast<const MovieDecoder*>(this)->plane(buffer, index));
}

// Plane 0 is luma; the chroma planes follow it directly. For a padded 16 x 16 picture they start
// at 256 and 320, and the buffer ends at 384.
const uint8_t* MovieDecoder::plane(int buffer, int index) const {
    const size_t luma = static_cast<size_t>(paddedWidth_) * static_cast<size_t>(paddedHeight_);
    const uint8_t* base = buffers_[buffer].data();
    if (index == 0) return base;
    return base + luma + (index == 2 ? luma / 4 : 0);
}

// A refused header returns false before any state changes. False from a later failure means that
// the picture is only partly new.
bool MovieDecoder::decodeFrame(const uint8_t* chunk, uint64_t size) {
    // At least 26 bytes are needed: the fields read below end at byte 21, and the bit data from
    // byte 24 then has at least one whole word.
    if (chunk == nullptr || size <= 25 || std::memcmp(chunk, "MAD", 3) != 0) return false;
    const int width = chunk[16] | chunk[17] << 8;
    const int height = chunk[18] | chunk[19] << 8;
    if (width < 16 || width > 4096 || height < 16 || height > 4096) return false;
    if (width != width_ || height != height_) resize(width, height);

    const Tables& t = tables();
    const std::array<uint32_t, 64> q = madQuantiser(chunk[21]);
    const char kind = static_cast<char>(chunk[3]);
    const bool key = kind == 'k';
    BitReader bits(chunk + 24, (size - 24) & ~uint64_t{1});
    // Never the reference buffer, since motion copies read from that one while this one is
    // written.
    const int current = reference_ == 0 ? 1 : 0;

    const int stride[3] = {paddedWidth_, paddedWidth_ / 2, paddedWidth_ / 2};
    const int rows[3] = {paddedHeight_, paddedHeight_ / 2, paddedHeight_ / 2};
    bool ok = true;
    int32_t coefficients[64];
    for (int my = 0; ok && my < paddedHeight_ / 16; ++my) {
        for (int mx = 0; ok && mx < paddedWidth_ / 16; ++mx) {
            int mask = 0, mvx = 0, mvy = 0;
            if (!key) {
                bool motion = true;
                // A 1 bit predicts all six blocks, 01 is followed by a six-bit mask, and 00
                // predicts none and carries no vector. Key frames have none of these bits.
                if (bits.read(1) == 1)
                    mask = 63;
                else if (bits.read(1) == 1)
                    mask = static_cast<int>(bits.read(6));
                else
                    motion = false;
                if (motion) {
                    mvx = motionValue(bits);
                    mvy = motionValue(bits);
                }
            }
            for (int b = 0; ok && b < 6; ++b) {
                // Blocks 0 to 3 are the luma quarters, left to right and top to bottom; blocks 4
                // and 5 are planes 1 and 2, where a macroblock covers only 8 x 8.
                const int p = b < 4 ? 0 : b - 3;
                const int bx = b < 4 ? 16 * mx + 8 * (b % 2) : 8 * mx;
                const int by = b < 4 ? 16 * my + 8 * (b / 2) : 8 * my;
                uint8_t* target = plane(current, p) + static_cast<ptrdiff_t>(by) * stride[p] + bx;
                if (mask >> b & 1) {
                    // Read before the skips below, so that the bit position stays right even when
                    // nothing is copied. A skipped block keeps what this buffer held before.
                    const int d = motionValue(bits);
                    if (!hasReference_) continue;
                    // Chroma has half the resolution, so the vector is halved towards zero: -3
                    // becomes -1.
                    const int sx = bx + (p == 0 ? mvx : mvx / 2);
                    const int sy = by + (p == 0 ? mvy : mvy / 2);
                    // The whole 8 x 8 source must lie inside the padded plane, otherwise the copy
                    // would read outside it.
                    if (sx < 0 || sy < 0 || sx > stride[p] - 8 || sy > rows[p] - 8) continue;
                    const uint8_t* source = plane(reference_, p) + static_cast<ptrdiff_t>(sy) * stride[p] + sx;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            target[y * stride[p] + x] = clampByte(int64_t{source[y * stride[p] + x]} + 2 * d);
                    continue;
                }
                std::fill(std::begin(coefficients), std::end(coefficients), 0);
                // The first coefficient has no code of its own: 8 signed bits are shifted to 0 to
                // 255 and multiplied by 16. A stored 0 gives 2048, mid-grey 128 after the
                // transform.
                coefficients[0] = (signExtend(bits.read(8), 8) + 128) * static_cast<int32_t>(q[0]);
                int position = 0;
                for (;;) {
                    const CodeEntry& code = t.lookup[bits.peek16()];
                    if (code.kind == kEndOfBlock) {
                        bits.skip(code.length);
                        break;
                    }
                    if (code.kind == kNoCode) {
                        ok = false;
                        break;
                    }
                    bits.skip(code.length);
                    if (bits.pastEnd()) {
                        ok = false;
                        break;
                    }
                    int64_t level = 0;
                    bool negative = false;
                    if (code.kind == kRunLevel) {
                        // The step is at least 1 here and in the escape, so the loop ends after at
                        // most 63 coefficients. The check against 63 must precede the kZigZag
                        // lookup.
                        position += code.runPlusOne;
                        if (position > 63) {
                            ok = false;
                            break;
                        }
                        level = code.level;
                        negative = bits.read(1) == 1;
                    } else {
                        // An escape spells out a signed 10-bit level and then a 6-bit run, for
                        // pairs outside the code table.
                        const int l = signExtend(bits.read(10), 10);
                        const int r = static_cast<int>(bits.read(6));
                        position += r + 1;
                        if (position > 63) {
                            ok = false;
                            break;
                        }
                        level = l < 0 ? -int64_t{l} : l;
                        negative = l < 0;
                    }
                    const int z = kZigZag[position];
                    // Makes the magnitude odd: 5 stays 5 and 2 becomes 1. Level 2 with factor 46
                    // gives 92 >> 4 = 5. The sign is applied afterwards, so both signs round
                    // alike.
                    const int64_t value = (((level * q[z]) >> 4) - 1) | 1;
                    coefficients[z] = static_cast<int32_t>(negative ? -value : value);
                }
                // Leaves before the transform, so a half-read block is not drawn.
                if (!ok) break;
                madInverseTransform(coefficients, target, stride[p]);
            }
        }
    }
    // Runs after a failed block too: the blocks decoded so far are shown, with this buffer's
    // earlier content in the rest.
    shown_ = current;
    // An 'e' frame is shown but never copied from, so the next frame overwrites it and still
    // predicts from the older reference.
    if (kind != 'e') {
        reference_ = current;
        hasReference_ = true;
    }
    return ok;
}

void MovieDecoder::frameImage(RgbaImage& image) const {
    image.width = width_;
    image.height = height_;
    // Sized to the real picture, without the padding; the loops below step through the planes by
    // the padded width instead.
    image.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    if (width_ == 0 || height_ == 0) return;
    const uint8_t* yp = plane(0);
    const uint8_t* up = plane(1);
    const uint8_t* vp = plane(2);
    const int half = paddedWidth_ / 2;
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Integer YCbCr to RGB in 1/256 units. The constants fold in the offsets of 16 and 128
            // and the rounding: 56992 is 298 * 16 + 409 * 128 - 128. Luma 16 with neutral chroma
            // gives 0, and 235 gives 255.
            const int c = 298 * yp[y * paddedWidth_ + x];
            const int u = up[(y / 2) * half + x / 2];
            const int v = vp[(y / 2) * half + x / 2];
            *out++ = clampByte((c + 409 * v - 56992) >> 8);
            *out++ = clampByte((c - 100 * u - 208 * v + 34784) >> 8);
            *out++ = clampByte((c + 516 * u - 70688) >> 8);
            *out++ = 255;
        }
    }
}

}  // namespace qvt
