// Tavi export: a finished Tavi written as a character package: its own face and mesh
// overlay models (fitted to its face, for its life stage and the next), its skin material,
// its age data (AGED, which part fills each slot of each outfit category) with the key
// list (3IDR) and part sets (VXPS) it indexes, its object definition copied from a
// template, its face data (LxNR), portrait, names (text table at instance 2000) and a
// version set. And a Tavi of the game data copied out into a package of its own by GUID.
// Every package is written under a temporary beside its target and moved over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/appearance.h"
#include "scene/character.h"
#include "scene/face_meshes.h"

namespace qvt::morv {

inline constexpr uint32_t kDefaultTemplateGuid = 0x7FD96B54;
inline constexpr uint32_t kVersionSetType = 0xEBFEE342;
// The group prefix of the names of a character package's own scenegraph resources.
inline constexpr const char* kLocalNamePrefix = "#0x7fe09489!";

struct TaviExportResult {
    uint32_t guid = 0;
    size_t resourceCount = 0;
    std::vector<std::string> warnings;  // in the order met
};

// {type, 0xFFFFFFFF, nameInstanceId(name), nameInstanceHighId(name)}.
ResourceKey resourceKeyForName(uint32_t type, std::string_view name);
// 1 -> 2, 2 -> 4, 4 -> 8, 8 -> 16, 32 -> 1; else 0.
uint32_t nextLifeStage(uint32_t age);
// 1 -> 0, 2 -> 1, 4 -> 2, 16 -> 4, 32 -> 5, 64 -> 7; else 3.
uint32_t ageNumber(uint32_t age);
// The position of an equal key, the key appended when absent.
uint32_t keyIndex(std::vector<ResourceKey>& keys, const ResourceKey& key);

// Old name -> new name.
using RenameMap = std::map<std::string, std::string>;
// The body with every name of the map (a length byte of 1 to 127 and the name, in any
// ASCII case) replaced by the new name with its 7-bit length.
std::vector<uint8_t> renameInBlock(std::span<const uint8_t> body, const RenameMap& renames);
// The RCOL written anew with these links and every block body renamed; the RCOL reader's
// errors pass.
std::vector<uint8_t> rewriteRcol(std::span<const uint8_t> bytes, const std::vector<ResourceKey>& links,
                                 const RenameMap& renames);

struct SkinSetContext {
    const Character& tavi;
    std::string hairTone;  // text
    std::string skinTone;  // text
};
// The "skin" part set of a face or mesh overlay of a life stage.
PropertyValueMap skinPropertySet(const SkinSetContext& context, uint32_t age, uint32_t resourceKeyIndex,
                                 uint32_t shapeKeyIndex);

// (engine output AND 0xFFFFF) OR 0x0FD00000, drawn again while it is taken.
uint32_t drawTaviGuid(const std::set<uint32_t>& taken, std::mt19937& engine);

// Writes the package at the path (its folders made). A GUID of 0 draws one in
// 0x0FD00000..0x0FDFFFFF that no OBJD of the index has. FormatError "<face>_cres not
// found", "<face>_cres has no shape link", "<face>: shape not found", "<face>: <GMND> not
// found" and "no face for this age" write nothing; what is missing otherwise is a warning.
// The package writer's and the file system's errors pass.
TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                            const Character& tavi, const std::string& fileStem,
                            const std::filesystem::path& packagePath, bool withFaceData);
// The same package written into a temporary of a save, through the file it made.
TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                            const Character& tavi, const std::string& fileStem, TemporaryFile& file,
                            bool withFaceData);

// The resources of the group of the OBJD with the GUID (its 3IDR keys of that group moved
// to 0xFFFFFFFF), all under group 0xFFFFFFFF; false, with nothing written, when no OBJD
// has the GUID or its group holds no AGED. "create_directories" and the writer's errors.
bool extractCharacterPackage(const ResourceIndex& index, uint32_t guid, const std::filesystem::path& packagePath);

}  // namespace qvt::morv
