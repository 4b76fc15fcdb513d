#include "media/movie/reia.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/movie_writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::vector<RgbaImage> pictures(int width, int height, int count) {
    std::vector<RgbaImage> out;
    for (int i = 0; i < count; ++i) out.push_back(test::reiaPicture(width, height, i, count));
    return out;
}

// A Reia of one 32 by 32 frame whose payload is given.
std::vector<uint8_t> oneFrame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes = test::reiaBytes({RgbaImage{32, 32, std::vector<uint8_t>(32 * 32 * 4, 0)}});
    // The writer's frame of an unchanged picture is the single flag byte 0: replace it.
    bytes.resize(bytes.size() - 10);
    bytes.insert(bytes.end(), {'f', 'r', 'm', 'e'});
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (payload.size() % 2) bytes.push_back(0);
    return bytes;
}

std::string parseError(std::vector<uint8_t> bytes) {
    try {
        ReiaFile file(std::move(bytes));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(Reia, FramesDecodeExactlyAcrossPartialTilesAndSeekBackReplaysFromBlack) {
    // 33 wide: two tile columns, the second storing one pixel column.
    const std::vector<RgbaImage> frames = pictures(33, 40, 5);
    const ReiaFile file(test::reiaBytes(frames, 10, 1));
    EXPECT_EQ(file.width(), 33u);
    EXPECT_EQ(file.frames().size(), 5u);
    EXPECT_DOUBLE_EQ(file.frameSeconds(), 0.1);
    EXPECT_DOUBLE_EQ(file.duration(), 0.5);
    ReiaDecoder decoder(file);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(decoder.seekFrame(i));
        EXPECT_EQ(decoder.image(), frames[i]) << i;
    }
    // Past the last: the last; before the shown one: replayed from black.
    EXPECT_TRUE(decoder.seekFrame(99));
    EXPECT_EQ(decoder.framesApplied(), 5);
    EXPECT_TRUE(decoder.advanceTo(0.1));
    EXPECT_EQ(decoder.framesApplied(), 2);
    EXPECT_EQ(decoder.image(), frames[1]);
    EXPECT_TRUE(decoder.advanceTo(-3));
    EXPECT_EQ(decoder.image(), frames[0]);
    // Before the first frame: black, nothing applied, until a frame is asked for again.
    const RgbaImage black = ReiaDecoder(file).image();
    EXPECT_TRUE(decoder.seekFrame(-1));
    EXPECT_EQ(decoder.framesApplied(), 0);
    EXPECT_EQ(decoder.image(), black);
    EXPECT_TRUE(decoder.seekFrame(-7));
    EXPECT_EQ(decoder.image(), black);
    EXPECT_TRUE(decoder.seekFrame(2));
    EXPECT_EQ(decoder.image(), frames[2]);
}

TEST(Reia, RepeatAndLiteralRunsCoverTheirCountsAndDamageStopsTheFrame) {
    // 255 repeats 2 pixels, 128 repeats 129; literals of c + 1; the tile is 1024 pixels.
    std::vector<uint8_t> payload = {1, 255, 10, 20, 30, 128, 1, 1, 1};
    int covered = 2 + 129;
    while (covered < 1024) {
        const int run = std::min(128, 1024 - covered);
        payload.push_back(static_cast<uint8_t>(run - 1));
        for (int i = 0; i < run; ++i) payload.insert(payload.end(), {0, 0, 5});
        covered += run;
    }
    const ReiaFile file(oneFrame(payload));
    ReiaDecoder decoder(file);
    EXPECT_TRUE(decoder.seekFrame(0));
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = decoder.image().pixels.data() + (y * 32 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{30, 20, 10, 255}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{30, 20, 10, 255}));
    EXPECT_EQ(pixel(2, 0), (std::vector<int>{1, 1, 1, 255}));
    EXPECT_EQ(pixel(2 + 128, 0), (std::vector<int>{1, 1, 1, 255}));
    EXPECT_EQ(pixel(3 + 128 - 128, 4), (std::vector<int>{5, 0, 0, 255}));

    // A run past the tile's 1024 pixels, or one whose deltas are cut off, fails the frame
    // and keeps the deltas already added.
    const ReiaFile overrun(oneFrame({1, 255, 9, 9, 9, 127}));
    ReiaDecoder a(overrun);
    EXPECT_FALSE(a.seekFrame(0));
    EXPECT_EQ(a.image().pixels[0], 9);
    EXPECT_EQ(a.framesApplied(), 1);
    const ReiaFile cut(oneFrame({1, 0, 7}));
    ReiaDecoder b(cut);
    EXPECT_FALSE(b.seekFrame(0));
}

TEST(Reia, ParsingNeedsTheHeadAndKeepsThirtyFramesASecondWithoutARate) {
    EXPECT_EQ(parseError(test::bytesOf("RIFF....Reiafoot........")), "not a Reia (RIFF ... Reiahead)");
    EXPECT_EQ(parseError(test::bytesOf("RIFF")), "not a Reia (RIFF ... Reiahead)");
    std::vector<uint8_t> wide = test::reiaBytes(pictures(32, 32, 1));
    test::storeU32(wide, 24, 8193);
    EXPECT_EQ(parseError(wide), "Reia without a valid head chunk");
    std::vector<uint8_t> shortHead = test::reiaBytes(pictures(32, 32, 1));
    test::storeU32(shortHead, 16, 23);
    EXPECT_EQ(parseError(shortHead), "Reia without a valid head chunk");
    EXPECT_DOUBLE_EQ(ReiaFile(test::reiaBytes(pictures(32, 32, 1), 0, 1)).frameSeconds(), 1.0 / 30);
    // A frame list that ends in a cut chunk keeps the frames before it.
    std::vector<uint8_t> cut = test::reiaBytes(pictures(32, 32, 3));
    cut.resize(cut.size() - 3);
    EXPECT_EQ(ReiaFile(cut).frames().size(), 2u);
}

TEST(FindUiReia, TheLocalisedPackageWinsAndBytesThatAreNoReiaAreSkipped) {
    test::TempDir data;
    const std::vector<uint8_t> plain = test::reiaBytes(pictures(32, 32, 1));
    const std::vector<uint8_t> local = test::reiaBytes(pictures(32, 32, 2));
    test::writePackage(data / "UI" / "ui.package", {{{0, kReiaGroup, 7, 0}, plain}, {{0, kReiaGroup, 8, 0}, plain}});
    test::writePackage(data / "Locale" / "Brazilian Portuguese" / "UI" / "ui.package",
                       {{{0, kReiaGroup, 7, 0}, local}, {{0, kReiaGroup, 8, 0}, test::bytesOf("not a reia at all")}});
    EXPECT_EQ(findUiReia(data.path(), 7), local);
    EXPECT_EQ(findUiReia(data.path(), 8), plain);
    EXPECT_FALSE(findUiReia(data.path(), 9));
}

}  // namespace
}  // namespace qvt
