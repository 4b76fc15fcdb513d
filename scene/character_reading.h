// What reading a Tavi from one group of a package rests on: one resource of the group by
// type and instance, number and lower-cased text fields with defaults, and the catalogue
// mesh overlay a stored overlay was made from, recognised by its materials.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/dbpf_package.h"
#include "res/property_set.h"
#include "scene/part_catalog.h"

namespace qvt::morv {

struct CharacterReadContext {
    DbpfPackage& package;
    uint32_t group;
    const PartCatalog& catalog;
};

// The bytes of the first entry of the type, the group and the instance (instance-high not
// compared); none without one. The package's errors pass.
std::optional<std::vector<uint8_t>> groupResource(const CharacterReadContext& context, uint32_t type,
                                                  uint32_t instance);
// The value lower-cased byte by byte; empty for an absent key.
std::string lowerTextOr(const PropertySet& set, std::string_view key);
// The family of the mesh overlay (list 7) whose TXMT keys name every material of the
// shapes that the 3IDR of the instance leads to (CRES, then its SHPEs); empty when none
// does. A malformed 3IDR throws; errors past it are reported once under "mesh overlay
// materials" and give empty.
std::string meshOverlayFamily(const CharacterReadContext& context, uint32_t instance);

}  // namespace qvt::morv
