/*
 * Checks how geometry gets from bytes to meshes and back. Meshes built by hand go through
 * test::geometryOf into a container, are written as a block, parsed again and turned by
 * meshesFromGmdc into one mesh for each group. linkElements picks the element that serves each
 * channel of a link, and dataOffset ties a parsed element to its place in the block. The remaining
 * checks feed in bodies and containers that break the format and compare the FormatError text word
 * for word.
 */
#include "scene/geometry.h"

#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "scene/rcol.h"
#include "tests/support/error_text.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// A unit square as two triangles, with every vertex channel but the integer one filled in full, so
// that a channel lost or mixed up on the way shows when whole meshes are compared.
MeshData quad() {
    MeshData mesh;
    mesh.name = "body";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.uvs2 = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.25f}, {0.5f, 0.25f}};
    mesh.colors = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 255}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST(GeometryElement, ComponentCountByFormat) {
    // Format 4 packs four bytes into a single float, so it counts one component, not four.
    const struct {
        uint32_t format;
        uint32_t components;
    } known[] = {{0, 1}, {1, 2}, {2, 3}, {4, 1}};
    for (const auto& c : known) EXPECT_EQ((GeometryElement{0, c.format, {}, 0}.componentCount()), c.components) << c.format;
    for (const uint32_t format : {3u, 5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(test::errorText<FormatError>([&] { GeometryElement{0, format, {}, 0}.componentCount(); }),
                  "cGeometryDataContainer: unknown block format " + std::to_string(format));
    }

    const GeometryElement uv{element::uvs, 1, {1, 2, 3, 4, 5}, 0};  // two items and a loose float
    EXPECT_EQ(uv.itemCount(), 2u);
    // Item 1, component 1 is float 1 * 2 + 1 = 3 of the data, which holds 4.
    EXPECT_EQ(uv.value(1, 1), 4);
    // Float 4 is there, but the range is checked in whole items, so item 2 is refused.
    EXPECT_EQ(test::errorText<FormatError>([&] { uv.value(2, 0); }), "cGeometryDataContainer: value (2, 0) outside 2 items of 2");
    EXPECT_EQ(test::errorText<FormatError>([&] { uv.value(0, 2); }), "cGeometryDataContainer: value (0, 2) outside 2 items of 2");
}

TEST(GeometryDataContainer, RoundTripsAndMakesTheMeshesBack) {
    GeometryDataContainer g = test::geometryOf("chair_gmdc", {quad()});
    // Alias lists go with the link's slots by position, so the 7 belongs to slot 2.
    g.links[0].aliases = {{}, {}, {7}};
    g.groups.push_back({3, 0, "strip", {0, 1, 2}});
    const GeometryDataContainer read = parseGeometryDataContainer(writeGeometryDataContainerBlock(g));
    ASSERT_EQ(read.elements.size(), g.elements.size());
    // The parser sets the offset from where the data lay. The hand-built container takes it over
    // so that the comparison covers everything else.
    for (size_t i = 0; i < g.elements.size(); ++i) g.elements[i].dataOffset = read.elements[i].dataOffset;
    EXPECT_EQ(read, g);

    // The aliased slot holds the texture coordinates, so the mesh has none.
    g.links[0].aliases.clear();
    const std::vector<MeshData> meshes = meshesFromGmdc(g);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0], quad());
    EXPECT_EQ(meshes[1].name, "strip");
    // Both groups draw over link 0, so the second mesh gets the same vertices as the first.
    EXPECT_EQ(meshes[1].positions, quad().positions);
    EXPECT_TRUE(meshes[1].indices.empty());  // not a triangle list
}

// A vertex moved by writing 12 bytes where its element's data lies in the resource shows
// in a new parse.
TEST(GeometryDataContainer, DataOffsetsLocateEachItemInTheBody) {
    const std::vector<uint8_t> body = writeGeometryDataContainerBlock(test::geometryOf("g", {quad()}));
    std::vector<uint8_t> resource = test::rcolBytes({}, {{"cGeometryDataContainer", kGeometryDataContainerTypeId, body}});
    const Rcol rcol = parseRcol(resource);
    // A block's body is a view into the resource, so the distance between the two pointers is the
    // block's offset.
    const size_t blockOffset = static_cast<size_t>(rcol.blocks[0].body.data() - resource.data());
    const GeometryDataContainer g = parseGeometryDataContainer(rcol.blocks[0].body);
    const LinkElements roles = linkElements(g, g.links[0]);
    // A missing channel is -1, which the cast below would turn into a huge index.
    ASSERT_GE(roles.positions, 0);
    ASSERT_GE(roles.normals, 0);

    std::vector<uint8_t> moved;
    for (const float f : {7.0f, 8.0f, 9.0f}) appendF32(moved, f);
    // Three floats of 4 bytes make 12 for a vertex, so this is vertex 2, 24 bytes into the
    // positions.
    const size_t at = blockOffset + g.elements[static_cast<size_t>(roles.positions)].dataOffset + 12 * 2;
    std::copy(moved.begin(), moved.end(), resource.begin() + static_cast<ptrdiff_t>(at));

    // g was read before the bytes changed, so the resource has to be parsed anew.
    const MeshData mesh = meshesFromGmdc(parseGeometryDataContainer(parseRcol(resource).blocks[0].body))[0];
    std::vector<simd_float3> expected = quad().positions;
    expected[2] = {7, 8, 9};
    EXPECT_EQ(mesh.positions, expected);
    EXPECT_EQ(mesh.normals, quad().normals);
}

