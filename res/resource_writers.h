// Writers of small resource bodies the game reads: property sets in XML form, material
// definitions (an RCOL with one cMaterialDefinition block), resource key lists (3IDR) and
// STR# text tables. Each is a pure function from its input to the bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "res/material_definition.h"
#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt {

struct PropertyValue {
    enum class Kind { Uint32 = 0, String = 1, Float32 = 2 };
    Kind kind = Kind::String;
    std::string text;  // written as it is; a Uint32 holds its decimal form
};

using PropertyValueMap = std::map<std::string, PropertyValue>;

std::vector<uint8_t> writePropertySetXml(const PropertyValueMap& properties);
// Every value as a String.
std::vector<uint8_t> writePropertySetXml(const PropertySet& properties);
// Replaces '"', '&', '<' and '>' by their entities; the apostrophe stays.
std::string xmlEscape(std::string_view text);

// Textures are written only when the material's version is above 8.
std::vector<uint8_t> writeMaterialDefinition(const MaterialDefinition& material, uint32_t resourceId,
                                             uint32_t resourceVersion, std::string_view resourceName);

std::vector<uint8_t> writeResourceKeyList(const std::vector<ResourceKey>& keys);

// The STR# form 0xFFFD, every text in language 1 with an empty description. More than
// 65535 texts throw FormatError before anything is written; a text holding a zero byte is
// cut there (as the reader would show it) and reported once under "STR# writer".
std::vector<uint8_t> writeStringTable(const std::vector<std::string>& texts);

}  // namespace qvt
