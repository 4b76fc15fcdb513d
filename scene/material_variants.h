// The material variants the game offers for a model's parts: property sets of type
// 0x4C697E5A ("type" "modelMaterial") naming a model, one of its subsets and a material.
// The design tool lists a model's restylable subsets and each subset's choices from them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

class ResourceIndex;

inline constexpr uint32_t kMaterialVariantType = 0x4C697E5A;

struct MaterialVariant {
    std::string modelName;   // lower case, without "_cres"
    std::string subsetName;  // lower case
    std::string materialName;
    uint32_t family = 0;
    uint32_t objectGuid = 0;
    uint32_t materialStateFlags = 0;
    bool isDefault = false;
};

// A model name as the library keys it: lower case, a trailing "_cres" cut.
std::string normalizeVariantModel(std::string_view name);

class MaterialVariantLibrary {
public:
    // Every resource of the type in the index; one that fails to read is reported once
    // ("design catalog", its decimal instance) and skipped.
    explicit MaterialVariantLibrary(const ResourceIndex& index);
    // From property sets already read (the order is the records' order).
    MaterialVariantLibrary() = default;
    // Adds one record from a property set's bytes; false when it is not a usable variant.
    // Throws FormatError for bytes that do not read.
    bool add(const std::vector<uint8_t>& bytes);

    // At most `max` distinct subsets of the model that have plain records (state flags 0):
    // the preferred ones it has first, in their order, then the rest in record order.
    std::vector<std::string> subsets(std::string_view model, const std::vector<std::string>& preferred,
                                     size_t max) const;
    // The subset's plain records, one per material name (a default record replaces an
    // earlier one of its name), defaults first, then by lower-cased material name. The
    // pointers stay valid as long as the library.
    std::vector<const MaterialVariant*> choices(std::string_view model, std::string_view subset) const;

    size_t size() const { return records_.size(); }

private:
    std::vector<MaterialVariant> records_;
    std::map<std::string, std::vector<size_t>> byModel_;
};

}  // namespace qvt
