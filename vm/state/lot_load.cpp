/*
 * Turns a lot's saved records into live VM objects and runs the trees meant for a new lot.
 * loadLotIntoVm fills the room table, creates an object per record, then restores the run order,
 * the walk map and the relationships; these later steps look objects up by id, so creation has to
 * come first. A record that fails leaves its error in its entry and the loop goes on. resetLot and
 * runLotLoadedTree work on whatever objects the VM holds when they are called.
 * dropSavedObjectBlocks decides which blocks of the house model give way to saved objects, so that
 * the walk map is not built from both.
 */
#include "vm/state/lot_load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

#include "res/dbpf_package.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/primitives/check_trees.h"
#include "vm/primitives/motives.h"
#include "vm/routing/object_walk_marks.h"
#include "vm/routing/walk_map_build.h"
#include "vm/saved_float.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kBlockSuffix = "_objt";
// Longer lists are cut to this length in restoreRelationships.
constexpr size_t kMaxRelationshipValues = 32;

// Room table values: 1 is the outside flag that operand scope 23 reads; the others are ours.
namespace room_value {
inline constexpr size_t Level = 0;
inline constexpr size_t Outside = 1;
inline constexpr size_t Tiles = 2;
inline constexpr size_t InRectangle = 3;
inline constexpr size_t Score = 4;
// The five low bits, one for each index 0 to 4 above; computeRooms stores it once it has filled
// those five values.
inline constexpr uint8_t Known = 0x1F;
}  // namespace room_value

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// An id without an object still gets a key, of kind 0 and the bare id, so a relationship to
// something that is not on the lot is kept rather than lost.
RelationshipKey keyOf(const VM& vm, int16_t id) {
    return vm.objectById(id) ? vm.relationshipKey(id) : RelationshipKey{0, id};
}

// Clamped before the cast, so 40000.0 becomes 32767 and does not wrap to a negative word.
int16_t toWord(float value) { return static_cast<int16_t>(std::clamp(roundToInt(value), -32768, 32767)); }

struct Created {
    Object* object = nullptr;
    const LotObject* block = nullptr;
};

// Whether the VM level (the house's level + 1) is one of the lot's.
bool isLotLevel(const Lot& lot, int32_t level) {
    // With firstLevel -1 and levelCount 3 the VM levels 0, 1 and 2 pass: level 2 is house level 1,
    // which gives index 2.
    const int64_t index = levelDifference(level, 1) - lot.firstLevel;
    return index >= 0 && index < lot.levelCount;
}

