// A Tavi's look as the character writers compose it and character packages store it, and
// the part catalogue and face data it is made from. Until bodies are assembled from their
// parts the catalogue and the face data are empty here: lookups find nothing, defaults
// choose nothing and faces carry no data, while the look's fields travel through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/property_set.h"
#include "scene/body_parts.h"

namespace qvt {

class ResourceIndex;

// The name of one life-stage bit: 0x01 "toddler", 0x02 "child", 0x04 "teen", 0x08
// "adult", 0x10 "elder", 0x20 "baby", 0x40 "young adult"; "?" for anything else.
std::string_view lifeStageName(uint32_t bits);

}  // namespace qvt

namespace qvt::morv {

inline constexpr uint32_t kBabyAge = 0x20;
inline constexpr uint32_t kAdultAge = 0x08;

// "%08x-0000-0000-0000-000000000000".
std::string guidText(uint32_t id);
// The id of a 36-character text of that form (digits of either case); 0 for any other.
uint32_t parseGuidId(std::string_view text);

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

using CatalogPart = PropertySet;

struct PartCatalog {
    std::vector<CatalogPart> faces;
    std::vector<CatalogPart> overlays;
    std::vector<BodyPart> bodyParts;  // as loadBodyParts gives them
};

// The character-creation screens' view of the catalogue: the index and the catalogue it
// reads, an index of parts by key and a map of what the screens keep by name. Bodies are
// not assembled yet: both stay empty.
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

PartCatalog loadPartCatalog(const ResourceIndex& index);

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
std::vector<const CatalogPart*> partsForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender,
                                                  uint32_t excludedFlags);
std::vector<const CatalogPart*> partsOfSubtype(const PartCatalog& catalog, uint32_t subtype, uint32_t age,
                                               uint32_t gender);
// The part's "family" field, lower-cased.
std::string partFamily(const CatalogPart& part);

}  // namespace qvt::morv
