/*
 * Checks the readers and writers of the blocks a model is made of: shapes, resource nodes, light
 * references, lights and, inside an Rcol, geometry. Each value is written and parsed back, and
 * then its bytes are lengthened, cut or given a wrong header to see the exact FormatError. The
 * last check puts all the block kinds into one resource and has parseRcol split it again.
 */
#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "scene/geometry.h"
#include "scene/lights.h"
#include "scene/rcol.h"
#include "scene/resource_node.h"
#include "scene/sg_resource.h"
#include "scene/shape.h"
#include "tests/support/error_text.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// One item goes by name and the other, with an empty name, by its link number 3. The empty
// material of "legs" has to survive the round trip too.
const Shape kShape{2, 5, 1, "chair_shpe", {{0, "chair_gmnd", 0}, {1, "", 3}}, {{"seat", "chair_wood"}, {"legs", ""}}};

TEST(Shape, RoundTripsInItsLayoutAndRefusesTrailingBytes) {
    const std::vector<uint8_t> body = writeShapeBlock(kShape);
    EXPECT_EQ(parseShapeBlock(body), kShape);

    // The layout spelled out by hand. A round trip alone would still pass if writer and reader
    // shared the same mistake.
    std::vector<uint8_t> expected;
    appendU32(expected, 2);
    // The leading 2 stands before the header, which carries the 5, the 1 and the name.
    writeSgResourceHeader(expected, {5, 1, "chair_shpe"});
    appendU32(expected, 2);
    appendU32(expected, 0);
    writeVarString(expected, "chair_gmnd");
    appendU32(expected, 0);
    appendU32(expected, 1);
    writeVarString(expected, "");
    appendU32(expected, 3);
    appendU32(expected, 2);
    for (const char* text : {"seat", "chair_wood", "legs", ""}) writeVarString(expected, text);
    EXPECT_EQ(body, expected);

    std::vector<uint8_t> trailing = body;
    trailing.push_back(1);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseShapeBlock(trailing); }), "cShape: 1 trailing bytes");
    // The count is held against the bytes left before the items are read, so the error names the
    // count and not a read past the end.
    std::vector<uint8_t> manyItems;
    appendU32(manyItems, 2);
    writeSgResourceHeader(manyItems, {5, 1, "chair_shpe"});
    appendU32(manyItems, 1000);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseShapeBlock(manyItems); }), "cShape: item count 1000 past the data");
}

TEST(ResourceNode, RoundTripsItsName) {
    const ResourceNode node{3, 9, 2, "lamp_cres"};
    std::vector<uint8_t> body = writeResourceNodeBlock(node);
    EXPECT_EQ(parseResourceNodeBlock(body), node);
    // The reader has to use up the whole body, so even one zero byte too many is refused.
    body.push_back(0);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseResourceNodeBlock(body); }), "cResourceNode: 1 trailing bytes");
}

TEST(LightRefNode, RoundTripsWithOrWithoutALight) {
    // -1 stands for no light and still takes up its four bytes, so both cases fail alike when cut.
    for (const int32_t light : {2, -1}) {
        const LightRefNode node{1, 0, 0, "bulb", {{0, 0, 0.7071f, 0.7071f}, {0, 0.5f, 2}}, {4, 5}, light};
        const std::vector<uint8_t> body = writeLightRefNodeBlock(node);
        EXPECT_EQ(parseLightRefNodeBlock(body), node);
        std::vector<uint8_t> trailing = body;
        trailing.push_back(0);
        EXPECT_EQ(test::errorText<FormatError>([&] { parseLightRefNodeBlock(trailing); }), "cLightRefNode: 1 trailing bytes");
        // The light's link cut short.
        const std::vector<uint8_t> cut(body.begin(), body.end() - 1);
        // The link is the last four bytes, and the error gives the offset where the failed read
        // began. A body of 100 bytes cut to 99 would fail at 96.
        EXPECT_EQ(test::errorText<FormatError>([&] { parseLightRefNodeBlock(cut); }),
                  "cLightRefNode: read past end at offset " + std::to_string(body.size() - 4));
    }
}

