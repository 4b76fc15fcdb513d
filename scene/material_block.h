// The cMaterialDefinition block (type id 0x49596978): u32 version; the cSGResource
// header; varstring description; varstring material type; u32 property count, each a
// varstring name and value; above version 8, u32 texture count and a varstring each.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "res/byte_reader.h"
#include "res/material_definition.h"

namespace qvt {

inline constexpr uint32_t kMaterialDefinitionTypeId = 0x49596978;

// A whole block body. Throws FormatError "cMaterialDefinition: ..." when it is
// malformed, "cMaterialDefinition: N trailing bytes" when bytes are left.
MaterialDefinition loadMaterialDefinition(std::span<const uint8_t> body);
// One body from the reader's position, for containers that measure bodies by reading.
MaterialDefinition readMaterialDefinition(ByteReader& reader);

// The "stdMatBaseTextureName" property + "_txtr", or "" when the material has none.
std::string baseTextureName(const MaterialDefinition& material);

}  // namespace qvt
