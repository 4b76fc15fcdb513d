// A model written as scene resources in the layouts loadObjectModel reads: a CRES whose
// one link is a SHPE, whose one item names its GMND, which links the GMDC holding every
// mesh as a group; the shape gives each mesh (by name) its material. Materials and
// textures go beside them as TXMT and TXTR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/image.h"
#include "res/material_definition.h"
#include "res/resource_key.h"
#include "scene/mesh_data.h"

namespace qvt {

struct SceneResource {
    ResourceKey key;
    std::vector<uint8_t> bytes;
};

// The key findByName finds a resource of this name and type under: in the name group
// (0x1C0532FA), or in the group given; no instance-high, which lookups do without.
ResourceKey sceneResourceKey(uint32_t type, std::string_view name, uint32_t group = 0x1C0532FA);

// The CRES (under cresKey, named base + "_cres") and the SHPE, GMND and GMDC named after
// base; meshes[i] drawn with materials[i].
std::vector<SceneResource> modelResources(std::string_view base, const ResourceKey& cresKey,
                                          const std::vector<MeshData>& meshes, const std::vector<std::string>& materials);
// The TXMT of the material, named name + "_txmt".
SceneResource materialResource(std::string_view name, const MaterialDefinition& material);
// An RGBA8 TXTR of one level, named name + "_txtr", in the group.
SceneResource textureResource(std::string_view name, const RgbaImage& image, uint32_t group);

}  // namespace qvt
