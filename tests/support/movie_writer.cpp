/*
 * Encodes pictures and sound into movie bytes for tests, and draws the simple pictures to feed it.
 * A picture is turned into padded luma and chroma planes, cut into 8 by 8 blocks, transformed,
 * quantised and written as a bit stream inside a frame chunk; sound becomes predictive 4-bit
 * blocks in chunks placed between the frames. The scan order, code table and quantiser come from
 * the decoder's header, so both sides work from the same tables. A separate writer makes Reia
 * files out of run-length coded differences between pictures.
 */
#include "tests/support/movie_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "media/movie/mad_decoder.h"

namespace qvt::test {
namespace {

// Low byte first; bits above the sixteenth are dropped, which putU32 relies on for its lower half.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}
// Fills in a size that is known only once the rest is written. The four bytes at this place must
// already exist.
void setU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// The stored size includes the tag and the size field: a payload of 12 bytes is written as 20.
std::vector<uint8_t> chunk(const char tag[4], const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(tag, tag + 4);
    putU32(out, static_cast<uint32_t>(payload.size() + 8));
    append(out, payload);
    return out;
}

// The decoder's one-dimensional transform without its shifts, as a matrix, and its inverse.
using Matrix = std::array<std::array<double, 8>, 8>;

Matrix transformMatrix() {
    Matrix t{};
    for (int k = 0; k < 8; ++k) {
        double c[8] = {};
        // The transform is linear, so feeding it a single 1 at place k yields column k of its
        // matrix. Row i is then the sample and column k the coefficient.
        c[k] = 1;
        const double a1 = c[1] + c[7], a7 = c[1] - c[7], a5 = c[5] + c[3], a3 = c[5] - c[3];
        const double a2 = c[2] + c[6], a6 = 181.0 / 256 * (c[2] - c[6]), a0 = c[0] + c[4], a4 = c[0] - c[4];
        const double e = (473 * a7 - 196 * a3) / 512, f = 181.0 / 256 * (a1 - a5), b3 = (473 * a3 + 196 * a7) / 512;
        const double b0 = e + a1 + a5, b1 = e + f, b2 = b3 + f;
        const double out[8] = {a0 + a2 + a6 + b0, a4 + a6 + b1, a4 - a6 + b2, a0 - a2 - a6 + b3,
                               a0 - a2 - a6 - b3, a4 - a6 - b2, a4 + a6 - b1, a0 + a2 + a6 - b0};
        for (int i = 0; i < 8; ++i) t[i][k] = out[i];
    }
    return t;
}

// Gauss-Jordan elimination: the steps that turn m into the identity turn r from the identity into
// the inverse. The matrix is taken by value because it is used up on the way, and it must be
// invertible.
Matrix inverse(Matrix m) {
    Matrix r{};
    for (int i = 0; i < 8; ++i) r[i][i] = 1;
    for (int col = 0; col < 8; ++col) {
        // The row with the largest entry becomes the pivot, which avoids dividing by zero or by a
        // tiny number.
        int pivot = col;
        for (int i = col + 1; i < 8; ++i)
            if (std::fabs(m[i][col]) > std::fabs(m[pivot][col])) pivot = i;
        std::swap(m[col], m[pivot]);
        std::swap(r[col], r[pivot]);
        const double p = m[col][col];
        for (int j = 0; j < 8; ++j) {
            m[col][j] /= p;
            r[col][j] /= p;
        }
        for (int i = 0; i < 8; ++i) {
            if (i == col) continue;
            const double f = m[i][col];
            for (int j = 0; j < 8; ++j) {
                m[i][j] -= f * m[col][j];
                r[i][j] -= f * r[col][j];
            }
        }
    }
    return r;
}

const Matrix& forwardMatrix() {
    // Worked out on the first call and kept, since each coded block asks for it.
    static const Matrix m = inverse(transformMatrix());
    return m;
}

// Luma has one byte for each pixel, and u and v have one for each 2 by 2 square, so each is a
// quarter of y's size.
struct Planes {
    int width = 0, height = 0;  // padded
    std::vector<uint8_t> y, u, v;
};

// Rounds before clamping. The bounds are long literals because std::clamp needs all three
// arguments in one type, and lround returns long.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Planes toPlanes(const RgbaImage& image) {
    Planes p;
    // Sizes go up to whole macroblocks: a width of 100 becomes 112.
    p.width = (image.width + 15) / 16 * 16;
    p.height = (image.height + 15) / 16 * 16;
    p.y.resize(static_cast<size_t>(p.width) * p.height);
    p.u.resize(p.y.size() / 4);
    p.v.resize(p.y.size() / 4);
    const auto rgb = [&](int x, int y, int c) {
        // Coordinates in the padding fall back to the last column or row, so the edge is repeated
        // and no hard step has to be coded there.
        x = std::min(x, image.width - 1);
        y = std::min(y, image.height - 1);
        return static_cast<double>(image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + c]);
    };
    // Luma uses the narrow range: black gives 16 and white, 16 + 219.859 * 255 / 256, gives 235.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.y[static_cast<size_t>(y) * p.width + x] =
                clampByte(16 + (65.738 * rgb(x, y, 0) + 129.057 * rgb(x, y, 1) + 25.064 * rgb(x, y, 2)) / 256);
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width / 2; ++x) {
            // Chroma is taken from the mean of four pixels. The three weights of u, and those of
            // v, add up to zero, so any grey gives 128.
            double r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                r += rgb(2 * x + i % 2, 2 * y + i / 2, 0) / 4;
                g += rgb(2 * x + i % 2, 2 * y + i / 2, 1) / 4;
                b += rgb(2 * x + i % 2, 2 * y + i / 2, 2) / 4;
            }
            p.u[static_cast<size_t>(y) * (p.width / 2) + x] = clampByte(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
            p.v[static_cast<size_t>(y) * (p.width / 2) + x] = clampByte(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
        }
    return p;
}

