/*
 * Gathers the object definitions of a resource index into a buy list and a build list, each sorted
 * by price and paired with a table sorted by GUID, and answers lookups on them. One pass over the
 * definitions fills both lists, and a cache shared by the whole process keeps the results, so a
 * later catalog over the same index copies its list instead of parsing again. Searches hand out
 * pointers into the catalog's own entries, which live as long as those entries do. Thumbnails come
 * from a separate package that has to be opened first; their images are decoded on first request
 * and kept by GUID.
 */
#include "modes/buy/object_catalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

// Instance of the string table that holds a group's model names; the definition's ModelName word
// picks the entry in it.
constexpr uint16_t kModelNames = 0x85;

// OBJD words.
namespace word {
// These are positions counted in words, not byte offsets. A Master other than 0 marks a part of a
// multi-tile object, and a SubIndex of 0xFFFF then marks its lead.
constexpr size_t Type = 7, Master = 8, SubIndex = 9, GuidLow = 12, GuidHigh = 13, Exclude = 14, Price = 16,
                 Step = 33, SecondStep = 34, KeepsValue = 35, Floor = 36, Rooms = 37, Functions = 38,
                 CatalogStrings = 39, BuildType = 67, ModelName = 70, Word72 = 72, Word87 = 87, Subsort = 92,
                 Word98 = 98;
}

// The position in the table is the bit number in the function flags, so the order must not change.
// The lookup below checks against a literal 9, which has to match the length of both tables.
constexpr const char* kFunctionNames[] = {"Seating",    "Surfaces",      "Appliances", "Electronics", "Plumbing",
                                          "Decorative", "Miscellaneous", "Lighting",   "Hobbies"};
constexpr const char* kRoomNames[] = {"Kitchen",     "Bedroom",       "Bathroom", "Living Room", "Outside",
                                      "Dining Room", "Miscellaneous", "Study",    "Kids"};

