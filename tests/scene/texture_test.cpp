/*
 * Checks texture reading from the pixel decoder up to the loaders that fetch levels through a
 * resource index. Two tests share one table of DXT cases, whose literal values are compared
 * exactly, so a change in rounding shows up. The TXTR and LIFO tests write bytes with writeTxtr
 * and writeLifo, damage them at known offsets and compare the complete error text. The loader
 * tests put such bytes into a package held in memory, so they need no texture files on disk.
 */
#include "scene/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/resource_index.h"
#include "scene/lifo.h"
#include "scene/txtr.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

using Pixel = std::array<uint8_t, 4>;

// Pixels are four bytes each, row after row without padding: in an image 5 wide, (4, 2) starts at
// byte (2 * 5 + 4) * 4 = 56. The position must lie within the image; both DXT tests assert the
// size before they read.
Pixel pixelAt(const RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// 5-6-5 colours (1, 1, 1) and black widen to (8, 4, 8) and (0, 0, 0); their thirds
// round to (5, 3, 5) and (3, 1, 3), their half to (4, 2, 4).
constexpr uint8_t kC0 = 0x21, kC1 = 0x08;           // 0x0821, little-endian
// 0xE4 is 11 10 01 00 in binary, and the lowest two bits belong to column 0.
constexpr uint8_t kEachIndexOnce[4] = {0xE4, 0xE4, 0xE4, 0xE4};  // columns 0..3 take indices 0..3

// The order of the two endpoints picks the DXT1 mode: 0x0821 before 0 puts the larger first and
// gives four opaque colours, while 0 before 0x0821 gives three colours and a transparent fourth.
std::vector<uint8_t> colorBlock(bool darkFirst) {
    std::vector<uint8_t> block = darkFirst ? std::vector<uint8_t>{0, 0, kC0, kC1} : std::vector<uint8_t>{kC0, kC1, 0, 0};
    block.insert(block.end(), std::begin(kEachIndexOnce), std::end(kEachIndexOnce));
    return block;
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct DxtCase {
    const char* name;
    TextureFormat format;
    std::vector<uint8_t> block;
    // Row by row, every row alike in colour; alpha per pixel.
    std::array<Pixel, 4> columns;
    // Compared for DXT3 and DXT5 only; for DXT1, expectedPixel keeps the alpha given in columns.
    std::array<uint8_t, 16> alpha;
};

std::vector<DxtCase> dxtCases() {
    std::array<uint8_t, 16> opaque, stepped, eight, six;
    opaque.fill(255);
    // DXT3 stores four bits of alpha per pixel, and a code n widens to 17 * n, so 15 becomes 255.
    // The bytes 0x10, 0x32 and onwards hold the codes 0, 1, 2, 3 and up, low half first.
    for (int i = 0; i < 16; ++i) stepped[i] = static_cast<uint8_t>(17 * i);
    // With the larger endpoint first, codes 2 to 7 step in sevenths: code 2 is (6 * 200 + 10) / 7
    // = 172.9, rounded to 173.
    const uint8_t eightValues[8] = {200, 10, 173, 146, 119, 91, 64, 37};
    // With the smaller endpoint first, codes 2 to 5 step in fifths: code 2 is (4 * 11 + 200) / 5 =
    // 48.8, rounded to 49. Codes 6 and 7 are fixed at 0 and 255.
    const uint8_t sixValues[8] = {11, 200, 49, 87, 124, 162, 0, 255};
    for (int i = 0; i < 16; ++i) eight[i] = eightValues[i % 8], six[i] = sixValues[i % 8];
    // Alpha codes 0..7, then 0..7 again, three bits each.
    const std::vector<uint8_t> codes{0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    auto alphaBlock = [&](uint8_t a0, uint8_t a1) { return joined({a0, a1}, codes); };

    // The same dark-first colour bytes read differently by format: index 2 is the half (4, 2, 4)
    // in DXT1, but a third, (3, 1, 3), in DXT3 and DXT5.
    return {
        {"DXT1, four colours", TextureFormat::dxt1, colorBlock(false),
         {{{8, 4, 8, 255}, {0, 0, 0, 255}, {5, 3, 5, 255}, {3, 1, 3, 255}}}, opaque},
        {"DXT1, three colours and transparent black", TextureFormat::dxt1, colorBlock(true),
         {{{0, 0, 0, 255}, {8, 4, 8, 255}, {4, 2, 4, 255}, {0, 0, 0, 0}}}, {}},
        {"DXT3, explicit alpha; colours always four", TextureFormat::dxt3,
         joined({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}, colorBlock(true)),
         {{{0, 0, 0, 0}, {8, 4, 8, 0}, {3, 1, 3, 0}, {5, 3, 5, 0}}}, stepped},
        {"DXT5, eight alphas", TextureFormat::dxt5, joined(alphaBlock(200, 10), colorBlock(false)),
         {{{8, 4, 8, 0}, {0, 0, 0, 0}, {5, 3, 5, 0}, {3, 1, 3, 0}}}, eight},
        {"DXT5, six alphas with 0 and 255", TextureFormat::dxt5, joined(alphaBlock(11, 200), colorBlock(true)),
         {{{0, 0, 0, 0}, {8, 4, 8, 0}, {3, 1, 3, 0}, {5, 3, 5, 0}}}, six},
    };
}

// For DXT3 and DXT5 the fourth number in columns is replaced by the pixel's own alpha, so its
// value in the table has no effect.
Pixel expectedPixel(const DxtCase& c, int x, int y) {
    Pixel p = c.columns[x];
    // The second DXT1 case's alpha comes from its colours; the others carry their own.
    if (c.format != TextureFormat::dxt1) p[3] = c.alpha[y * 4 + x];
    return p;
}

TEST(DecodeTexturePixels, DxtBlocksDecodeExactly) {
    for (const DxtCase& c : dxtCases()) {
        const RgbaImage image = decodeTexturePixels(c.format, 4, 4, c.block);
        // 4 * 4 pixels of 4 bytes. An assert, since pixelAt would read past the end of a shorter
        // buffer.
        ASSERT_EQ(image.pixels.size(), 64u) << c.name;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(image, x, y), expectedPixel(c, x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(DecodeTexturePixels, SizesOffTheBlockGridUseWholeBlocks) {
    // 5 by 3 takes two blocks side by side; of the second only column 0 is seen, and the
    // fourth row of both is dropped.
    for (const DxtCase& c : dxtCases()) {
        std::vector<uint8_t> second = c.block;
        // The colour indices are the last four bytes of a block in all three formats, whether or
        // not eight alpha bytes come first.
        const size_t indices = second.size() - 4;
        // 0xE7 is 11 10 01 11 in binary. Column 0 differs from that of the first block, so a
        // decoder that showed the first block twice would fail here.
        for (size_t i = indices; i < second.size(); ++i) second[i] = 0xE7;  // column 0 takes index 3
        const RgbaImage image = decodeTexturePixels(c.format, 5, 3, joined(c.block, second));
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(image, x, y), expectedPixel(c, x, y)) << c.name;
            Pixel edge = c.columns[3];
            // The second block keeps the first one's alpha bytes, so its column 0 has the alpha of
            // column 0 in the same row.
            if (c.format != TextureFormat::dxt1) edge[3] = c.alpha[y * 4];
            EXPECT_EQ(pixelAt(image, 4, y), edge) << c.name << " row " << y;
        }
    }
}

TEST(DecodeTexturePixels, RgbaCopiesAndTooFewBytesThrow) {
    const std::vector<uint8_t> rgba{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    const RgbaImage image = decodeTexturePixels(TextureFormat::rgba8, 3, 1, rgba);  // a byte to spare
    // Three pixels take 12 of the 13 bytes; the 99 must not reach the image.
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(rgba.begin(), rgba.end() - 1));

    // DXT sizes count whole blocks, 8 bytes each for DXT1 and 16 for DXT3 and DXT5. So 5 by 3
    // needs two blocks, 16 or 32 bytes, and one block is too few.
    const struct {
        TextureFormat format;
        int32_t width, height;
        size_t bytes;
        const char* error;
    } cases[] = {
        {TextureFormat::dxt1, 5, 3, 8, "DXT1 5x3: expected 16 bytes, got 8"},
        {TextureFormat::dxt3, 4, 4, 15, "DXT3 4x4: expected 16 bytes, got 15"},
        {TextureFormat::dxt5, 5, 3, 16, "DXT5 5x3: expected 32 bytes, got 16"},
        {TextureFormat::rgba8, 2, 2, 15, "RGBA8 2x2: expected 16 bytes, got 15"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes);
        EXPECT_EQ(test::errorText<FormatError>([&] { decodeTexturePixels(c.format, c.width, c.height, bytes); }), c.error);
    }
}

TEST(DecodeTexturePixels, ASideOfZeroGivesAnEmptyImageHoweverLongTheOther) {
    // At this length a 32-bit sum such as side + 3, to round up to blocks of 4, would overflow.
    // The other side is 0, so passing no data at all must still be enough.
    constexpr int32_t kLongest = std::numeric_limits<int32_t>::max();
    for (const TextureFormat format : {TextureFormat::dxt1, TextureFormat::dxt3, TextureFormat::dxt5, TextureFormat::rgba8}) {
        for (const auto& [width, height] : {std::pair{kLongest, 0}, std::pair{0, kLongest}}) {
            const RgbaImage image = decodeTexturePixels(format, width, height, {});
            EXPECT_EQ(image.width, width);
            EXPECT_EQ(image.height, height);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

// A 4 by 2 RGBA texture: level 0 in the LIFO "wood_lifo", level 1 (2 by 1) and level 2
// (1 by 1) held inline.
Txtr sampleTexture(std::string lifo = "wood_lifo") {
    // Each level has either a LIFO name or its own bytes, with the other left empty. The inline
    // sizes fit RGBA: 2 * 1 * 4 = 8 and 1 * 1 * 4 = 4.
    return {TextureFormat::rgba8, 4, 2,
            {{{}, std::move(lifo)}, {std::vector<uint8_t>(8, 0x22), ""}, {{9, 8, 7, 6}, ""}}};
}

TEST(Txtr, RoundTripsAndRefusesMalformedTextures) {
    const Txtr texture = sampleTexture();
    EXPECT_EQ(parseTxtr(writeTxtr(texture)), texture);

    std::vector<uint8_t> trailing = writeTxtr(texture);
    trailing.push_back(0);
    // Halving 4 by 2 gives 2 by 1 and then 1 by 1, so three levels are the most it can have.
    Txtr deep = texture;
    deep.levels.push_back({{1, 2, 3, 4}, ""});  // a fourth level for 4 by 2
    std::vector<uint8_t> badFormat = writeTxtr(texture);
    test::storeU32(badFormat, 0, 9);
    std::vector<uint8_t> badStorage = writeTxtr(texture);
    // Format, width, height and level count take four bytes each, which puts the storage byte of
    // level 0 at offset 16.
    badStorage[16] = 2;
    std::vector<uint8_t> cut = writeTxtr({TextureFormat::rgba8, 1, 1, {{{1, 2, 3, 4}, ""}}});
    // The level's byte count still says 4 while only three bytes are left.
    cut.pop_back();
    std::vector<uint8_t> emptyName;  // 1 by 1 RGBA, one level in the LIFO named ""
    // Written word by word because an empty name in a Txtr level stands for inline bytes, so
    // writeTxtr cannot express this case. After the four header words, 1 marks LIFO storage and 0
    // is the length of the name.
    for (const uint32_t word : {4u, 1u, 1u, 1u}) appendU32(emptyName, word);
    emptyName.insert(emptyName.end(), {1, 0});

    // writeTxtr writes bad sizes and level counts as they are given; refusing them is up to
    // parseTxtr.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"trailing", trailing, "TXTR: 1 trailing bytes"},
        {"unknown format", badFormat, "TXTR: unknown format 9"},
        {"no width", writeTxtr({TextureFormat::dxt1, 0, 4, {{}}}), "TXTR: bad size 0x4"},
        {"too wide", writeTxtr({TextureFormat::dxt1, 16385, 4, {{}}}), "TXTR: bad size 16385x4"},
        {"no levels", writeTxtr({TextureFormat::dxt1, 4, 4, {}}), "TXTR: 0 levels for 4x4"},
        {"more levels than the size has", writeTxtr(deep), "TXTR: 4 levels for 4x2"},
        {"bad storage", badStorage, "TXTR: level 0: bad storage 2"},
        {"level bytes past the data", cut, "TXTR: level 0: byte count 4 past the data"},
        {"empty LIFO name", emptyName, "TXTR: level 0: empty LIFO name"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { parseTxtr(c.bytes); }), c.error) << c.name;
}

TEST(Lifo, RoundTripsAndRefusesTrailingBytes) {
    const std::vector<uint8_t> level{1, 2, 3, 4, 5};
    EXPECT_EQ(parseLifo(writeLifo(level)), level);
    EXPECT_EQ(parseLifo(writeLifo({})), std::vector<uint8_t>{});
    std::vector<uint8_t> trailing = writeLifo(level);
    trailing.push_back(0);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseLifo(trailing); }), "LIFO: 1 trailing bytes");
    // The leading count promises 5 bytes and only four follow.
    std::vector<uint8_t> cut = writeLifo(level);
    cut.pop_back();
    EXPECT_EQ(test::errorText<FormatError>([&] { parseLifo(cut); }), "LIFO: byte count 5 past the data");
}


using test::namedKey;

// An index over one package holding the given LIFOs and TXTRs by name.
std::unique_ptr<ResourceIndex> indexOf(const std::vector<test::PackageResource>& resources) {
    auto files = std::make_shared<MemoryFiles>();
    test::putPackage(*files, "textures.package", resources);
    // The path listed here has to match the name the package was stored under. The caller owns the
    // index and must keep it alive while using pointers from get().
    return std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{"textures.package"}, nullptr, files);
}

TEST(LoadTextureMips, FetchesLevelsHeldInLifos) {
    const std::vector<uint8_t> top{10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43,
                                   14, 24, 34, 44, 15, 25, 35, 45, 16, 26, 36, 46, 17, 27, 37, 47};
    // In broken_lifo the count is 1, so the 5 is its data and the 6 is one byte too many.
    const auto index = indexOf({{namedKey(type::LIFO, "wood_lifo"), writeLifo(top)},
                                {namedKey(type::LIFO, "broken_lifo"), {1, 0, 0, 0, 5, 6}},
                                {namedKey(type::TXTR, "wood_txtr"), writeTxtr(sampleTexture())}});

    const TextureMips mips = loadTextureMips(writeTxtr(sampleTexture()), index.get());
    EXPECT_EQ(mips.format, TextureFormat::rgba8);
    ASSERT_EQ(mips.levels.size(), 3u);
    const uint32_t sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mips.levels[i].format, TextureFormat::rgba8);
        EXPECT_EQ(mips.levels[i].width, sizes[i][0]);
        EXPECT_EQ(mips.levels[i].height, sizes[i][1]);
    }
    EXPECT_EQ(mips.levels[0].bytes, top);
    EXPECT_EQ(mips.levels[2].bytes, (std::vector<uint8_t>{9, 8, 7, 6}));

    // RGBA bytes already have the image's layout, so the LIFO's bytes come out unchanged as the
    // largest level.
    const RgbaImage largest{4, 2, top};
    EXPECT_EQ(loadTextureImage(writeTxtr(sampleTexture()), index.get()), largest);
    EXPECT_EQ(loadTextureImage(*index, namedKey(type::TXTR, "wood_txtr")), largest);

    // Messages nest: the loader puts the level and the LIFO name in front of what parseLifo
    // reports. The last name fails as a name, before any lookup, because zz is not a hex number.
    const struct {
        const char* name;
        std::string lifo;
        const ResourceIndex* index;
        std::string error;
    } failures[] = {
        {"no index", "wood_lifo", nullptr, "TXTR: level 0: LIFO \"wood_lifo\" needs a resource index"},
        {"missing", "gone_lifo", index.get(), "TXTR: level 0: LIFO \"gone_lifo\" not found"},
        {"broken", "broken_lifo", index.get(), "TXTR: level 0: LIFO \"broken_lifo\": LIFO: 1 trailing bytes"},
        {"unparsable group", "##0xzz!wood_lifo", index.get(), "TXTR: level 0: LIFO \"##0xzz!wood_lifo\" is not a resource name"},
    };
    for (const auto& f : failures) {
        const std::vector<uint8_t> bytes = writeTxtr(sampleTexture(f.lifo));
        EXPECT_EQ(test::errorText<FormatError>([&] { loadTextureMips(bytes, f.index); }), f.error) << f.name;
        // Loading just the image reads level 0 too, so it must fail with the same text as loading
        // all levels.
        EXPECT_EQ(test::errorText<FormatError>([&] { loadTextureImage(bytes, f.index); }), f.error) << f.name;
    }
    EXPECT_EQ(test::errorText<FormatError>([&] { loadTextureImage(*index, namedKey(type::TXTR, "gone_txtr")); }), "TXTR not found");
}

}  // namespace
}  // namespace qvt
