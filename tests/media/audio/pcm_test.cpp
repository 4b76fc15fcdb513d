/*
 * Checks how sound resources are recognised and decoded to 16-bit PCM, and how WAV files are
 * written. Most inputs are built byte by byte, either with the riff, chunk and fmtBody helpers or
 * with the shared fixtures, so that single header fields can be made wrong. Refusals are compared
 * by the exact FormatError text through errorOf, which makes message wording and offsets part of
 * what is tested. The size tests make sure that a length claimed in a header neither invents
 * samples nor drives a huge allocation.
 */
#include "media/audio/pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "res/byte_reader.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

using test::bytesOf;

// Gives the message of the FormatError that `decode` throws, or "no error" when it returns. Any
// other exception type passes through and fails the test.
std::string errorOf(const std::vector<uint8_t>& bytes, Pcm (*decode)(std::span<const uint8_t>)) {
    try {
        decode(bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "no error";
}

// Takes `a` by value, so calls can be nested without changing the caller's data.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A RIFF file of the chunks as given.
std::vector<uint8_t> riff(const std::vector<uint8_t>& chunks) {
    // The size field at bytes 4 to 7 stays zero. decodeWav accepts these files all the same, so it
    // does not depend on that field.
    std::vector<uint8_t> out = bytesOf("RIFF");
    out.resize(8, 0);
    out = concat(out, bytesOf("WAVE"));
    return concat(out, chunks);
}

// A `size` of UINT32_MAX means the true size of the body; another value is written as it is, to
// make a header that lies. No pad byte is added after an odd body, so the caller has to append it.
std::vector<uint8_t> chunk(std::string_view id, std::vector<uint8_t> body, uint32_t size = UINT32_MAX) {
    std::vector<uint8_t> out = bytesOf(id);
    out.resize(8);
    test::storeU32(out, 4, size == UINT32_MAX ? static_cast<uint32_t>(body.size()) : size);
    return concat(out, body);
}

// Only the low bytes of format, channels and bits are stored, so each must be below 256. Bytes per
// second and block align stay zero, and decodeWav does not refuse them.
std::vector<uint8_t> fmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> out(16, 0);
    out[0] = static_cast<uint8_t>(format);
    out[2] = static_cast<uint8_t>(channels);
    test::storeU32(out, 4, rate);
    out[14] = static_cast<uint8_t>(bits);
    return out;
}

TEST(SampleKind, FromTheFirstBytes) {
    std::vector<uint8_t> xa = test::xaBytes(1, 22050, 0, {});
    // Without a payload the XA bytes end with the header, so one byte less is no longer enough to
    // be taken for XA.
    std::vector<uint8_t> shortXa(xa.begin(), xa.end() - 1);
    // Signatures win over text: "HIT!" is printable and still Hit. An MP3 frame needs the top
    // three bits of its second byte set, which 0xFB has and 0xDF lacks. The control byte after 64
    // letters does not stop a sample from being Text, so only the beginning is judged.
    struct Case {
        std::vector<uint8_t> bytes;
        SampleKind kind;
    } cases[] = {
        {xa, SampleKind::Xa},
        {bytesOf("SPX1"), SampleKind::Spx},
        {bytesOf("ID3"), SampleKind::Mp3},
        {{0xFF, 0xFB, 0x90, 0x00}, SampleKind::Mp3},
        {{0xFF, 0xDF, 0x90, 0x00}, SampleKind::Unknown},
        {riff({}), SampleKind::Wav},
        {bytesOf("UTM0"), SampleKind::Utk},
        {bytesOf("HIT!"), SampleKind::Hit},
        {bytesOf(std::string(64, 'a') + "\x01"), SampleKind::Text},
        {bytesOf("version\t1\r\n"), SampleKind::Text},
        {{0x00, 0x01, 0x02}, SampleKind::Unknown},
        {{}, SampleKind::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(sampleKind(c.bytes), c.kind) << sampleKindName(c.kind);
    EXPECT_NE(sampleKind(shortXa), SampleKind::Xa);
}

TEST(DecodeSample, RefusesWhatIsNoSample) {
    EXPECT_EQ(errorOf(bytesOf(std::string(64, 'x')), decodeSample), "not a sample (text)");
    EXPECT_EQ(errorOf(bytesOf("UTM0...."), decodeSample), "not a sample (UTK)");
    EXPECT_EQ(errorOf(bytesOf("HIT!"), decodeSample), "not a sample (HIT)");
    EXPECT_EQ(errorOf({0, 1, 2}, decodeSample), "not a sample (unknown)");
}

TEST(DecodeWav, RoundTripsWriteWav) {
    const Pcm tone = test::sineTone(440, 0.01, 22050, 2);
    const std::vector<uint8_t> bytes = writeWav(tone);
    // `samples` counts both channels, so two bytes for each entry cover the whole data chunk after
    // the 44-byte header.
    EXPECT_EQ(bytes.size(), 44 + tone.samples.size() * 2);
    const Pcm back = decodeSample(bytes);
    EXPECT_EQ(back.sampleRate, 22050u);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, tone.samples);
}

TEST(WriteWav, MonoThreeSamplesIsFiftyBytesWithBlockAlignTwo) {
    Pcm pcm;
    pcm.sampleRate = 8000;
    pcm.channels = 1;
    pcm.samples = {1, -2, 3};
    const std::vector<uint8_t> bytes = writeWav(pcm);
    ASSERT_EQ(bytes.size(), 50u);
    // The RIFF size leaves out its own first 8 bytes: 50 - 8 = 42.
    EXPECT_EQ(loadU32(bytes.data() + 4), 42u);
    // 8000 frames a second * 1 channel * 2 bytes.
    EXPECT_EQ(loadU32(bytes.data() + 28), 16000u);  // bytes per second
    EXPECT_EQ(loadU16(bytes.data() + 32), 2);      // block align
    EXPECT_EQ(loadU32(bytes.data() + 40), 6u);
}

TEST(DecodeWav, ChunksAndRefusals) {
    const std::vector<uint8_t> samples = {1, 0, 2, 0, 3, 0};
    // An odd chunk is followed by its pad byte.
    const Pcm padded = decodeWav(riff(concat(concat(chunk("LIST", {9, 9, 9}), {0}),
                                             concat(chunk("fmt ", fmtBody(1, 1, 8000, 16)), chunk("data", samples)))));
    EXPECT_EQ(padded.samples, (std::vector<int16_t>{1, 2, 3}));
    // A data size past the end gives the samples there are.
    const Pcm cut = decodeWav(riff(concat(chunk("fmt ", fmtBody(1, 1, 8000, 16)), chunk("data", samples, 1000))));
    // The chunk claims 1000 bytes, but the 6 that are present make 3 samples.
    EXPECT_EQ(cut.samples.size(), 3u);

    // There is no data chunk in these two files either; the format is refused before that is
    // noticed.
    EXPECT_EQ(errorOf(riff(chunk("fmt ", fmtBody(1, 1, 8000, 8))), decodeWav), "WAV: only 16-bit PCM is supported");
    EXPECT_EQ(errorOf(riff(chunk("fmt ", fmtBody(3, 1, 8000, 16))), decodeWav), "WAV: only 16-bit PCM is supported");
    EXPECT_EQ(errorOf(riff(chunk("data", samples)), decodeWav), "WAV: data before fmt");
    EXPECT_EQ(errorOf(riff(chunk("fmt ", fmtBody(1, 1, 8000, 16))), decodeWav), "WAV: no data chunk");
    EXPECT_EQ(errorOf(bytesOf("RIFF....WAVX"), decodeWav), "not a WAV file");
    // The body starts at offset 20, after 12 bytes of RIFF header and 8 of chunk header. Format
    // and channels take 20 to 23, and the 4-byte rate at 24 finds a single byte left.
    EXPECT_EQ(errorOf(riff(chunk("fmt ", {1, 0, 1, 0, 0x40})), decodeWav), "read past end at offset 24");
    // Unlike the data chunk, a chunk to be skipped may not claim more than the file holds.
    EXPECT_EQ(errorOf(riff(chunk("junk", {1, 2}, 100)), decodeWav), "seek past end");
}

// The decoder's arithmetic for one code, as the format defines it.
int16_t xaReference(int& p1, int& p2, int c1, int c2, int shift, int nibble) {
    // Moves the 4-bit code to the top of the word so that the right shift extends its sign; the
    // left shift is done unsigned to avoid signed overflow. With shift 3, code 7 becomes 7 * 2^17
    // = 917504, which adds 3584 to the sample after the final >> 8, while code 15 counts as -1.
    const int value = static_cast<int32_t>(static_cast<uint32_t>(nibble) << 28) >> (shift + 8);
    const int s = std::clamp((c1 * p1 + c2 * p2 + value + 128) >> 8, -32768, 32767);
    // The order matters: p2 has to take the previous sample before p1 is overwritten.
    p2 = p1;
    p1 = s;
    return static_cast<int16_t>(s);
}

TEST(DecodeXa, DecodesBlocksAndCarriesThePredictor) {
    // Two mono blocks: predictor 2 with shift 3, then predictor 3 with shift 0.
    std::vector<uint8_t> blocks;
    // The high half of the header picks the predictor and the low half the shift, so 0x23 is
    // predictor 2 with shift 3.
    for (const uint8_t header : {uint8_t{0x23}, uint8_t{0x30}}) {
        blocks.push_back(header);
        for (int k = 0; k < 14; ++k) blocks.push_back(static_cast<uint8_t>(0x7F - 9 * k));
    }
    const Pcm pcm = decodeXa(test::xaBytes(1, 22050, 0, blocks));
    // Each mono block is 1 header byte and 14 data bytes of two codes each, so two blocks give 56
    // samples.
    ASSERT_EQ(pcm.samples.size(), 56u);
    EXPECT_EQ(pcm.sampleRate, 22050u);
    // Declared outside the block loop because the second block predicts from the last two samples
    // of the first. A decoder that started each block from zero would differ there.
    int p1 = 0, p2 = 0;
    constexpr int kPredictors[4][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
    for (size_t b = 0; b < 2; ++b) {
        const uint8_t header = blocks[b * 15];
        const int* c = kPredictors[(header >> 4) & 3];
        for (size_t k = 0; k < 14; ++k) {
            const uint8_t data = blocks[b * 15 + 1 + k];
            // The high half of each byte comes first. The two calls must stay in this order, since
            // each one moves p1 and p2 on.
            EXPECT_EQ(pcm.samples[b * 28 + 2 * k], xaReference(p1, p2, c[0], c[1], header & 15, data >> 4));
            EXPECT_EQ(pcm.samples[b * 28 + 2 * k + 1], xaReference(p1, p2, c[0], c[1], header & 15, data & 15));
        }
    }
}

TEST(DecodeXa, AShortLastBlockReadsZerosAndIsCutToTheDecodedSize) {
    // Stereo: one whole 30-byte block and 5 bytes of the next; 40 decoded samples claimed.
    std::vector<uint8_t> blocks(35, 0x11);
    // The claimed size is in bytes: 80 bytes are 40 samples, or 20 stereo frames.
    const Pcm pcm = decodeXa(test::xaBytes(2, 44100, 80, blocks));
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samples.size(), 40u);
    // Claimed 81 bytes: 40 samples, the odd one cut to whole frames.
    EXPECT_EQ(decodeXa(test::xaBytes(2, 44100, 82, blocks)).samples.size(), 40u);
    // 86 bytes are 43 samples, and dropping the half frame leaves 42.
    EXPECT_EQ(decodeXa(test::xaBytes(2, 44100, 86, blocks)).samples.size(), 42u);
}

TEST(DecodeXa, AHugeClaimedSizeReservesOnlyWhatThePayloadHolds) {
    const Pcm pcm = decodeXa(test::xaBytes(1, 22050, 0xFFFFFFFF, std::vector<uint8_t>(15, 0)));
    // The 15 payload bytes are one mono block of 28 samples, whatever the header claims.
    EXPECT_EQ(pcm.samples.size(), 28u);
    EXPECT_LT(pcm.samples.capacity(), 1024u);
}

TEST(DecodeXa, Refusals) {
    EXPECT_EQ(errorOf(test::xaBytes(3, 22050, 0, {}), decodeXa), "XA: unsupported format (3 channels, 16 bits)");
    EXPECT_EQ(errorOf(test::xaBytes(1, 22050, 0, {}, 8), decodeXa), "XA: unsupported format (1 channels, 8 bits)");
    // A sample rate of 0 is refused with the same message, even though the channels and bits it
    // names are fine.
    EXPECT_EQ(errorOf(test::xaBytes(1, 0, 0, {}), decodeXa), "XA: unsupported format (1 channels, 16 bits)");
    EXPECT_EQ(errorOf(bytesOf("XA"), decodeXa), "not an XA resource");
}

TEST(DecodeSpx, DecodesWhatLibspeexEncoded) {
    const Pcm tone = test::sineTone(440, 0.1, 8000);
    const std::vector<uint8_t> bytes = test::writeSpx1(tone.samples);
    const Pcm pcm = decodeSample(bytes);
    EXPECT_EQ(pcm.sampleRate, 8000u);
    EXPECT_EQ(pcm.channels, 1);
    // Speex is lossy, so the number of samples and the peak are compared instead of the samples
    // themselves.
    EXPECT_EQ(pcm.samples.size(), tone.samples.size());  // cut to the decoded size
    EXPECT_GT(pcm.peak(), 2000);                          // a tone, not silence

    const Pcm wide = decodeSpx(test::writeSpx1(test::sineTone(440, 0.1, 16000).samples, 1, 320));
    EXPECT_EQ(wide.sampleRate, 16000u);
}

TEST(DecodeSpx, HeaderEdgesAndRefusals) {
    const std::vector<uint8_t> header = test::writeSpx1({});
    ASSERT_EQ(header.size(), 15u);
    // Exactly the header: an empty sound at the mode's rate.
    const Pcm empty = decodeSpx(header);
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_EQ(empty.sampleRate, 8000u);
    EXPECT_EQ(errorOf(std::vector<uint8_t>(header.begin(), header.end() - 1), decodeSpx), "not an SPX1 resource");

    std::vector<uint8_t> stereo = header;
    // Byte 4 holds the channel count and byte 9 the Speex mode; bytes 5 to 8 hold the decoded
    // size, which a later test overwrites.
    stereo[4] = 2;
    EXPECT_EQ(errorOf(stereo, decodeSpx), "SPX: 2 channels");
    std::vector<uint8_t> mode = header;
    mode[9] = 3;
    EXPECT_EQ(errorOf(mode, decodeSpx), "SPX: unknown Speex mode 3");
    // Narrowband Speex, mode 0, always has 160 samples in a frame, so a header that says otherwise
    // is refused.
    EXPECT_EQ(errorOf(test::writeSpx1({}, 0, 100), decodeSpx), "SPX: frame size 100 != Speex's 160");

    const std::vector<uint8_t> frames = test::writeSpx1(std::vector<int16_t>(320, 1000));
    std::vector<uint8_t> trailing = frames;
    trailing.resize(frames.size() + 3, 0);
    // The error gives the offset where the incomplete frame begins, here the end of the valid
    // data.
    EXPECT_EQ(errorOf(trailing, decodeSpx), "SPX: truncated frame at " + std::to_string(frames.size()));
    std::vector<uint8_t> cut(frames.begin(), frames.end() - 1);
    // Only the start of the message is compared, because the offset depends on how many bytes the
    // encoder used for the first frame.
    EXPECT_EQ(errorOf(cut, decodeSpx).rfind("SPX: truncated frame at ", 0), 0u);
}

TEST(DecodeSpx, AHugeClaimedSizeReservesOnlyWhatTheFramesCanHold) {
    std::vector<uint8_t> bytes = test::writeSpx1(std::vector<int16_t>(160, 500));
    test::storeU32(bytes, 5, 0xFFFFFFFF);
    const Pcm pcm = decodeSpx(bytes);
    EXPECT_EQ(pcm.samples.size(), 160u);
    EXPECT_LT(pcm.samples.capacity(), 100000u);
}

TEST(DecodeMp3, DecodesTheToneAtItsRateAndChannels) {
    const std::vector<uint8_t> bytes = test::shortMp3();
    ASSERT_EQ(sampleKind(bytes), SampleKind::Mp3);
    // A machine without an MP3 decoder fails here with a clear cause instead of in the decode
    // below.
    ASSERT_TRUE(mp3DecoderAvailable());
    const Pcm pcm = decodeSample(bytes);
    EXPECT_EQ(pcm.sampleRate, 44100u);
    EXPECT_EQ(pcm.channels, 1);
    const double seconds = static_cast<double>(pcm.frames()) / pcm.sampleRate;
    // MP3 comes in frames of 1152 samples, about 26 ms at 44100 Hz, so padding can lengthen the
    // tone; the tolerance allows a little over two frames.
    EXPECT_NEAR(seconds, 0.25, 0.06);
    EXPECT_NEAR(pcm.peak(), 8231, 800);
}

TEST(DecodeMp3, EmptyAndBrokenStreams) {
    EXPECT_EQ(errorOf({}, decodeMp3), "MP3: empty");
    EXPECT_EQ(errorOf({0xFF, 0xFB, 0x00, 0x00, 0x12}, decodeMp3), "MP3: no samples");
    const std::vector<uint8_t> tone = test::shortMp3();
    const std::string cut = errorOf(std::vector<uint8_t>(tone.begin(), tone.begin() + 40), decodeMp3);
    // Which MP3 error a stream cut after 40 bytes gives is left open; it only has to be a refusal
    // with this prefix.
    EXPECT_EQ(cut.rfind("MP3: ", 0), 0u) << cut;
}

TEST(ReadHitList, EntriesAndCuts) {
    const HitList list = readHitList(test::hitListBytes({{1, 2}, {3, 4}}, 7));
    EXPECT_EQ(list.header, 7u);
    EXPECT_EQ(list.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {3, 4}}));

    // errorOf takes only decoders that return a Pcm, so readHitList needs its own wrapper.
    auto error = [](const std::vector<uint8_t>& bytes) {
        try {
            readHitList(bytes);
        } catch (const FormatError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(error({1, 2}), "read past end at offset 0");
    // The header value fills offsets 0 to 3, so with 5 bytes it is the count at offset 4 that
    // cannot be read.
    EXPECT_EQ(error({1, 2, 3, 4, 5}), "read past end at offset 4");
    // The count claims 2 entries where only one follows.
    EXPECT_EQ(error(test::hitListBytes({{1, 2}}, 0, 2)), "hit list: count past end");
}

TEST(Pcm, PeakAndLevel) {
    EXPECT_EQ(Pcm{}.peak(), 0);
    EXPECT_TRUE(std::isinf(Pcm{}.levelDb()));
    // Silence has an RMS of 0, whose logarithm is infinite, so callers of levelDb() must expect a
    // value that is not finite.
    EXPECT_TRUE(std::isinf(test::constantPcm(0, 10).levelDb()));
    const Pcm full = test::constantPcm(-32768, 10);
    // The magnitude of -32768 does not fit in int16_t, so peak() has to return a wider type.
    EXPECT_EQ(full.peak(), 32768);
    EXPECT_DOUBLE_EQ(full.levelDb(), 0.0);
    // A sine's RMS is its peak over the square root of two: -3.01 dB below it.
    const Pcm tone = test::sineTone(441, 1.0, 44100, 1, -12);
    // At 441 Hz a cycle is exactly 100 samples, so one second holds whole cycles and the RMS has
    // no error from a cut one. The expected level is about -15.01 dB.
    EXPECT_NEAR(tone.levelDb(), -12 - 3.0103, 0.01);
}

}  // namespace
}  // namespace qvt
