/*
 * Creates, finds and removes the objects of a VM, and answers lookups about their definitions,
 * constants, relationships and neighbor ids. Creation passes through one allocator, which enters
 * the object in the owning map, the id table and the order map; the definition, GUID listing and
 * person record are filled in afterwards. Multi-tile masters become several objects tied by their
 * lead's id, and Inits then run over such a group as a whole. Removal undoes these entries and
 * frees the id for reuse, so whatever is listed by id has to be cleared there. Callers that may
 * run trees find objects again by id.
 */
#include "vm/vm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
#include "vm/code_library.h"

namespace qvt::vm {
namespace {

// Ids are int16_t throughout, so this is the largest one that fits; 0 stands for no object.
constexpr int kMaxObjectId = 0x7FFF;

std::string objdLabel(uint32_t group, uint16_t instance) { return hexString(group) + "/" + hexString(instance); }

}  // namespace

void VM::setUpCore() {
    createPlacement = !env::isSet("QVT_NO_CREATE_PLACEMENT");
    animations.setIndex(library.index());
    // Without an index neither reader is set, since both are built from it.
    if (library.index()) {
        modelSource.setBlockReader(rcolBlockReader(*library.index()));
        modelSource.setMeshReader(objectModelMeshReader(*library.index()));
    }
}

VM::~VM() = default;

int timeOfDay(int hour) {
    if (hour == 6) return 3;
    if (hour >= 7 && hour <= 17) return 0;
    if (hour == 18) return 1;
    return 2;
}

// --- Objects ------------------------------------------------------------------------

Object& VM::allocateObjectId(int16_t requestedId, uint32_t group, size_t attributeCount) {
    // Read before choosing the id: a broken GLOB or STR# must not skip an id or spend a serial.
    const uint32_t semiGlobalGroup = library.semiGlobalGroup(group);
    // A group of 0 means there is no semi-global group, and the object then gets no semi-global
    // attributes.
    const size_t semiAttributeCount = semiGlobalGroup != 0 ? library.attributeLabelCount(semiGlobalGroup) : 0;
    int id = 0;
    // A requested id leaves the hint alone. That is harmless, because the search below steps over
    // ids in use.
    if (requestedId > 0) {
        if (objects.count(requestedId)) throw VMError("object " + std::to_string(requestedId) + " already exists");
        id = requestedId;
    } else {
        // No free id lies below the hint, so the search can start there. With ids 1 to 5 in use
        // and the hint at 6, removing 3 lowers the hint to 3; the next object gets 3, and the one
        // after it starts at 4, passes 5 and gets 6.
        id = std::max(lowestFreeIdHint_, 1);
        while (id <= kMaxObjectId && objectById(id)) ++id;
        // The hint is stored after this test, so a failed search changes nothing.
        if (id > kMaxObjectId) throw VMError("no free object ID (32767 objects)");
        lowestFreeIdHint_ = id + 1;
    }
    const auto index = static_cast<size_t>(id);
    auto owned = std::make_unique<Object>();
    Object& object = *owned;
    object.id = static_cast<int16_t>(id);
    object.creationSerial = ++creationSerial;
    // Keys count down from -1, so orderMap lists the newest object first, while the serial and
    // secondOrderKey rise with each creation.
    object.orderKey = --orderCounter;
    object.secondOrderKey = static_cast<int64_t>(object.creationSerial + (uint64_t{1} << 40));
    object.group = group;
    object.semiGlobalGroup = semiGlobalGroup;
    object.attributes.assign(attributeCount, 0);
    object.semiAttributes.assign(semiAttributeCount, 0);
    // Slot 0 is a real slot, so a zeroed word would not do for an object in no container.
    object.data[data::ContainerSlot] = -1;
    object.data[data::ObjectId] = object.id;
    // An object leads itself until instantiateObjd overwrites this word for the other parts of a
    // group.
    object.data[data::MultiTileLead] = object.id;
    object.data[data::CreatedMinute] = static_cast<int16_t>(clock.minute);
    object.data[data::CreatedHour] = static_cast<int16_t>(clock.hour);
    object.data[data::CreatedYear] = static_cast<int16_t>(clock.year);
    object.data[data::CreatedMonth] = static_cast<int16_t>(clock.month);
    object.data[data::CreatedDay] = static_cast<int16_t>(clock.day);
    object.data[data::SemiAttributeCount] = static_cast<int16_t>(object.semiAttributes.size());

    // Moving the owner does not move the object, so the reference stays good for the steps below
    // and for the caller.
    objects.emplace(object.id, std::move(owned));
    // Growth leaves 64 empty entries beyond the new id: id 1 makes a table of 66. objectById
    // treats ids past the end as free.
    if (objectTable.size() <= index) objectTable.resize(index + 65, nullptr);
    objectTable[index] = &object;
    ++objectCount;
    orderMap.emplace(object.orderKey, object.id);
    // Caches such as the list of persons compare this count to learn that they are out of date.
    ++objectTableChanges;
    return object;
}

// Both lookups that can fail on bad data come before the allocation; after it, the object is
// filled in from the words of its definition.
Object& VM::createObject(uint32_t group, uint16_t instance, int16_t requestedId) {
    const Objd* objd = library.objd(group, instance);
    if (!objd) throw VMError("OBJD " + objdLabel(group, instance) + " not found");
    // Read before allocating: a broken SLOT must not leave a half-made object behind.
    const SlotTable* slots = library.slot(group, objdWord(*objd, 18));
    // The definition's count is raised to at least 8 attributes, so 3 gives 8 and 20 stays 20. The
    // number of arrays is capped instead: 300 gives 256.
    Object& object = allocateObjectId(requestedId, group, std::max<size_t>(8, objdWord(*objd, 56)));
    object.arrays.resize(std::min<size_t>(256, objdWord(*objd, 57)));
    object.definition = objd;
    object.instance = instance;
    if (const uint32_t guid = objdGuid(*objd)) {
        std::vector<int16_t>& ids = guidMap[guid];
        // A reused id can be lower than those already listed, so it is inserted in place;
        // removeObject relies on the ascending order for its binary search.
        ids.insert(std::upper_bound(ids.begin(), ids.end(), object.id), object.id);
    }
    if (slots) object.containerSlotCount = slotContainerCount(*slots);
    object.word47 = objdWord(*objd, 47);
    if (objdWord(*objd, 7) == 2) object.person = std::make_unique<PersonRecord>();
    searchLists.add(object);
    return object;
}

Object& VM::instantiateObjd(uint32_t group, uint16_t instance) {
    const Objd* objd = library.objd(group, instance);
    if (!objd) throw VMError("OBJD " + objdLabel(group, instance) + " not found");
    const uint16_t masterId = objdWord(*objd, 8);
    // Only a definition with a master id in word 8 and 0xFFFF in word 9 stands for the whole
    // group. Anything else, a single part included, is created alone.
    if (masterId == 0 || objdWord(*objd, 9) != 0xFFFF) return createObject(group, instance);

    const std::vector<uint16_t> parts = library.multiTileParts(group, masterId);
    if (parts.empty()) throw VMError("multi-tile OBJD " + objdLabel(group, instance) + " has no parts");

    // Gives null for a part without an OBJD, which is why the tests passed to firstWhere check the
    // pointer first.
    auto partObjd = [&](uint16_t part) { return library.objd(group, part); };
    auto hasMain = [&](uint16_t part) {
        const Objf* objf = library.objf(group, part);
        return objf && objfFunctionTree(*objf, 1) != 0;
    };
    auto firstWhere = [&](auto&& test) -> std::optional<size_t> {
        for (size_t i = 0; i < parts.size(); ++i) {
            if (test(partObjd(parts[i]))) return i;
        }
        return std::nullopt;
    };
    // The lead is the first part with a nonzero word 61, else the first whose word 9 is 0 or
    // absent, else the first part of the list.
    size_t lead = firstWhere([](const Objd* d) { return d && objdWord(*d, 61) != 0; })
                      .value_or(firstWhere([](const Objd* d) {
                                    return d && (objdWordCount(*d) < 10 || objdWord(*d, 9) == 0);
                                }).value_or(0));
    // A lead without a tree in OBJf entry 1 gives way to the first part whose word 6 is negative
    // as a signed word (0xFFFF reads as -1), whether or not that part has such a tree. Failing
    // that, the first part with the tree leads, and if none has one the choice above stands.
    if (!hasMain(parts[lead])) {
        if (auto negative = firstWhere([](const Objd* d) { return d && static_cast<int16_t>(objdWord(*d, 6)) < 0; })) {
            lead = *negative;
        } else {
            for (size_t i = 0; i < parts.size(); ++i) {
                if (hasMain(parts[i])) {
                    lead = i;
                    break;
                }
            }
        }
    }

    // The lead is created before the other parts because they need its id in their lead word.
    Object& leadObject = createObject(group, parts[lead]);
    const int16_t leadId = leadObject.id;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == lead) continue;
        createObject(group, parts[i]).data[data::MultiTileLead] = leadId;
    }
    return *objectById(leadId);
}

