// Writing a family made in character creation into a neighborhood folder: a character
// package per member in its Characters folder; in the neighborhood package a description
// and genetics per member, the family record and its name table, the bought clothing,
// the members' family ties and empty NGBH slots; and, apart, the family's picture. A
// neighborhood of the game's data is first copied to a folder of the user's, once, under
// a lock (files/neighborhood_copy.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_write.h"
#include "res/resource_key.h"

namespace qvt::hood {

inline constexpr uint32_t kThumbnailType = 0x8C3CE95A;
inline constexpr uint32_t kThumbnailGroup = 0x7FE65A3D;

struct NewFamilyMember {
    std::string firstName;  // for messages
    std::string lastName;
    int32_t ageFlag = 8;
    int32_t gender = 2;    // 1: female
    int32_t kindCode = 0;  // 2 sets person data 81 and 82 to 1 and 1000, others to 0 and 500
    std::array<int32_t, 5> personality{};
    int32_t personValue46 = 0;
    int32_t personValue70 = 0;
    std::map<std::string, std::string> genetics;  // the DNA property map; may be empty
    std::vector<std::pair<uint64_t, int32_t>> ties;  // (member index, tie type)
    std::vector<ResourceKey> clothing;
    // Writes the member's character package into the temporary (whose target is its file)
    // and returns its GUID.
    std::function<uint32_t(const std::string& fileStem, TemporaryFile& file)> writeCharacter;
};

struct FamilyWriteResult {
    std::filesystem::path folder;
    uint32_t familyId = 0;
    std::vector<uint16_t> neighborIds;            // member order
    std::vector<std::filesystem::path> characterPaths;  // member order
};

// A target other than the source is first made a copy of it (ensureNeighborhoodCopy).
// Throws std::runtime_error "a family needs at least one Tavi", "refusing to write into
// the source neighborhood <source>", "no character writer for <first name>"; the errors of
// ensureNeighborhoodCopy, findNeighborhoodPackage, the file system, the package reader and
// writer and the record readers. Character numbers continue after every "<hood>_User" file
// of the Characters folder and of the temporary characters folder and its NPCs. The
// character packages and the neighborhood package are one change through the folder's
// journal (FileTransaction): all are written or none. The caller holds the folder's lock
// (NeighborhoodLock).
FamilyWriteResult writeFamily(const std::filesystem::path& source, const std::filesystem::path& target,
                              const std::string& familyName, const std::string& secondText,
                              const std::vector<NewFamilyMember>& members, uint32_t seed, bool writeInPlace);

// Makes target a copy of the neighborhood source unless it holds source's package already
// (copyNeighborhoodOnce, waiting up to two minutes for another program's copy). Throws
// std::runtime_error "refusing to copy a neighborhood into itself (<target>)", the errors
// of findNeighborhoodPackage (on source) and of copyNeighborhoodOnce.
void ensureNeighborhoodCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// $HOME (or ".") / Documents / quolvet / Neighborhoods.
std::filesystem::path userNeighborhoodsFolder();
// The first, in name order, of the folder's files named "<at least one character>
// _Neighborhood.package"; std::runtime_error "no _Neighborhood.package in <folder>".
std::filesystem::path findNeighborhoodPackage(const std::filesystem::path& folder);
// Puts the image under the family id in Thumbnails/<prefix>_FamilyThumbnails.package,
// replacing the family's earlier picture and keeping the others'.
void writeFamilyThumbnail(const std::filesystem::path& folder, uint32_t familyId, const std::vector<uint8_t>& image);
// 1 -> 2, 2 -> 3, 4 -> 16, 16 -> 51, 32 -> 1, any other -> 19.
int16_t lifeStageFromAge(int32_t ageFlag);

}  // namespace qvt::hood