TEST(GeometryDataContainer, ReaderRefusesMalformedBodies) {
    GeometryDataContainer badLink = test::geometryOf("g", {quad()});
    // The quad makes five elements, 0 to 4. The writer passes the 9 on as it is, and the reader
    // refuses it.
    badLink.links[0].elements.push_back(9);
    std::vector<uint8_t> trailing = writeGeometryDataContainerBlock(test::geometryOf("g", {quad()}));
    trailing.push_back(0);
    // Put together by hand, because a GeometryElement has no float count that could be set apart
    // from its data.
    std::vector<uint8_t> manyFloats;
    appendU32(manyFloats, 1);
    writeVarString(manyFloats, "cSGResource");
    appendU32(manyFloats, 0);
    appendU32(manyFloats, 0);
    writeVarString(manyFloats, "g");
    appendU32(manyFloats, 1);
    appendU32(manyFloats, element::positions);
    appendU32(manyFloats, 2);
    appendU32(manyFloats, 3);  // three floats announced, two there
    appendF32(manyFloats, 0);
    appendF32(manyFloats, 0);

    const struct {
        const char* name;
        std::vector<uint8_t> body;
        std::string error;
    } cases[] = {
        {"a link naming a missing element", writeGeometryDataContainerBlock(badLink), "cGeometryDataContainer: link 0 names element 9 of 5"},
        {"trailing bytes", trailing, "cGeometryDataContainer: 1 trailing bytes"},
        {"floats past the data", manyFloats, "cGeometryDataContainer: float count 3 past the data"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { parseGeometryDataContainer(c.body); }), c.error) << c.name;
}

// A channel shorter than the positions keeps its own length and is not padded. Of the triangles
// (0, 1, 2), (2, 3, 4) and (3, 2, 1) the second names vertex 4 where 0 to 3 exist and is left out
// whole; the others keep their order. A wrong face count or link throws instead.
TEST(MeshesFromGmdc, FaultyGroupsAndShortChannels) {
    MeshData shortLists = quad();
    shortLists.uvs.resize(2);
    shortLists.colors.resize(1);
    shortLists.normals.clear();
    shortLists.indices = {0, 1, 2, 2, 3, 4, 3, 2, 1};  // the middle triangle reaches past the vertices
    const MeshData mesh = meshesFromGmdc(test::geometryOf("g", {shortLists}))[0];
    EXPECT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.uvs, (std::vector<simd_float2>{{0, 0}, {1, 0}}));
    EXPECT_EQ(mesh.colors, (std::vector<std::array<uint8_t, 4>>{{1, 2, 3, 4}}));
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));

    GeometryDataContainer notTriples = test::geometryOf("g", {quad()});
    // The quad's six indices become seven.
    notTriples.groups[0].faces.push_back(0);
    GeometryDataContainer missingLink = test::geometryOf("g", {quad()});
    missingLink.groups[0].link = 1;
    EXPECT_EQ(test::errorText<FormatError>([&] { meshesFromGmdc(notTriples); }),
              "cGeometryDataContainer: group 0 has 7 face indices, not a multiple of 3");
    EXPECT_EQ(test::errorText<FormatError>([&] { meshesFromGmdc(missingLink); }),
              "cGeometryDataContainer: group 0 draws over link 1 of 1");
}

// The integer channel holds each vertex's four packed bone slots, as many as there are.
TEST(MeshesFromGmdc, BoneSlotsFillTheIntegerChannel) {
    GeometryDataContainer g = test::geometryOf("g", {quad()});
    // The index is taken before the element is appended, so it names the one added next.
    g.links[0].elements.push_back(static_cast<uint32_t>(g.elements.size()));
    g.elements.push_back({element::boneSlots, 4, {packBytes({1, 2, 255, 255}), packBytes({3, 255, 255, 255})}, 0});
    const MeshData mesh = meshesFromGmdc(g)[0];
    // The first byte is the lowest: 1, 2, 255, 255 reads as 0xFFFF0201. Only two of the four
    // vertices have slots, so two integers come back.
    EXPECT_EQ(mesh.ints, (std::vector<int32_t>{static_cast<int32_t>(0xFFFF0201), static_cast<int32_t>(0xFFFFFF03)}));
}

TEST(LinkElements, TakeTheFirstCountingSlotOfEachChannel) {
    // Slots: positions without items, positions (aliased), positions, uvs of format 2,
    // uvs, bone slots.
    GeometryDataContainer g;
    g.elements = {
        {element::positions, 2, {}, 0},        {element::positions, 2, {1, 1, 1}, 0}, {element::positions, 2, {2, 2, 2}, 0},
        {element::uvs, 2, {0, 0, 0}, 0},       {element::uvs, 1, {0.5f, 0.5f}, 0},    {element::boneSlots, 4, {0}, 0},
        {0x12345678, 7, {1, 2, 3, 4, 5}, 0},
    };
    // Element 6 comes first in the link, so slot and element numbers differ: slot 2 holds element
    // 1, and its alias rules it out. Slots past the end of the alias list count as having none.
    g.links = {{{6, 0, 1, 2, 3, 4, 5}, {{}, {}, {3}}}};
    // The results are element indices, not slots, and -1 for a channel without one. The uvs pass
    // over element 3 because its items have three components.
    const LinkElements roles = linkElements(g, g.links[0]);
    EXPECT_EQ(roles.positions, 2);
    EXPECT_EQ(roles.uvs, 4);
    EXPECT_EQ(roles.boneSlots, 5);
    EXPECT_EQ(roles.normals, -1);
    EXPECT_EQ(roles.boneWeights, -1);
}

}  // namespace
}  // namespace qvt