Object* VM::instantiateByGuid(uint32_t guid) {
    const std::optional<ObjdRef> ref = library.findObjdByGuid(guid);
    if (!ref) return nullptr;
    return &instantiateObjd(ref->group, ref->instance);
}

// Works in two passes: all Inits of the group run first, then the main threads start, so no main
// thread of the group is started here before its sibling parts have had their Init.
void VM::runInits(int16_t id, std::span<const int16_t> excluded) {
    // An Init may create objects whose Inits run inside it. Depths 0 to 7 are let through, so
    // eight calls can be nested and the ninth throws.
    if (initDepth > 7) throw VMError("objects created by Inits nest too deep");
    const Object* object = objectById(id);
    if (!object) return;
    const int16_t group = object->data[data::MultiTileLead] != 0 ? object->data[data::MultiTileLead] : object->id;
    // The ids are collected beforehand because an Init may add or remove objects, which would
    // disturb a walk over the map. They come out in ascending order.
    std::vector<int16_t> members;
    for (const auto& [otherId, other] : objects) {
        const bool inGroup = otherId == id || other->data[data::MultiTileLead] == group;
        if (inGroup && !std::binary_search(excluded.begin(), excluded.end(), otherId)) members.push_back(otherId);
    }
    ++initDepth;
    try {
        for (int16_t member : members) {
            // An earlier member's Init may have removed this one.
            if (!objectById(member)) continue;
            // A run of 1000 rounds, as the other immediate runs: a single budget of 1000
            // instructions would cut off any longer Init tree.
            if (std::optional<Thread> run = runFunctionNow(member, 0, 1000)) pendingInitResults.push_back(std::move(*run));
        }
    } catch (...) {
        // The depth has to be restored on failure too, or later calls would reach the limit early.
        // The main threads are not started in this case.
        --initDepth;
        throw;
    }
    --initDepth;
    for (int16_t member : members) startMainThread(member);
}

