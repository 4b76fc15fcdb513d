/*
 * Finds and parses behaviour code and object definitions on demand and keeps the results keyed by
 * group and instance. Getters fill the caches from the resource index, while the put methods and
 * installed packages write into the same caches. Lookups by GUID, name or multi-tile master first
 * build shared indexes in one pass over the object definitions. An unknown GUID can then go to a
 * fallback, which installs a character package under its own group and so feeds both caches and
 * indexes.
 */
#include "vm/code_library.h"

#include <algorithm>

#include "res/dbpf_package.h"
#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "res/slot_table.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt::vm {
namespace {

// The group fills the upper 32 bits and the instance the low 16, so no two pairs share a key:
// group 0x7FD46CD0 with instance 0x1000 gives 0x7FD46CD000001000.
uint64_t cacheKey(uint32_t group, uint16_t instance) { return static_cast<uint64_t>(group) << 32 | instance; }

std::string entryKey(uint32_t group, uint32_t instance) {
    return std::to_string(group) + ":" + std::to_string(instance);
}

uint32_t nameHash24(std::string_view name) { return nameInstanceId(name) & 0xFFFFFF; }

// The top byte of the hash is dropped and replaced: a name hash of 0x12345678 becomes 0x345678 and
// then group 0x7F345678.
uint32_t semiGlobalGroupOf(std::string_view name) { return nameHash24(name) | 0x7F000000; }

// The bytes before the first NUL within the first 64 bytes, never past the resource.
std::string treeNameOf(const std::vector<uint8_t>& bytes) {
    const size_t limit = std::min<size_t>(bytes.size(), 64);
    const auto end = std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(limit), uint8_t{0});
    return std::string(bytes.begin(), end);
}

}  // namespace

uint16_t objdWord(const Objd& objd, size_t n) { return objd.word(n); }
size_t objdWordCount(const Objd& objd) { return objd.words.size(); }
// Joins two 16-bit words, low word first: 0x5678 and 0x1234 give 0x12345678.
uint32_t objdGuid(const Objd& objd) {
    return static_cast<uint32_t>(objd.word(objd_word::GuidLow)) | static_cast<uint32_t>(objd.word(objd_word::GuidHigh)) << 16;
}
uint32_t objdVersion(const Objd& objd) { return objd.version; }
const std::string& objdName(const Objd& objd) { return objd.name; }
uint16_t objfFunctionTree(const Objf& objf, size_t n) { return n < objf.entries.size() ? objf.entries[n].functionTree : 0; }
int32_t slotContainerCount(const SlotTable& slot) {
    return static_cast<int32_t>(std::count_if(slot.entries.begin(), slot.entries.end(),
                                              [](const SlotEntry& e) { return e.type == 0; }));
}
size_t bconCount(const Bcon& constants) { return constants.constants.size(); }
// There is no range check here, unlike objfFunctionTree, so n must be below bconCount.
uint16_t bconValue(const Bcon& constants, size_t n) { return constants.constants[n]; }

CodeLibrary::CodeLibrary(const ResourceIndex* index) : index_(index) {}
CodeLibrary::~CodeLibrary() = default;

namespace {

// A cache entry holding null means the resource was looked for and not found, which is why the
// lookup tests for the entry and not for the pointer. Without an index, null is stored as well; a
// later put replaces it.
template <typename T, typename Cache, typename Parse>
const T* cachedGet(const ResourceIndex* index, Cache& cache, uint32_t type, uint32_t group, uint16_t instance,
                   Parse parse, const char* category, bool failuresAsAbsent) {
    const uint64_t key = cacheKey(group, instance);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    std::unique_ptr<const T> record;
    if (index) {
        try {
            if (std::optional<std::vector<uint8_t>> bytes = index->load({type, group, instance, 0})) {
                record = std::make_unique<T>(parse(std::span<const uint8_t>(*bytes)));
            }
        } catch (const std::exception& e) {
            // Leaving here skips the emplace below, so the next lookup loads and parses the
            // resource again.
            if (!failuresAsAbsent) throw;
            reportOnce(category, entryKey(group, instance), e.what());
            record.reset();
        }
    }
    // Taken before the move empties record. The pointer stays valid when the map grows, because
    // the map owns the record through a unique_ptr and rehashing does not move the record itself.
    const T* result = record.get();
    cache.emplace(key, std::move(record));
    return result;
}

// A replaced record stays alive: frames and objects may still point at it. Records are
// made mutable and handed out const, so that a rename can reach them in place.
template <typename T, typename Cache>
void putRecord(Cache& cache, std::vector<std::shared_ptr<const void>>& retired, uint32_t group, uint16_t instance,
               T record) {
    std::unique_ptr<const T>& slot = cache[cacheKey(group, instance)];
    // A remembered miss leaves a null slot, which has nothing to retire. The shared_ptr to void
    // keeps the deleter of the real type, so records of different types can share one list.
    if (slot) retired.emplace_back(std::move(slot));
    slot = std::make_unique<T>(std::move(record));
}

}  // namespace