// The object of one saved record, created under its id, or the reason it was not.
void createSavedObject(VM& vm, const Lot& lot, const ObjectSavedState& state, const LotObject* block,
                       const LotObjects& saved, const fs::path& charactersFolder,
                       const std::function<fs::path(uint32_t)>& characterFile, LotLoadEntry& entry) {
    // Id 0 means "none" in the container and lead words below, so no object may be created under
    // it.
    if (state.id < 1) throw VMError("object id " + std::to_string(state.id) + " out of range");
    const std::string blockName = block ? blockObjectName(block->name) : std::string();
    const uint32_t guid = saved.saveTypeOf(state.id);
    std::optional<ObjdRef> definition;
    if (state.isPerson) {
        fs::path file;
        // The block's name is tried first but counts only when that file exists; otherwise the
        // GUID picks the file, and after that an OBJD already in the library. A named person block
        // with no characters folder throws here and does not fall back to the GUID.
        if (block && block->isPerson && !blockName.empty()) {
            if (charactersFolder.empty()) throw VMError("no character directory for " + blockName);
            const fs::path named = characterFileOfBlock(charactersFolder, blockName);
            std::error_code ec;
            if (!named.empty() && fs::is_regular_file(named, ec)) file = named;
        }
        if (file.empty()) file = characterFile(guid);
        if (!file.empty()) {
            DbpfPackage package(file);
            const std::string stem = file.stem().string();
            const uint32_t group = characterFileGroup(stem);
            // The package's group must be in the library before createObject can use it. Exactly
            // one OBJD is required because the first instance is taken as the definition.
            const std::vector<uint16_t> instances = vm.library.installPackageGroup(group, package);
            if (instances.size() != 1) {
                throw VMError("character file " + file.string() + " has " + std::to_string(instances.size()) +
                              " OBJDs");
            }
            definition = ObjdRef{group, instances.front()};
            entry.name = stem;
        } else if (!(definition = vm.library.findObjdByGuid(guid))) {
            throw VMError("no character file with GUID " + hexString(guid));
        }
    }
    // Only records that are not persons get here without a definition: the person branch either
    // sets one or throws.
    if (!definition) {
        if (guid == 0) throw VMError("the object module does not say what object it is");
        definition = vm.library.findObjdByGuid(guid);
        if (!definition) throw VMError("no OBJD with GUID " + hexString(guid));
    }
    // A Tavi loaded from a character file already has the file's stem as its name and skips this,
    // so its lotName stays empty.
    if (entry.name.empty()) {
        if (const Objd* objd = vm.library.objd(definition->group, definition->instance)) entry.name = objdName(*objd);
        if (!blockName.empty() && blockName != entry.name) entry.lotName = blockName;
    }

    // The saved id is reused because the saved container, lead, run order and relationship data
    // refer to objects by id.
    Object& object = vm.createObject(definition->group, definition->instance, state.id);
    object.x = savedFloat(state.x, state.id, state.isPerson, "x");
    object.y = savedFloat(state.y, state.id, state.isPerson, "y");
    object.level = state.level;
    // A level that is none of the lot's places nothing: the object goes off the lot, at the
    // level an object made there has. One out of the world already loses nothing.
    if (!isLotLevel(lot, state.level)) {
        if (object.x >= 0 && object.y >= 0) {
            reportOnce(state.isPerson ? "person data" : "object data", std::to_string(state.id),
                       "level " + std::to_string(state.level) + " is not one of the lot's levels; taken off the lot");
            object.x = object.y = -1.0f;
        }
        object.level = 0;
    }
    // Stands for "no altitude": when a new block is saved, updateBlocks in
    // lot_object_resources.cpp takes the altitude into the placement only when it is above -1000.
    object.altitude = -1000.0f;
    // Copies the bytes of the height as they are, without a numeric conversion.
    std::memcpy(&object.position5, &state.height, sizeof object.position5);
    object.substituteGuid = guid;
    if (block && !state.isPerson) object.transforms = block->transforms;
    // Only these four words are taken from the saved data here. A record with fewer words leaves
    // the missing ones as createObject set them.
    for (const int word : {data::Facing, data::Container, data::ContainerSlot, data::RoomNumber}) {
        const auto at = static_cast<size_t>(word);
        if (at < state.objectData.size()) object.data[at] = static_cast<int16_t>(state.objectData[at]);
    }
    // Keeps the set in step with the container word just restored.
    if (object.data[data::Container] != 0) vm.containedObjects.insert(object.id);
    if (state.kind == 1 && state.leadId != 0) object.data[data::MultiTileLead] = state.leadId;
}

// Values come from one of two places: a negative relationshipFormat means floats inside the
// object's own record, otherwise they are in a separate version 2 record found by owner and target
// id. Of two such records for one pair the later wins. The result counts the restored pairs,
// including those for which no values were found. Must run after all objects are created, since
// keyOf gives a different key for an absent one.
uint64_t restoreRelationships(VM& vm, const LotObjects& saved) {
    std::map<std::pair<uint16_t, uint16_t>, const LotRelationship*> records;
    for (const LotRelationship& r : saved.relationships) {
        if (r.version == 2) records[{r.firstId, r.secondId}] = &r;
    }
    uint64_t restored = 0;
    for (const ObjectSavedState& state : saved.objects) {
        if (!vm.objectById(state.id) || state.relationshipKeys.empty()) continue;
        const RelationshipKey self = vm.relationshipKey(state.id);
        for (const uint32_t key : state.relationshipKeys) {
            // Only the low 16 bits name the target, so key 0x1000C means object 12;
            // relationshipValues is still searched with the whole key.
            const auto other = static_cast<int16_t>(key);
            // The lookup creates the pair even when no values follow. The empty list keeps the
            // target among the owner's relationships, and the save code collects its keys from
            // there.
            std::vector<int16_t>& values = vm.relationships[{self, keyOf(vm, other)}];
            values.clear();
            if (state.relationshipFormat < 0) {
                if (const auto it = state.relationshipValues.find(key); it != state.relationshipValues.end()) {
                    for (const float v : it->second)
                        values.push_back(toWord(savedFloat(v, state.id, state.isPerson, "relationship value")));
                }
            } else if (const auto it = records.find({static_cast<uint16_t>(state.id), static_cast<uint16_t>(other)});
                       it != records.end()) {
                for (const uint32_t v : it->second->values) values.push_back(static_cast<int16_t>(v));
            }
            if (values.size() > kMaxRelationshipValues) values.resize(kMaxRelationshipValues);
            ++restored;
        }
    }
    return restored;
}

