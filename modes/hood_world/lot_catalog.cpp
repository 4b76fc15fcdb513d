/*
 * Lists the lots stored in a bin folder, builds the paths of bin packages and lot templates, and
 * makes the description bytes a bin package carries. A stored lot is known by its file name, which
 * gives the number, and by a description resource inside; the family id, family name and price are
 * worked out from the same package. Reading a folder tolerates single bad packages, but a failure
 * to list the folder itself is thrown.
 */
#include "modes/hood_world/lot_catalog.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "files/family.h"
#include "files/neighborhood.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/numbers.h"
#include "modes/hood_world/package_rewrite.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/string_table.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// What a file-status query says of a path that is not there.
bool isAbsence(const std::error_code& error) {
    // These errors all mean that nothing can be at the path. Others, such as denied access, leave
    // the question open, and lotTemplatePath throws them.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long || error == std::errc::invalid_argument ||
           error == std::errc::too_many_symbolic_link_levels;
}

// One stored lot, or none when the package holds no description.
std::optional<BinLot> readBinLot(const fs::path& path, uint32_t number) {
    // The first description wins, and a family of instance 0 counts as none. The family's text is
    // sought in a second pass because its entry may come before the family record that gives the
    // instance.
    DbpfPackage package(path);
    std::optional<BinLot> entry;
    uint32_t familyInstance = 0;
    bool hasFamily = false;
    for (const DbpfEntry& e : package.entries()) {
        if (e.type == kLotDescriptionType && !entry) {
            entry.emplace();
            entry->id = number;
            entry->info = readCatalogLotInfo(package.read(e));
            entry->packagePath = path;
        }
        if (e.type == kFamiType) {
            familyInstance = e.instance;
            hasFamily = true;
        }
    }
    if (!entry) return std::nullopt;
    if (hasFamily && familyInstance != 0) {
        entry->familyId = familyInstance;
        for (const DbpfEntry& e : package.entries()) {
            if (e.type != type::STR || e.instance != familyInstance) continue;
            entry->familyName = parseStringTable(package.read(e)).get(0, uiLanguageCode());
        }
        // Keeps a lot with a nameless family distinguishable from one without a family.
        if (entry->familyName.empty()) entry->familyName = "?";
    }
    package.closeFile();
    // appraiseLot takes a neighborhood lot, so a temporary one is filled with what the package
    // gave.
    Lot lot;
    lot.id = number;
    lot.info = entry->info;
    lot.packagePath = path;
    entry->price = appraiseLot(lot).price;
    return entry;
}

}  // namespace

bool BinLot::remove(const fs::path& gameFolder) const { return removeUnlessGameData(gameFolder, packagePath); }

std::vector<BinLot> readLotCatalog(const fs::path& folder) {
    std::vector<BinLot> lots;
    std::error_code error;
    // No folder means an empty bin, not an error.
    if (folder.empty() || !fs::is_directory(folder, error)) return lots;
    fs::directory_iterator it(folder, error);
    if (error) throw fs::filesystem_error("directory_iterator::directory_iterator", folder, error);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
        const fs::path& path = it->path();
        const std::string stem = path.stem().string();
        if (path.extension() != ".package" || stem.size() < 3 || !stem.starts_with("cx_")) continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        // The digits follow the three characters of the prefix: cx_00000012 gives 12.
        const uint32_t number = decimalU32(std::string_view(stem).substr(3, 8));
        try {
            if (std::optional<BinLot> lot = readBinLot(path, number)) lots.push_back(std::move(*lot));
        } catch (const std::exception&) {
            // A package that cannot be read is passed over: the bin lists what it can.
        }
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // has to be caught here; otherwise a partial list would pass for a whole one.
    if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
    // Directory order is unspecified, hence the sort. Packages with equal numbers, such as cx_7
    // and cx_00000007, keep the order they were read in.
    std::stable_sort(lots.begin(), lots.end(), [](const BinLot& a, const BinLot& b) { return a.id < b.id; });
    return lots;
}

fs::path binPackagePath(const fs::path& folder, uint32_t number) {
    char name[32];
    // Pads to eight digits, so 12 gives cx_00000012.package; the longest 32-bit number still fits
    // the buffer.
    std::snprintf(name, sizeof name, "cx_%08u.package", number);
    return folder / name;
}

fs::path lotTemplatePath(const fs::path& folder, bool community, int64_t a, int64_t b) {
    if (folder.empty() || a <= 0 || b <= 0) return {};
    // Sizes are multiplied by ten in the name: 2 by 3 gives LotTemplate20x30.package.
    const fs::path path = folder / ((community ? "CommunityLotTemplate" : "LotTemplate") + std::to_string(a * 10) +
                                    "x" + std::to_string(b * 10) + ".package");
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!error && fs::exists(status)) return path;
    // A missing file may be reported with or without an error; both give an empty path.
    if (!error || isAbsence(error)) return {};
    throw fs::filesystem_error("exists", path, error);
}

fs::path lotCatalogPath(const fs::path& neighborhoodFolder, const fs::path& fallback) {
    fs::path before, found;
    for (const fs::path& element : neighborhoodFolder) {
        // The last matching element wins, and the catalog is its sibling: /a/Neighborhoods/N001
        // gives /a/LotCatalog.
        if (element == "Neighborhoods") found = before / "LotCatalog";
        before /= element;
    }
    return found.empty() ? fallback : found;
}

std::vector<uint8_t> lotDescriptionBytes(const LotInfo& info) {
    // Starts from a zeroed header, so bytes that writeDescription does not set are 0.
    std::vector<uint8_t> bytes(kLotDescriptionHeader, 0);
    info.writeDescription(bytes, true);
    return bytes;
}

}  // namespace qvt::hood