const Behavior* CodeLibrary::tree(uint32_t group, uint16_t instance) {
    return cachedGet<Behavior>(index_, trees_, type::BHAV, group, instance, parseBehavior, "behaviour trees (BHAV)",
                           failuresAsAbsent_ > 0);
}
const Behavior* CodeLibrary::treeInScope(uint32_t group, uint16_t treeId) {
    if (treeId < 256) return nullptr;
    if (treeId <= 4095) return tree(kGlobalGroup, treeId);
    if (treeId <= 8191) return tree(group, treeId);
    // Ids from 8192 up land here. A semi-global group of 0 means the group has none, so the call
    // reaches no tree.
    const uint32_t semiGlobal = semiGlobalGroup(group);
    return semiGlobal != 0 ? tree(semiGlobal, treeId) : nullptr;
}
const Objd* CodeLibrary::objd(uint32_t group, uint16_t instance) {
    return cachedGet<Objd>(index_, objds_, type::OBJD, group, instance, parseObjd, "object definitions (OBJD)",
                           failuresAsAbsent_ > 0);
}
const Objf* CodeLibrary::objf(uint32_t group, uint16_t instance) {
    return cachedGet<Objf>(index_, objfs_, type::OBJf, group, instance, parseObjf, "object functions (OBJf)",
                           failuresAsAbsent_ > 0);
}
const SlotTable* CodeLibrary::slot(uint32_t group, uint16_t instance) {
    return cachedGet<SlotTable>(index_, slots_, type::SLOT, group, instance, parseSlot, "slots (SLOT)",
                           failuresAsAbsent_ > 0);
}
const StringTable* CodeLibrary::stringTable(uint32_t group, uint16_t instance) {
    return cachedGet<StringTable>(index_, stringTables_, type::STR, group, instance, parseStringTable,
                                    "text tables (STR#)", failuresAsAbsent_ > 0);
}
const Bcon* CodeLibrary::constants(uint32_t group, uint16_t instance) {
    return cachedGet<Bcon>(index_, constants_, type::BCON, group, instance, parseBcon, "constants (BCON)",
                           failuresAsAbsent_ > 0);
}
const StringTable* CodeLibrary::interactionStrings(uint32_t group, uint16_t instance) {
    return cachedGet<StringTable>(index_, interactionStrings_, type::TTAs, group, instance, parseStringTable,
                                    "interaction strings (TTAs)", failuresAsAbsent_ > 0);
}

// Absorbs a read or parse failure whatever failuresAsAbsent_ holds, whereas cachedGet does so only
// while that count is above zero.
const Ttab* CodeLibrary::interactionTable(uint32_t group, uint16_t instance) {
    const uint64_t key = cacheKey(group, instance);
    if (auto it = interactionTables_.find(key); it != interactionTables_.end()) return it->second.get();
    std::unique_ptr<const Ttab> record;
    if (index_) {
        try {
            if (std::optional<std::vector<uint8_t>> bytes = index_->load({type::TTAB, group, instance, 0})) {
                record = std::make_unique<const Ttab>(parseTtab(*bytes));
            }
        } catch (const std::exception& e) {
            reportOnce("interactions (TTAB)", entryKey(group, instance), e.what());
            record.reset();
        }
    }
    const Ttab* result = record.get();
    interactionTables_.emplace(key, std::move(record));
    return result;
}

