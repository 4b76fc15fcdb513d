// The record of a cMaterialDefinition block: the material's version, the id, version and
// name of its cSGResource header, its two texts, its property pairs and its texture
// names, in the order the block stores them. The block's reader lives with the other
// scenegraph blocks (scene/material_block.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt {

struct MaterialDefinition {
    uint32_t version = 0;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string resourceName;
    std::string description;  // the first text after the cSGResource header
    std::string type;         // the second: the material type, e.g. "StandardMaterial"
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> textures;

    // The value of the first property of that name, empty when there is none.
    std::string property(std::string_view name) const;
    // Overwrites the first property of that name in place, or appends one.
    void setProperty(std::string_view name, std::string value);

    friend bool operator==(const MaterialDefinition&, const MaterialDefinition&) = default;
};

}  // namespace qvt
