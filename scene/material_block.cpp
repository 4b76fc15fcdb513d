/*
 * Reads a material's header, strings, properties and textures in stored order, and derives the
 * name of its base texture.
 */
#include "scene/material_block.h"

#include "scene/sg_resource.h"

namespace qvt {

MaterialDefinition readMaterialDefinition(ByteReader& reader) {
    MaterialDefinition material;
    block_io::readBlockStart(reader, material, &MaterialDefinition::resourceName);
    material.description = reader.readVarString();
    material.type = reader.readVarString();
    const uint32_t properties = block_io::readCount(reader, 2, "property");
    material.properties.reserve(properties);
    for (uint32_t i = 0; i < properties; ++i) {
        // Read in its own statement because the order in which arguments are evaluated is not
        // fixed; the name must leave the reader before the value.
        std::string name = reader.readVarString();
        material.properties.emplace_back(std::move(name), reader.readVarString());
    }
    // At version 8 or below the body ends with the properties, and textures stays empty.
    if (material.version > 8) {
        const uint32_t textures = block_io::readCount(reader, 1, "texture");
        material.textures.reserve(textures);
        for (uint32_t i = 0; i < textures; ++i) material.textures.push_back(reader.readVarString());
    }
    return material;
}

MaterialDefinition loadMaterialDefinition(std::span<const uint8_t> body) {
    return block_io::readWhole(body, "cMaterialDefinition", readMaterialDefinition);
}

std::string baseTextureName(const MaterialDefinition& material) {
    std::string name = material.property("stdMatBaseTextureName");
    // The suffix goes only on a real name, so callers can test for an empty result.
    if (!name.empty()) name += "_txtr";
    return name;
}

}  // namespace qvt