void VM::removeObject(int16_t id) {
    Object* object = objectById(id);
    if (!object) return;
    // Other persons' links go while the object can still be found by its id.
    forgetUsesOf(id);
    // Its thread never runs, resets or reports again, and the id is free at once.
    eraseMainThread(id);
    // Now the reverse direction: each link this person holds had raised the in-use count of its
    // object, so each lowers it by one. A link to itself is skipped, as that count disappears with
    // the object.
    if (object->person) {
        for (const ObjectUseLink& link : object->person->useLinks) {
            Object* used = objectById(link.object);
            if (used && used != object) --used->data[data::InUseCount];
        }
        // The object may live on as a retired one, and must not release the same uses again.
        object->person->useLinks.clear();
    }
    searchLists.remove(*object);
    for (auto [it, end] = orderMap.equal_range(object->orderKey); it != end;) {
        it = it->second == id ? orderMap.erase(it) : std::next(it);
    }
    // Mirrors the listing made by createObject. A GUID whose last object goes loses its entry, so
    // guidMap holds no empty lists through this path.
    if (object->definition) {
        if (const uint32_t guid = objdGuid(*object->definition)) {
            auto found = guidMap.find(guid);
            if (found != guidMap.end()) {
                std::vector<int16_t>& ids = found->second;
                auto at = std::lower_bound(ids.begin(), ids.end(), id);
                if (at != ids.end() && *at == id) ids.erase(at);
                if (ids.empty()) guidMap.erase(found);
            }
        }
    }
    // From here objectById returns null for the id, even if the object itself is kept alive below.
    objectTable[static_cast<size_t>(id)] = nullptr;
    auto owned = objects.find(id);
    // During a run the owner moves to the retired list, so references held by handlers stay valid.
    // Outside a run the erase below destroys the object, and the remaining steps use nothing but
    // the id.
    if (runInProgress()) retiredObjects_.push_back(std::move(owned->second));
    objects.erase(owned);
    --objectCount;
    // Keeps the hint at or below the lowest free id.
    lowestFreeIdHint_ = std::min<int>(lowestFreeIdHint_, id);
    // These sets are keyed by id, so a leftover entry would pass to the next object that gets it.
    containedObjects.erase(id);
    timerObjects.erase(id);
    destinationObjects.erase(id);
    // A removal asked for but not yet swept must not follow the id to its next object.
    pendingRemoval.erase(id);
    std::erase(removalList, id);
    ++objectTableChanges;
}

