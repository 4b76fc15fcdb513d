// RCOL seeds: a material from the resource writer (versions 8 and 9), and a container of
// every block class with links, from the block writers.
#include "res/resource_writers.h"
#include "scene/data_list_extension.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/transform_node.h"
#include "tools/seeds/seeds.h"

using namespace qvt;

QVT_FUZZ_SEEDS(rcol) {
    MaterialDefinition material;
    material.description = "chair";
    material.type = "StandardMaterial";
    material.properties = {{"stdMatBaseTextureName", "wood"}, {"stdMatAlphaTestEnabled", "1"}};
    material.textures = {"wood"};
    material.version = 8;
    const std::vector<uint8_t> version8 = writeMaterialDefinition(material, 1, 2, "chair_txmt");
    material.version = 9;
    const std::vector<uint8_t> version9 = writeMaterialDefinition(material, 1, 2, "chair_txmt");

    std::vector<uint8_t> bitmap(32, 0);
    bitmap[0] = 0x0F;
    bitmap[5] = 0xF0;
    const std::vector<uint8_t> list = writeDataListExtensionBlock(
        {1, 0, 0, "footprint", {{DataListItem::array, "0", {{DataListItem::binary, "(0,0)", {}, bitmap}, {DataListItem::binary, "(1,0)", {}, bitmap}}, {}}}});
    const std::vector<uint8_t> node = writeTransformNodeBlock({1, 0, 0, "post_trans", {{0, 0, 0.7071f, 0.7071f}, {0, 1, 2}}, {0, 1}});
    const std::span<const uint8_t> materialBody = parseRcol(version9).blocks[0].body;
    const std::vector<RcolBlock> blocks{
        {"cDataListExtension", kDataListExtensionTypeId, list},
        {"cTransformNode", kTransformNodeTypeId, node},
        {"cMaterialDefinition", kMaterialDefinitionTypeId, materialBody},
    };
    const std::vector<ResourceKey> links{{type::TXMT, 0x1C0532FA, 3, 4}, {type::SHPE, 5, 6, 7}};
    return {version8, version9, writeRcol(links, blocks), writeRcol({}, {})};
}
