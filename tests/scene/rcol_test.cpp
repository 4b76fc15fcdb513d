/*
 * Writes scene resources into byte buffers and reads them back, then damages the bytes and checks
 * the exact refusal text. The material tests work on one block's body, while the container tests
 * use a sample holding several block classes and two links. Parsed blocks view the buffer they
 * came from instead of copying it, so a buffer here has to outlive the parse result still being
 * read. bytesOf makes a copy where a body is to be altered or kept.
 */
#include "scene/rcol.h"

#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "scene/data_list_extension.h"
#include "scene/material_block.h"
#include "scene/sg_resource.h"
#include "scene/transform_node.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

std::vector<uint8_t> bytesOf(std::span<const uint8_t> span) { return {span.begin(), span.end()}; }

// The id, version and name repeat the arguments the tests pass to writeMaterialDefinition, because
// the round trip compares whole materials and a mismatch would fail it. Version 8 gets an empty
// texture list, version 9 gets two names, and one property has an empty key and value to cover
// zero-length strings.
MaterialDefinition sampleMaterial(uint32_t version) {
    MaterialDefinition material;
    material.version = version;
    material.resourceId = 7;
    material.resourceVersion = 2;
    material.resourceName = "chair_txmt";
    material.description = "chair";
    material.type = "StandardMaterial";
    material.properties = {{"stdMatBaseTextureName", "wood"}, {"stdMatDiffCoef", "0.8,0.8,0.8"}, {"", ""}};
    material.textures = version > 8 ? std::vector<std::string>{"wood", "wood_bump"} : std::vector<std::string>{};
    return material;
}

TEST(MaterialDefinition, WrittenMaterialReadsBackWithItsBodyOffset) {
    for (const uint32_t version : {8u, 9u}) {
        const MaterialDefinition material = sampleMaterial(version);
        const std::vector<uint8_t> bytes = writeMaterialDefinition(material, 7, 2, "chair_txmt");
        const Rcol rcol = parseRcol(bytes);
        ASSERT_EQ(rcol.blocks.size(), 1u);
        const RcolBlock* block = rcol.findBlock("cMaterialDefinition");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->typeId, kMaterialDefinitionTypeId);
        // Four words, the class name (1 + 19 bytes) and the type id again.
        EXPECT_EQ(block->body.data() - bytes.data(), 16 + 20 + 4) << version;
        EXPECT_EQ(block->body.data() + block->body.size(), bytes.data() + bytes.size());
        EXPECT_EQ(loadMaterialDefinition(block->body), material) << version;
    }
}

TEST(MaterialDefinition, RefusesTrailingBytesAndBadCounts) {
    const std::vector<uint8_t> written = writeMaterialDefinition(sampleMaterial(9), 7, 2, "chair_txmt");
    // The inner Rcol is a temporary, but its body points into written, which lives on, so the copy
    // reads live bytes.
    std::vector<uint8_t> body = bytesOf(parseRcol(written).blocks[0].body);
    body.insert(body.end(), {1, 2, 3});
    EXPECT_EQ(test::errorText<FormatError>([&] { loadMaterialDefinition(body); }), "cMaterialDefinition: 3 trailing bytes");

    std::vector<uint8_t> header;
    appendU32(header, 9);
    writeSgResourceHeader(header, {1, 2, "m"});
    writeVarString(header, "d");
    writeVarString(header, "t");
    std::vector<uint8_t> manyProperties = header;
    // The count is the last thing in the buffer, so no property can follow it; it is refused by
    // comparison with the data left, not by running off the end.
    appendU32(manyProperties, 0x40000000);
    EXPECT_EQ(test::errorText<FormatError>([&] { loadMaterialDefinition(manyProperties); }),
              "cMaterialDefinition: property count 1073741824 past the data");
    std::vector<uint8_t> noTextureCount = header;
    // Zero properties pass, and version 9 then wants a texture count; the buffer ends there, so
    // the offset in the message is its full size.
    appendU32(noTextureCount, 0);
    EXPECT_EQ(test::errorText<FormatError>([&] { loadMaterialDefinition(noTextureCount); }),
              "cMaterialDefinition: read past end at offset " + std::to_string(noTextureCount.size()));
    std::vector<uint8_t> otherHeader = {9, 0, 0, 0};
    // The wrong name has the same length as cSGResource, so what fails is the comparison and not
    // the length.
    writeVarString(otherHeader, "cSGResourcX");
    EXPECT_EQ(test::errorText<FormatError>([&] { loadMaterialDefinition(otherHeader); }),
              "cMaterialDefinition: cSGResource: the header's name is missing");
}

TEST(MaterialDefinition, BaseTextureName) {
    MaterialDefinition material;
    EXPECT_EQ(baseTextureName(material), "");
    material.properties = {{"stdMatBaseTextureName", ""}};
    EXPECT_EQ(baseTextureName(material), "");
    material.properties = {{"stdMatBaseTextureName", "floor_wood"}};
    EXPECT_EQ(baseTextureName(material), "floor_wood_txtr");
}

TEST(SgResourceHeader, ReadsIdVersionAndName) {
    std::vector<uint8_t> bytes;
    writeSgResourceHeader(bytes, {0x12345678, 3, "lamp_cres"});
    bytes.push_back(0xAA);
    ByteReader reader(bytes);
    const SgResourceHeader header = readSgResourceHeader(reader);
    EXPECT_EQ(header.resourceId, 0x12345678u);
    EXPECT_EQ(header.resourceVersion, 3u);
    EXPECT_EQ(header.resourceName, "lamp_cres");
    EXPECT_EQ(reader.remaining(), 1u);
}