void CodeLibrary::putTree(uint32_t group, uint16_t instance, Behavior tree) {
    ++treeChanges_;
    // The name must be read before the tree is moved away below. Assigning makes the latest stored
    // tree own the name, and a later indexTreeNames run leaves that entry alone.
    treeNames_[group].insert_or_assign(tree.name, instance);
    putRecord(trees_, retired_, group, instance, std::move(tree));
}
void CodeLibrary::putObjd(uint32_t group, uint16_t instance, Objd objd) {
    // Must come before the move. Indexing does not displace a GUID or name that is already known;
    // installPackageGroup overrides those itself beforehand.
    indexObjd(group, instance, objd);
    putRecord(objds_, retired_, group, instance, std::move(objd));
}
void CodeLibrary::putObjf(uint32_t group, uint16_t instance, Objf objf) { putRecord(objfs_, retired_, group, instance, std::move(objf)); }
void CodeLibrary::putSlot(uint32_t group, uint16_t instance, SlotTable slot) {
    putRecord(slots_, retired_, group, instance, std::move(slot));
}
void CodeLibrary::putStringTable(uint32_t group, uint16_t instance, StringTable table) {
    putRecord(stringTables_, retired_, group, instance, std::move(table));
}
void CodeLibrary::putConstants(uint32_t group, uint16_t instance, Bcon constants) {
    putRecord(constants_, retired_, group, instance, std::move(constants));
}

// Definitions are parsed here just to extract their keys and are not put into objds_, so objd()
// still loads its record on first use. The flag is set before the scan, so the scan runs once even
// if entries fail.
void CodeLibrary::indexObjds() {
    if (objdsIndexed_) return;
    objdsIndexed_ = true;
    if (!index_) return;
    for (const ResourceRef& ref : index_->entriesOfType(type::OBJD)) {
        const uint32_t group = ref.entry->group;
        // Resources in the private group have no group id of their own; installPackageGroup files
        // them under one the caller chooses.
        if (group == kPrivateGroup) continue;
        const auto instance = static_cast<uint16_t>(ref.entry->instance);
        // One broken definition must not leave the index half-built for the whole run.
        try {
            const Objd objd = parseObjd(index_->readEntry(ref));
            indexObjd(group, instance, objd);
        } catch (const std::exception& e) {
            reportOnce("object definitions (OBJD)", entryKey(group, ref.entry->instance), e.what());
        }
    }
}

// The first definition seen keeps its GUID and name, since try_emplace ignores later duplicates.
// The word count checks keep short definitions out of the catalog and the multi-tile indexes.
void CodeLibrary::indexObjd(uint32_t group, uint16_t instance, const Objd& objd) {
    const ObjdRef ref{group, instance};
    const uint32_t guid = objdGuid(objd);
    guidIndex_.try_emplace(guid, ref);
    nameIndex_.try_emplace(objd.name, ref);
    if (objd.word(objd_word::Type) == 7 && objd.words.size() >= 41 && objd.word(objd_word::CategoryMask) != 0) {
        // A second definition with a GUID already in the catalog is not listed again.
        if (catalogGuids_.insert(guid).second) {
            catalog_.push_back({group, instance, guid, objd.word(objd_word::CatalogFlag) != 0,
                                objd.word(objd_word::CategoryMask)});
        }
    }
    const uint16_t masterId = objd.word(objd_word::MasterId);
    if (objd.words.size() >= 9 && masterId != 0) {
        // A sub-index of 0xFFFF marks the lead of a multi-tile object; other values mark a part. A
        // definition of exactly nine words has a master id but too few words for this test, so it
        // counts as a part.
        if (objd.words.size() >= 10 && objd.word(objd_word::SubIndex) == 0xFFFF) {
            multiTileLeads_.try_emplace({group, masterId}, instance);
        } else {
            std::vector<uint16_t>& parts = multiTileParts_[{group, masterId}];
            // Keeps the parts in ascending order without duplicates, even when a definition is
            // indexed twice: adding 18, 17 and 18 leaves 17, 18.
            auto at = std::lower_bound(parts.begin(), parts.end(), instance);
            if (at == parts.end() || *at != instance) parts.insert(at, instance);
        }
    }
}

// Takes just the leading name from each tree's bytes, so a tree whose instructions cannot be
// parsed is still found by name. Names already recorded by putTree win over those read here, and
// among equal names in a group the first entry wins.
void CodeLibrary::indexTreeNames() {
    if (treeNamesIndexed_ || !index_) return;
    treeNamesIndexed_ = true;
    for (const ResourceRef& ref : index_->entriesOfType(type::BHAV)) {
        try {
            const std::string name = treeNameOf(index_->readEntry(ref));
            treeNames_[ref.entry->group].try_emplace(name, static_cast<uint16_t>(ref.entry->instance));
        } catch (const std::exception& e) {
            reportOnce("behaviour trees (BHAV)", entryKey(ref.entry->group, ref.entry->instance), e.what());
        }
    }
}

std::optional<uint16_t> CodeLibrary::treeByName(uint32_t group, std::string_view name) {
    indexTreeNames();
    auto names = treeNames_.find(group);
    if (names == treeNames_.end()) return std::nullopt;
    auto it = names->second.find(std::string(name));
    if (it == names->second.end()) return std::nullopt;
    return it->second;
}

