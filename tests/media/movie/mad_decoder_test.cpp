/*
 * Checks the movie decoder with frames that are either encoded from pictures or written bit by
 * bit. Hand-written frames go through frameOf, which packs the macroblocks into one chunk, and
 * decode, which feeds the chunk to the decoder; the result is read back as an image or as single
 * luma values. A decoder keeps its reference picture between calls, so the order of the frames
 * within a test matters. Most exact luma values follow from a block's DC plus 128.
 */
#include "media/movie/mad_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/movie/movie_file.h"
#include "tests/support/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// Differences in levels of 0 to 255, over the colour channels only.
struct Difference {
    double mean = 0;
    int worst = 0;
};

Difference differenceOf(const RgbaImage& a, const RgbaImage& b) {
    Difference d;
    // Pictures of different sizes get values that fail the limits used here, and the loop below
    // never indexes past the smaller one.
    if (a.width != b.width || a.height != b.height) return {1e9, 255};
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Every fourth byte is alpha and is left out, so the mean divides by three quarters of the
        // bytes: 18000 for a picture of 100 by 60.
        if (i % 4 == 3) continue;
        const int diff = std::abs(a.pixels[i] - b.pixels[i]);
        sum += diff;
        d.worst = std::max(d.worst, diff);
    }
    d.mean = sum / (a.pixels.size() * 3 / 4);
    return d;
}

// Returns its own copy, so a picture taken before a decode can be compared with the one after it.
RgbaImage shown(const MovieDecoder& decoder) {
    RgbaImage image;
    decoder.frameImage(image);
    return image;
}

bool decode(MovieDecoder& decoder, const std::vector<uint8_t>& chunk) { return decoder.decodeFrame(chunk.data(), chunk.size()); }

// A frame of one macroblock row per 16 rows, every macroblock as the function writes it.
template <typename Write>
std::vector<uint8_t> frameOf(char kind, int width, int height, Write write, uint8_t scale = 1) {
    test::MadBitWriter bits;
    // Both sides are rounded up to whole macroblocks: 100 by 60 gives 7 * 4 = 28 calls. They share
    // one bit writer, so macroblocks follow each other without alignment.
    for (int i = 0; i < ((width + 15) / 16) * ((height + 15) / 16); ++i) write(bits);
    return test::madChunk(kind, width, height, bits.bytes(), 66.66666666666667, scale);
}

TEST(MovieDecoder, KeyAndPredictedFramesComeBackWithinTheCodecsError) {
    // 100 wide: padded to 112, shown at 100.
    const std::vector<test::MovieFrameSpec> frames = test::movieFrames(100, 60, 8, 4);
    const MovieFile file(test::movieBytes(frames));
    MoviePlayer player(file);
    test::TempDir dir;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Aims at the middle of frame i, where rounding of the frame time cannot select a
        // neighbour. Frames are visited in order because predicted ones build on those before.
        ASSERT_TRUE(player.advanceTo((i + 0.5) * file.frameMilliseconds() / 1000));
        EXPECT_EQ(player.decoder().paddedWidth(), 112);
        const RgbaImage image = shown(player.decoder());
        ASSERT_EQ(image.width, 100);
        ASSERT_EQ(image.height, 60);
        const Difference d = differenceOf(image, frames[i].picture);
        EXPECT_LT(d.mean, 4.0) << "frame " << i << " (" << frames[i].kind << ")";
        // Colour is kept at half size: a sharp edge on an odd column loses some.
        EXPECT_LT(d.worst, 120) << "frame " << i;
        // A decoded frame must also be fit to be saved; writePngFile throws if it is not, which
        // fails the test.
        if (i == 5) writePngFile(dir / "frame5.png", image);
    }
}

TEST(MovieDecoder, AnEmptyKeyFrameFailsYetIsShownBlackAndBecomesTheReference) {
    MovieDecoder decoder;
    EXPECT_FALSE(decode(decoder, test::madChunk('k', 32, 16, {})));
    EXPECT_TRUE(decoder.hasReference());
    const RgbaImage image = shown(decoder);
    // Three unsigned channels add up to 0 only if each one is 0. Alpha is not part of the sum.
    for (size_t i = 0; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2], 0);
}

