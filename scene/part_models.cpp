/*
 * Turns a catalogue part into a drawable model. The part's CRES key is resolved to a resource
 * name, its override materials are resolved the same way to a map by subset, and loadObjectModel
 * builds the model from both. markHairMaterials is a separate step on a model already loaded.
 */
#include "scene/part_models.h"

#include "res/byte_reader.h"
#include "scene/aged_data.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/resource_node.h"
#include "scene/shape.h"

namespace qvt {

// The exact key wins. Only when it is not found is the lookup repeated with the high instance half
// cleared, so a resource stored without that half is still reached.
std::optional<ResourceRef> resolveKey(const ResourceIndex& index, const ResourceKey& key) {
    if (auto ref = index.find(key)) return ref;
    ResourceKey low = key;
    low.instanceHigh = 0;
    return index.find(low);
}

// Only the first block is looked at, and its class decides which parser reads the name. An empty
// result stands for an unresolved key, a resource without blocks or another class; read and parse
// errors are not caught here.
std::string scenegraphResourceName(const ResourceIndex& index, const ResourceKey& key) {
    const std::optional<ResourceRef> ref = resolveKey(index, key);
    if (!ref) return "";
    const std::vector<uint8_t> bytes = index.readEntry(*ref);
    const Rcol rcol = parseRcol(bytes);
    if (rcol.blocks.empty()) return "";
    const RcolBlock& first = rcol.blocks.front();
    if (first.className == "cResourceNode") return parseResourceNodeBlock(first.body).resourceName;
    if (first.className == "cMaterialDefinition") return loadMaterialDefinition(first.body).resourceName;
    if (first.className == "cShape") return parseShapeBlock(first.body).resourceName;
    return "";
}

// loadObjectModel appends "_txmt" to material names itself, so the ending has to go first:
// "hair_txmt" becomes "hair".
std::string withoutTxmt(std::string name) {
    if (name.size() >= 5 && name.ends_with("_txmt")) name.resize(name.size() - 5);
    return name;
}

ObjectModel loadPartModel(const ResourceIndex& index, const BodyPart& part) {
    const std::string partName = property_set::name(part.properties);
    const std::optional<ResourceKey> cres = part.keyField("resourcekeyidx");
    if (!cres) throw FormatError("Tavi part " + partName + " has no CRES reference");
    const std::string name = scenegraphResourceName(index, *cres);
    if (name.empty()) throw FormatError("Tavi part " + partName + ": CRES not found");

    MaterialOverrides overrides;
    // Only the overrides the set holds are visited, whatever "numoverrides" says.
    const uint32_t n = property_set::uintField(part.properties, "numoverrides");
    for (const uint32_t i : indexedKeys(part.properties, "override", "subset", n)) {
        const std::string prefix = "override" + std::to_string(i);
        const std::string subset = property_set::field(part.properties, prefix + "subset");
        const std::optional<ResourceKey> material = part.keyField(prefix + "resourcekeyidx");
        // An incomplete override is passed over, and the subset keeps the material its shape
        // names.
        if (subset.empty() || !material) continue;
        std::string materialName = withoutTxmt(scenegraphResourceName(index, *material));
        // An unresolved material adds no entry, as an empty name would replace the shape's own. If
        // two overrides name one subset, the one visited later wins.
        if (!materialName.empty()) overrides[subset] = std::move(materialName);
    }
    return loadObjectModel(index, name, overrides);
}

// Materials of other types keep their type but still get the property. Each call appends it again,
// so call this once a model.
void markHairMaterials(ObjectModel& model) {
    for (auto& [name, material] : model.materials) {
        if (material.type == "TaviStandardMaterial") material.type = "TaviHair";
        material.properties.emplace_back("qvtHairPart", "1");
    }
}

}  // namespace qvt