// Block b of macroblock (mx, my): its plane, stride and top-left.
const uint8_t* blockOf(const Planes& p, int mx, int my, int b, int& stride) {
    // Blocks 0 to 3 are the luma quarters, left to right and then down; 4 is u and 5 is v. Block 3
    // of macroblock (1, 0) starts at row 8, column 24. The pointer leads into the planes and is
    // valid only as long as they are.
    if (b < 4) {
        stride = p.width;
        return p.y.data() + static_cast<size_t>(16 * my + 8 * (b / 2)) * p.width + 16 * mx + 8 * (b % 2);
    }
    stride = p.width / 2;
    const std::vector<uint8_t>& plane = b == 4 ? p.u : p.v;
    return plane.data() + static_cast<size_t>(8 * my) * stride + 8 * mx;
}

void codeBlock(MadBitWriter& bits, const uint8_t* pixels, int stride, const std::array<uint32_t, 64>& q) {
    const Matrix& f = forwardMatrix();
    // Coefficients C = 16 F P F^T, the pixels lifted by a quarter to undo the decoder's
    // truncating shift.
    double tmp[8][8], c[8][8];
    for (int i = 0; i < 8; ++i)
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int k = 0; k < 8; ++k) s += f[i][k] * (pixels[k * stride + x] + 0.25);
            tmp[i][x] = s;
        }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            double s = 0;
            for (int k = 0; k < 8; ++k) s += tmp[i][k] * f[j][k];
            // A flat block of value 100 leaves only c[0][0], at 16 * 100.25 = 1604, because the
            // first row of the inverse is a plain mean.
            c[i][j] = 16 * s;
        }
    // The first coefficient is sent as a signed byte of its own, so it is shifted by 128 and
    // clamped to that range.
    const int dc = std::clamp(static_cast<int>(std::lround(c[0][0] / q[0])) - 128, -128, 127);
    std::vector<int> levels(63, 0);
    const std::array<uint8_t, 64>& zigzag = madZigZag();
    for (int p = 1; p < 64; ++p) {
        // Levels are listed in scan order without position 0, hence p - 1. The scan entry is a
        // row-major index, split into row and column below.
        const int z = zigzag[p];
        // A zero quantiser entry cannot be divided by, so its level stays zero.
        if (q[z] == 0) continue;
        // The limit of 511 keeps each level within the 10 signed bits of the escape form in
        // putMadBlock.
        levels[p - 1] = std::clamp(static_cast<int>(std::lround(c[z / 8][z % 8] * 16 / q[z])), -511, 511);
    }
    putMadBlock(bits, dc, levels);
}

}  // namespace

