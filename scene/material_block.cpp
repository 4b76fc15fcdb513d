#include "scene/material_block.h"

#include "scene/sg_resource.h"

namespace qvt {

MaterialDefinition readMaterialDefinition(ByteReader& reader) {
    MaterialDefinition material;
    material.version = reader.readU32();
    SgResourceHeader header = readSgResourceHeader(reader);
    material.resourceId = header.resourceId;
    material.resourceVersion = header.resourceVersion;
    material.resourceName = std::move(header.resourceName);
    material.description = reader.readVarString();
    material.type = reader.readVarString();
    const uint32_t properties = block_io::readCount(reader, 2, "property");
    material.properties.reserve(properties);
    for (uint32_t i = 0; i < properties; ++i) {
        std::string name = reader.readVarString();
        material.properties.emplace_back(std::move(name), reader.readVarString());
    }
    if (material.version > 8) {
        const uint32_t textures = block_io::readCount(reader, 1, "texture");
        material.textures.reserve(textures);
        for (uint32_t i = 0; i < textures; ++i) material.textures.push_back(reader.readVarString());
    }
    return material;
}

MaterialDefinition loadMaterialDefinition(std::span<const uint8_t> body) {
    return block_io::naming("cMaterialDefinition", [&] {
        ByteReader reader(body.data(), body.size());
        MaterialDefinition material = readMaterialDefinition(reader);
        expectEnd(reader, "cMaterialDefinition");
        return material;
    });
}

std::string baseTextureName(const MaterialDefinition& material) {
    std::string name = material.property("stdMatBaseTextureName");
    if (!name.empty()) name += "_txtr";
    return name;
}

}  // namespace qvt