std::optional<ObjdRef> CodeLibrary::findObjdByGuid(uint32_t guid) {
    indexObjds();
    if (auto it = guidIndex_.find(guid); it != guidIndex_.end()) return it->second;
    // The GUID is recorded before the fallback runs, so each one is asked about at most once, and
    // a nested lookup of the same GUID cannot recurse. After a successful install the GUID is in
    // guidIndex_, which answers later lookups. GUID 0 is not passed on.
    if (guidFallback_ && guid != 0 && guidsAskedOfFallback_.insert(guid).second) return guidFallback_(*this, guid);
    return std::nullopt;
}

bool CodeLibrary::renameObjd(uint32_t group, uint16_t instance, const std::string& name) {
    const auto it = objds_.find(cacheKey(group, instance));
    if (it == objds_.end() || !it->second) return false;
    // The index has to be complete before the new name is added: otherwise the new name would
    // claim its entry first, and a definition that already bears it would lose it. The old name
    // stays in the index too.
    indexObjds();
    // The cast is legal because cachedGet and putRecord create the record as a non-const object.
    const_cast<Objd&>(*it->second).name = name;
    nameIndex_.try_emplace(name, ObjdRef{group, instance});
    return true;
}

std::optional<ObjdRef> CodeLibrary::findObjdByName(std::string_view name) {
    indexObjds();
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return std::nullopt;
    return it->second;
}

std::optional<uint16_t> CodeLibrary::multiTileMaster(uint32_t group, uint16_t masterId) {
    indexObjds();
    auto it = multiTileLeads_.find({group, masterId});
    if (it == multiTileLeads_.end()) return std::nullopt;
    return it->second;
}

std::vector<uint16_t> CodeLibrary::multiTileParts(uint32_t group, uint16_t masterId) {
    indexObjds();
    auto it = multiTileParts_.find({group, masterId});
    return it == multiTileParts_.end() ? std::vector<uint16_t>{} : it->second;
}

std::vector<CatalogObjd> CodeLibrary::catalogObjds(uint16_t mask) {
    indexObjds();
    std::vector<CatalogObjd> out;
    for (const CatalogObjd& c : catalog_) {
        // One shared bit is enough: mask 0x0005 matches a category of 0x0004 but not 0x0002. A
        // mask of 0 matches nothing.
        if (c.categoryMask & mask) out.push_back(c);
    }
    return out;
}

// Tries instance 1 and then 128, stopping at the first that exists. The answer is cached,
// including 0 for none, but an exception that propagates stores nothing.
uint32_t CodeLibrary::semiGlobalGroup(uint32_t group) {
    if (auto it = semiGlobalGroups_.find(group); it != semiGlobalGroups_.end()) return it->second;
    uint32_t result = 0;
    if (index_) {
        for (uint32_t instance : {1u, 128u}) {
            try {
                if (std::optional<std::vector<uint8_t>> bytes = index_->load({type::GLOB, group, instance, 0})) {
                    result = semiGlobalGroupOf(parseGlob(*bytes).semiGlobalName);
                    break;
                }
            } catch (const std::exception& e) {
                if (failuresAsAbsent_ == 0) throw;
                reportOnce("semi-global names (GLOB)", entryKey(group, instance), e.what());
                result = 0;
                // A broken instance 1 ends the search, so 128 is not tried after it.
                break;
            }
        }
    }
    semiGlobalGroups_.emplace(group, result);
    return result;
}

// The count is kept apart from the table it came from, and stays until installPackageGroup erases
// it.
size_t CodeLibrary::attributeLabelCount(uint32_t group) {
    if (auto it = attributeLabelCounts_.find(group); it != attributeLabelCounts_.end()) return it->second;
    const StringTable* labels = stringTable(group, 256);
    const size_t count = labels ? labels->countForLanguage(1) : 0;
    attributeLabelCounts_.emplace(group, count);
    return count;
}