// The tree of that name in the group, when its id names a tree of that group.
std::optional<uint16_t> treeOfGroup(VM& vm, uint32_t group, std::string_view name, uint16_t low, uint16_t high) {
    // Group 0 counts as having no trees. The id range matters because a name lookup may answer
    // with a tree of another scope; that is treated the same as no tree.
    if (group == 0) return std::nullopt;
    const std::optional<uint16_t> id = vm.library.treeByName(group, name);
    if (!id || *id < low || *id > high) return std::nullopt;
    return id;
}

}  // namespace

std::string blockObjectName(std::string_view blockName) {
    // The comparison is strict, so a name that is nothing but the suffix stays whole and does not
    // become empty.
    if (blockName.size() > kBlockSuffix.size() && endsWith(blockName, kBlockSuffix)) {
        blockName.remove_suffix(kBlockSuffix.size());
    }
    return std::string(blockName);
}

fs::path characterFileOfBlock(const fs::path& folder, std::string_view blockName) {
    // Without " - " the whole name is used; "abc - 12" gives abc.package. The forbidden characters
    // below are passed with their length of 3 because the last is a zero byte, which would
    // otherwise end the string.
    const std::string_view base = blockName.substr(0, blockName.find(" - "));
    // The block's name must not lead out of the folder.
    if (base.empty() || base == "." || base == ".." || base.find_first_of(std::string_view("/\\\0", 3)) != base.npos) {
        return {};
    }
    return folder / (std::string(base) + ".package");
}

// Gathers each room from the lot's quarter-tile ids, then writes one table record per room. The
// table is emptied first, so rooms of an earlier call do not linger.
void VM::computeRooms(const Lot& lot) {
    rooms.table.clear();
    struct Room {
        uint64_t quarters = 0;
        int32_t level = 0;
        bool outside = false;
        bool inRectangle = false;
    };
    std::map<int, Room> found;
    // Rooms come in runs of quarters: the last one found is looked up once a run.
    int lastId = 0;
    // Stays valid while rooms are added, because inserting into a std::map does not move its
    // elements.
    Room* last = nullptr;
    for (int32_t l = 0; l < lot.levelCount; ++l) {
        const int32_t level = lot.firstLevel + l;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                // Ordered by level, then x, then y, with four quarters per tile. On a lot 10 wide
                // and 8 high, l = 1, x = 2, y = 3 gives (10 + 2) * 8 + 3 = 99, so its quarters are
                // rooms[396] to rooms[399].
                const uint64_t entry = (static_cast<uint64_t>(l) * lot.width + x) * lot.height + y;
                // A room array shorter than the lot's size is accepted; tiles beyond its end add
                // nothing.
                if (4 * entry + 3 >= lot.rooms.size()) continue;
                const bool border = x == 0 || y == 0 || x + 1 == lot.width || y + 1 == lot.height;
                for (uint64_t q = 0; q < 4; ++q) {
                    const auto id = static_cast<int16_t>(lot.rooms[4 * entry + q]);
                    if (id == 0) continue;
                    bool first = false;
                    // A changed id does not mean a new room: a room left and entered again is
                    // found by try_emplace, and only the first visit sets first.
                    if (!last || id != lastId) {
                        const auto [it, fresh] = found.try_emplace(id);
                        first = fresh;
                        lastId = id;
                        last = &it->second;
                    }
                    Room& room = *last;
                    if (first) {
                        // Stored as a VM level, one above the house level. The first quarter met
                        // decides it for the whole room.
                        room.level = level + 1;
                        // The lot's rectangles are its pools: a room that starts in one is
                        // open to the sky.
                        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                        // The tile's centre is tested, so a pool at x = 4 with sizeX 2 takes tiles
                        // 4 and 5 (centres 4.5 and 5.5) but not 6. A pool one level above the
                        // room's also counts.
                        for (const LotPool& pool : lot.pools) {
                            if ((pool.level == level || pool.level == level + 1) && cx >= pool.x &&
                                cx < pool.x + static_cast<float>(pool.sizeX) && cy >= pool.y &&
                                cy < pool.y + static_cast<float>(pool.sizeY)) {
                                room.outside = room.inRectangle = true;
                                break;
                            }
                        }
                    }
                    ++room.quarters;
                    // Checked for each quarter, unlike the pool test: a single quarter on the
                    // lot's edge at house level 0 makes the whole room outside.
                    if (level == 0 && border) room.outside = true;
                }
            }
        }
    }
    for (const auto& [id, room] : found) {
        RoomRecord& record = rooms.table[id];
        record.values[room_value::Level] = static_cast<uint16_t>(room.level);
        record.values[room_value::Outside] = room.outside ? 1 : 0;
        // Rounds down, so 7 quarters count as 1 tile, and stops at 65535 to fit the word.
        record.values[room_value::Tiles] = static_cast<uint16_t>(std::min<uint64_t>(room.quarters / 4, 0xFFFF));
        record.values[room_value::InRectangle] = room.inRectangle ? 1 : 0;
        record.values[room_value::Score] = 30;
        record.known = room_value::Known;
    }
    buildRoomBaseScores(lot);
}

