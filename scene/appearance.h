// A Tavi read back from the resources of one group of a package: its age data (AGED) with
// the parts its lists name through the 3IDR, the face overlays of its face materials, its
// face data (LxNR) and its names (the text table at instance 2000).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "res/dbpf_package.h"
#include "scene/character.h"
#include "scene/part_catalog.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::morv {

inline constexpr uint32_t kAgedType = 0xAC598EAC;
inline constexpr uint32_t kCharacterGroup = 0xFFFFFFFF;
inline constexpr uint32_t kCharacterNamesInstance = 2000;

// The AGED of the instance in the group (character files: group 0xFFFFFFFF, instance 1);
// FormatError "no AGED". Malformed AGED, 3IDR and part sets, and read failures of what the
// index lists, pass; damaged face materials, face data and names are reported once (under
// "character face overlays", "character face structure (LxNR)", "character names (CTSS)")
// and left out.
Character readCharacter(DbpfPackage& package, uint32_t group, const PartCatalog& catalog, uint32_t instance);

// The character-creation screens' view of the catalogue: the index and the catalogue it
// reads, with an index of parts by key and a map by name that nothing fills (the screens
// look parts up in the catalogue itself).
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

}  // namespace qvt::morv