// Bits go in highest first and fill each 16-bit word from the top. A new word is added only when
// the next bit needs it, so used_ has to be 16 while words_ is empty.
void MadBitWriter::put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        if (used_ == 16) {
            words_.push_back(0);
            used_ = 0;
        }
        if (value >> i & 1) words_.back() = static_cast<uint16_t>(words_.back() | 1u << (15 - used_));
        ++used_;
    }
}

// Words come out low byte first, so a lone 0b10 put into an empty writer gives the bytes 00 80.
// The length is always even, and unused bits of the last word are zero.
std::vector<uint8_t> MadBitWriter::bytes() const {
    std::vector<uint8_t> out;
    for (uint16_t w : words_) putU16(out, w);
    return out;
}

// Covers -16 to 16: one 0 bit for zero, otherwise a 1, a sign bit and four bits. -3 is written as
// 11 1101 and 5 as 10 0100.
void putMadMotion(MadBitWriter& bits, int value) {
    if (value == 0) {
        bits.put(0, 1);
    } else if (value < 0) {
        bits.put(0b11, 2);
        bits.put(static_cast<uint32_t>(value + 16), 4);
    } else {
        bits.put(0b10, 2);
        bits.put(static_cast<uint32_t>(value - 1), 4);
    }
}

// Writes the levels as pairs of a zero run and a value: 0, 0, 5 becomes run 2 with level 5. Levels
// must fit 10 signed bits and a run must fit 6, which the 63 levels of a block always do.
void putMadBlock(MadBitWriter& bits, int dc, const std::vector<int>& scanLevels) {
    bits.put(static_cast<uint32_t>(dc) & 0xFF, 8);
    int run = 0;
    for (int level : scanLevels) {
        if (level == 0) {
            ++run;
            continue;
        }
        const int magnitude = std::abs(level);
        const MadCode* found = nullptr;
        // The table holds magnitudes only, and the sign follows as a bit of its own.
        for (const MadCode& code : madCodes())
            if (code.run == run && code.level == magnitude) found = &code;
        if (found != nullptr) {
            bits.put(found->bits, found->length);
            bits.put(level < 0 ? 1 : 0, 1);
        } else {
            // Pairs that are not in the table use the escape: its 6-bit mark, the level in two's
            // complement and then the run. Level -3 is stored as 1021.
            bits.put(0b000001, 6);
            bits.put(static_cast<uint32_t>(level) & 0x3FF, 10);
            bits.put(static_cast<uint32_t>(run), 6);
        }
        run = 0;
    }
    // The end mark also stands for the zeros that remain, so a trailing run is never written.
    bits.put(0b10, 2);
}

// Puts a 24-byte header before the bit stream. The width and height are those of the picture, not
// the padded ones.
std::vector<uint8_t> madChunk(char kind, int width, int height, const std::vector<uint8_t>& bitStream, double frameMs,
                              uint8_t scale) {
    std::vector<uint8_t> out = {'M', 'A', 'D', static_cast<uint8_t>(kind)};
    putU32(out, 0);
    putU32(out, 0);
    // The frame time is fixed point with 16 fraction bits: 40 ms becomes 2621440.
    putU32(out, static_cast<uint32_t>(std::lround(frameMs * 65536)));
    putU16(out, static_cast<uint32_t>(width));
    putU16(out, static_cast<uint32_t>(height));
    out.push_back(0);
    out.push_back(scale);
    putU16(out, 0);
    append(out, bitStream);
    // A chunk has at least 26 bytes, even with an empty bit stream. The size is set after this
    // step so that it counts the filling too.
    if (out.size() <= 25) out.resize(26, 0);
    setU32(out, 4, static_cast<uint32_t>(out.size()));
    return out;
}

