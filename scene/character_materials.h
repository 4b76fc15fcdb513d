// Skin tone and character materials: a face or face overlay model given the character
// package's own face materials by subset, its "face-s" skin textures moved to the Tavi's
// tone, and the textures each mesh part composites over its base texture listed.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "scene/aged_data.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"

namespace qvt {

class ResourceIndex;

struct CharacterMaterialContext {
    // materialKey of a TXMT's resource name -> the name without "_txmt".
    const std::map<std::string, std::string>* materials = nullptr;
    const ResourceIndex* index = nullptr;  // the character package first, then the game
    const AgedData* aged = nullptr;
};

// The name without a "#...!" group prefix and a final "_txmt" (exact case), lower-cased.
std::string materialKey(std::string_view name);
// A "<code>face-s<n>" texture name moved to the tone when that tone's texture exists; the
// name itself when its texture exists; else the face texture of n. Names of any other form,
// or whose number does not read back exactly, unchanged.
std::string skinToneTextureName(const ResourceIndex& index, const std::string& name, int tone);
// Reloads the model with the character's materials where its meshes use them, moves every
// skin texture to the tone and lists each mesh part's composite textures. The loader's
// errors pass.
void applyCharacterMaterials(const CharacterMaterialContext& context, ObjectModel& model, const BodyPart& part);

}  // namespace qvt