// One finished list and the conditions under which it may be reused: index serial, definition
// count and catalog kind must all match. The list is stored already sorted, with its GUID table
// built.
struct CacheRecord {
    uint64_t indexSerial = 0;
    size_t objdCount = 0;
    bool buildCatalog = false;
    ObjectCatalogList list;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold cacheMutex() for as long as they use the returned records, since an append can move
// them all.
std::vector<CacheRecord>& cache() {
    static std::vector<CacheRecord> records;
    return records;
}

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char can hold for bytes above 0x7F.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string keyOf(uint32_t group, uint32_t instance) { return std::to_string(group) + ":" + std::to_string(instance); }

// The group's model-name table, parsed once for the pass.
class ModelNames {
public:
    explicit ModelNames(const ResourceIndex& index) : index_(index) {}
    std::string name(uint32_t group, uint16_t entry) {
        // The slot is made before the load, so a group whose table is absent or does not parse
        // keeps an empty slot and is not loaded again for its next object.
        auto [it, fresh] = tables_.try_emplace(group);
        if (fresh) {
            if (const std::optional<std::vector<uint8_t>> bytes = index_.load({type::STR, group, kModelNames, 0})) {
                try {
                    it->second = parseStringTable(*bytes);
                } catch (const std::exception& error) {
                    reportOnce("catalog model names", std::to_string(group), error.what());
                }
            }
        }
        // Always asks for language 1, unlike the catalog texts, which follow the interface
        // language: the model name goes into the thumbnail key and must not vary with the player's
        // language.
        return it->second ? it->second->get(entry, 1) : std::string{};
    }

private:
    const ResourceIndex& index_;
    std::unordered_map<uint32_t, std::optional<StringTable>> tables_;
};

// Copies only what the definition itself holds. The model name and the catalog texts need other
// resources and are filled in by the caller.
ObjectCatalogEntry entryOf(const Objd& objd, uint32_t group, uint32_t instance) {
    ObjectCatalogEntry e;
    e.group = group;
    e.instance = static_cast<uint16_t>(instance);
    // The high word is widened before the shift, as a promoted int could overflow. High 0x1234 and
    // low 0x5678 give 0x12345678.
    e.guid = uint32_t{objd.word(word::GuidHigh)} << 16 | objd.word(word::GuidLow);
    e.name = objd.name;
    e.price = objd.word(word::Price);
    e.functionFlags = objd.word(word::Functions);
    e.functionSubsort = objd.word(word::Subsort);
    e.roomFlags = objd.word(word::Rooms);
    e.word98 = objd.word(word::Word98);
    e.buildType = objd.word(word::BuildType);
    e.word72 = objd.word(word::Word72);
    e.catalogStringsId = objd.word(word::CatalogStrings);
    e.objectType = objd.word(word::Type);
    e.multiTile = objd.word(word::Master) != 0;
    e.word33 = objd.word(word::Step);
    e.word34 = objd.word(word::SecondStep);
    e.word36 = objd.word(word::Floor);
    e.word35Set = objd.word(word::KeepsValue) != 0;
    for (size_t i = 0; i < e.words80to86.size(); ++i) e.words80to86[i] = objd.word(80 + i);
    e.word87 = objd.word(word::Word87);
    e.word2 = objd.word(2);
    e.word3 = objd.word(3);
    e.word1 = objd.word(1);
    e.word4 = objd.word(4);
    return e;
}

void fillTexts(ObjectCatalogEntry& e, const Objd& objd, const ResourceIndex& index) {
    if (const std::optional<std::vector<uint8_t>> bytes = index.load({type::CTSS, e.group, e.catalogStringsId, 0})) {
        try {
            const StringTable table = parseStringTable(*bytes);
            e.catalogName = table.get(0, uiLanguageCode());
            e.description = table.get(1, uiLanguageCode());
        } catch (const std::exception& error) {
            reportOnce("catalog strings", std::to_string(e.group), error.what());
        }
    }
    // Reached with an empty name when the strings are absent, do not parse or have no text for
    // this language. The definition's title stands in, then its internal name; the description
    // just stays empty.
    if (e.catalogName.empty()) e.catalogName = !objd.title.empty() ? objd.title : objd.name;
}

// Must run once the list is complete: the GUID table stores positions, which any later insertion
// or reordering would make wrong.
void sortAndIndex(ObjectCatalogList& list) {
    // An order of indices is sorted, not the entries: an entry is large to move.
    std::vector<uint32_t> order(list.entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    const std::vector<ObjectCatalogEntry>& entries = list.entries;
    // Cheapest first, then by name. Being stable, the sort leaves entries equal in both in the
    // order they were gathered.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t i, uint32_t j) {
        const ObjectCatalogEntry &a = entries[i], &b = entries[j];
        if (a.price != b.price) return a.price < b.price;
        return a.catalogName < b.catalogName;
    });
    std::vector<ObjectCatalogEntry> sorted;
    sorted.reserve(order.size());
    // Each position occurs once in the order, so no entry is moved from twice. The comparisons are
    // over by now, so emptying the old entries does no harm.
    for (const uint32_t i : order) sorted.push_back(std::move(list.entries[i]));
    list.entries = std::move(sorted);
    // Each catalog took each GUID once.
    list.byGuid.clear();
    list.byGuid.reserve(list.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) list.byGuid.emplace_back(list.entries[i].guid, static_cast<uint32_t>(i));
    // Pairs compare by GUID first, which is the order the binary search in byGuid() relies on.
    std::sort(list.byGuid.begin(), list.byGuid.end());
}

// As many as entriesOfType lists, without making the list.
size_t objdCount(const ResourceIndex& index) {
    size_t count = 0;
    for (const auto& package : index.packages()) {
        for (const DbpfEntry& entry : package->entries()) count += entry.type == type::OBJD;
    }
    return count;
}

}  // namespace