std::vector<uint8_t> madFrame(const RgbaImage& picture, char kind, const RgbaImage* previous, double frameMs,
                              uint8_t scale, int tolerance) {
    const Planes planes = toPlanes(picture);
    std::optional<Planes> before;
    // Without an earlier picture nothing can be copied, so a predicted frame then codes all its
    // blocks.
    if (kind != 'k' && previous != nullptr) before = toPlanes(*previous);
    const std::array<uint32_t, 64> q = madQuantiser(scale);
    MadBitWriter bits;
    for (int my = 0; my < planes.height / 16; ++my)
        for (int mx = 0; mx < planes.width / 16; ++mx) {
            int mask = 0;
            if (before) {
                for (int b = 0; b < 6; ++b) {
                    int stride = 0;
                    const uint8_t* now = blockOf(planes, mx, my, b, stride);
                    // This call overwrites stride, and both pointers are read with the result, so
                    // the two pictures must have the same size.
                    const uint8_t* was = blockOf(*before, mx, my, b, stride);
                    int worst = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) worst = std::max(worst, std::abs(now[y * stride + x] - was[y * stride + x]));
                    // A set bit means that the block is copied. One pixel further off than the
                    // tolerance is enough to have the block coded anew.
                    if (worst <= tolerance) mask |= 1 << b;
                }
            }
            if (kind != 'k') {
                // The prefix is 1 when all six blocks are copied, 01 with a 6-bit mask when some
                // are, and 00 when none is. Key frames have no prefix at all.
                if (mask == 63) {
                    bits.put(1, 1);
                } else if (mask != 0) {
                    bits.put(0b01, 2);
                    bits.put(static_cast<uint32_t>(mask), 6);
                } else {
                    bits.put(0b00, 2);
                }
                // The motion pair is there only if something is copied, and is zero because blocks
                // are compared at the same place.
                if (mask != 0) {
                    putMadMotion(bits, 0);
                    putMadMotion(bits, 0);
                }
            }
            for (int b = 0; b < 6; ++b) {
                if (mask >> b & 1) {
                    // A copied block takes one zero bit in place of its coefficients, so an
                    // unchanged macroblock costs 1 + 2 + 6 = 9 bits.
                    putMadMotion(bits, 0);
                    continue;
                }
                int stride = 0;
                const uint8_t* pixels = blockOf(planes, mx, my, b, stride);
                codeBlock(bits, pixels, stride, q);
            }
        }
    return madChunk(kind, picture.width, picture.height, bits.bytes(), frameMs, scale);
}