// A group already installed returns its earlier instance list without reading the package. The
// group is entered in installedPackages_ at the very end, so an install that throws is not
// remembered as done.
std::vector<uint16_t> CodeLibrary::installPackageGroup(uint32_t group, DbpfPackage& package) {
    if (auto it = installedPackages_.find(group); it != installedPackages_.end()) return it->second;
    // Built first so that the assignments below override what the scan found; entries from the
    // package then take precedence over the resource index.
    indexObjds();
    std::vector<uint16_t> instances;
    std::optional<uint32_t> semiGlobal;
    const std::vector<DbpfEntry> entries = package.entries();
    for (const DbpfEntry& entry : entries) {
        if (entry.group != kPrivateGroup) continue;
        const auto instance = static_cast<uint16_t>(entry.instance);
        switch (entry.type) {
            case type::BCON: putConstants(group, instance, parseBcon(package.read(entry))); break;
            case type::BHAV: putTree(group, instance, parseBehavior(package.read(entry))); break;
            case type::OBJf: putObjf(group, instance, parseObjf(package.read(entry))); break;
            case type::SLOT: putSlot(group, instance, parseSlot(package.read(entry))); break;
            case type::STR: putStringTable(group, instance, parseStringTable(package.read(entry))); break;
            case type::GLOB: semiGlobal = semiGlobalGroupOf(parseGlob(package.read(entry)).semiGlobalName); break;
            case type::OBJD: {
                Objd objd = parseObjd(package.read(entry));
                const ObjdRef ref{group, instance};
                // The package's definition takes over its GUID and name from any earlier holder.
                // The try_emplace calls inside putObjd then find both entries present and leave
                // them.
                guidIndex_.insert_or_assign(objdGuid(objd), ref);
                nameIndex_.insert_or_assign(objd.name, ref);
                putObjd(group, instance, std::move(objd));
                instances.push_back(instance);
                break;
            }
            default: break;
        }
    }
    // Stores 0 when the package has no GLOB, replacing any cached answer, so semiGlobalGroup does
    // not search the resource index for this group.
    semiGlobalGroups_.insert_or_assign(group, semiGlobal.value_or(0));
    // An earlier count may predate the string table just installed, so it is dropped and taken
    // anew.
    attributeLabelCounts_.erase(group);
    attributeLabelCount(group);
    installedPackages_.emplace(group, instances);
    return instances;
}

uint32_t groupIdForName(std::string_view name) { return semiGlobalGroupOf(name); }

// The top byte 0xFE keeps these groups apart from the 0x7F ones of groupIdForName, even for equal
// names: a 24-bit hash of 0x345678 gives 0xFE345678 here.
uint32_t characterFileGroup(std::string_view stem) { return nameHash24(stem) | 0xFE000000; }

std::function<std::filesystem::path(uint32_t)> useCharacterFiles(CodeLibrary& library,
                                                                   const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Shared by the returned function and the copy inside the library's fallback, so a scan
    // started by either serves both.
    auto files = std::make_shared<std::unordered_map<uint32_t, fs::path>>();
    std::function<fs::path(uint32_t)> pathOf = [files, folder](uint32_t guid) -> fs::path {
        std::error_code ec;
        // The folder is scanned at the first request, not at setup. While no definition has been
        // found the map stays empty, and the next request scans again.
        if (files->empty() && !folder.empty() && fs::is_directory(folder, ec)) {
            for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
                if (file.path().extension().string() != ".package") continue;
                try {
                    DbpfPackage package(file.path());
                    for (const DbpfEntry& entry : package.entries()) {
                        if (entry.type != type::OBJD) continue;
                        // When two files define the same GUID, the first one visited keeps it.
                        files->try_emplace(objdGuid(parseObjd(package.read(entry))), file.path());
                    }
                } catch (const std::exception& e) {
                    reportOnce("character files", file.path().string(), e.what());
                }
            }
        }
        auto it = files->find(guid);
        return it == files->end() ? fs::path() : it->second;
    };
    if (!folder.empty()) {
        // Works on the library passed in, so the closure holds no reference to one. The group
        // comes from the file's stem, which makes repeated requests for one file reach the same
        // installed group.
        library.setGuidFallback([pathOf](CodeLibrary& lib, uint32_t guid) -> std::optional<ObjdRef> {
            const fs::path path = pathOf(guid);
            if (path.empty()) return std::nullopt;
            try {
                DbpfPackage package(path);
                const uint32_t group = characterFileGroup(path.stem().string());
                // A package may define several objects, so the installed instances are searched
                // for the one that carries the requested GUID.
                for (uint16_t instance : lib.installPackageGroup(group, package)) {
                    const Objd* objd = lib.objd(group, instance);
                    if (objd && objdGuid(*objd) == guid) return ObjdRef{group, instance};
                }
            } catch (const std::exception& e) {
                reportOnce("character file", path.string(), e.what());
            }
            return std::nullopt;
        });
    }
    return pathOf;
}

}  // namespace qvt::vm
