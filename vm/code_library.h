// CodeLibrary: the VM's view of the game's behaviour code and object definitions: cached
// parsed resources by (group, instance) over one ResourceIndex, lazily built indexes of
// every object definition (by GUID, by name, by multi-tile master), tree names per group,
// semi-global groups, and packages installed under a group of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vm/behavior.h"

namespace qvt {
class ResourceIndex;
class DbpfPackage;
struct Objd;
struct Objf;
struct SlotTable;
struct Bcon;
struct Ttab;
struct StringTable;
}  // namespace qvt

namespace qvt::vm {

inline constexpr uint32_t kGlobalGroup = 0x7FD46CD0;
inline constexpr uint32_t kPrivateGroup = 0xFFFFFFFF;

struct ObjdRef {
    uint32_t group = 0;
    uint16_t instance = 0;
    friend bool operator==(const ObjdRef&, const ObjdRef&) = default;
};

struct CatalogObjd {
    uint32_t group = 0;
    uint16_t instance = 0;
    uint32_t guid = 0;
    bool flag = false;
    uint16_t categoryMask = 0;
};

// OBJD word n, 0 past the end.
uint16_t objdWord(const Objd& objd, size_t n);
size_t objdWordCount(const Objd& objd);
// Words 12 (low) and 13 (high); 0 with fewer than 13 words.
uint32_t objdGuid(const Objd& objd);
uint32_t objdVersion(const Objd& objd);
const std::string& objdName(const Objd& objd);
// OBJf entry n's function tree id, 0 past the end.
uint16_t objfFunctionTree(const Objf& objf, size_t n);
// SLOT entries of type 0 (container slots).
int32_t slotContainerCount(const SlotTable& slot);
size_t bconCount(const Bcon& constants);
uint16_t bconValue(const Bcon& constants, size_t n);

class CodeLibrary {
public:
    using GuidFallback = std::function<std::optional<ObjdRef>(CodeLibrary&, uint32_t)>;

    explicit CodeLibrary(const ResourceIndex* index = nullptr);
    ~CodeLibrary();
    CodeLibrary(const CodeLibrary&) = delete;
    CodeLibrary& operator=(const CodeLibrary&) = delete;

    const ResourceIndex* index() const { return index_; }
    // Counts the trees replaced by putTree: what tree() answered for a (group, id) stands
    // while the count does (a lookup that threw answered nothing).
    uint64_t treeChanges() const { return treeChanges_; }

    // Cached getters: the parsed record or null; a miss is remembered, a reader's
    // FormatError propagates and nothing is stored (but see FailuresAsAbsent).
    const Behavior* tree(uint32_t group, uint16_t instance);
    const Objd* objd(uint32_t group, uint16_t instance);
    const Objf* objf(uint32_t group, uint16_t instance);
    const SlotTable* slot(uint32_t group, uint16_t instance);
    const StringTable* stringTable(uint32_t group, uint16_t instance);
    const Bcon* constants(uint32_t group, uint16_t instance);
    // A failing TTAB is reported once under "interactions (TTAB)" and stored as null.
    const Ttab* interactionTable(uint32_t group, uint16_t instance);
    const StringTable* interactionStrings(uint32_t group, uint16_t instance);

    // Store an already parsed record under (group, instance), replacing any there.
    void putTree(uint32_t group, uint16_t instance, Behavior tree);
    void putObjd(uint32_t group, uint16_t instance, Objd objd);
    void putObjf(uint32_t group, uint16_t instance, Objf objf);
    void putSlot(uint32_t group, uint16_t instance, SlotTable slot);
    void putStringTable(uint32_t group, uint16_t instance, StringTable table);
    void putConstants(uint32_t group, uint16_t instance, Bcon constants);

