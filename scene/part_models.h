// Part models: a body part's CRES followed through its key list and loaded with the part's
// per-subset material overrides; the scenegraph resource name behind any key; and the
// treatment that marks a model's materials as hair.
#pragma once

#include <optional>
#include <string>

#include "res/resource_index.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"

namespace qvt {

// find(key), else find of the key with instance-high 0.
std::optional<ResourceRef> resolveKey(const ResourceIndex& index, const ResourceKey& key);
// The resource name of the first block of the RCOL the key resolves to, when that block is
// a cResourceNode, a cMaterialDefinition or a cShape; "" otherwise or when it does not
// resolve. The readers' errors pass.
std::string scenegraphResourceName(const ResourceIndex& index, const ResourceKey& key);
// The name without a final "_txmt" (exact case).
std::string withoutTxmt(std::string name);
// The part's model with its "override<i>..." materials. FormatError "Tavi part <name> has
// no CRES reference" or "Tavi part <name>: CRES not found"; the loader's errors pass.
ObjectModel loadPartModel(const ResourceIndex& index, const BodyPart& part);
// "TaviStandardMaterial" becomes "TaviHair", and every material gets ("qvtHairPart", "1").
void markHairMaterials(ObjectModel& model);

}  // namespace qvt