std::vector<uint8_t> soundHeaderChunk(uint32_t rate, uint16_t channels, uint64_t samples, int version) {
    std::vector<uint8_t> payload = {'P', 'T', 0, 0, 0xFD};
    // Items are a tag, a byte count and the value with its high byte first, unlike the chunk
    // sizes: a rate of 22050 is written as 84 04 00 00 56 22. A negative version or a rate of 0
    // leaves its item out.
    const auto item = [&](uint8_t tag, uint64_t value, int bytes) {
        payload.push_back(tag);
        payload.push_back(static_cast<uint8_t>(bytes));
        for (int i = bytes - 1; i >= 0; --i) payload.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    if (version >= 0) item(0x80, static_cast<uint64_t>(version), 1);
    item(0x82, channels, 1);
    if (rate != 0) item(0x84, rate, 4);
    item(0x85, samples, 4);
    payload.push_back(0xFF);
    while (payload.size() % 4 != 0) payload.push_back(0);
    return chunk("SCHl", payload);
}

// Each block holds 28 samples of one channel in 15 bytes: a head and 14 bytes of 4-bit codes.
// blocksPerChunk must be above zero, or the loop would not advance.
std::vector<std::vector<uint8_t>> soundDataChunks(const Pcm& sound, size_t blocksPerChunk) {
    static constexpr int kK[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
    std::vector<std::vector<uint8_t>> chunks;
    const size_t channels = sound.channels;
    if (channels == 0) return chunks;
    const size_t frames = sound.samples.size() / channels;
    // Rounds up, so 29 frames need two blocks; the places past the end are coded as silence.
    const size_t blocks = (frames + 27) / 28;
    // The last two decoded samples of each channel, not the source ones, so that prediction starts
    // from what a decoder has and errors do not pile up. They carry over from chunk to chunk.
    std::vector<int32_t> current(channels, 0), previous(channels, 0);
    for (size_t first = 0; first < blocks; first += blocksPerChunk) {
        const size_t count = std::min(blocksPerChunk, blocks - first);
        std::vector<std::vector<uint8_t>> data(channels);
        for (size_t c = 0; c < channels; ++c) {
            std::vector<uint8_t>& d = data[c];
            // Each channel's data opens with its history, so decoding can begin at any chunk.
            putU16(d, static_cast<uint16_t>(current[c]));
            putU16(d, static_cast<uint16_t>(previous[c]));
            for (size_t b = first; b < first + count; ++b) {
                int32_t want[28];
                for (size_t i = 0; i < 28; ++i) {
                    const size_t f = b * 28 + i;
                    want[i] = f < frames ? sound.samples[f * channels + c] : 0;
                }
                int64_t bestError = -1;
                uint8_t bestHead = 0;
                uint8_t bestCodes[28] = {};
                int32_t bestCurrent = 0, bestPrevious = 0;
                // Tries all 52 pairs of predictor and shift from the same history and keeps the
                // one with the smallest squared error.
                for (int predictor = 0; predictor < 4; ++predictor)
                    for (int shift = 0; shift <= 12; ++shift) {
                        int32_t cur = current[c], prev = previous[c];
                        int64_t error = 0;
                        uint8_t codes[28];
                        for (int i = 0; i < 28; ++i) {
                            const int32_t predicted = kK[predictor][0] * cur + kK[predictor][1] * prev;
                            // Values here carry 8 fraction bits. With predictor 0 and shift 8 a
                            // code step is worth 16 sample units: a wanted 100 gets code 6 and
                            // decodes to 96. Small shifts reach far but coarsely, large ones
                            // finely but not far.
                            const double step = std::ldexp(1.0, 20 - shift);
                            int n = static_cast<int>(std::lround((want[i] * 256.0 + 128 - predicted) / step));
                            n = std::clamp(n, -8, 7);
                            const int32_t v = n * (1 << (20 - shift)) + predicted;
                            // The decoded value is limited to 16 bits before it enters the history
                            // and the error.
                            const int32_t s = v >= 0x800000 ? 32767 : v < -0x800000 ? -32768 : v >> 8;
                            error += int64_t{s - want[i]} * (s - want[i]);
                            codes[i] = static_cast<uint8_t>(n & 15);
                            prev = cur;
                            cur = s;
                        }
                        // The strict comparison keeps the first pair found when errors are equal;
                        // -1 marks that none has been tried.
                        if (bestError < 0 || error < bestError) {
                            bestError = error;
                            bestHead = static_cast<uint8_t>(predictor << 4 | shift);
                            std::memcpy(bestCodes, codes, sizeof codes);
                            bestCurrent = cur;
                            bestPrevious = prev;
                        }
                    }
                d.push_back(bestHead);
                // The earlier sample of each pair goes into the high four bits.
                for (int i = 0; i < 28; i += 2) d.push_back(static_cast<uint8_t>(bestCodes[i] << 4 | bestCodes[i + 1]));
                current[c] = bestCurrent;
                previous[c] = bestPrevious;
            }
        }
        std::vector<uint8_t> payload;
        // The count includes the silence that fills the last block, while the header chunk gives
        // the true number of frames.
        putU32(payload, static_cast<uint32_t>(count * 28));
        uint32_t offset = 0;
        for (size_t c = 0; c < channels; ++c) {
            // Offsets count from the start of the first channel's data. With one block per chunk
            // and two channels they are 0 and 19.
            putU32(payload, offset);
            offset += static_cast<uint32_t>(data[c].size());
        }
        for (size_t c = 0; c < channels; ++c) append(payload, data[c]);
        chunks.push_back(chunk("SCDl", payload));
    }
    return chunks;
}

std::vector<uint8_t> movieBytes(const std::vector<MovieFrameSpec>& frames, double frameMs, const Pcm* sound) {
    std::vector<uint8_t> out;
    std::vector<std::vector<uint8_t>> soundChunks;
    if (sound != nullptr) {
        append(out, soundHeaderChunk(sound->sampleRate, sound->channels, sound->frames()));
        soundChunks = soundDataChunks(*sound);
    }
    size_t nextSound = 0;
    // Predicted frames copy from the last frame that became the reference: not an 'e'.
    const RgbaImage* reference = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        // One sound chunk goes before each frame while any are left, and the rest follow the last
        // frame.
        if (nextSound < soundChunks.size()) append(out, soundChunks[nextSound++]);
        append(out, madFrame(frames[i].picture, frames[i].kind, reference, frameMs));
        // Points into the caller's frames, so no picture is copied.
        if (frames[i].kind != 'e') reference = &frames[i].picture;
    }
    while (nextSound < soundChunks.size()) append(out, soundChunks[nextSound++]);
    return out;
}

std::filesystem::path writeMovieFile(const std::filesystem::path& path, const std::vector<MovieFrameSpec>& frames,
                                     double frameMs, const Pcm* sound) {
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = movieBytes(frames, frameMs, sound);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening as well as writing, since writing to a stream that did not open
    // leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

RgbaImage moviePicture(int width, int height, double t) {
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    // The square moves 40 pixels for each unit of t and starts again at the left edge. At 64 by 48
    // its side is 16, and t = 1.5 puts it at 60 mod 48 = 12. The max with 1 below keeps fmod from
    // dividing by zero when the square fills the width.
    const int side = std::max(8, std::min(width, height) / 3);
    const int sx = static_cast<int>(std::fmod(t * 40, std::max(1, width - side)));
    const int sy = (height - side) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            const bool inSquare = x >= sx && x < sx + side && y >= sy && y < sy + side;
            // The background depends on the position alone, so blocks the square does not touch
            // are equal from frame to frame and madFrame can copy them.
            p[0] = inSquare ? 230 : static_cast<uint8_t>(40 + 120 * x / std::max(1, width - 1));
            p[1] = inSquare ? 200 : static_cast<uint8_t>(60 + 100 * y / std::max(1, height - 1));
            p[2] = inSquare ? 60 : 140;
            p[3] = 255;
        }
    return image;
}

std::vector<MovieFrameSpec> movieFrames(int width, int height, int count, int keyEvery) {
    std::vector<MovieFrameSpec> frames;
    for (int i = 0; i < count; ++i) {
        // keyEvery must not be zero. With 6 the kinds run k m e m e m and then start again; frame
        // 0 is always a key frame.
        const char kind = i % keyEvery == 0 ? 'k' : (i % 2 == 0 ? 'e' : 'm');
        frames.push_back({moviePicture(width, height, i / 15.0), kind});
    }
    return frames;
}

std::vector<uint8_t> reiaBytes(const std::vector<RgbaImage>& frames, uint32_t rateNumerator, uint32_t rateDenominator) {
    // All frames must have the size of the first; an empty list gives a 32 by 32 header without
    // frames.
    const int width = frames.empty() ? 32 : frames[0].width, height = frames.empty() ? 32 : frames[0].height;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'e', 'i', 'a', 'h', 'e', 'a', 'd'};
    putU32(out, 24);
    putU32(out, 0);
    putU32(out, static_cast<uint32_t>(width));
    putU32(out, static_cast<uint32_t>(height));
    putU32(out, rateNumerator);
    putU32(out, rateDenominator);
    putU32(out, 0);
    // The first frame is coded as a difference from all zeros, so it needs no special case.
    std::vector<uint8_t> before(static_cast<size_t>(width) * height * 4, 0);
    for (const RgbaImage& frame : frames) {
        std::vector<uint8_t> payload;
        for (int ty = 0; ty < (height + 31) / 32; ++ty)
            for (int tx = 0; tx < (width + 31) / 32; ++tx) {
                std::vector<std::array<uint8_t, 3>> deltas(1024, {0, 0, 0});
                bool changed = false;
                for (int i = 0; i < 1024; ++i) {
                    const int x = tx * 32 + i % 32, y = ty * 32 + i / 32;
                    // Edge tiles are still 1024 entries long, and those outside the picture keep a
                    // zero difference.
                    if (x >= width || y >= height) continue;
                    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                    for (int c = 0; c < 3; ++c)
                        deltas[i][2 - c] = static_cast<uint8_t>(frame.pixels[at + c] - before[at + c]);
                    changed = changed || deltas[i] != std::array<uint8_t, 3>{0, 0, 0};
                }
                payload.push_back(changed ? 1 : 0);
                if (!changed) continue;
                int i = 0;
                while (i < 1024) {
                    int same = 1;
                    while (i + same < 1024 && same < 129 && deltas[i + same] == deltas[i]) ++same;
                    if (same >= 2) {
                        // Run bytes go from 255 for 2 equal entries down to 128 for 129, while
                        // literal bytes stay below 128, so the first byte tells them apart. A tile
                        // of one colour change takes 8 runs, or 32 bytes after its flag.
                        payload.push_back(static_cast<uint8_t>(257 - same));
                        payload.insert(payload.end(), deltas[i].begin(), deltas[i].end());
                        i += same;
                        continue;
                    }
                    int literal = 1;
                    // Stops before two equal neighbours, so that the next pass can code them as a
                    // run.
                    while (i + literal < 1024 && literal < 128 &&
                           !(i + literal + 1 < 1024 && deltas[i + literal] == deltas[i + literal + 1]))
                        ++literal;
                    payload.push_back(static_cast<uint8_t>(literal - 1));
                    for (int k = 0; k < literal; ++k) payload.insert(payload.end(), deltas[i + k].begin(), deltas[i + k].end());
                    i += literal;
                }
            }
        out.insert(out.end(), {'f', 'r', 'm', 'e'});
        putU32(out, static_cast<uint32_t>(payload.size()));
        append(out, payload);
        // RIFF chunks begin at even offsets; the filling byte is not counted in the chunk's size.
        if (payload.size() % 2 != 0) out.push_back(0);
        before = frame.pixels;
    }
    // The RIFF size leaves out the tag and the size field themselves.
    setU32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

RgbaImage reiaPicture(int width, int height, int i, int n, std::array<uint8_t, 3> tint) {
    RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    // The bar grows from nothing at i = 0 to the full width at i = n - 1: with width 64 and n = 5,
    // frame 2 fills 32 columns. A single picture gets the full bar, which also avoids dividing by
    // zero.
    const int filled = n > 1 ? width * i / (n - 1) : width;
    // Flat areas, so that the frames' runs repeat: a band above, the tint in the middle and
    // a bar that grows at the bottom.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            const bool bar = y >= height * 7 / 8 && x < filled;
            const bool band = y < height / 8;
            const std::array<uint8_t, 3> c = bar ? std::array<uint8_t, 3>{90, 170, 230}
                                             : band ? std::array<uint8_t, 3>{20, 30, 60}
                                                    : tint;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return image;
}

}  // namespace qvt::test