LotLoadResult loadLotIntoVm(VM& vm, const Lot& lot, const LotObjects& saved, const fs::path& charactersFolder) {
    LotLoadResult result;
    std::unordered_map<uint32_t, const LotObject*> blocks;
    // emplace keeps the first block when two share an instance.
    for (const LotObject& block : lot.objects) blocks.emplace(block.instance, &block);

    vm.computeRooms(lot);
    const std::function<fs::path(uint32_t)> characterFile = useCharacterFiles(vm.library, charactersFolder);

    std::vector<Created> created;
    for (const ObjectSavedState& state : saved.objects) {
        // The reference stays good for this pass only; the next emplace_back may move the entries.
        LotLoadEntry& entry = result.entries.emplace_back();
        entry.id = static_cast<uint16_t>(state.id);
        entry.person = state.isPerson;
        // The id is widened as an unsigned word, so blocks with instances from 0x10000 up never
        // match a saved object.
        const auto found = blocks.find(static_cast<uint16_t>(state.id));
        const LotObject* block = found != blocks.end() ? found->second : nullptr;
        try {
            createSavedObject(vm, lot, state, block, saved, charactersFolder, characterFile, entry);
            entry.created = true;
            ++result.created;
            created.push_back({vm.objectById(state.id), block});
        } catch (const std::exception& e) {
            entry.error = e.what();
        }
    }

    // The position in the saved list becomes both order keys. An old orderMap entry is erased only
    // while it still names this object: if 9 comes first and takes key 0 from 7, the entry must
    // survive when 7 is moved in its turn. The object leaves the search lists while it still has
    // its old keys and returns with the new ones.
    for (size_t i = 0; i < saved.pairs.size(); ++i) {
        Object* object = vm.objectById(static_cast<int16_t>(saved.pairs[i].objectId));
        if (!object) continue;
        if (const auto at = vm.orderMap.find(object->orderKey); at != vm.orderMap.end() && at->second == object->id) {
            vm.orderMap.erase(at);
        }
        vm.searchLists.remove(*object);
        object->orderKey = object->secondOrderKey = static_cast<int64_t>(i);
        vm.orderMap[object->orderKey] = object->id;
        vm.searchLists.add(*object);
    }

    // A copy, because the caller's lot must stay whole and padStairRamps below reads it with its
    // blocks. The walk map starts from the blocks that no saved object replaces.
    Lot standing = lot;
    dropSavedObjectBlocks(standing, saved, vm.library);
    const CatalogRoutingTables& catalog = catalogRoutingTables(vm);
    vm.setWalkMap(buildWalkMap(standing, catalog.floorRoutingCosts, catalog.walkOverGuids));

    std::vector<const Object*> createdObjects;
    for (const Created& c : created) createdObjects.push_back(c.object);
    // Ramps and door tiles are added to the map that setWalkMap has just installed, and come only
    // from objects that were created.
    for (const WalkMap::Ramp& ramp : padStairRamps(*vm.walkMap, lot, createdObjects)) vm.walkMap->addRamp(ramp);
    result.staircases = vm.walkMap->ramps().size();
    result.doors = blockDoorTiles(*vm.walkMap, createdObjects);
    vm.rebuildObjectPortals();
    result.relationshipsRestored = restoreRelationships(vm, saved);
    return result;
}

// The path is made absolute first, so that a bare file name has a parent folder to check.
// /a/Lots/x.package gives /a/Characters.
fs::path lotAndCharacterDirs(const fs::path& lotPackage) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(lotPackage, ec);
    if (ec) return {};
    const fs::path folder = absolute.parent_path();
    if (folder.filename() != "Lots") return {};
    const fs::path characters = folder.parent_path() / "Characters";
    return fs::is_directory(characters, ec) ? characters : fs::path();
}

