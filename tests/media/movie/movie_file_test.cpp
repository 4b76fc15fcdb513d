#include "media/movie/movie_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;

std::vector<uint8_t> chunk(std::string_view tag, const std::vector<uint8_t>& payload, int64_t size = -1) {
    std::vector<uint8_t> out = bytesOf(tag);
    out.resize(8, 0);
    test::storeU32(out, 4, static_cast<uint32_t>(size < 0 ? payload.size() + 8 : size));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One SCDl payload of a mono channel: samples per channel, the initial pair, the blocks.
std::vector<uint8_t> monoData(uint32_t samples, int16_t current, int16_t previous, const std::vector<uint8_t>& blocks) {
    std::vector<uint8_t> payload(8, 0);
    test::storeU32(payload, 0, samples);
    test::storeU32(payload, 4, 0);
    for (int16_t v : {current, previous}) {
        payload.push_back(static_cast<uint8_t>(v));
        payload.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return payload + blocks;
}

std::string openError(const std::vector<uint8_t>& bytes) {
    try {
        MovieFile file(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

double snrDb(const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        signal += double(want[i]) * want[i];
        noise += double(want[i] - got[i]) * (want[i] - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(MovieFile, ASoundOnlyFileOpensWithoutPictureAndItsToneDecodes) {
    const Pcm tone = test::sineTone(440, 0.5, 22050, 2);
    std::vector<uint8_t> bytes = test::soundHeaderChunk(22050, 2, tone.frames());
    for (const auto& data : test::soundDataChunks(tone, 16)) bytes = bytes + data;
    const MovieFile file(bytes);
    EXPECT_EQ(file.width(), 0);
    EXPECT_EQ(file.height(), 0);
    EXPECT_TRUE(file.frames().empty());
    const MovieAudio audio = file.audio();
    EXPECT_EQ(audio.sampleRate, 22050u);
    EXPECT_EQ(audio.channels, 2);
    // Whole blocks: the tone padded up to a multiple of 28 frames.
    ASSERT_EQ(audio.samples.size(), (tone.frames() + 27) / 28 * 28 * 2);
    EXPECT_GT(snrDb(tone.samples, audio.samples), 25.0);
}

TEST(MovieFile, OpeningFailsWithItsTwoMessages) {
    EXPECT_EQ(openError(bytesOf("not a movie at all")), "not an Vantrel movie (no MAD or SCDl chunks)");
    // A MAD chunk of 25 bytes is no frame.
    EXPECT_EQ(openError(chunk("MADk", std::vector<uint8_t>(17, 0))), "not an Vantrel movie (no MAD or SCDl chunks)");
    EXPECT_EQ(MovieFile(chunk("MADk", std::vector<uint8_t>(18, 0))).frames().size(), 1u);
    test::TempDir dir;
    try {
        MovieFile file(dir / "missing.movie");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open " + (dir / "missing.movie").string());
    }
}

TEST(MovieFile, TheChunkWalkTakesSizeAndTimeFromTheFirstFrameAndStopsAtDamage) {
    const RgbaImage a = test::moviePicture(48, 32, 0), b = test::moviePicture(64, 16, 1);
    const std::vector<uint8_t> first = test::madFrame(a, 'k', nullptr, 40), second = test::madFrame(b, 'k', nullptr, 100);
    std::vector<uint8_t> bytes = chunk("JUNK", {1, 2, 3}) + first + second + chunk("MADX", std::vector<uint8_t>(30, 0));
    MovieFile file(bytes);
    EXPECT_EQ(file.width(), 48);
    EXPECT_EQ(file.height(), 32);
    EXPECT_DOUBLE_EQ(file.frameMilliseconds(), 40.0);
    ASSERT_EQ(file.frames().size(), 2u);
    EXPECT_EQ(file.frames()[0].offset, 11u);
    EXPECT_EQ(file.frames()[1].kind, 'k');

    // A chunk whose size is below 8 or runs past the end ends the walk.
    EXPECT_EQ(MovieFile(first + chunk("SCDl", {}, 4) + second).frames().size(), 1u);
    EXPECT_EQ(MovieFile(first + chunk("MADk", std::vector<uint8_t>(20, 0), 1000)).frames().size(), 1u);
    // No time in the file: fifteen frames a second.
    std::vector<uint8_t> untimed = first;
    test::storeU32(untimed, 12, 0);
    EXPECT_DOUBLE_EQ(MovieFile(untimed).frameMilliseconds(), 66.66666666666667);
}

TEST(MovieFile, TheSoundHeaderGivesDefaultsByVersion) {
    struct Case {
        std::vector<uint8_t> payload;
        int64_t rate, channels, version, count;
    };
    const std::vector<Case> cases = {
        // No rate: 22050; with version 3: 48000.
        {{'P', 'T', 0, 0, 0xFD, 0x82, 1, 2, 0xFF}, 22050, 2, -1, 0},
        {{'P', 'T', 0, 0, 0xFD, 0x80, 1, 3, 0xFF}, 48000, 1, 3, 0},
        // Items before the value list are skipped; values are most significant byte first.
        {{0x01, 2, 9, 9, 0xFD, 0x84, 2, 0x3E, 0x80, 0x85, 3, 1, 0, 0, 0xFF}, 16000, 1, -1, 65536},
        // Reading stops at the end of the payload.
        {{'P', 'T', 0, 0, 0xFD, 0x82, 1, 2, 0x84, 4, 0}, 22050, 2, -1, 0},
    };
    for (const Case& c : cases) {
        const MovieFile file(chunk("SCHl", c.payload) + chunk("SCDl", std::vector<uint8_t>(4, 0)));
        EXPECT_EQ(file.audioHeader().sampleRate, c.rate);
        EXPECT_EQ(file.audioHeader().channels, c.channels);
        EXPECT_EQ(file.audioHeader().version, c.version);
        EXPECT_EQ(file.audioHeader().sampleCount, c.count);
    }
    // A later header replaces an earlier one whole.
    const MovieFile twice(chunk("SCHl", {0xFD, 0x82, 1, 2, 0xFF}) + chunk("SCHl", {0xFD, 0x80, 1, 3, 0xFF}) +
                          chunk("SCDl", std::vector<uint8_t>(4, 0)));
    EXPECT_EQ(twice.audioHeader().channels, 1);
    EXPECT_EQ(twice.audioHeader().sampleRate, 48000);
}

TEST(MovieFile, ADataChunkDecodesWholeBlocksWithItsPredictorAndClamps) {
    // Shift 12, predictor 0: each code is the sample. 100 samples give 3 blocks.
    std::vector<uint8_t> block = {0x0C};
    for (int i = 0; i < 14; ++i) block.push_back(0x7F);  // 7, then -1
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i) blocks = blocks + block;
    const MovieFile file(chunk("SCHl", {0xFD, 0x84, 2, 0x56, 0x22, 0xFF}) + chunk("SCDl", monoData(100, 0, 0, blocks)));
    const MovieAudio audio = file.audio();
    ASSERT_EQ(audio.samples.size(), 84u);
    EXPECT_EQ(audio.samples[0], 7);
    EXPECT_EQ(audio.samples[1], -1);
    EXPECT_EQ(audio.samples[83], -1);

    // Predictor 1 (K1 240) from 1000 with zero codes: 1000 * 240 / 256, then on. Predictor
    // 5 has no row of its own and takes that of 1.
    for (uint8_t head : {0x10, 0x50}) {
        std::vector<uint8_t> decaying = {head};
        decaying.resize(15, 0);
        const MovieAudio a = MovieFile(chunk("SCDl", monoData(28, 1000, 0, decaying))).audio();
        ASSERT_EQ(a.samples.size(), 28u);
        EXPECT_EQ(a.samples[0], 1000 * 240 >> 8);
        EXPECT_EQ(a.samples[1], (1000 * 240 >> 8) * 240 >> 8);
    }
    // Predictor 2 from a large swing clamps at both ends.
    std::vector<uint8_t> loud = {0x20};
    loud.resize(15, 0);
    const MovieAudio high = MovieFile(chunk("SCDl", monoData(28, 32767, -32768, loud))).audio();
    EXPECT_EQ(high.samples[0], 32767);
    const MovieAudio low = MovieFile(chunk("SCDl", monoData(28, -32768, 32767, loud))).audio();
    EXPECT_EQ(low.samples[0], -32768);
}

TEST(MovieFile, ShortOrHostileDataChunksGrowTheTrackOnlyByWhatTheyCarry) {
    // Bad channel counts and payloads too short for their offsets are skipped.
    EXPECT_TRUE(MovieFile(chunk("SCHl", {0xFD, 0x82, 1, 7, 0xFF}) + chunk("SCDl", monoData(28, 0, 0, std::vector<uint8_t>(15))))
                    .audio()
                    .samples.empty());
    EXPECT_TRUE(MovieFile(chunk("SCHl", {0xFD, 0x82, 1, 2, 0xFF}) + chunk("SCDl", {28, 0, 0, 0, 0, 0, 0, 0})).audio().samples.empty());
    // A chunk of 22 bytes that claims four billion samples, under a header that claims as
    // many: one partial block is all it codes.
    std::vector<uint8_t> header = {0xFD, 0x85, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const MovieAudio hostile = MovieFile(chunk("SCHl", header) + chunk("SCDl", monoData(0xFFFFFFFF, 5, 5, {0x0C, 0x12}))).audio();
    ASSERT_EQ(hostile.samples.size(), 28u);
    EXPECT_EQ(hostile.samples[0], 1);
    EXPECT_EQ(hostile.samples[1], 2);
    // Code bytes past the end read as zero.
    EXPECT_EQ(hostile.samples[2], 0);
    // A second channel whose data starts past the payload stays silent.
    std::vector<uint8_t> stereo(12, 0);
    test::storeU32(stereo, 0, 28);
    test::storeU32(stereo, 8, 5000);
    stereo = stereo + std::vector<uint8_t>{0, 0, 0, 0, 0x0C, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    const MovieAudio two = MovieFile(chunk("SCHl", {0xFD, 0x82, 1, 2, 0xFF}) + chunk("SCDl", stereo)).audio();
    ASSERT_EQ(two.samples.size(), 56u);
    EXPECT_EQ(two.samples[0], 7);
    EXPECT_EQ(two.samples[1], 0);
}

// Decodes one channel's blocks a sample at a time: the plain form of the decoding.
void plainDecode(const std::vector<uint8_t>& payload, size_t at, size_t blocks, size_t channel, size_t channels,
                 std::vector<int16_t>& out, size_t first) {
    static constexpr int kK[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
    const auto byteAt = [&](size_t i) -> int { return i < payload.size() ? payload[i] : 0; };
    int32_t current = static_cast<int16_t>(byteAt(at) | byteAt(at + 1) << 8);
    int32_t previous = static_cast<int16_t>(byteAt(at + 2) | byteAt(at + 3) << 8);
    at += 4;
    for (size_t b = 0; b < blocks && at < payload.size(); ++b, at += 15) {
        const int head = payload[at];
        for (size_t i = 0; i < 28; ++i) {
            const int nibble = i % 2 == 0 ? byteAt(at + 1 + i / 2) >> 4 : byteAt(at + 1 + i / 2) & 15;
            const int64_t v = int64_t{nibble >= 8 ? nibble - 16 : nibble} * (int64_t{1} << (20 - (head & 15))) +
                              kK[(head >> 4) & 3][0] * current + kK[(head >> 4) & 3][1] * previous;
            previous = current;
            current = static_cast<int32_t>(std::clamp<int64_t>(v / 256 - (v % 256 < 0 ? 1 : 0), -32768, 32767));
            out[first + (b * 28 + i) * channels + channel] = static_cast<int16_t>(current);
        }
    }
}

TEST(MovieFile, ManyChunksOfAnyChannelCountDecodeAsThePlainFormDoes) {
    // Random heads (every predictor and shift), codes and starting pairs, many chunks so
    // that channels decode side by side, some chunks cut within their last block.
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const size_t channels : {1u, 2u, 3u, 6u}) {
        std::vector<uint8_t> bytes = chunk("SCHl", {0xFD, 0x82, 1, static_cast<uint8_t>(channels), 0xFF});
        std::vector<std::vector<uint8_t>> payloads;
        for (int c = 0; c < 23; ++c) {
            const size_t blocks = 1 + next() % 12;
            const size_t data = 4 + 15 * blocks;
            std::vector<uint8_t> payload(4 + 4 * channels, 0);
            test::storeU32(payload, 0, static_cast<uint32_t>(blocks * 28));
            for (size_t ch = 0; ch < channels; ++ch) test::storeU32(payload, 4 + 4 * ch, static_cast<uint32_t>(ch * data));
            for (size_t i = 0; i < channels * data; ++i) payload.push_back(static_cast<uint8_t>(next()));
            // Loud pairs now and then, to reach the clamps.
            if (c % 5 == 0) payload[4 + 4 * channels + 1] = 0x7F;
            if (c % 7 == 3) payload.resize(payload.size() - 1 - next() % 14);
            payloads.push_back(payload);
            bytes = bytes + chunk("SCDl", payload);
        }
        const MovieAudio audio = MovieFile(bytes).audio();
        std::vector<int16_t> want(audio.samples.size(), 0);
        size_t first = 0;
        for (const std::vector<uint8_t>& payload : payloads) {
            const size_t blocks = (payload[0] | payload[1] << 8) / 28;
            for (size_t ch = 0; ch < channels; ++ch) {
                const size_t at = 4 + 4 * channels + (payload[4 + 4 * ch] | payload[5 + 4 * ch] << 8);
                ASSERT_LE(first + blocks * 28 * channels, want.size());
                plainDecode(payload, at, blocks, ch, channels, want, first);
            }
            first += blocks * 28 * channels;
        }
        ASSERT_EQ(first, audio.samples.size()) << channels;
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(audio.samples[i], want[i]) << channels << " channels, sample " << i;
    }
}

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(FindMovieFile, FindsByNameInTheLocaleFolderThenMoviesThenByCaseBelowIt) {
    test::TempDir data;
    const fs::path movies = data / "Movies";
    touch(movies / "intro.movie");
    touch(movies / "deep" / "LOGO.MOVIE");
    touch(data / "Locale" / "Brazilian Portuguese" / "Movies" / "local.movie");
    touch(movies / "local.movie");
    touch(movies / "twice.movie.movie");
    EXPECT_EQ(findMovieFile(data.path(), "intro"), movies / "intro.movie");
    EXPECT_EQ(findMovieFile(data.path(), "logo"), movies / "deep" / "LOGO.MOVIE");
    EXPECT_EQ(findMovieFile(data.path(), "local"), data / "Locale" / "Brazilian Portuguese" / "Movies" / "local.movie");
    // A name ending in ".movie" is not extended again.
    EXPECT_EQ(findMovieFile(data.path(), "twice.movie"), fs::path());
    EXPECT_EQ(findMovieFile(data.path(), "intro.movie"), movies / "intro.movie");
    // A path to a file is itself the answer.
    EXPECT_EQ(findMovieFile(data.path(), (movies / "deep" / "LOGO.MOVIE").string()), movies / "deep" / "LOGO.MOVIE");
    EXPECT_EQ(findMovieFile(data.path(), "absent"), fs::path());
    test::TempDir empty;
    EXPECT_EQ(findMovieFile(empty.path(), "intro"), fs::path());
}

// A predicted frame whose every block is a copy from far outside the plane: it keeps what
// its buffer held, which shows which frames were decoded before it.
std::vector<uint8_t> keepingFrame(int width, int height) {
    test::MadBitWriter bits;
    for (int i = 0; i < (width / 16) * (height / 16); ++i) {
        bits.put(1, 1);
        test::putMadMotion(bits, -16);
        test::putMadMotion(bits, -16);
        for (int b = 0; b < 6; ++b) test::putMadMotion(bits, 0);
    }
    return test::madChunk('m', width, height, bits.bytes());
}

RgbaImage solid(uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage image{16, 16, {}};
    for (int i = 0; i < 256; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    return image;
}

uint8_t redOf(const MoviePlayer& player) {
    RgbaImage image;
    player.decoder().frameImage(image);
    return image.pixels[0];
}

TEST(MoviePlayer, FramesAreDueByTimeAndAJumpStartsAtTheLatestKeyFrame) {
    // 0 red key, 1 blue coded 'm', 2 green key, 3 keeps its buffer (blue when 1 was decoded,
    // black when decoding began at 2).
    const std::vector<uint8_t> bytes = test::madFrame(solid(220, 0, 0), 'k') + test::madFrame(solid(0, 0, 220), 'm') +
                                       test::madFrame(solid(0, 220, 0), 'k') + keepingFrame(16, 16);
    const MovieFile file(bytes);
    MoviePlayer player(file);
    EXPECT_EQ(player.frameIndexAt(-1), 0);
    EXPECT_EQ(player.frameIndexAt(0.0665), 0);
    EXPECT_EQ(player.frameIndexAt(0.0667), 1);
    EXPECT_EQ(player.frameIndexAt(100), 3);

    EXPECT_TRUE(player.advanceTo(0.25));
    EXPECT_EQ(player.nextFrame(), 4);
    RgbaImage image;
    player.decoder().frameImage(image);
    EXPECT_LT(image.pixels[0] + image.pixels[1] + image.pixels[2], 10);
    EXPECT_FALSE(player.advanceTo(0.26));

    // Back in time: decoding starts again at frame 0.
    EXPECT_TRUE(player.advanceTo(0.0));
    EXPECT_EQ(player.nextFrame(), 1);
    EXPECT_GT(redOf(player), 180);
    // Ahead again past frame 1: the key frame 2 starts, so frame 3 keeps frame 0's red.
    EXPECT_TRUE(player.advanceTo(0.25));
    EXPECT_GT(redOf(player), 180);

    // Frame by frame, frame 3 keeps frame 1's blue.
    MoviePlayer stepping(file);
    for (double t : {0.0, 0.07, 0.14, 0.21}) EXPECT_TRUE(stepping.advanceTo(t));
    stepping.decoder().frameImage(image);
    EXPECT_GT(image.pixels[2], 180);
    EXPECT_LT(image.pixels[0], 40);
}

TEST(MoviePlayer, AMovieWithoutFramesNeverAdvances) {
    MovieFile file(chunk("SCDl", std::vector<uint8_t>(4, 0)));
    MoviePlayer player(file);
    EXPECT_EQ(player.frameIndexAt(5), 0);
    EXPECT_FALSE(player.advanceTo(5));
}

}  // namespace
}  // namespace qvt