// The mask keeps the shift below 32, where it is defined, so bit 32 reads as bit 0. With flags 5
// (binary 101), bits 0 and 2 are set and bit 1 is not.
bool ObjectCatalogEntry::hasFunction(int bit) const { return (uint32_t{functionFlags} >> (bit & 31) & 1) != 0; }
bool ObjectCatalogEntry::hasRoom(int bit) const { return (uint32_t{roomFlags} >> (bit & 31) & 1) != 0; }

const char* functionCategoryName(int bit) { return bit >= 0 && bit < 9 ? kFunctionNames[bit] : "?"; }
const char* roomCategoryName(int bit) { return bit >= 0 && bit < 9 ? kRoomNames[bit] : "?"; }

ObjectCatalogs buildObjectCatalogs(const ResourceIndex& index) {
    ObjectCatalogs out;
    std::unordered_set<uint32_t> buyGuids, buildGuids;
    ModelNames models(index);
    const std::vector<ResourceRef> definitions = index.entriesOfType(type::OBJD);
    out.buy.entries.reserve(definitions.size());
    out.build.entries.reserve(definitions.size());
    // The order of the definitions matters: of several with the same GUID, the first to pass the
    // filters takes the place in a catalog.
    for (const ResourceRef& ref : definitions) {
        const uint32_t group = ref.entry->group;
        if (group == 0xFFFFFFFF) continue;
        Objd objd;
        try {
            objd = parseObjd(index.readEntry(ref));
        } catch (const std::exception& error) {
            // One unreadable definition is reported and passed over; the rest of the catalog is
            // still built.
            reportOnce("catalog OBJD", keyOf(group, ref.entry->instance), error.what());
            continue;
        }
        const uint16_t rooms = objd.word(word::Rooms), build = objd.word(word::BuildType);
        // Room flags admit an object to the buy catalog and a build type to the build catalog;
        // with neither it has no place in either.
        if (objd.word(word::Type) == 2 || objd.word(word::Exclude) != 0 || (rooms == 0 && build == 0)) continue;
        // A part of a multi-tile object that is not its lead.
        if (objd.word(word::Master) != 0 && objd.word(word::SubIndex) != 0xFFFF) continue;
        const uint32_t guid = uint32_t{objd.word(word::GuidHigh)} << 16 | objd.word(word::GuidLow);
        // The test before && keeps a GUID from being claimed in a catalog the object does not
        // belong to. The two sets are separate, so one object can enter both lists.
        const bool toBuy = rooms != 0 && buyGuids.insert(guid).second;
        const bool toBuild = build != 0 && buildGuids.insert(guid).second;
        if (!toBuy && !toBuild) continue;
        ObjectCatalogEntry entry = entryOf(objd, group, ref.entry->instance);
        entry.modelName = models.name(group, objd.word(word::ModelName));
        fillTexts(entry, objd, index);
        // For an object in both lists the copy has to come before the move into the build list
        // below, which empties the entry. An object in one list is only moved.
        if (toBuy && toBuild) out.buy.entries.push_back(entry);
        if (toBuy && !toBuild) out.buy.entries.push_back(std::move(entry));
        if (toBuild) out.build.entries.push_back(std::move(entry));
    }
    sortAndIndex(out.buy);
    sortAndIndex(out.build);
    return out;
}

ObjectCatalog::ObjectCatalog(const ResourceIndex& index, bool buildCatalog) {
    const size_t count = objdCount(index);
    const auto take = [&](const ObjectCatalogList& list) {
        entries_ = list.entries;
        guids_ = list.byGuid;
    };
    {
        // The lock covers the lookup and the copying out of the record, then is released, so the
        // long gathering below does not hold up other catalogs.
        const std::lock_guard lock(cacheMutex());
        for (const CacheRecord& record : cache()) {
            if (record.indexSerial == index.serial() && record.buildCatalog == buildCatalog && record.objdCount == count) {
                take(record.list);
                return;
            }
        }
    }
    ObjectCatalogs gathered = buildObjectCatalogs(index);
    // The catalog takes its own copy first, because the lists are moved into the cache below. Both
    // kinds are stored, so asking for the other kind later needs no second pass.
    entries_ = buildCatalog ? gathered.build.entries : gathered.buy.entries;
    guids_ = buildCatalog ? gathered.build.byGuid : gathered.buy.byGuid;
    const std::lock_guard lock(cacheMutex());
    cache().push_back({index.serial(), count, false, std::move(gathered.buy)});
    cache().push_back({index.serial(), count, true, std::move(gathered.build)});
}

