// Growing a Tavi's character file into its next life stage: read back, moved to the new
// age (hair styles kept where the new age has one of the family, the rest dressed anew)
// and exported again to a new file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "res/resource_index.h"
#include "scene/character.h"
#include "scene/character_export.h"
#include "scene/face_meshes.h"

namespace qvt::morv {

// The source's Tavi (its GUID from its first OBJD) exported at the new age to the target,
// named after the source's stem. The package's, reader's and writer's errors pass.
TaviExportResult growCharacterFile(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                                   const std::filesystem::path& sourcePackage, uint32_t newAge,
                                   const std::filesystem::path& targetPackage, uint32_t seed);
// An elder's hair tone becomes 5; seed 0 dresses as seed 1.
void retargetAge(const PartCatalog& catalog, Character& tavi, uint32_t newAge, uint32_t seed);

}  // namespace qvt::morv
