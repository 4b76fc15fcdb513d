// The Lots & Houses bin, a folder of "cx_<eight digits>.package" files, one per stored
// lot, each holding the lot's description (and its family, when one lives there); and the
// lot templates of "DVData/Res/LotTemplates" from which empty lots get their packages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/lot_info.h"

namespace qvt::hood {

inline constexpr uint32_t kLotDescriptionType = 0x6C589723;
inline constexpr size_t kLotDescriptionHeader = 64;  // zero bytes before the description block

struct BinLot {
    uint32_t id = 0;  // the bin number
    LotInfo info;     // the description's fields
    uint32_t familyId = 0;   // the FAMI instance, 0 without a family
    std::string familyName;  // "?" when the family's name is missing
    int64_t price = 0;
    std::filesystem::path packagePath;

    // Deletes the package file unless it lies in the game's folder; whether it did.
    bool remove(const std::filesystem::path& gameFolder) const;
};

// The bin's lots by id; empty when the folder is missing. A package that cannot be read is
// passed over; a "cx_" name without digits stops the listing with std::invalid_argument
// "invalid stoul argument" (std::out_of_range "stoul argument out of range" past 32
// bits).
std::vector<BinLot> readLotCatalog(const std::filesystem::path& folder);

// "<folder>/cx_<n, eight digits>.package".
std::filesystem::path binPackagePath(const std::filesystem::path& folder, uint32_t number);

// "[Community]LotTemplate<a x 10>x<b x 10>.package" in the folder when it exists, else an
// empty path; std::filesystem::filesystem_error "exists" when testing fails otherwise.
std::filesystem::path lotTemplatePath(const std::filesystem::path& folder, bool community, int64_t a, int64_t b);

// "LotCatalog" beside the "Neighborhoods" element of the neighborhood folder's path (the
// last such element); `fallback` when the path has none.
std::filesystem::path lotCatalogPath(const std::filesystem::path& neighborhoodFolder,
                                     const std::filesystem::path& fallback = {});

// The description resource of a bin package or lot package: 64 zero bytes, then the
// block with short strings.
std::vector<uint8_t> lotDescriptionBytes(const LotInfo& info);

}  // namespace qvt::hood