TEST(MovieDecoder, RejectedChunksChangeNothing) {
    MovieDecoder decoder;
    ASSERT_TRUE(decode(decoder, test::madFrame(test::moviePicture(32, 32, 0), 'k')));
    const RgbaImage before = shown(decoder);
    // A different picture from the one shown, so that even a partly accepted chunk would be
    // visible.
    const std::vector<uint8_t> good = test::madFrame(test::moviePicture(32, 32, 1), 'k');
    std::vector<uint8_t> notMad = good;
    notMad[0] = 'X';
    // In turn: too narrow, too tall, a wrong first tag byte, and a valid frame cut to 25 bytes.
    // The picture is compared after each one, so a change is blamed on the right chunk.
    for (const std::vector<uint8_t>& chunk :
         {test::madChunk('k', 15, 32, std::vector<uint8_t>(8, 0)), test::madChunk('k', 32, 4097, std::vector<uint8_t>(8, 0)), notMad,
          std::vector<uint8_t>(good.begin(), good.begin() + 25)}) {
        EXPECT_FALSE(decode(decoder, chunk));
        EXPECT_EQ(shown(decoder), before);
    }
}

// Luma of the shown picture.
int lumaAt(const MovieDecoder& decoder, int x, int y) { return decoder.plane(0)[y * decoder.paddedWidth() + x]; }

TEST(MovieDecoder, CopiedBlocksMoveAndBrightenFromTheReferenceOnlyWhenWhollyInside) {
    MovieDecoder decoder;
    // Before any reference a predicted frame copies nothing: the buffer stays black.
    EXPECT_TRUE(decode(decoder, frameOf('m', 32, 32, [](test::MadBitWriter& bits) {
        // In a predicted frame a first bit of 1 marks a copied macroblock. Horizontal and vertical
        // motion follow, then a brightness change for each of its six blocks, four of luma and two
        // of chroma.
        bits.put(1, 1);
        test::putMadMotion(bits, 0);
        test::putMadMotion(bits, 0);
        for (int b = 0; b < 6; ++b) test::putMadMotion(bits, 5);
    })));
    // The brightness change of 5 has no effect either, because there is no block to add it to.
    EXPECT_EQ(lumaAt(decoder, 5, 5), 0);

    // A key frame of a horizontal luma ramp: each column's value is its DC.
    const auto ramp = [](test::MadBitWriter& bits) {
        // Blocks 0 and 2 are the left half of a macroblock and 1 and 3 the right half. With 128
        // added, a DC of -100 gives luma 28 and a DC of 0 gives 128; blocks 4 and 5 are neutral
        // chroma. Key frame macroblocks have no mode bits in front.
        for (int b = 0; b < 6; ++b) test::putMadBlock(bits, b < 4 ? (b % 2 == 0 ? -100 : 0) : 0, {});
    };
    ASSERT_TRUE(decode(decoder, frameOf('k', 32, 32, ramp)));
    EXPECT_EQ(lumaAt(decoder, 0, 0), 28);
    EXPECT_EQ(lumaAt(decoder, 8, 0), 128);

    // Every block copied 8 pixels to the left and 3 brighter (d = 3 adds 6): the right
    // macroblock's left blocks come from x 8..15; the left macroblock's left blocks would
    // start at -8 and keep what the buffer held (the first, black frame).
    ASSERT_TRUE(decode(decoder, frameOf('m', 32, 32, [](test::MadBitWriter& bits) {
        bits.put(1, 1);
        test::putMadMotion(bits, -8);
        test::putMadMotion(bits, 0);
        for (int b = 0; b < 6; ++b) test::putMadMotion(bits, 3);
    })));
    // Neither the reference's 28 nor the 6 of added brightness arrives here: a block whose source
    // lies partly outside is skipped whole.
    EXPECT_EQ(lumaAt(decoder, 0, 0), 0);
    // Each column shows the one 8 to its left in the key frame: 8 takes from 0, 16 from 8 and 24
    // from 16.
    EXPECT_EQ(lumaAt(decoder, 8, 0), 28 + 6);
    EXPECT_EQ(lumaAt(decoder, 16, 0), 128 + 6);
    EXPECT_EQ(lumaAt(decoder, 24, 0), 28 + 6);
}

TEST(MovieDecoder, AnEFrameIsShownButTheNextPredictedFrameCopiesTheFrameBeforeIt) {
    MovieDecoder decoder;
    const auto flat = [](int dc) {
        return [dc](test::MadBitWriter& bits) {
            // Outside key frames a macroblock with its own coefficients is announced by the bits
            // 00; its six blocks then follow as in a key frame.
            bits.put(0b00, 2);
            for (int b = 0; b < 6; ++b) test::putMadBlock(bits, b < 4 ? dc : 0, {});
        };
    };
    ASSERT_TRUE(decode(decoder, frameOf('k', 16, 16, [](test::MadBitWriter& bits) {
        for (int b = 0; b < 6; ++b) test::putMadBlock(bits, b < 4 ? -28 : 0, {});
    })));
    ASSERT_TRUE(decode(decoder, frameOf('e', 16, 16, flat(50))));
    EXPECT_EQ(lumaAt(decoder, 0, 0), 178);
    // A copy with no motion and no brightness change shows the reference itself. It gives 100, the
    // key frame's -28 + 128, and not the 178 of the frame shown in between.
    ASSERT_TRUE(decode(decoder, frameOf('m', 16, 16, [](test::MadBitWriter& bits) {
        bits.put(1, 1);
        test::putMadMotion(bits, 0);
        test::putMadMotion(bits, 0);
        for (int b = 0; b < 6; ++b) test::putMadMotion(bits, 0);
    })));
    EXPECT_EQ(lumaAt(decoder, 0, 0), 100);
}

