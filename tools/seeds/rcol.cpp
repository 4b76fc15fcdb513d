// RCOL seeds: a material from the resource writer (versions 8 and 9), a container of
// every block class with links, from the block writers, and a model's CRES with its
// skeleton and light reference, its SHPE and its GMDC from the scene fixtures.
#include "res/resource_writers.h"
#include "scene/data_list_extension.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/transform_node.h"
#include "scene/geometry.h"
#include "scene/lights.h"
#include "scene/shape.h"
#include "tests/support/scene_fixtures.h"
#include "tools/seeds/seeds.h"

using namespace qvt;

QVT_FUZZ_SEEDS(rcol) {
    MaterialDefinition material;
    material.description = "chair";
    material.type = "StandardMaterial";
    material.properties = {{"stdMatBaseTextureName", "wood"}, {"stdMatAlphaTestEnabled", "1"}};
    material.textures = {"wood"};
    // The version is set before each write and nothing else changes, so the two results differ
    // only through the version.
    material.version = 8;
    const std::vector<uint8_t> version8 = writeMaterialDefinition(material, 1, 2, "chair_txmt");
    material.version = 9;
    const std::vector<uint8_t> version9 = writeMaterialDefinition(material, 1, 2, "chair_txmt");

    // A bitmap of 32 bytes with eight bits set: the low half of byte 0 and the high half of byte
    // 5. Both items of the list below use it.
    std::vector<uint8_t> bitmap(32, 0);
    bitmap[0] = 0x0F;
    bitmap[5] = 0xF0;
    // The array item carries children and no bytes, while its two binary items carry bytes and no
    // children.
    const std::vector<uint8_t> list = writeDataListExtensionBlock(
        {1, 0, 0, "footprint", {{DataListItem::array, "0", {{DataListItem::binary, "(0,0)", {}, bitmap}, {DataListItem::binary, "(1,0)", {}, bitmap}}, {}}}});
    // The four-value part has a length of about 1, as 0.7071 squared is close to 0.5 and is added
    // twice.
    const std::vector<uint8_t> node = writeTransformNodeBlock({1, 0, 0, "post_trans", {{0, 0, 0.7071f, 0.7071f}, {0, 1, 2}}, {0, 1}});
    // This is a view and not a copy, so the bytes behind it must outlive each use below.
    const std::span<const uint8_t> materialBody = parseRcol(version9).blocks[0].body;
    // The blocks refer to list and node without copying them, so both vectors must stay alive and
    // unchanged until writeRcol runs in the return statement.
    const std::vector<RcolBlock> blocks{
        {"cDataListExtension", kDataListExtensionTypeId, list},
        {"cTransformNode", kTransformNodeTypeId, node},
        {"cMaterialDefinition", kMaterialDefinitionTypeId, materialBody},
    };
    const std::vector<ResourceKey> links{{type::TXMT, 0x1C0532FA, 3, 4}, {type::SHPE, 5, 6, 7}};
    // The resources given here own their bytes, which is why the material body is copied from its
    // view through a pair of iterators.
    const std::vector<uint8_t> all = test::rcolBytes(links, {
        {"cDataListExtension", kDataListExtensionTypeId, list},
        {"cTransformNode", kTransformNodeTypeId, node},
        {"cMaterialDefinition", kMaterialDefinitionTypeId, {materialBody.begin(), materialBody.end()}},
        {"cShape", kShapeTypeId, writeShapeBlock({1, 0, 0, "lamp_shpe", {{0, "lamp_gmnd", 0}, {1, "", 1}}, {{"shade", "lamp_cloth"}}})},
        {"cLightRefNode", kLightRefNodeTypeId, writeLightRefNodeBlock({1, 0, 0, "bulb", {{}, {0, 0, 1}}, {0}, 1})},
        {"cAmbientLight", lightTypeId("cAmbientLight"), writeLightBlock("cAmbientLight", {"sky", {1, 1, 1, 1, 0}})},
        {"cDirectionalLight", lightTypeId("cDirectionalLight"), writeLightBlock("cDirectionalLight", {"sun", {1, 1, 1, 1, 0}})},
        {"cPointLight", lightTypeId("cPointLight"), writeLightBlock("cPointLight", {"bulb", {1, 0, 1, 0.9f, 0.8f, 2, 0}})},
        {"cSpotLight", lightTypeId("cSpotLight"), writeLightBlock("cSpotLight", {"spot", {1, 0, 1, 1, 1, 2, 0.5f, 0.1f, 0}})},
    });

    MeshData shade;
    shade.name = "shade";
    // The lists differ in length: four positions, two normals, three uvs, one second uv and one
    // colour. Index 3 is valid for the positions but past the end of the others.
    shade.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    shade.normals = {{0, 0, 1}, {0, 0, 1}};
    shade.uvs = {{0, 0}, {1, 0}, {0, 1}};
    shade.uvs2 = {{0.5f, 0.5f}};
    shade.colors = {{255, 128, 0, 255}};
    shade.indices = {0, 1, 2, 0, 2, 3};
    GeometryDataContainer geometry = test::geometryOf("lamp_gmdc", {shade, shade});
    geometry.links[0].aliases = {{}, {1}};
    // The size is taken before the push, so it is the index the new element is about to get. Taken
    // after the push, it would be one too high. The weights below follow the same order.
    geometry.links[1].elements.push_back(static_cast<uint32_t>(geometry.elements.size()));
    geometry.elements.push_back({element::boneSlots, 4, {packBytes({0, 1, 255, 255})}, 0});
    geometry.links[1].elements.push_back(static_cast<uint32_t>(geometry.elements.size()));
    geometry.elements.push_back({element::boneWeights, 2, {0.5f, 0.5f, 0}, 0});
    // Each skeleton row refers to the row before it by index: arm has 0 for root and bulb has 1
    // for arm, while root has -1. A row put in between shifts these numbers.
    const std::vector<test::PackageResource> model =
        test::modelResources("lamp", {shade}, {"lamp_cloth"}, {{"root", -1, {}}, {"arm", 0, {{}, {0, 0, 1}}}, {"bulb", 1, {}}});

    // writeRcol({}, {}) gives a container with neither links nor blocks.
    return {version8, version9, writeRcol(links, blocks), writeRcol({}, {}), all,
            model[0].bytes, model[1].bytes, test::gmdcResource("lamp_gmdc", geometry).bytes};
}
