// Fitting a face to its sources, the face data of every stage, and a child's face blended
// from its parents', on a face of nine vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "res/warn_once.h"
#include "scene/face_assembly.h"
#include "scene/face_inheritance.h"
#include "scene/geometry.h"
#include "scene/rcol.h"
#include "tests/support/error_text.h"
#include "tests/support/face_fixtures.h"

namespace qvt::morv {
namespace {

// Checks fitting, stage data and inheritance against heights worked out by hand. The sources are
// small grid meshes that differ mainly in z, so the z displacement of a vertex tells which source
// acted on it and how strongly. The tests pass their sources through the game's builder and read
// back displacements, notes, stderr text or the written geometry. Vertex numbers tie it together:
// uvOf gives vertex k the same texture coordinate in each mesh, and the masks put their weight on
// vertices 0 to 3.
constexpr uint32_t kNeutrals = 0x6C93B566, kArchetypes = 0x8C93E35C, kModifiers = 0x0C93E3DE, kMasks = 0x8C93BF6C;

// Vertex 4 gets (0.5, 0.5) and vertex 8 gets (0.75, 0.75). Quarters are exact in a float, so
// coordinates made here can be matched by equality.
simd_float2 uvOf(size_t k) { return {0.25f + 0.25f * static_cast<float>(k % 3), 0.25f + 0.25f * static_cast<float>(k / 3)}; }

// A 3 × 3 grid of unit squares, eight triangles; `shift` moves every vertex, `weights` are
// the mask weights; extra vertices (x, y, uv of vertex k) join without triangles.
MeshData grid(simd_float3 shift = {}, std::vector<float> weights = {}, float xScale = 1,
              std::vector<std::pair<simd_float3, size_t>> extra = {}) {
    MeshData mesh;
    mesh.name = "face";
    for (size_t k = 0; k < 9; ++k) {
        mesh.positions.push_back({static_cast<float>(k % 3) * xScale + shift.x, static_cast<float>(k / 3) + shift.y, shift.z});
        // The length of 2 is deliberate input: a fitted face must come out with unit normals,
        // which would prove nothing had they been unit length already.
        mesh.normals.push_back({0, 0, 2});
        mesh.uvs.push_back(uvOf(k));
    }
    for (const auto& [p, k] : extra) {
        mesh.positions.push_back(p);
        mesh.normals.push_back({0, 0, 2});
        mesh.uvs.push_back(uvOf(k));
    }
    // A short list is padded with zeros, so {1} puts weight on vertex 0 alone and an empty list
    // gives a mask without weight. This has to follow the extra vertices, because each position
    // needs a colour.
    weights.resize(mesh.positions.size(), 0.0f);
    // The weight travels in the fourth colour byte and is rounded: 0.5 * 255 = 127.5 becomes 128,
    // which reads back as about 0.502. Tests that use a half weight therefore compare with a
    // tolerance.
    for (const float w : weights) mesh.colors.push_back({0, 0, 0, static_cast<uint8_t>(std::lround(w * 255))});
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            const uint32_t a = y * 3 + x;
            // Each square is split along its diagonal from a to a + 4, giving 4 * 2 * 3 = 24
            // indices in total.
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
        }
    return mesh;
}

// The sources are chosen so that each test can single one out by name or family. Passing no blend
// data leaves that resource out entirely, which the inheritance tests use as a case of its own.
std::vector<test::PackageResource> faceResources(const morv::FaceBlendData* blend = nullptr) {
    std::vector<test::PackageResource> out;
    uint32_t instance = 1;
    // Adds one face part with its mesh and, on request, a low-detail mesh. The counter is shared
    // through the reference capture, so each part gets its own instance number.
    const auto add = [&](uint32_t list, std::vector<std::pair<std::string, std::string>> fields, const std::string& stem,
                         const MeshData& mesh, bool low = false) {
        for (test::PackageResource& r : test::faceMeshResources(stem, stem + "_dvlocator_gmdc", mesh)) out.push_back(std::move(r));
        if (low) {
            MeshData coarse = mesh;
            // The small lift makes the low-detail mesh differ from the full one while the vertex
            // order and texture coordinates stay the same.
            for (simd_float3& p : coarse.positions) p.z += 0.001f;
            for (test::PackageResource& r : test::faceMeshResources(stem + "low", stem + "LOD15_dvlocator_gmdc", coarse))
                out.push_back(std::move(r));
        }
        for (test::PackageResource& r : test::facePartResources(list, instance++, std::move(fields), stem)) out.push_back(std::move(r));
    };
    add(kNeutrals, {{"name", "nf"}, {"age", "8"}, {"gender", "1"}}, "nf", grid(), true);
    // This face is twice as wide but keeps the texture coordinates, so offsets carried over from
    // the other gender have to be matched by coordinate and not by position.
    add(kNeutrals, {{"name", "nm"}, {"age", "8"}, {"gender", "2"}}, "nm", grid({}, {}, 2), true);
    // The elder's face has a seam: vertices 9 and 10 share vertex 4's texture coordinate.
    add(kNeutrals, {{"name", "ef"}, {"age", "16"}, {"gender", "1"}}, "ef",
        grid({}, {}, 1, {{{1, 1, 0.01f}, 4}, {{1, 1, 0.02f}, 4}}));
    // Ages and genders are bit sets here: 127 includes 4, 8 and 16, and 3 includes both 1 and 2,
    // so these parts fit each neutral face above.
    const std::vector<std::pair<std::string, std::string>> all = {{"age", "127"}, {"gender", "3"}};
    const auto with = [&](std::vector<std::pair<std::string, std::string>> fields) {
        fields.insert(fields.end(), all.begin(), all.end());
        return fields;
    };
    add(kArchetypes, with({{"name", "arch"}, {"family", "a1"}}), "arch", grid({0, 0, 0.2f}), true);
    add(kArchetypes, with({{"name", "reg"}, {"family", "r1"}}), "reg", grid({0, 0, 1}));
    // Weight 1 on vertex 0 marks the seam to the neck. The archetype tests expect that vertex to
    // stay at height 0.
    add(kMasks, with({{"name", "hairneck"}}), "seam", grid({}, {1}), true);
    add(kMasks, with({{"name", "nose"}}), "nose", grid({}, {0, 1, 0.5f}));
    add(kMasks, with({{"name", "brow"}}), "brow", grid({}, {1}));
    add(kMasks, with({{"name", "jaw"}}), "jaw", grid({}, {0, 0, 0, 1}));
    add(kModifiers, with({{"name", "mod"}, {"family", "m1"}}), "mod", grid({0, 0, 1}));
    add(kModifiers, with({{"name", "mod2"}, {"family", "m2"}, {"negativescale", "2"}}), "mod2", grid({0, 0, 1}));
    add(kModifiers, with({{"name", "mod4"}, {"family", "m4"}, {"positivescale", "inf"}}), "mod4", grid({0, 0, 1}));
    // The part names a mesh that is never added, so looking it up succeeds and loading its mesh
    // fails.
    for (test::PackageResource& r : test::facePartResources(kModifiers, instance++, with({{"name", "broken"}, {"family", "m3"}}), "absent"))
        out.push_back(std::move(r));
    if (blend) out.push_back(test::faceBlendDataResource(*blend));
    return out;
}

std::vector<float> heights(const FittedFace& face) {
    std::vector<float> out;
    for (const simd_float3& d : face.displacements) out.push_back(d.z);
    return out;
}

// The positions and normals written into the fitted GMDC.
GeometryDataContainer fittedGeometry(const FittedFace& face) {
    // Reads the bytes back through the parser, so a test sees what was really written and not just
    // the displacements kept in the struct.
    const Rcol rcol = parseRcol(face.gmdcBytes);
    return parseGeometryDataContainer(rcol.findBlock("cGeometryDataContainer")->body);
}

class FaceFitting : public ::testing::Test {
protected:
    // Some problems are reported once and then kept silent. Without the reset, a report made by an
    // earlier test in the same process would be missing from the stderr text a later test expects.
    void SetUp() override { resetReportOnceForTesting(); }
    test::FaceGame game{faceResources()};
};

TEST_F(FaceFitting, WithoutSourcesTheFaceStaysNeutralAndItsNormalsAreRenormalized) {
    const FittedFace face = buildFaceMesh(game.builder, {}, 8, 1, false);
    EXPECT_EQ(face.name, "nf");
    EXPECT_EQ(face.vertexCount, 9);
    EXPECT_EQ(face.movedCount, 0);
    EXPECT_EQ(face.fixedCount, 0);
    EXPECT_EQ(face.offsets.size(), 24u) << "three a triangle";
    EXPECT_EQ(heights(face), std::vector<float>(9, 0.0f));
    const GeometryDataContainer g = fittedGeometry(face);
    const LinkElements e = linkElements(g, g.links[0]);
    // The loaded neutral mesh is wrapped in a FittedFace only to reuse the parsing helper. Equal
    // position data shows that fitting without sources leaves the coordinates exactly as they
    // were.
    EXPECT_EQ(g.elements[static_cast<size_t>(e.positions)].data, fittedGeometry(FittedFace{.gmdcBytes = game.builder.loadFaceMesh("nf_dvlocator_gmdc")->resourceBytes}).elements[0].data);
    const std::vector<float>& normals = g.elements[static_cast<size_t>(e.normals)].data;
    for (size_t i = 0; i < normals.size(); i += 3) EXPECT_EQ((std::array{normals[i], normals[i + 1], normals[i + 2]}), (std::array{0.0f, 0.0f, 1.0f}));
    // Age 4 has no neutral face among the resources, and without one there is nothing to fit, so
    // the call throws instead of adding a note.
    EXPECT_EQ(test::errorText([&] { buildFaceMesh(game.builder, {}, 4, 1, false); }), "no neutral face for teen");
}

TEST_F(FaceFitting, AnArchetypeHeadLeavesTheSeamWhereItIsYetFixed) {
    Character::Face face;
    face.archetype = "a1";
    const FittedFace fitted = buildFaceMesh(game.builder, face, 8, 1, false);
    EXPECT_EQ(heights(fitted), (std::vector<float>{0, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(fitted.fixedCount, 9) << "the seam vertex counts as reached, so nothing moves it";
    EXPECT_EQ(fitted.movedCount, 8);
    const GeometryDataContainer g = fittedGeometry(fitted);
    // Positions are stored as flat triples, so 3 * 4 + 2 is the z of vertex 4.
    EXPECT_FLOAT_EQ(g.elements[static_cast<size_t>(linkElements(g, g.links[0]).positions)].data[3 * 4 + 2], 0.2f);
    // An unknown archetype is not an error: the face is still built and the problem is added to
    // its notes.
    face.archetype = "none";
    EXPECT_EQ(buildFaceMesh(game.builder, face, 8, 1, false).notes, std::vector<std::string>{"archetype none has no adult head"});
}

TEST_F(FaceFitting, ARegionArchetypeTakesOverByItsMaskWeight) {
    Character::Face face;
    face.archetype = "a1";
    // The key is a list separated by semicolons. Empty pieces are dropped without a note, while a
    // name that has no mask is noted and the rest of the list still applies.
    face.regionArchetypes[";nose;;missing"] = "r1";
    face.regionArchetypes["nose"] = "gone";
    const FittedFace fitted = buildFaceMesh(game.builder, face, 8, 1, false);
    const std::vector<float> z = heights(fitted);
    EXPECT_FLOAT_EQ(z[1], 1.0f) << "weight 1 replaces";
    // The archetype's 0.2 moves towards the region's 1 by the weight: 0.2 + 0.502 * 0.8 is about
    // 0.602.
    EXPECT_NEAR(z[2], 0.6f, 0.005) << "weight 0.5 (128 / 255) averages 0.2 and 1";
    EXPECT_FLOAT_EQ(z[3], 0.2f);
    EXPECT_EQ(fitted.notes, (std::vector<std::string>{"no region mask missing", "region archetype gone has no adult head"}));
}

TEST_F(FaceFitting, ModifiersActByTheirClampedAndScaledWeights) {
    const struct {
        std::map<std::string, float> modifiers;
        float z;
        std::vector<std::string> notes;
    } cases[] = {{{{"m1", 3}}, 1.5f, {}},
                 {{{"m2", -0.2f}}, -0.4f, {}},
                 {{{"m1", 3}, {"m2", -0.2f}}, 1.1f, {}},
                 {{{"m1", 0}}, 0, {}},
                 {{{"m9", 1}}, 0, {"no modifier m9"}},
                 {{{"m3", 1}}, 0, {"broken: mesh not found"}}};
    for (const auto& c : cases) {
        Character::Face face;
        face.modifiers = c.modifiers;
        const FittedFace fitted = buildFaceMesh(game.builder, face, 8, 1, false);
        // The loop includes vertex 0, so unlike an archetype head a modifier also moves the seam
        // vertex.
        for (const float z : heights(fitted)) EXPECT_NEAR(z, c.z, 1e-6) << testing::PrintToString(c.modifiers);
        EXPECT_EQ(fitted.notes, c.notes);
    }
}

TEST_F(FaceFitting, AWeightOrFactorThatIsNotANumberIsSkippedAndReported) {
    Character::Face face;
    // One bad weight, one good modifier and one infinite factor: the good one must still give
    // -0.4, because a single NaN or infinity in the sum would spoil each height.
    face.modifiers = {{"m1", std::numeric_limits<float>::quiet_NaN()}, {"m2", -0.2f}, {"m4", 1}};
    ::testing::internal::CaptureStderr();
    const FittedFace fitted = buildFaceMesh(game.builder, face, 8, 1, false);
    // The second build hits the same two problems again. The expected text holds each line once,
    // which proves that repeats are suppressed.
    buildFaceMesh(game.builder, face, 8, 1, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: face structure (modifier m1): modifier m1: weight is not a finite number; skipped\n"
              "quolvet: face structure (modifier m4): modifier m4: factor is not a finite number; skipped\n");
    for (const float z : heights(fitted)) EXPECT_NEAR(z, -0.4f, 1e-6);
}

TEST_F(FaceFitting, FaceDataIsMatchedByTextureCoordinateAndTheRestFollowsTheNearest) {
    auto data = std::make_shared<FaceStructure>();
    const simd_float2 centre = uvOf(4), corner = uvOf(8);
    // Each entry is an offset followed by its texture coordinate. Two entries share the centre on
    // purpose, one fewer than the three vertices that lie there.
    data->setKey(faceKey(16, 1, false), {{0, 0, 1, centre.x, centre.y}, {0, 0, 2, centre.x, centre.y}, {0, 0, 3, corner.x, corner.y}});
    Character::Face face;
    face.faceStructure = data;
    const FittedFace fitted = buildFaceMesh(game.builder, face, 16, 1, false);
    const std::vector<float> z = heights(fitted);
    // Vertices 4, 9 and 10 share a coordinate: the entries in turn, then the first again.
    EXPECT_EQ(z[4], 1);
    EXPECT_EQ(z[9], 2);
    EXPECT_EQ(z[10], 1);
    EXPECT_EQ(z[8], 3);
    // Vertex 5 at (2, 1) is one unit from both vertex 4 and vertex 8. The tie goes to the lower
    // index, so it takes height 1 and not 3.
    EXPECT_EQ(z[5], 1) << "as near to 4 as to 8: the first";
    EXPECT_EQ(z[0], 1);
    // Vertices 4, 8, 9 and 10 found an entry by coordinate. The others only follow a neighbour and
    // do not count as fixed.
    EXPECT_EQ(fitted.fixedCount, 4);
    EXPECT_EQ(buildFaceMesh(game.builder, face, 8, 1, false).notes, std::vector<std::string>{"the face structure has no adult face"});
}

TEST_F(FaceFitting, TheFaceDataOfEveryStageGenderAndDetail) {
    Character::Face face;
    face.archetype = "a1";
    ::testing::internal::CaptureStderr();
    const FaceStructure data = buildFaceStructure(game.builder, face, 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The order is part of the expectation: the own gender's stages come first, full detail before
    // low, then the other gender. The elder has no low-detail key because its neutral face was
    // added without that mesh, and no elder of gender 2 exists.
    EXPECT_EQ(data.keyOrder, (std::vector<uint32_t>{faceKey(8, 1, false), faceKey(8, 1, true), faceKey(16, 1, false),
                                                    faceKey(8, 2, false), faceKey(8, 2, true)}));
    EXPECT_NE(errors.find("quolvet: face structure (16:1): neutral face ef: mesh not found"), std::string::npos) << errors;
    // The other gender carries the own gender's offsets over by texture coordinate.
    const auto& female = data.entries.at(faceKey(8, 1, false));
    const auto& male = data.entries.at(faceKey(8, 2, false));
    ASSERT_EQ(male.size(), female.size());
    // Compared index by index, which works because both faces list their vertices in the same
    // order.
    for (size_t i = 0; i < male.size(); ++i) EXPECT_EQ(male[i].dz, female[i].dz);

    // Face data without the stage's full-detail list gives the stage nothing, low detail or not.
    auto lowOnly = std::make_shared<FaceStructure>();
    lowOnly->setKey(faceKey(8, 1, true), female);
    EXPECT_TRUE(buildFaceStructure(game.builder, {.faceStructure = lowOnly}, 1).keyOrder.empty());
    // An archetype without a head for the stage skips it.
    EXPECT_TRUE(buildFaceStructure(game.builder, {.archetype = "none"}, 1).keyOrder.empty());
}

TEST_F(FaceFitting, AnotherMeshMovesWithTheNearestFaceVertex) {
    Character::Face face;
    face.archetype = "a1";
    const FittedFace fitted = buildFaceMesh(game.builder, face, 8, 1, false);
    MeshData glasses;
    // The first point is nearest to vertex 0, which stays put, and the second to vertex 8 at (2,
    // 2), which rises by 0.2 and takes the point from 0.5 to 0.7.
    glasses.positions = {{0.1f, 0, 0.5f}, {1.9f, 2.1f, 0.5f}};
    glasses.indices = {};
    const std::vector<uint8_t> gmdc = test::gmdcResource("glasses_gmdc", test::geometryOf("glasses_gmdc", {glasses})).bytes;
    const std::vector<uint8_t> moved = fitMeshToFace(gmdc, fitted);
    const GeometryDataContainer g = parseGeometryDataContainer(parseRcol(moved).findBlock("cGeometryDataContainer")->body);
    EXPECT_EQ(g.elements[0].data, (std::vector<float>{0.1f, 0, 0.5f, 1.9f, 2.1f, 0.7f})) << "the seam vertex did not move";
    // A face without vertices offers nothing to follow, so the bytes come back unchanged.
    EXPECT_EQ(fitMeshToFace(gmdc, FittedFace{}), gmdc);
}

TEST(NearestPoint, AnswersAsAScanInIndexOrderDoes) {
    // Points on a coarse lattice, so that many queries tie, some repeated, some not finite.
    std::mt19937 engine(5);
    std::vector<simd_float3> points;
    // There are just 9 * 5 * 3 = 135 lattice places for 700 points, so repeated points are
    // certain. Braced initialisers are evaluated left to right, which keeps the drawn coordinates
    // the same from run to run.
    for (int i = 0; i < 700; ++i)
        points.push_back({static_cast<float>(engine() % 9), static_cast<float>(engine() % 5) * 0.5f, static_cast<float>(engine() % 3)});
    std::vector<int32_t> some;
    for (int32_t i = 0; i < 700; i += 3) some.push_back(i);
    const NearestPoint nearest(points, some);
    for (int q = 0; q < 400; ++q) {
        // Queries reach beyond the lattice on each side and often fall halfway between points. All
        // values are small multiples of 1/8, so the squared distances are exact and ties are real.
        const simd_float3 p{static_cast<float>(engine() % 23) * 0.5f - 1, static_cast<float>(engine() % 9) * 0.375f - 0.5f,
                            static_cast<float>(engine() % 7) * 0.5f - 0.5f};
        int32_t best = -1;
        float bestDistance = 0;
        for (const int32_t i : some) {
            const simd_float3 d{points[i].x - p.x, points[i].y - p.y, points[i].z - p.z};
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            // The strict comparison keeps the lowest index on a tie, and the search structure has
            // to give the same answer.
            if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
        }
        ASSERT_EQ(nearest.nearest(p), best) << p.x << " " << p.y << " " << p.z;
    }
    // Comparisons with NaN are false, so the scan would never replace its first candidate. An
    // empty selection has no candidate and answers -1.
    EXPECT_EQ(nearest.nearest({std::numeric_limits<float>::quiet_NaN(), 0, 0}), some.front());
    EXPECT_EQ(NearestPoint(points, {}).nearest({0, 0, 0}), -1);
}

class FaceInheritance : public ::testing::Test {
protected:
    // Offsets exist for vertices 0 to 3 only, which is as far as the mask weights reach. With one
    // height throughout, a blended value shows directly which parent it came from.
    static FaceStructure parent(float dz, bool withLow) {
        FaceStructure face;
        std::vector<FaceVertexOffset> list;
        for (size_t k = 0; k < 4; ++k) list.push_back({0, 0, dz, uvOf(k).x, uvOf(k).y});
        face.setKey(faceKey(8, 1, false), list);
        if (withLow) face.setKey(faceKey(8, 1, true), list);
        return face;
    }
    // Weights are bytes: 0.5 is 128 / 255.
    static void expectHeights(const FaceStructure& face, const std::vector<float>& wanted) {
        const std::vector<float> z = heights(face);
        ASSERT_EQ(z.size(), wanted.size());
        for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], wanted[i], 0.005) << i;
    }
    static std::vector<float> heights(const FaceStructure& face) {
        std::vector<float> out;
        for (const FaceVertexOffset& o : face.entries.at(faceKey(8, 1, false))) out.push_back(o.dz);
        return out;
    }
};

TEST_F(FaceInheritance, RegionsComeFromTheirParentThroughTheirMasks) {
    FaceBlendData blend;
    blend.pairs = {{"nose", "brow", "jaw", "jaw"}, {"nose", "missing", "jaw", "jaw"}};
    test::FaceGame game(faceResources(&blend));
    const FaceStructure a = parent(1, true), b = parent(2, false);
    // Choice 0 means the first parent and 1 the second. The capital letter in the name checks that
    // regions are matched without regard to case.
    const FaceStructure child = blendFaceStructures(game.builder, a, b, {{"Nose", 1}});
    EXPECT_EQ(child.keyOrder, std::vector<uint32_t>{faceKey(8, 1, false)}) << "the low detail only the first parent has";
    // Brow (weight 1 on 0) from the first parent by default; nose (1 on 1, 0.5 on 2) from the
    // second; vertex 3 lies outside every applied mask and keeps the neutral face.
    expectHeights(child, {1, 2, 1, 0});
    EXPECT_EQ(child.entries.at(faceKey(8, 1, false))[2].u, uvOf(2).x);
    // The later of two choices decides.
    expectHeights(blendFaceStructures(game.builder, a, b, {{"nose", 1}, {"nose", 0}}), {1, 1, 0.5f, 0});
    // Without blend data nothing is applied at all.
    test::FaceGame bare(faceResources());
    // The child still gets its list of four entries, but each height is 0.
    expectHeights(blendFaceStructures(bare.builder, a, b, {}), {0, 0, 0, 0});
}

TEST_F(FaceInheritance, AHeightDifferenceOutsideItsRangeMovesTheCorrectionRegion) {
    FaceBlendData blend;
    blend.pairs = {{"nose", "brow", "jaw", "brow"}};
    // The difference is nose minus brow, 2 - 1 = 1. It exceeds the upper limit of 0.5 by 0.5, and
    // that excess is what vertex 3 receives through the jaw mask.
    blend.ranges = {{3, 0, "NOSE", "brow", -0.5f, 0.5f}};
    test::FaceGame game(faceResources(&blend));
    // Nose 2, brow 1: 1 above the range's top; the jaw (vertex 3) rises by the excess.
    expectHeights(blendFaceStructures(game.builder, parent(1, false), parent(2, false), {{"nose", 1}}), {1, 2, 1, 0.5f});
}

}  // namespace
}  // namespace qvt::morv
