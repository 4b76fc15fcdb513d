// Writers of small resource bodies the game reads: property sets in XML form, material
// definitions (an RCOL with one cMaterialDefinition block), resource key lists (3IDR) and
// STR# text tables. Each is a pure function from its input to the bytes. Beside the key
// list writer, its reader.
#pragma once

#include <cstdint>
#include <map>
#include <span>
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
// A 3IDR body of version 1 (no instance-high) or 2. Throws FormatError: "3IDR: bad magic",
// "3IDR: unsupported version N", "3IDR: bad count" (above 0x10000), "read past end at
// offset N", "3IDR: N trailing bytes".
std::vector<ResourceKey> read3idr(std::span<const uint8_t> bytes);

// The STR# form 0xFFFD, every text in language 1 with an empty description. More than
// 65535 texts throw FormatError before anything is written; a text holding a zero byte is
// cut there (as the reader would show it) and reported once under "STR# writer".
std::vector<uint8_t> writeStringTable(const std::vector<std::string>& texts);

}  // namespace qvt