// Takes the list as it stands: the GUID table must already be sorted and its positions must match
// the entries.
ObjectCatalog::ObjectCatalog(ObjectCatalogList list) : entries_(std::move(list.entries)), guids_(std::move(list.byGuid)) {}

ObjectCatalog::ObjectCatalog(ObjectCatalog&&) noexcept = default;
ObjectCatalog& ObjectCatalog::operator=(ObjectCatalog&&) noexcept = default;
ObjectCatalog::~ObjectCatalog() = default;

const ObjectCatalogEntry* ObjectCatalog::byGuid(uint32_t guid) const {
    // Position 0 is the smallest second value, so the search lands on the first pair with this
    // GUID if there is one. Otherwise it lands on a larger GUID or the end, and the result is
    // null.
    const auto it = std::lower_bound(guids_.begin(), guids_.end(), std::pair<uint32_t, uint32_t>{guid, 0});
    return it == guids_.end() || it->first != guid ? nullptr : &entries_[it->second];
}

// Tries a hexadecimal GUID, then four passes from strict to loose: whole internal name, whole
// catalog name, part of the internal name, part of the catalog name. Within a pass the first entry
// in list order wins, so for a sorted list the cheapest.
const ObjectCatalogEntry* ObjectCatalog::find(std::string_view text) const {
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        const std::string_view digits = text.substr(2);
        uint64_t guid = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), guid, 16);
        // Only text that is hexadecimal to its end counts as a GUID. "0x1F" looks up 31, while
        // "0x1G" stops at the G and is searched as a name. Too many digits are still consumed but
        // set the error, giving null without a name search.
        if (end == digits.data() + digits.size()) {
            if (error != std::errc{} || guid > 0xFFFFFFFF) return nullptr;
            return byGuid(static_cast<uint32_t>(guid));
        }
    }
    const std::string wanted = lowered(text);
    const auto first = [&](auto&& test) -> const ObjectCatalogEntry* {
        for (const ObjectCatalogEntry& e : entries_) {
            if (test(e)) return &e;
        }
        return nullptr;
    };
    if (const auto* e = first([&](const ObjectCatalogEntry& e) { return lowered(e.name) == wanted; })) return e;
    if (const auto* e = first([&](const ObjectCatalogEntry& e) { return lowered(e.catalogName) == wanted; })) return e;
    if (const auto* e = first([&](const ObjectCatalogEntry& e) { return lowered(e.name).find(wanted) != std::string::npos; })) {
        return e;
    }
    return first([&](const ObjectCatalogEntry& e) { return lowered(e.catalogName).find(wanted) != std::string::npos; });
}

// A negative sub accepts every subsort. Otherwise its bit must be set too: sub 2 passes an entry
// whose subsort word is 4, but not one with 3.
std::vector<const ObjectCatalogEntry*> ObjectCatalog::byFunction(int bit, int sub) const {
    std::vector<const ObjectCatalogEntry*> out;
    for (const ObjectCatalogEntry& e : entries_) {
        if (e.hasFunction(bit) && (sub < 0 || (uint32_t{e.functionSubsort} >> (sub & 31) & 1))) out.push_back(&e);
    }
    return out;
}

std::vector<const ObjectCatalogEntry*> ObjectCatalog::byRoom(int bit, int function) const {
    std::vector<const ObjectCatalogEntry*> out;
    for (const ObjectCatalogEntry& e : entries_) {
        if (e.hasRoom(bit) && (function < 0 || e.hasFunction(function))) out.push_back(&e);
    }
    return out;
}