    // The tree a call of `treeId` from code of `group` reaches: none below 256, 256..4095
    // from the global group, 4096..8191 from the group, above from its semi-global group.
    const Behavior* treeInScope(uint32_t group, uint16_t treeId);
    std::optional<uint16_t> treeByName(uint32_t group, std::string_view name);
    std::optional<ObjdRef> findObjdByGuid(uint32_t guid);
    std::optional<ObjdRef> findObjdByName(std::string_view name);
    // Names the loaded OBJD of (group, instance), keeping every pointer to it, and adds the
    // name to the name index unless the name is there already; false when the OBJD is not
    // loaded.
    bool renameObjd(uint32_t group, uint16_t instance, const std::string& name);
    std::optional<uint16_t> multiTileMaster(uint32_t group, uint16_t masterId);
    std::vector<uint16_t> multiTileParts(uint32_t group, uint16_t masterId);
    std::vector<CatalogObjd> catalogObjds(uint16_t mask);
    uint32_t semiGlobalGroup(uint32_t group);
    size_t attributeLabelCount(uint32_t group);
    // Entries of language 1 in STR# 256 of the group, 0 without it.
    size_t englishStringCount(uint32_t group) { return attributeLabelCount(group); }

    // Reads the package's private-group resources under `group`, once per group; the
    // OBJD instances installed.
    std::vector<uint16_t> installPackageGroup(uint32_t group, DbpfPackage& package);

    void setGuidFallback(GuidFallback fallback) { guidFallback_ = std::move(fallback); }

    // While one lives, a resource that the cached getters or the semi-global lookup cannot
    // read is reported once (under its reader's category, keyed "<group>:<instance>") and
    // remembered as absent, instead of propagating: what runs inside a tick must not end
    // it, nor parse the same broken bytes again at every lookup.
    class FailuresAsAbsent {
    public:
        explicit FailuresAsAbsent(CodeLibrary& library) : library_(library) { ++library_.failuresAsAbsent_; }
        ~FailuresAsAbsent() { --library_.failuresAsAbsent_; }
        FailuresAsAbsent(const FailuresAsAbsent&) = delete;
        FailuresAsAbsent& operator=(const FailuresAsAbsent&) = delete;

    private:
        CodeLibrary& library_;
    };

private:
    template <typename T>
    using Cache = std::unordered_map<uint64_t, std::unique_ptr<const T>>;

    void indexObjds();
    void indexObjd(uint32_t group, uint16_t instance, const Objd& objd);
    void indexTreeNames();

    const ResourceIndex* index_ = nullptr;
    GuidFallback guidFallback_;
    std::unordered_set<uint32_t> guidsAskedOfFallback_;
    Cache<Behavior> trees_;
    Cache<Bcon> constants_;
    Cache<Objd> objds_;
    Cache<StringTable> stringTables_;
    Cache<SlotTable> slots_;
    Cache<Objf> objfs_;
    Cache<Ttab> interactionTables_;
    Cache<StringTable> interactionStrings_;
    std::vector<std::shared_ptr<const void>> retired_;
    std::vector<CatalogObjd> catalog_;
    std::unordered_set<uint32_t> catalogGuids_;  // the GUIDs in catalog_
    std::map<std::pair<uint32_t, uint16_t>, uint16_t> multiTileLeads_;
    std::map<std::pair<uint32_t, uint16_t>, std::vector<uint16_t>> multiTileParts_;
    std::unordered_map<std::string, ObjdRef> nameIndex_;
    std::map<uint32_t, std::vector<uint16_t>> installedPackages_;
    std::unordered_map<uint32_t, std::unordered_map<std::string, uint16_t>> treeNames_;
    bool treeNamesIndexed_ = false;
    std::unordered_map<uint32_t, uint32_t> semiGlobalGroups_;
    std::unordered_map<uint32_t, size_t> attributeLabelCounts_;
    std::unordered_map<uint32_t, ObjdRef> guidIndex_;
    bool objdsIndexed_ = false;
    int failuresAsAbsent_ = 0;
    uint64_t treeChanges_ = 0;
};

// The group id of a global object-group name (name hash & 0xFFFFFF | 0x7F000000): the
// semi-global group of the objects of that group.
uint32_t groupIdForName(std::string_view name);

// The group a character package's resources are installed under: 0xFE000000 and the 24-bit
// name hash of the file's stem.
uint32_t characterFileGroup(std::string_view stem);

// Teaches the library to find a Tavi's definition in the character packages of `folder`;
// the returned function maps a GUID to its character file (empty when none).
std::function<std::filesystem::path(uint32_t)> useCharacterFiles(CodeLibrary& library,
                                                                   const std::filesystem::path& folder);

}  // namespace qvt::vm
