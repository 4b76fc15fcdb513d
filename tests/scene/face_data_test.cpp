// Face keys and structures, face meshes and their matching by texture coordinate, the LxNR
// format and the face blend data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/warn_once.h"
#include "scene/face_blend_data.h"
#include "scene/face_meshes.h"
#include "scene/face_structure.h"
#include "scene/lxnr.h"
#include "tests/support/error_text.h"
#include "tests/support/face_fixtures.h"

namespace qvt::morv {
namespace {

// Resource types of the two part lists used here, neutral faces and face archetypes.
constexpr uint32_t kNeutralList = 0x6C93B566, kArchetypeList = 0x8C93E35C;

// A key is made of three pieces: the stage code, 0x100 for gender 2 and 0xF0000 for low detail.
// Age 8 with gender 2 in low detail thus gives 0xF0000 + 0x100 + 3 = 0xF0103. Age 64 shares code 3
// with age 8.
TEST(FaceKey, StageGenderAndDetail) {
    const struct {
        uint32_t age, gender;
        bool low;
        uint32_t key;
    } cases[] = {{8, 2, true, 0xF0103}, {64, 1, false, 3}, {3, 1, false, 0}, {1, 1, false, 0}, {0x20, 2, false, 0x105}, {0x10, 1, true, 0xF0004}};
    for (const auto& c : cases) EXPECT_EQ(faceKey(c.age, c.gender, c.low), c.key) << c.age << " " << c.gender;
    // 3 is two age bits at once and has no code. faceKey still answers 0 for it, the same as for
    // age 1, so only faceAgeCode tells the two apart.
    EXPECT_EQ(faceAgeCode(3), -1);
    const FaceKeyParts back = decodeFaceKey(0xF0105);
    EXPECT_EQ(back.age, 0x20u);
    EXPECT_EQ(back.gender, 2u);
    EXPECT_TRUE(back.lowDetail);
    EXPECT_EQ(decodeFaceKey(9).age, 8u) << "a code above 5 reads as the adult";
}

// keysFor returns null both for a key that was not set and for one set to an empty list, so
// callers have a single case to test.
TEST(FaceStructure, KeysAreStoredOnceAndEmptyListsCountAsAbsent) {
    FaceStructure face;
    EXPECT_EQ(face.version, 3);
    EXPECT_EQ(face.keysFor(8, 1, false), nullptr);
    face.setKey(faceKey(8, 1, false), {});
    EXPECT_EQ(face.keysFor(8, 1, false), nullptr);
    face.setKey(faceKey(8, 1, false), {{1, 2, 3, 0.5f, 0.5f}});
    face.setKey(faceKey(8, 1, false), {{4, 5, 6, 0.5f, 0.5f}});
    // Key 3 was set three times, first to nothing and then to two different lists. It is listed
    // once, and the last list replaces the one before.
    EXPECT_EQ(face.keyOrder, std::vector<uint32_t>{3});
    ASSERT_NE(face.keysFor(64, 1, false), nullptr) << "the young adult shares the adult's key";
    EXPECT_EQ(face.keysFor(8, 1, false)->front().dx, 4);
}

// A mesh of the vertices at their texture coordinates, with weights as colours.
MeshData meshOf(std::vector<simd_float3> positions, std::vector<simd_float2> uvs, std::vector<float> weights = {}) {
    MeshData mesh;
    mesh.name = "m";
    mesh.positions = std::move(positions);
    mesh.uvs = std::move(uvs);
    // The weight goes into the fourth colour byte. 0.4 becomes 102, and 102 / 255 is 0.4 again, so
    // the weights used below survive the trip. Weights must lie between 0 and 1 to fit the byte.
    for (const float w : weights) mesh.colors.push_back({0, 0, 0, static_cast<uint8_t>(std::lround(w * 255))});
    // One triangle over the first three vertices, so callers must pass at least three positions.
    mesh.indices = {0, 1, 2};
    return mesh;
}

class FaceMeshes : public ::testing::Test {
protected:
    void SetUp() override { resetReportOnceForTesting(); }