// The light's class alone decides how many floats follow the headers and the name. The class name
// is therefore checked before any of the body is read, and a count that does not fit it is refused
// on writing as well.
TEST(LightBlock, ValueCountsByClass) {
    const struct {
        const char* className;
        size_t values;
    } classes[] = {{"cAmbientLight", 5}, {"cDirectionalLight", 5}, {"cPointLight", 7}, {"cSpotLight", 9}};
    for (const auto& c : classes) {
        EXPECT_EQ(lightValueCount(c.className), c.values);
        LightBlock light{"lamp", {}};
        // Multiples of one half are exact in binary, so the values can be compared for equality.
        for (size_t i = 0; i < c.values; ++i) light.values.push_back(0.5f * static_cast<float>(i));
        std::vector<uint8_t> body = writeLightBlock(c.className, light);
        EXPECT_EQ(parseLightBlock(c.className, body), light) << c.className;
        // Each string takes a length byte and its characters: "cStandardLightBase", "cLightT" and
        // "lamp" make 19 + 8 + 5 = 32 bytes. Five values bring an ambient light to 52, nine a spot
        // light to 68.
        EXPECT_EQ(body.size(), (1 + 18) + (1 + 7) + (1 + 4) + 4 * c.values);
        body.push_back(0);
        EXPECT_EQ(test::errorText<FormatError>([&] { parseLightBlock(c.className, body); }),
                  std::string(c.className) + ": 1 trailing bytes");
    }
    EXPECT_EQ(test::errorText<FormatError>([] { lightValueCount("X"); }), "unknown light class X");
    EXPECT_EQ(test::errorText<FormatError>([] { parseLightBlock("cLight", {}); }), "unknown light class cLight");
    EXPECT_EQ(test::errorText<FormatError>([] { writeLightBlock("cPointLight", {"p", {1, 2}}); }), "cPointLight: 2 values, not 7");

    // Only the last letter differs, so the header has to be compared in full.
    std::vector<uint8_t> noBase;
    writeVarString(noBase, "cStandardLightBasf");
    EXPECT_EQ(test::errorText<FormatError>([&] { parseLightBlock("cAmbientLight", noBase); }),
              "cAmbientLight: the cStandardLightBase header is missing");
    // The first header is right here, which brings the reader to the second.
    std::vector<uint8_t> noLight;
    writeVarString(noLight, "cStandardLightBase");
    writeVarString(noLight, "cLight");
    EXPECT_EQ(test::errorText<FormatError>([&] { parseLightBlock("cSpotLight", noLight); }), "cSpotLight: the cLightT header is missing");
}

TEST(Rcol, StepsOverEveryModelBlock) {
    MeshData point;
    point.positions = {{1, 2, 3}};
    const std::vector<test::BlockBytes> blocks{
        {"cResourceNode", kResourceNodeTypeId, writeResourceNodeBlock({.resourceName = "lamp_cres"})},
        {"cShape", kShapeTypeId, writeShapeBlock(kShape)},
        {"cGeometryDataContainer", kGeometryDataContainerTypeId,
         writeGeometryDataContainerBlock(test::geometryOf("g", {point}))},
        {"cLightRefNode", kLightRefNodeTypeId, writeLightRefNodeBlock({.name = "ref", .light = 0})},
        {"cAmbientLight", lightTypeId("cAmbientLight"), writeLightBlock("cAmbientLight", {"a", {1, 2, 3, 4, 5}})},
        {"cDirectionalLight", lightTypeId("cDirectionalLight"), writeLightBlock("cDirectionalLight", {"d", {1, 2, 3, 4, 5}})},
        {"cPointLight", lightTypeId("cPointLight"), writeLightBlock("cPointLight", {"p", {1, 2, 3, 4, 5, 6, 7}})},
        {"cSpotLight", lightTypeId("cSpotLight"), writeLightBlock("cSpotLight", {"s", {1, 2, 3, 4, 5, 6, 7, 8, 9}})},
    };
    // The blocks' bodies are views into these bytes, so the vector must outlive rcol.
    const std::vector<uint8_t> bytes = test::rcolBytes({{type::LPNT, 1, 2, 3}}, blocks);
    const Rcol rcol = parseRcol(bytes);
    ASSERT_EQ(rcol.blocks.size(), blocks.size());
    // Every body has to end where it was written to end. A wrong step over one block would shift
    // all those after it.
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(rcol.blocks[i].className, blocks[i].className);
        EXPECT_EQ(std::vector<uint8_t>(rcol.blocks[i].body.begin(), rcol.blocks[i].body.end()), blocks[i].body) << i;
    }
    EXPECT_EQ(parseLightBlock("cSpotLight", rcol.findBlock("cSpotLight")->body).values.size(), 9u);

}

}  // namespace
}  // namespace qvt
