// The object-definition catalog: the objects a player can buy (the buy catalog, OBJD word 37
// set) or place from build mode (the build catalog, word 67 set), gathered from every OBJD
// of a resource index with their texts (CTSS), model names (STR# 0x85) and prices, sorted
// by price, and their thumbnails from a thumbnails package. Gathering reads every
// definition of the game, so finished catalogs are kept for the whole run in one cache
// under one global mutex, keyed by the index's serial and OBJD count; a later catalog of the
// same index is a copy.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/image.h"
#include "platform/file_access.h"

namespace qvt {

class DbpfPackage;
class ResourceIndex;

// The thumbnails' resource type in the thumbnails package.
inline constexpr uint32_t kCatalogThumbnailType = 0xAC2950C1;
// Where buy mode's thumbnails lie under the data folder.
inline constexpr const char* kObjectThumbnailsPackage = "UserData/Thumbnails/ObjectThumbnails.package";

// One listed object; the OBJD words past the end of a short definition read as 0.
struct ObjectCatalogEntry {
    uint32_t group = 0;
    uint16_t instance = 0;  // the low 16 bits of the OBJD's instance
    uint32_t guid = 0;      // words 13 (high) and 12
    std::string name;       // the OBJD's own name
    std::string modelName;  // STR# (group, 0x85), entry word 70, language 1
    // CTSS (group, word 39): entry 0 in the UI language, else the title, else the name; and
    // entry 1 (no fallback).
    std::string catalogName;
    std::string description;
    int32_t price = 0;             // word 16
    uint16_t functionFlags = 0;    // word 38
    uint16_t functionSubsort = 0;  // word 92
    uint16_t roomFlags = 0;        // word 37
    uint16_t word98 = 0;
    uint16_t buildType = 0;  // word 67
    uint16_t word72 = 0;
    uint16_t catalogStringsId = 0;  // word 39
    uint16_t objectType = 0;        // word 7
    bool multiTile = false;         // word 8: the lead of a multi-tile object
    int32_t word33 = 0;
    int32_t word34 = 0;
    int32_t word36 = 0;
    bool word35Set = false;
    std::array<uint16_t, 7> words80to86{};
    uint16_t word87 = 0;
    uint16_t word2 = 0;
    uint16_t word3 = 0;
    uint16_t word1 = 0;
    uint16_t word4 = 0;

    // The bit (taken modulo 32) of the function or room flags.
    bool hasFunction(int bit) const;
    bool hasRoom(int bit) const;
    friend bool operator==(const ObjectCatalogEntry&, const ObjectCatalogEntry&) = default;
};

// "Seating", "Surfaces", ... for bits 0 to 8, "?" for any other.
const char* functionCategoryName(int bit);
// "Kitchen", "Bedroom", ... for bits 0 to 8, "?" for any other.
const char* roomCategoryName(int bit);

// The index of each GUID's entry, ordered by GUID: a flat map, copied as one block.
using CatalogGuidMap = std::vector<std::pair<uint32_t, uint32_t>>;

// One catalog's entries, sorted by price then by catalog name (bytes), with its GUID map.
struct ObjectCatalogList {
    std::vector<ObjectCatalogEntry> entries;
    CatalogGuidMap byGuid;
};
struct ObjectCatalogs {
    ObjectCatalogList buy, build;
};
// Both catalogs in one pass over the index's OBJDs; broken definitions and tables are
// reported once and skipped or left empty. Takes no lock.
ObjectCatalogs buildObjectCatalogs(const ResourceIndex& index);

class ObjectCatalog {
public:
    // The buy catalog (buildCatalog false: buy mode, the tutorial) or the build catalog.
    ObjectCatalog(const ResourceIndex& index, bool buildCatalog);
    // A catalog of a list gathered without the cache.
    explicit ObjectCatalog(ObjectCatalogList list);
    ObjectCatalog(ObjectCatalog&&) noexcept;
    ObjectCatalog& operator=(ObjectCatalog&&) noexcept;
    ~ObjectCatalog();

    const std::vector<ObjectCatalogEntry>& entries() const { return entries_; }
    const ObjectCatalogEntry* byGuid(uint32_t guid) const;
    // "0x" and hexadecimal digits: the entry of that GUID (or null); any other text: the
    // entry whose OBJD name, then catalog name, equals it (ASCII case ignored), then the
    // first whose OBJD name, else catalog name, holds it.
    const ObjectCatalogEntry* find(std::string_view text) const;
    // Entries with the function bit and, when sub is not negative, the subsort bit.
    std::vector<const ObjectCatalogEntry*> byFunction(int bit, int sub) const;
    // Entries with the room bit and, when the function bit is not negative, that one too.
    std::vector<const ObjectCatalogEntry*> byRoom(int bit, int function) const;

    // Replaces the thumbnails package; one that cannot be opened is reported once and leaves
    // the catalog without thumbnails.
    void openThumbnails(const std::filesystem::path& path, std::shared_ptr<const FileOpener> files = diskFiles());
    // The entry's thumbnail, decoded on first request and kept (a failed one too); null when
    // it has none. The image stays the catalog's.
    const RgbaImage* thumbnail(const ObjectCatalogEntry& entry);
    // How many entries have a thumbnail in the package.
    size_t thumbnailCount() const;

private:
    std::vector<ObjectCatalogEntry> entries_;
    CatalogGuidMap guids_;
    std::unique_ptr<DbpfPackage> thumbnails_;
    std::map<uint32_t, size_t> thumbnailIndex_;  // resource instance -> position in the package
    std::map<uint32_t, std::shared_ptr<const RgbaImage>> thumbnailCache_;  // by GUID; null: none
};

// The thumbnail's resource instance: the name hash of the group in decimal and the model name.
uint32_t catalogThumbnailKey(uint32_t group, std::string_view modelName);
// A copy of the entry re-targeted at another OBJD: its group, instance, GUID, name and model
// name; the texts and price stay the entry's. The copy unchanged when the OBJD is absent.
ObjectCatalogEntry catalogTwin(const ObjectCatalogEntry& model, const ResourceIndex& index, uint32_t group,
                               uint16_t instance);

}  // namespace qvt