TEST(MovieDecoder, CoefficientEdgesAndEveryCodeOfTheTableDecodeAsTheirEscape) {
    // A DC of -128 is coefficient 0: luma 0.
    MovieDecoder decoder;
    ASSERT_TRUE(decode(decoder, frameOf('k', 16, 16, [](test::MadBitWriter& bits) {
        for (int b = 0; b < 6; ++b) test::putMadBlock(bits, -128, {});
    })));
    EXPECT_EQ(lumaAt(decoder, 3, 3), 0);

    // An escape of level 0 is the coefficient -1, as any code is under scale 0.
    const auto single = [](bool escape) {
        return [escape](test::MadBitWriter& bits) {
            for (int b = 0; b < 6; ++b) {
                bits.put(0, 8);
                if (escape) {
                    // An escape is the prefix 000001, a signed level of 10 bits and a run of 6
                    // bits. The other branch writes the short code 11 with its sign bit; 10 ends
                    // the block in both cases.
                    bits.put(0b000001, 6);
                    bits.put(0, 10);
                    bits.put(0, 6);
                } else {
                    bits.put(0b11, 2);
                    bits.put(0, 1);
                }
                bits.put(0b10, 2);
            }
        };
    };
    MovieDecoder a, b;
    // The scales differ on purpose: level 0 must give -1 even at scale 5, and a code must give -1
    // at scale 0, so both pictures have to be equal.
    ASSERT_TRUE(decode(a, frameOf('k', 16, 16, single(true), 5)));
    ASSERT_TRUE(decode(b, frameOf('k', 16, 16, single(false), 0)));
    EXPECT_EQ(shown(a), shown(b));

    for (const MadCode& code : madCodes()) {
        // The run becomes that many zeros before the level: run 2 with level 3 makes 0, 0, -3. The
        // negative sign also tests the sign of the escape's level.
        std::vector<int> levels(code.run + 1, 0);
        levels.back() = -static_cast<int>(code.level);
        const auto coded = [&](test::MadBitWriter& bits) {
            for (int i = 0; i < 6; ++i) test::putMadBlock(bits, 10, levels);
        };
        const auto escaped = [&](test::MadBitWriter& bits) {
            for (int i = 0; i < 6; ++i) {
                bits.put(10, 8);
                bits.put(0b000001, 6);
                // The mask keeps the low 10 bits of the two's complement: -3 is written as 0x3FD.
                bits.put(static_cast<uint32_t>(levels.back()) & 0x3FF, 10);
                bits.put(code.run, 6);
                bits.put(0b10, 2);
            }
        };
        MovieDecoder x, y;
        ASSERT_TRUE(decode(x, frameOf('k', 16, 16, coded, 3))) << code.run << "/" << int(code.level);
        ASSERT_TRUE(decode(y, frameOf('k', 16, 16, escaped, 3)));
        EXPECT_EQ(shown(x), shown(y)) << code.run << "/" << int(code.level);
    }
}

TEST(MovieDecoder, BadBitStreamsStopTheFrameWithFalse) {
    // A run past coefficient 63, and hostile escapes at the largest scale (no overflow).
    MovieDecoder decoder;
    // The DC is coefficient 0, so after a run of 63 zeros the level 5 would land on 64, one past
    // the last.
    EXPECT_FALSE(decode(decoder, frameOf('k', 16, 16, [](test::MadBitWriter& bits) {
        bits.put(0, 8);
        bits.put(0b000001, 6);
        bits.put(5, 10);
        bits.put(63, 6);
    })));
    // This stream is well formed and only its values are extreme, so it must succeed: 511 * 255 is
    // already 130305, more than 16 bits can hold.
    EXPECT_TRUE(decode(decoder, frameOf('k', 16, 16, [](test::MadBitWriter& bits) {
        for (int b = 0; b < 6; ++b) test::putMadBlock(bits, 127, std::vector<int>(63, -511));
    }, 255)));
}

}  // namespace
}  // namespace qvt