// A container of every block class read here, with two links.
struct Sample {
    std::vector<ResourceKey> links{{type::TXMT, 0x1C0532FA, 0xFF123456, 0xABCDEF01}, {type::GMDC, 1, 2, 3}};
    std::vector<uint8_t> node = writeTransformNodeBlock({1, 0, 0, "post_trans", {{0, 0, 0, 1}, {1, 2, 3}}, {1}});
    std::vector<uint8_t> list = writeDataListExtensionBlock(
        {1, 0, 0, "footprint", {{7, "0", {{9, "(0,0)", {}, std::vector<uint8_t>(32, 0xFF)}}, {}}}});
    std::vector<uint8_t> materialResource = writeMaterialDefinition(sampleMaterial(9), 7, 2, "chair_txmt");
    std::vector<uint8_t> material = bytesOf(parseRcol(materialResource).blocks[0].body);
    // These blocks view node, list and material above, so those members must be declared first,
    // and bytes last since it is built from links and blocks. Copying a Sample would leave the
    // copy's blocks pointing into the original.
    std::vector<RcolBlock> blocks{
        {"cTransformNode", kTransformNodeTypeId, node},
        {"cDataListExtension", kDataListExtensionTypeId, list},
        {"cMaterialDefinition", kMaterialDefinitionTypeId, material},
        {"cTransformNode", kTransformNodeTypeId, node},
    };
    std::vector<uint8_t> bytes = writeRcol(links, blocks);
};

TEST(Rcol, ReadsLinksAndBlocksInFileOrder) {
    const Sample sample;
    // Links on disk: group, instance, instance-high, type.
    EXPECT_EQ(test::loadU32At(sample.bytes, 8), 0x1C0532FAu);
    // The first link starts at 8, after the first word and the link count, so its fourth word lies
    // at 8 + 12 = 20.
    EXPECT_EQ(test::loadU32At(sample.bytes, 20), type::TXMT);

    const Rcol rcol = parseRcol(sample.bytes);
    EXPECT_EQ(rcol.links, sample.links);
    ASSERT_EQ(rcol.blocks.size(), 4u);
    for (size_t i = 0; i < rcol.blocks.size(); ++i) {
        EXPECT_EQ(rcol.blocks[i].className, sample.blocks[i].className);
        EXPECT_EQ(rcol.blocks[i].typeId, sample.blocks[i].typeId);
        EXPECT_EQ(bytesOf(rcol.blocks[i].body), bytesOf(sample.blocks[i].body));
    }
    // Blocks 0 and 3 share this class; the first one wins.
    EXPECT_EQ(rcol.findBlock("cTransformNode"), &rcol.blocks[0]);
    EXPECT_EQ(rcol.findBlock("cShapeRefNode"), nullptr);
    EXPECT_EQ(writeRcol(rcol.links, rcol.blocks), sample.bytes);
    EXPECT_EQ(loadMaterialDefinition(rcol.findBlock("cMaterialDefinition")->body), sampleMaterial(9));

    const std::vector<uint8_t> empty = writeRcol({}, {});
    EXPECT_EQ(empty, (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(parseRcol(empty).blocks.empty());
}

TEST(Rcol, RefusesMalformedContainers) {
    const Sample sample;
    const std::vector<uint8_t>& good = sample.bytes;
    // First word, link count, two links of 16 bytes and block count: 44, which puts the block
    // count itself at 40.
    const size_t typeIds = 4 + 4 + 2 * 16 + 4;  // where the block type ids begin

    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        test::storeU32(bytes, at, value);
        return bytes;
    };
    // writeRcol accepts a class the parser has no reader for, so the refusal comes from parseRcol
    // and not from bad bytes.
    std::vector<uint8_t> unknownClass = writeRcol({}, std::vector<RcolBlock>{{"cShapeRefNode", 0x65245517, sample.node}});
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // The last block is a transform node ending in its single child entry, so the cut leaves the
    // count 1 with too few bytes behind it.
    std::vector<uint8_t> cutBody(good.begin(), good.end() - 3);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"another first word", patched(0, 0xFFFF0002), "RCOL: first word 0xFFFF0002, not 0xFFFF0001"},
        {"too short for a first word", {1, 0}, "RCOL: read past end at offset 0"},
        {"link count past the data", patched(4, 100), "RCOL: link count 100 past the data"},
        {"block count past the data", patched(typeIds - 4, 0x10000000), "RCOL: block count 268435456 past the data"},
        {"second type id unlike the index's", patched(typeIds, 0x12345678),
         "RCOL: block 0 (\"cTransformNode\"): type id 0x7156D002 differs from the index's 0x12345678"},
        {"class without a reader", unknownClass, "RCOL: no reader for block class \"cShapeRefNode\""},
        {"body cut", cutBody, "RCOL: block 3 (\"cTransformNode\"): child count 1 past the data"},
        {"bytes after the last block", trailing, "RCOL: 1 trailing bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { parseRcol(c.bytes); }), c.error) << c.name;
}

}  // namespace
}  // namespace qvt
