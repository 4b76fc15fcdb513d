// Character packages as the character writers make and read them: a Tavi exported with
// its object definition (GUID and name), its names (CTSS) and its look (AGED); a Tavi of
// the game data copied out by GUID; a package's names rewritten; and the look read back.
// Every package is written under a temporary name and then moved over its target.
//
// The AGED here is an XML property set: "age", "gender", "skincolor" (the custom skin, or
// the tone's GUID text), "haircolor" (GUID text), "eyecolor", "facepart", "templateguid",
// "listcnt" 0, and per part "pk<i>" (category << 16 | slot) and "pn<i>" (its name), with
// "partcnt" parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "res/dbpf_package.h"
#include "scene/appearance.h"

namespace qvt::morv {

inline constexpr uint32_t kAgedType = 0xAC598EAC;
inline constexpr uint32_t kCharacterGroup = 0xFFFFFFFF;
inline constexpr uint32_t kDefaultTemplateGuid = 0x7FD96B54;

struct TaviExportResult {
    uint32_t guid = 0;
    size_t resourceCount = 0;
    std::vector<std::string> warnings;
};

// The OBJD is a copy of the template's (the appearance's template GUID, or the default
// one) when the index holds it, else a plain one; its name becomes "<fileStem> - <first
// name>" and its GUID the appearance's (a fresh one in 0x0FD00000..0x0FDFFFFF when that is
// 0). The package errors and std::filesystem::filesystem_error pass through.
TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog& catalog, FaceLibrary& faces,
                            const Appearance& appearance, const std::string& fileStem,
                            const std::filesystem::path& path, bool withFaceData);

// The OBJD of the GUID from the game data with the CTSS and AGED resources of its group in
// its package, all under group 0xFFFFFFFF, written at path (its folder is made); false
// when no OBJD has the GUID.
bool exportCharacterPackages(const ResourceIndex& index, uint32_t guid, const std::filesystem::path& path);

// When string 0 or 2 of the package's CTSS (in the UI language) differ from the names,
// rewrites the package with them (through "<path>.names") and returns true.
bool setCharacterNames(const std::filesystem::path& path, const std::string& firstName, const std::string& lastName);

// The look from the AGED of (group, instance), with the GUID and names of the package's
// OBJD and CTSS; FormatError "no AGED", and the readers' and package's errors.
Appearance appearanceFromCharacter(DbpfPackage& package, uint32_t group, const PartCatalog& catalog,
                                   uint32_t instance);

}  // namespace qvt::morv
