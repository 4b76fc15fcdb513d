/*
 * Collects the material variants found in an index and answers which subsets of a model can be
 * varied and with which materials. The constructor passes each entry to add, which keeps usable
 * records in records_ and files their positions under the model's name in byModel_. subsets and
 * choices start from that map and consider only records whose state flags are 0. Model and subset
 * names are lower-cased both when stored and when asked for, so lookups ignore case.
 */
#include "scene/material_variants.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string valueOf(const PropertySet& set, const char* key) {
    const auto found = set.find(key);
    return found == set.end() ? std::string() : found->second;
}

// Numbers as the sets write them: decimal, or hexadecimal after "0x"; anything else is 0.
uint32_t numberOf(const std::string& text) {
    if (text.empty()) return 0;
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used, 0);
        // The whole text must be a number: "12abc" stops after 2 characters and gives 0.
        return used == text.size() ? static_cast<uint32_t>(value) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool flagOf(const std::string& text) {
    const std::string l = lower(text);
    if (l == "true") return true;
    if (l == "false" || l.empty()) return false;
    // Other text counts as a number, so "1" is true, while "yes" is read as 0 and is false.
    return numberOf(text) != 0;
}

}  // namespace

std::string normalizeVariantModel(std::string_view name) {
    std::string out = lower(name);
    // "Chair_CRES" and "chair" both become "chair", so a model is found with or without the
    // suffix.
    if (out.size() >= 5 && out.compare(out.size() - 5, 5, "_cres") == 0) out.resize(out.size() - 5);
    return out;
}

MaterialVariantLibrary::MaterialVariantLibrary(const ResourceIndex& index) {
    for (const ResourceRef& ref : index.entriesOfType(kMaterialVariantType)) {
        try {
            add(index.readEntry(ref));
        } catch (const std::exception& error) {
            reportOnce("design catalog", std::to_string(ref.entry->instance), error.what());
        }
    }
}

bool MaterialVariantLibrary::add(const std::vector<uint8_t>& bytes) {
    const PropertySet set = readPropertySet(bytes);
    // False means the set was read but not kept: it is of another type or lacks one of the three
    // names.
    if (valueOf(set, "type") != "modelMaterial") return false;
    MaterialVariant v;
    v.modelName = normalizeVariantModel(valueOf(set, "modelName"));
    v.subsetName = lower(valueOf(set, "subsetName"));
    v.materialName = valueOf(set, "name");
    if (v.modelName.empty() || v.subsetName.empty() || v.materialName.empty()) return false;
    v.family = numberOf(valueOf(set, "family"));
    v.objectGuid = numberOf(valueOf(set, "objectGUID"));
    v.materialStateFlags = numberOf(valueOf(set, "materialStateFlags"));
    v.isDefault = flagOf(valueOf(set, "defaultMaterial"));
    // The size before the push is the position the record is about to take. This line must also
    // come before the move, which may empty v.modelName.
    byModel_[v.modelName].push_back(records_.size());
    records_.push_back(std::move(v));
    return true;
}

std::vector<std::string> MaterialVariantLibrary::subsets(std::string_view model,
                                                         const std::vector<std::string>& preferred,
                                                         size_t max) const {
    std::vector<std::string> out;
    const auto found = byModel_.find(normalizeVariantModel(model));
    if (found == byModel_.end()) return out;
    std::vector<std::string> present;
    // Gathers each subset once, in the order the records were added.
    for (const size_t i : found->second)
        if (records_[i].materialStateFlags == 0 &&
            std::find(present.begin(), present.end(), records_[i].subsetName) == present.end())
            present.push_back(records_[i].subsetName);
    const auto take = [&](const std::string& name) {
        // Enforces the limit and drops repeats, which arise because the second loop offers the
        // preferred names again.
        if (out.size() < max && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    };
    // Preferred names come first, in the caller's order, but only those the model has. With
    // "frame" and "fabric" present, "Fabric" preferred and max 1, the result is "fabric" alone.
    for (const std::string& name : preferred)
        if (const std::string l = lower(name); std::find(present.begin(), present.end(), l) != present.end()) take(l);
    for (const std::string& name : present) take(name);
    return out;
}

// The pointers lead into records_, so the library must outlive the result.
std::vector<const MaterialVariant*> MaterialVariantLibrary::choices(std::string_view model,
                                                                    std::string_view subset) const {
    std::vector<const MaterialVariant*> out;
    const auto found = byModel_.find(normalizeVariantModel(model));
    if (found == byModel_.end()) return out;
    const std::string wanted = lower(subset);
    std::vector<std::string> names;
    for (const size_t i : found->second) {
        const MaterialVariant& v = records_[i];
        if (v.materialStateFlags != 0 || v.subsetName != wanted) continue;
        const std::string name = lower(v.materialName);
        // names and out grow together, so a name's position is also its variant's position.
        const auto at = std::find(names.begin(), names.end(), name);
        if (at == names.end()) {
            names.push_back(name);
            out.push_back(&v);
        } else if (v.isDefault) {
            // For a repeated material name the first record stands unless a later one is a
            // default, which takes over its place.
            out[static_cast<size_t>(at - names.begin())] = &v;
        }
    }
    // Defaults go first, and within each half the names are ordered without regard to case.
    std::stable_sort(out.begin(), out.end(), [](const MaterialVariant* a, const MaterialVariant* b) {
        if (a->isDefault != b->isDefault) return a->isDefault;
        return lower(a->materialName) < lower(b->materialName);
    });
    return out;
}

}  // namespace qvt
