// A Tavi's look as the character writers compose it and character packages store it, and
// the face data it is made from. Until faces are built the face data is empty here and
// defaults choose nothing, while the look's fields travel through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/property_set.h"
#include "scene/part_catalog.h"
#include "scene/part_filters.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::morv {

struct FaceStructure {
    std::vector<float> values;
};

// Outfit category -> body slot (4 top, 8 full outfit, 16 bottom) -> part name.
using OutfitParts = std::map<uint32_t, std::map<uint32_t, std::string>>;

struct Appearance {
    uint32_t age = kAdultAge;  // a life-stage bit
    uint32_t gender = 2;       // 1 female, 2 male
    uint32_t skinTone = 1;     // 1 to 4
    std::string customSkin;    // a skin family text, instead of the tone when not empty
    uint32_t hairColour = 1;
    std::string eyeColour;  // a part family text
    std::string facePart;   // a part family text
    std::shared_ptr<const FaceStructure> face;  // may be empty
    OutfitParts parts;
    std::string firstName;
    std::string lastName;
    uint32_t guid = 0;
    uint32_t templateGuid = 0;
};

// The character-creation screens' view of the catalogue: the index and the catalogue it
// reads, an index of parts by key and a map of what the screens keep by name. Character
// creation is not built: both stay empty.
class PartCatalogView {
public:
    PartCatalogView(const ResourceIndex& index, const PartCatalog* catalog) : index_(index), catalog_(catalog) {}
    const ResourceIndex& index() const { return index_; }
    const PartCatalog* catalog() const { return catalog_; }

private:
    const ResourceIndex& index_;
    const PartCatalog* catalog_;
    [[maybe_unused]] std::map<uint64_t, const BodyPart*> partIndex_;
    [[maybe_unused]] std::map<std::string, std::string> named_;
};

class FaceLibrary {
public:
    FaceLibrary(const ResourceIndex& index, const PartCatalog& catalog) : index_(index), catalog_(catalog) {}

private:
    [[maybe_unused]] const ResourceIndex& index_;
    [[maybe_unused]] const PartCatalog& catalog_;
};

std::shared_ptr<const FaceStructure> buildFaceStructure(FaceLibrary& library, const std::string& facePart,
                                                        uint32_t gender);
// Each region from the parent named for it (0 the first, else the second).
FaceStructure applyFaceMorphs(FaceLibrary& library, const FaceStructure& first, const FaceStructure& second,
                              const std::vector<std::pair<std::string, int32_t>>& regions);
void chooseDefaultParts(const PartCatalog& catalog, Appearance& appearance, uint32_t seed);

}  // namespace qvt::morv