// Installs the character files before any tree runs, so that a tree that brings in a person finds
// the definition. Persons are recognised as arrivals by not being in the list of ids taken before
// the run.
ResetLotResult resetLot(VM& vm, const std::vector<fs::path>& characterFiles) {
    ResetLotResult result;
    for (const fs::path& file : characterFiles) {
        try {
            DbpfPackage package(file);
            vm.library.installPackageGroup(characterFileGroup(file.stem().string()), package);
        } catch (const std::exception& e) {
            result.errors.push_back(file.string() + ": " + e.what());
        }
    }
    // A copy of the ids, since trees may add or remove objects during the loop. The binary_search
    // further down needs it ascending and so relies on vm.objects being iterated in id order.
    std::vector<int16_t> before;
    for (const auto& [id, object] : vm.objects) before.push_back(id);

    static constexpr std::array<int16_t, 4> kNoArguments{};
    for (const int16_t id : before) {
        // Looked up again for each id, because an earlier tree may have removed the object.
        const Object* object = vm.objectById(id);
        if (!object) continue;
        try {
            // The object's own group is asked first, and its semi-global group only when that has
            // no such tree.
            std::optional<uint16_t> tree = treeOfGroup(vm, object->group, "reset lot", 4096, 8191);
            if (!tree) tree = treeOfGroup(vm, object->semiGlobalGroup, "reset lot", 8192, 0xFFFF);
            if (!tree) continue;
            // Counted before the run, so a tree that throws is included.
            ++result.treesRun;
            std::array<int16_t, 8> temps{};
            runOneTickTree(vm, temps, id, id, id, *tree, kNoArguments, 0);
        } catch (const std::exception& e) {
            result.errors.push_back("object " + std::to_string(id) + ": " + e.what());
        }
    }

    for (const auto& [id, owned] : vm.objects) {
        if (!owned->person || std::binary_search(before.begin(), before.end(), id)) continue;
        Object& person = *owned;
        person.refreshCurrentInteraction();
        person.refreshActiveInteractionId();
        result.arrivedIds.push_back(id);
        fs::path match;
        for (const fs::path& file : characterFiles) {
            // There is no break, so the last matching file wins. An empty path is stored when none
            // matches, which keeps characterFiles parallel to arrivedIds.
            if (characterFileGroup(file.stem().string()) == person.group) match = file;
        }
        result.characterFiles.push_back(match);
    }
    return result;
}

// Runs the tree on the first object in the VM's map. False covers a missing tree, an empty lot, a
// tree result of 0 and an exception; only the exception writes to error.
bool VM::runLotLoadedTree(std::string* error) {
    try {
        const std::optional<uint16_t> tree = treeOfGroup(*this, kGlobalGroup, "CT - Lot Loaded", 256, 4095);
        if (!tree || objects.empty()) return false;
        const int16_t id = objects.begin()->first;
        static constexpr std::array<int16_t, 4> kNoArguments{};
        std::array<int16_t, 8> temps{};
        return runOneTickTree(*this, temps, id, id, id, *tree, kNoArguments, 0) != 0;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

size_t dropSavedObjectBlocks(Lot& lot, const LotObjects& saved, CodeLibrary& library) {
    const size_t before = lot.objects.size();
    std::erase_if(lot.objects, [&](const LotObject& block) {
        // Saved ids are 16 bits wide. Without this test the cast below would turn instance 0x10005
        // into object 5 and could drop the wrong block.
        if (block.instance >= 0x10000) return false;
        const auto id = static_cast<int16_t>(block.instance);
        const ObjectSavedState* state = saved.find(id);
        if (!state) return false;
        if (state->isPerson) return block.isPerson;
        try {
            // The same id is not enough: the block goes only when its name, without the suffix,
            // equals that of the saved object's definition.
            const std::optional<ObjdRef> ref = library.findObjdByGuid(saved.saveTypeOf(id));
            const Objd* objd = ref ? library.objd(ref->group, ref->instance) : nullptr;
            return objd && objdName(*objd) == blockObjectName(block.name);
        } catch (const std::exception&) {
            return false;  // a definition that cannot be read stands in for nothing
        }
    });
    return before - lot.objects.size();
}

}  // namespace qvt::vm