void ObjectCatalog::openThumbnails(const std::filesystem::path& path, std::shared_ptr<const FileOpener> files) {
    // Everything from the former package goes first, since cached images would otherwise answer
    // for the new one. Pointers returned earlier by thumbnail() can dangle from here on. If the
    // open fails, the catalog simply has no thumbnails.
    thumbnails_.reset();
    thumbnailIndex_.clear();
    thumbnailCache_.clear();
    try {
        thumbnails_ = std::make_unique<DbpfPackage>(path, std::move(files));
    } catch (const std::exception& error) {
        reportOnce("catalog thumbnails", path.string(), error.what());
        return;
    }
    const std::vector<DbpfEntry>& entries = thumbnails_->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Maps the instance to a position in the package's entry list; the first entry with an
        // instance is kept and later ones are ignored.
        if (entries[i].type == kCatalogThumbnailType) thumbnailIndex_.try_emplace(entries[i].instance, i);
    }
}

// The catalog keeps ownership of the image. Null means that no package is open, that it has no
// image under this key, or that the image did not decode.
const RgbaImage* ObjectCatalog::thumbnail(const ObjectCatalogEntry& entry) {
    if (const auto hit = thumbnailCache_.find(entry.guid); hit != thumbnailCache_.end()) return hit->second.get();
    if (!thumbnails_) return nullptr;
    const auto at = thumbnailIndex_.find(catalogThumbnailKey(entry.group, entry.modelName));
    if (at == thumbnailIndex_.end()) return nullptr;
    std::shared_ptr<const RgbaImage> image;
    try {
        if (std::optional<RgbaImage> decoded = decodeImage(thumbnails_->read(thumbnails_->entries()[at->second]))) {
            image = std::make_shared<const RgbaImage>(std::move(*decoded));
        }
    } catch (const std::exception& error) {
        // An entry the package cannot give back counts as a thumbnail that does not decode.
        reportOnce("catalog thumbnails", thumbnails_->path().string(), error.what());
    }
    // A failed image is stored as null as well, so it is not read and decoded again at each
    // request.
    return thumbnailCache_.emplace(entry.guid, std::move(image)).first->second.get();
}

// Counts entries that have a thumbnail, not images: two entries with the same group and model name
// add two. Nothing is decoded, so images that would fail are included.
size_t ObjectCatalog::thumbnailCount() const {
    size_t count = 0;
    for (const ObjectCatalogEntry& e : entries_) count += thumbnailIndex_.count(catalogThumbnailKey(e.group, e.modelName));
    return count;
}

uint32_t catalogThumbnailKey(uint32_t group, std::string_view modelName) {
    // The group is written in decimal with the name directly behind it: group 16 and "chair" give
    // "16chair". Lookups depend on exactly this text.
    return nameInstanceHighId(std::to_string(group) + std::string(modelName));
}

// Makes an entry for another definition that keeps the model's price, texts and flags but takes
// its own group, instance, GUID and names. If that definition is absent or does not parse, the
// result is a plain copy, still with the model's GUID.
ObjectCatalogEntry catalogTwin(const ObjectCatalogEntry& model, const ResourceIndex& index, uint32_t group,
                               uint16_t instance) {
    ObjectCatalogEntry twin = model;
    const std::optional<std::vector<uint8_t>> bytes = index.load({type::OBJD, group, instance, 0});
    if (!bytes) return twin;
    try {
        const Objd objd = parseObjd(*bytes);
        twin.group = group;
        twin.instance = instance;
        twin.guid = uint32_t{objd.word(word::GuidHigh)} << 16 | objd.word(word::GuidLow);
        twin.name = objd.name;
        // Cleared before the load, so a group without a readable name table leaves the name empty
        // instead of keeping the model's.
        twin.modelName.clear();
        if (const std::optional<std::vector<uint8_t>> names = index.load({type::STR, group, kModelNames, 0})) {
            twin.modelName = parseStringTable(*names).get(objd.word(word::ModelName), 1);
        }
    } catch (const std::exception& error) {
        reportOnce("the catalog twin of", keyOf(group, instance), error.what());
    }
    return twin;
}

}  // namespace qvt