// Returns 0 when the slot is empty. An object waiting for removal does not count, so its slot
// already reads as empty. Negative slots are refused first, since -1 marks objects that have no
// slot.
int16_t VM::objectInContainerSlot(int16_t container, int16_t slot) {
    if (container == 0 || slot < 0) return 0;
    checkContainment();
    for (int16_t id : containedObjects.ids()) {
        const Object* object = objectById(id);
        // The container word is tested again because the index may list an object that is no
        // longer contained; checkContainment demands only that contained objects are listed.
        if (object && id != container && object->data[data::Container] == container &&
            object->data[data::ContainerSlot] == slot && !isPendingRemoval(id)) {
            return id;
        }
    }
    return 0;
}

void VM::checkContainment() {
    // The variable is read once, at the first call; setting it later has no effect.
    static const bool enabled = env::isSet("QVT_CHECK_CONTAINED");
    if (!enabled) return;
    size_t withGuid = 0;
    for (const auto& [id, object] : objects) {
        if (object->data[data::Container] != 0 && !containedObjects.contains(id)) {
            std::fprintf(stderr, "quolvet: object %d is in container %d but not in the containment index\n", id,
                        object->data[data::Container]);
            std::abort();
        }
        // Timers and destination flags follow the same one-way rule as containment: an object that
        // has them must be listed, while an extra listing is not reported.
        const bool destination = object->destinationFlag || object->secondTemporaryFlag;
        if ((!object->timers.empty() && !timerObjects.contains(id)) ||
            (destination && !destinationObjects.contains(id))) {
            std::fprintf(stderr, "quolvet: object %d has timers or is a destination but is not listed\n", id);
            std::abort();
        }
        if (object->guid() != 0) ++withGuid;
    }
    // Compares totals only: the ids listed under all GUIDs against the objects that have a nonzero
    // GUID.
    size_t listed = 0;
    for (const auto& [guid, ids] : guidMap) listed += ids.size();
    if (listed != withGuid) {
        std::fprintf(stderr, "quolvet: %zu objects listed by GUID, %zu with a GUID\n", listed, withGuid);
        std::abort();
    }
}

// Falls back to the object's own definition at each step that fails: no master id, no master found
// for it, or no OBJD for that master.
const Objd* VM::leadDefinition(const Object& object) {
    if (!object.definition) return nullptr;
    if (const uint16_t masterId = objdWord(*object.definition, 8)) {
        if (const std::optional<uint16_t> master = library.multiTileMaster(object.group, masterId)) {
            if (const Objd* objd = library.objd(object.group, *master)) return objd;
        }
    }
    return object.definition;
}

// Searches in ascending id order, so the lowest id wins if two persons carry the same neighbor id.
// 0 means no neighbor and matches nobody.
Object* VM::personByNeighborId(int16_t neighborId) const {
    if (neighborId == 0) return nullptr;
    for (const auto& [id, object] : objects) {
        if (object->person && object->person->data[person::NeighborId] == neighborId) return object.get();
    }
    return nullptr;
}