    // Static, because the member game is initialised from it while the fixture is still being
    // built.
    static std::vector<test::PackageResource> resources() {
        std::vector<test::PackageResource> out;
        const auto add = [&](std::vector<test::PackageResource> more) {
            for (test::PackageResource& r : more) out.push_back(std::move(r));
        };
        // Three vertices on one texture coordinate (a seam), one beyond the coordinates and colours.
        add(test::faceMeshResources("seam", "abc_dvlocator_gmdc",
                                    meshOf({{0, 0, 2}, {0, 0, 1}, {0, 0, -1}, {5, 5, 5}}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                                           {0.2f, 0.4f, 0.6f})));
        add(test::faceMeshResources("low", "abcLOD15_dvlocator_gmdc", meshOf({{1, 1, 1}, {0, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        add(test::faceMeshResources("upper", "ABCD_DVLOCATOR_GMDC", meshOf({{2, 2, 2}, {0, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        add(test::faceMeshResources("upperlow", "ABCDLOD15_dvlocator_gmdc", meshOf({{3, 3, 3}, {0, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        add(test::faceMeshResources("short", "_dvlocator_gmdc", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        add(test::faceMeshResources("nolow", "nolow_dvlocator_gmdc", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        add(test::faceMeshResources("plain", "plain_gmdc", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}})));
        // The order of these parts matters: part(i) picks by position in the list, so part(0) is
        // "seam", part(4) is "nolow" and part(6) is "unshaped".
        add(test::facePartResources(kNeutralList, 1, {{"name", "seam"}}, "seam"));
        // A second part on the shape of the first, used to show that both are given the same mesh
        // object.
        add(test::facePartResources(kNeutralList, 2, {{"name", "seam again"}}, "seam"));
        add(test::facePartResources(kNeutralList, 3, {{"name", "upper"}}, "upper"));
        add(test::facePartResources(kNeutralList, 4, {{"name", "short"}}, "short"));
        add(test::facePartResources(kNeutralList, 5, {{"name", "nolow"}}, "nolow"));
        add(test::facePartResources(kNeutralList, 6, {{"name", "plain"}}, "plain"));
        add(test::facePartResources(kNeutralList, 7, {{"name", "unshaped"}}, "nothing"));
        // Two archetypes of one family that differ in age. Gender 3 has the bits of both genders,
        // so a search for gender 1 matches it.
        add(test::facePartResources(kArchetypeList, 8, {{"name", "child"}, {"family", "f"}, {"age", "2"}, {"gender", "3"}}, "plain"));
        add(test::facePartResources(kArchetypeList, 9, {{"name", "adult"}, {"family", "f"}, {"age", "8"}, {"gender", "3"}}, "plain"));
        out.push_back(test::gmdcResource("noblock", {}));
        // The resource keeps its key and can be found by name, but its content is replaced with an
        // RCOL that holds no blocks, so loading gets as far as looking for the geometry.
        out.back().bytes = test::rcolBytes({}, {});
        return out;
    }

    test::FaceGame game{resources()};
    const BodyPart& part(size_t i) const { return game.catalog.list(part_list::NeutralFaces)[i]; }
};

// u and v are multiplied by 4096 and rounded, then packed with u in the high and v in the low 32
// bits: 0.5 gives 2048 and 0.25 gives 1024.
TEST_F(FaceMeshes, UvKeysRoundToTheNearest4096th) {
    EXPECT_EQ(uvKey(0.5f, 0.25f), (int64_t{2048} << 32) | 1024);
    // 1024.4 rounds back to 1024, while 1024.6 on the next line becomes 1025 and so another key.
    EXPECT_EQ(uvKey(0.5f, 0.25f + 0.4f / 4096), uvKey(0.5f, 0.25f));
    EXPECT_NE(uvKey(0.5f, 0.25f + 0.6f / 4096), uvKey(0.5f, 0.25f));
    EXPECT_EQ(uvKey(-1.0f / 4096, 0), static_cast<int64_t>(0xFFFFFFFF00000000ull));
    // A negative v must stay within the low half. Widening it with its sign would fill the high
    // half with ones and change u as well.
    EXPECT_EQ(uvKey(0, -1.0f / 4096), int64_t{0xFFFFFFFF});
}

TEST_F(FaceMeshes, SeamVerticesAreMatchedByTheNearestAndTheFirstOnTies) {
    const FaceMesh* mesh = game.builder.faceMeshForPart(part(0), false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "abc_dvlocator_gmdc");
    // The three vertices on this coordinate have z = 2, 1 and -1. From 1.2 the distances are 0.8,
    // 0.2 and 2.2, so index 1 is nearest.
    EXPECT_EQ(mesh->nearestWithUv(0.5f, 0.5f, {0, 0, 1.2f}), 1);
    EXPECT_EQ(mesh->nearestWithUv(0.5f, 0.5f, {0, 0, 0}), 1) << "1 and -1 are as near: the first";
    // From -5 the distances are 7, 6 and 4, which picks index 2.
    EXPECT_EQ(mesh->nearestWithUv(0.5f, 0.5f, {0, 0, -5}), 2);
    // Without a vertex on the coordinate the answer is -1, however near a vertex may be in space.
    EXPECT_EQ(mesh->nearestWithUv(0.25f, 0.5f, {0, 0, 0}), -1);
    // The fourth vertex has neither a texture coordinate nor a colour.
    EXPECT_EQ(mesh->nearestWithUv(0, 0, {0, 0, 0}), 3);
    // There are four positions but only three colours: the weights are filled up to one for each
    // position, with 0 for the vertex that has no colour.
    ASSERT_EQ(mesh->weights.size(), 4u);
    EXPECT_NEAR(mesh->weights[1], 0.4f, 1e-6);
    EXPECT_EQ(mesh->weights[3], 0.0f);
    // Compares addresses, not contents: asking for the mesh again through another part returns the
    // stored object, and the earlier pointer is still good.
    EXPECT_EQ(game.builder.faceMeshForPart(part(1), false), mesh) << "one mesh a GMDC name";
}

// The low detail name is the full one with the ending _dvlocator_gmdc replaced by
// LOD15_dvlocator_gmdc. The ending is recognised in either case and written in lower case, while
// what stands before it is left alone.
TEST_F(FaceMeshes, TheLowDetailMeshIsNamedAfterTheFullOne) {
    EXPECT_EQ(game.builder.faceMeshForPart(part(0), true)->name, "abcLOD15_dvlocator_gmdc");
    EXPECT_EQ(game.builder.faceMeshForPart(part(2), true)->name, "ABCDLOD15_dvlocator_gmdc") << "the base keeps its case";
    // This mesh is called just _dvlocator_gmdc, so nothing would be left in front of LOD15.
    EXPECT_EQ(game.builder.faceMeshForPart(part(3), true), nullptr) << "more than the ending";
    EXPECT_EQ(game.builder.faceMeshForPart(part(5), true), nullptr) << "no locator ending";
    ::testing::internal::CaptureStderr();
    // Here the name has the right form but no such mesh exists. The failure becomes a message and
    // a null pointer, so callers must check the result.
    EXPECT_EQ(game.builder.faceMeshForPart(part(4), true), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: face mesh (low detail) (nolow_dvlocator_gmdc): face mesh nolowLOD15_dvlocator_gmdc not found\n");
    EXPECT_EQ(game.builder.faceMeshForPart(part(6), false), nullptr) << "a shape no package has";
}

TEST_F(FaceMeshes, MissingMeshesFailAndAreTriedAgain) {
    // loadFaceMesh throws where faceMeshForPart reports and returns null. The two messages tell a
    // missing resource from one that is there without geometry.
    EXPECT_EQ(test::errorText([&] { game.builder.loadFaceMesh("gone_gmdc"); }), "face mesh gone_gmdc not found");
    EXPECT_EQ(test::errorText([&] { game.builder.loadFaceMesh("noblock"); }), "noblock: no cGeometryDataContainer");
    // The child comes first in the list but has age 2, so the search goes on to the second
    // archetype. Age 4 fits neither of them and gives null.
    EXPECT_EQ(game.builder.archetypeByFamily("f", 8, 1), &game.catalog.list(part_list::FaceArchetypes)[1]);
    EXPECT_EQ(game.builder.archetypeByFamily("f", 4, 1), nullptr);
}

// Writes the format by hand, without the checks of writeLxnr, so that tests can make damaged
// resources too. The lists carry no count of their own: there must be one for each key, in the
// order of the keys, for the result to be well formed.
std::vector<uint8_t> lxnrBytes(uint32_t version, std::vector<uint32_t> keys, std::vector<std::array<float, 3>> pool,
                               std::vector<std::vector<uint16_t>> lists) {
    std::vector<uint8_t> out;
    appendU32(out, version);
    appendU32(out, static_cast<uint32_t>(keys.size()));
    for (const uint32_t k : keys) appendU32(out, k);
    // The number is the ASCII text "keye" with its first letter in the highest byte; the two tags
    // further down spell "mstr" and "data" in the same way.
    appendU32(out, 0x6B657965);
    appendU16(out, static_cast<uint16_t>(pool.size()));
    for (const auto& v : pool)
        for (const float f : v) appendF32(out, f);
    appendU32(out, 0x6D737472);
    for (const auto& list : lists) {
        appendU16(out, static_cast<uint16_t>(list.size()));
        for (const uint16_t i : list) appendU16(out, i);
    }
    appendU32(out, 0x64617461);
    return out;
}

TEST(Lxnr, VersionsKeysAndTheEmptyResource) {
    for (const uint32_t v : {2u, 6u})
        EXPECT_EQ(test::errorText([&] { readLxnr(lxnrBytes(v, {}, {}, {})); }), "LxNR version " + std::to_string(v) + " not supported");
    for (const uint32_t v : {3u, 4u, 5u}) EXPECT_EQ(readLxnr(lxnrBytes(v, {}, {}, {})).version, static_cast<int32_t>(v));
    const std::vector<uint8_t> empty = lxnrBytes(3, {}, {}, {});
    // Version 4, key count 4, tag 4, pool count 2, tag 4 and tag 4 make 22 bytes.
    EXPECT_EQ(empty.size(), 22u);
    EXPECT_EQ(readLxnr(empty), FaceStructure{});
    // 4096 keys are the most that is accepted. They are all the same key here, and repeats count
    // towards the limit.
    EXPECT_EQ(readLxnr(lxnrBytes(3, std::vector<uint32_t>(4096, 1), {}, std::vector<std::vector<uint16_t>>(4096))).keyOrder.size(), 4096u);
    // One key more is refused. No lists follow the keys in this resource, so the number of keys
    // has to be checked before the lists are read.
    EXPECT_EQ(test::errorText([&] { readLxnr(lxnrBytes(3, std::vector<uint32_t>(4097, 1), {}, {})); }), "LxNR: too many keys");
}

TEST(Lxnr, PairsOfPoolIndicesMakeTheOffsets) {
    // n = 5: two offsets, and the fifth index is read and dropped.
    const FaceStructure face = readLxnr(lxnrBytes(3, {3, 0x103, 3}, {{1, 2, 3}, {0.5f, 0.25f, 9}},
                                                  {{0, 1, 1, 1, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(face.keyOrder, (std::vector<uint32_t>{3, 0x103, 3})) << "a key listed twice stays twice";
    // In each pair the first index picks the offset and the second a vector whose x and y are the
    // texture coordinate. The pair 1, 0 gives the offset 0.5, 0.25, 9 at u = 1, v = 2. Key 3
    // occurs twice, and its third list replaces the first.
    EXPECT_EQ(face.entries.at(3), (std::vector<FaceVertexOffset>{{0.5f, 0.25f, 9, 1, 2}})) << "the later list";
    EXPECT_EQ(face.entries.at(0x103), (std::vector<FaceVertexOffset>{{0.5f, 0.25f, 9, 0.5f, 0.25f}}));
    const FaceStructure five = readLxnr(lxnrBytes(3, {3}, {{1, 2, 3}, {0.5f, 0.25f, 9}}, {{0, 1, 1, 1, 0}}));
    EXPECT_EQ(five.entries.at(3).size(), 2u);
    // The writer emits the final list under each listing.
    EXPECT_EQ(readLxnr(writeLxnr(face)).entries.at(3), face.entries.at(3));
}

TEST(Lxnr, DamagedResourcesNameWhatIsWrong) {
    // The pool has one vector, so 0 is the only valid index. Here the second index of the pair is
    // out of range, and below it is the first.
    EXPECT_EQ(test::errorText([&] { readLxnr(lxnrBytes(3, {3}, {{1, 2, 3}}, {{0, 1}})); }), "LxNR: index out of the pool")
        << "the texture coordinate's index too";
    EXPECT_EQ(test::errorText([&] { readLxnr(lxnrBytes(3, {3}, {{1, 2, 3}}, {{1, 0}})); }), "LxNR: index out of the pool");
    std::vector<uint8_t> cut = lxnrBytes(3, {3}, {{1, 2, 3}, {4, 5, 6}}, {{0, 1}});
    // The first 18 bytes run up to the pool, the first vector ends at 30 and the second's x at 34.
    // Six bytes leave just two for y, and the message gives the offset where that read began.
    cut.resize(4 + 4 + 4 + 4 + 2 + 12 + 6);  // into the second vector's y
    EXPECT_EQ(test::errorText([&] { readLxnr(cut); }), "read past end at offset 34");
    std::vector<uint8_t> noTag = lxnrBytes(3, {}, {}, {});
    // In an empty resource the first tag starts at 8, after version and key count. The second
    // follows at 14 after tag and pool count, and the third at 18. Fresh bytes are made each time
    // so that only one tag is wrong.
    noTag[8] = 'x';
    EXPECT_EQ(test::errorText([&] { readLxnr(noTag); }), "LxNR: no 'keye'");
    noTag = lxnrBytes(3, {}, {}, {});
    noTag[14] = 'x';
    EXPECT_EQ(test::errorText([&] { readLxnr(noTag); }), "LxNR: no 'mstr'");
    noTag = lxnrBytes(3, {}, {}, {});
    noTag[18] = 'x';
    EXPECT_EQ(test::errorText([&] { readLxnr(noTag); }), "LxNR: no 'data'");
}

TEST(Lxnr, WritingAndReadingBackKeepsEveryOffsetWithinTheTolerance) {
    FaceStructure face;
    std::vector<FaceVertexOffset> list;
    for (int i = 0; i < 300; ++i) {
        // The u values repeat every 17 vertices and v is constant, which gives 17 different
        // coordinates. The z steps of 0.000001 are smaller than the tolerance checked below.
        const float f = static_cast<float>(i);
        list.push_back({std::sin(f) * 0.01f, std::cos(f) * 0.02f, (i % 7) * 1e-6f, static_cast<float>(i % 17) / 17, 0.25f});
    }
    face.setKey(faceKey(8, 1, false), list);
    // The second key repeats the first 40 offsets of the first one, so it should add no vectors to
    // the pool.
    face.setKey(faceKey(8, 2, true), {list.begin(), list.begin() + 40});
    const std::vector<uint8_t> bytes = writeLxnr(face);
    const FaceStructure back = readLxnr(bytes);
    EXPECT_EQ(back.keyOrder, face.keyOrder);
    for (const uint32_t key : face.keyOrder) {
        ASSERT_EQ(back.entries.at(key).size(), face.entries.at(key).size());
        for (size_t i = 0; i < face.entries.at(key).size(); ++i) {
            const FaceVertexOffset &a = face.entries.at(key)[i], &b = back.entries.at(key)[i];
            for (const auto& [x, y] : {std::pair{a.dx, b.dx}, {a.dy, b.dy}, {a.dz, b.dz}, {a.u, b.u}, {a.v, b.v}})
                EXPECT_NEAR(x, y, 0.00001) << key << " " << i;
        }
    }
    // Texture coordinates and repeated offsets share the pool: 17 coordinates, and the
    // offsets of the second key are those of the first.
    ByteReader reader(bytes);
    // Skips the version, the key count, two keys of four bytes each and the tag, which leads to
    // the pool count at offset 20.
    reader.seek(4 + 4 + 8 + 4);
    EXPECT_LE(reader.readU16(), 300 + 17);
}

TEST(Lxnr, NumbersBeyondTheIntegersAreInternedSafely) {
    // NaN and numbers past the 32-bit range pass through the pool's hash without harm.
    FaceStructure face;
    // Converting NaN, an infinity or 1e30 to a 32-bit integer is undefined behaviour in C++, so a
    // hash built on rounded integers has to treat such values separately.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    face.setKey(3, {{nan, 1e30f, -inf, 0.5f, 0.5f}, {1e30f, 1e30f, 0, 0.5f, 0.5f}});
    const FaceStructure back = readLxnr(writeLxnr(face));
    const auto& list = back.entries.at(3);
    // NaN is not equal even to itself, so an ordinary comparison would fail here however well it
    // was kept.
    EXPECT_TRUE(std::isnan(list[0].dx));
    EXPECT_EQ(list[0].dy, 1e30f);
    EXPECT_EQ(list[0].dz, -inf);
    EXPECT_EQ(list[1].dx, 1e30f);
}

TEST(Lxnr, TooMuchToIndexIsRefused) {
    FaceStructure face;
    std::vector<FaceVertexOffset> list;
    // Each vertex takes two indices, and 66000 do not fit the 16-bit length of a list. The vectors
    // are all the same, so the size of the pool cannot be what fails.
    for (int i = 0; i < 33000; ++i) list.push_back({0, 0, 0, 0, 0});
    face.setKey(3, list);
    EXPECT_EQ(test::errorText([&] { writeLxnr(face); }), "LxNR: key with too many vertices");
    list.clear();
    // Offsets have whole numbers in x and coordinates have halves, so no vector is shared. 2 *
    // 32768 = 65536 is one more than the limit.
    for (int i = 0; i < 32768; ++i) list.push_back({static_cast<float>(i), 0, 0, static_cast<float>(i) + 0.5f, 0});
    face.setKey(3, list);
    EXPECT_EQ(test::errorText([&] { writeLxnr(face); }), "LxNR: more than 65535 distinct vectors");
}

std::vector<uint8_t> blendBytes(const FaceBlendData& data) { return test::faceBlendDataResource(data).bytes; }

TEST(FaceBlendData, ReadsPairsAndRangesAndTheLaterRangeWins) {
    // Four bytes satisfy the first 32-bit read, and the next one fails at offset 4. Twelve zero
    // bytes are the smallest input read here without error, and they give neither pairs nor
    // ranges.
    EXPECT_EQ(test::errorText([&] { parseFaceBlendData(std::vector<uint8_t>(4, 0)); }), "read past end at offset 4");
    const FaceBlendData none = parseFaceBlendData(std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(none.pairs.empty() && none.ranges.empty());
    FaceBlendData data;
    data.pairs = {{"Nose", "mouth", "jaw", "brow"}};
    // The first two ranges differ only in case and limits, so they compete for the same query. The
    // third has 0 as its second number and must stay apart from them.
    data.ranges = {{3, 1, "NOSE", "Mouth", -1, 1}, {3, 1, "nose", "mouth", -2, 2}, {3, 0, "nose", "mouth", -3, 3}};
    const FaceBlendData read = parseFaceBlendData(blendBytes(data));
    ASSERT_EQ(read.pairs.size(), 1u);
    EXPECT_EQ(read.pairs[0].below, "brow");
    EXPECT_EQ(read.rangeFor(3, 1, "nose", "MOUTH"), (std::pair{-2.0f, 2.0f}));
    // Only the lowest bit of the second argument is compared: 0x101 & 1 is 1, which finds the same
    // range as 1 does.
    EXPECT_EQ(read.rangeFor(3, 0x101, "nose", "mouth"), (std::pair{-2.0f, 2.0f})) << "the gender bit's lowest bit";
    EXPECT_EQ(read.rangeFor(3, 0, "nose", "mouth"), (std::pair{-3.0f, 3.0f}));
    // No range is listed for 4, so the answer is a span wide enough to act as no limit for
    // ordinary values.
    EXPECT_EQ(read.rangeFor(4, 1, "nose", "mouth"), (std::pair{-9999.0f, 9999.0f}));
    // A string longer than what is left fails at its first text byte.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 'a'};
    // The length 200 is read at offset 8 and the text begins at 12. The error names that start,
    // although one byte of text is present.
    EXPECT_EQ(test::errorText([&] { parseFaceBlendData(bytes); }), "read past end at offset 12");
}

}  // namespace
}  // namespace qvt::morv