uint16_t VM::functionTree(const Object& object, int n) {
    // A negative entry number would become a huge index in the cast below.
    if (n < 0) return 0;
    const Objf* objf = library.objf(object.group, object.instance);
    return objf ? objfFunctionTree(*objf, static_cast<size_t>(n)) : 0;
}

// --- Primitives ---------------------------------------------------------------------

void VM::registerPrimitive(uint16_t opcode, PrimitiveHandler handler) { primitives.set(opcode, std::move(handler)); }

// --- Constants and neighbors --------------------------------------------------------

const Bcon& VM::constantTable(const Object& object, int kind, int index) {
    // The kind picks both the group and the base added to the index: the object's own group from
    // 4096, its semi-global group from 8192, and the global group from 256 for any other kind.
    uint32_t group = 0;
    int instance = 0;
    switch (kind) {
        case 0:
            group = object.group;
            instance = index + 4096;
            break;
        case 1:
            group = object.semiGlobalGroup;
            instance = index + 8192;
            break;
        default:
            group = kGlobalGroup;
            instance = index + 256;
            break;
    }
    // Group 0 here means the object has no semi-global group, for instance; it ends in the same
    // VMError as a missing table.
    const Bcon* table = group != 0 ? library.constants(group, static_cast<uint16_t>(instance)) : nullptr;
    if (!table) throw VMError("BCON " + hexString(group) + "/" + hexString(static_cast<uint32_t>(instance)) + " not found");
    return *table;
}

// Splits one id range over the three kinds: 5 is the object's own table 4101, 70 is semi-global
// index 6 and so table 8198, and 130 is global index 2, table 258.
const Bcon& VM::constantTableById(const Object& object, int id) {
    if (id < 64) return constantTable(object, 0, id);
    if (id < 128) return constantTable(object, 1, id - 64);
    return constantTable(object, 2, id - 128);
}

RelationshipKey VM::relationshipKey(int16_t objectId) const {
    const Object* object = objectById(objectId);
    if (!object) throw VMError("object " + std::to_string(objectId) + " does not exist");
    // A person with a neighbor id is keyed by that id, so its relationships do not depend on the
    // object id it has on the lot. The kind keeps neighbor 5 and object 5 apart.
    if (object->person && object->person->data[person::NeighborId] != 0) {
        return {1, object->person->data[person::NeighborId]};
    }
    return {0, objectId};
}

// The two directions are stored separately and both go. Both objects must still exist, since
// relationshipKey throws otherwise, before anything is erased.
void VM::clearRelationship(int16_t a, int16_t b) {
    const RelationshipKey ka = relationshipKey(a);
    const RelationshipKey kb = relationshipKey(b);
    relationships.erase({ka, kb});
    relationships.erase({kb, ka});
}

int16_t VM::neighborIdForGuid(uint32_t guid) {
    for (const auto& [id, record] : neighborhood.neighbors) {
        if (record.guid == guid) return id;
    }
    // A new record goes after the largest id; past 32767 it would wrap onto a record in use.
    if (!neighborhood.neighbors.empty() && neighborhood.neighbors.rbegin()->first == INT16_MAX) {
        throw VMError("no neighbor id left for GUID " + hexString(guid));
    }
    // Gaps are not filled: with records 1, 2 and 7 the new id is 8. The first record of an empty
    // table gets 1.
    const int16_t id = neighborhood.neighbors.empty() ? 1 : static_cast<int16_t>(neighborhood.neighbors.rbegin()->first + 1);
    NeighborRecord& record = neighborhood.neighbors[id];
    record.guid = guid;
    record.neighborId = id;
    return id;
}

// --- Sound --------------------------------------------------------------------------

void VM::queueSoundEvent(SoundEvent event) {
    while (soundEvents.size() >= kSoundEventLimit) soundEvents.pop_front();
    // At most 255 events are left at this point, so the append brings the queue to 256 at most.
    soundEvents.push_back(std::move(event));
}

}  // namespace qvt::vm
