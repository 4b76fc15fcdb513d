/*
 * Works out which resources of a lot package must change when the lot is saved. The current state
 * is compared with the state read from the source package, and the differences are queued in
 * current.added and current.dropped; the package itself is only read. updateLotObjectResources
 * indexes the source entries by instance and hands them to one step each for object blocks,
 * departed objects, route states, aggregates and relationships. Blocks and relationship records
 * without a change are not queued. The steps also refresh the route state and relationship fields
 * of the current records.
 */
#include "vm/state/lot_object_resources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "files/lot_object_blocks.h"
#include "files/neighborhood_writer.h"
#include "files/person.h"
#include "files/relationship.h"
#include "lot/house/lot.h"
#include "res/byte_reader.h"
#include "res/model_name.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/routing/route_state.h"
#include "vm/state/choreography_rebuild.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The group given to a resource that has no older entry in the source to take one from.
constexpr uint32_t kNewGroup = 0xFFFFFFFF;
constexpr uint32_t kObjdType = 0x4F424A44;

// The last entry of each instance, per type.
using EntriesByInstance = std::map<uint32_t, const DbpfEntry*>;

// The map points into the package's own entry list, so it is valid only while the package lives
// and that list does not change.
EntriesByInstance entriesOfType(const DbpfPackage& package, uint32_t type) {
    EntriesByInstance out;
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type == type) out[entry.instance] = &entry;
    }
    return out;
}

const DbpfEntry* entryOf(const EntriesByInstance& entries, uint32_t instance) {
    const auto it = entries.find(instance);
    return it != entries.end() ? it->second : nullptr;
}

bool containsKey(const std::vector<uint32_t>& keys, uint32_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A new block goes in place of an older block of the id, whatever its group.
uint32_t blockGroup(const EntriesByInstance& blocks, int16_t id) {
    const DbpfEntry* entry = entryOf(blocks, static_cast<uint16_t>(id));
    return entry ? entry->group : kNewGroup;
}

// "abc_cres" gives "abc". The result is empty when the library has no resource index.
std::string modelNameOf(vm::VM& vm, const vm::Object& object) {
    const ResourceIndex* index = vm.library.index();
    if (!index) return {};
    std::string model = loadObjd(*index, {kObjdType, object.group, object.instance, 0});
    constexpr std::string_view kSuffix = "_cres";
    if (model.size() >= kSuffix.size() && model.compare(model.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        model.resize(model.size() - kSuffix.size());
    }
    return model;
}

const std::map<std::string, std::string>* overridesOf(const vm::Object* object) {
    return object ? &object->materialOverrides : nullptr;
}

// A record takes one of two paths. An object that is new to the lot, or a Tavi without a block,
// gets a whole new block, from a template where one is found. Otherwise the old block's bytes are
// edited, and queued only when the pose, the materials or the choreography call for it.
void updateBlocks(vm::VM& vm, const Lot& lot, DbpfPackage& source, const LotObjects& saved, LotObjects& current,
                  ShippedLotTemplates& templates, const EntriesByInstance& blocks, LotObjectSaveStats& stats) {
    for (const ObjectSavedState& r : current.objects) {
        const ObjectSavedState* old = saved.find(r.id);
        // The same id with another type GUID is a different object, so it is treated as new.
        if (old && current.saveTypeOf(r.id) != saved.saveTypeOf(r.id)) old = nullptr;
        const DbpfEntry* block = entryOf(blocks, static_cast<uint16_t>(r.id));
        vm::Object* object = vm.objectById(r.id);
        const bool tavi = r.kind == 2;
        const std::map<std::string, std::string>* overrides = overridesOf(object);
        const bool designed = overrides && !overrides->empty();

        if (!old || (tavi && !block)) {
            if (!object || !object->definition) continue;
            const int16_t lead = object->data[vm::data::MultiTileLead];
            // Of a multi-tile object only the lead part gets a block: with lead 12, part 12 goes
            // on and part 13 stops here. A lead of 0 also goes on.
            if (r.kind == 1 && lead != 0 && lead != object->id) continue;
            // With the suffix that blockObjectName in lot_load.cpp takes off again when blocks are
            // matched to saved objects.
            const std::string child = object->name() + "_objt";
            std::vector<uint8_t> bytes;
            // Copied, because the bytes are edited below and the template must stay as it is for
            // the next object of that name.
            if (const std::vector<uint8_t>* found = templates.findObject(child)) {
                bytes = *found;
            } else if (tavi) {
                // Without person data the life stage counts as 0. If no template has the
                // skeleton's name, "auskel" is tried before a bare block is made.
                const std::string skeleton =
                    skeletonNameForLifeStage(object->person ? object->person->data[vm::person::LifeStage] : int16_t{0});
                const std::vector<uint8_t>* person = templates.findPerson(skeleton);
                if (!person) person = templates.findPerson("auskel");
                // A Tavi without its block would come back without its place, its pose and,
                // in the live UI, its portrait: a lot the game never shipped gets one of ours.
                std::vector<uint8_t> bare;
                // bare is declared outside this branch because person points at it until the block
                // has been rebased.
                if (!person) {
                    bare = barePersonBlock(skeleton);
                    person = &bare;
                }
                const PersonTemplateInfo info = scanPersonBlock(*person);
                std::vector<uint8_t> rebased = rebasePersonBlock(*person, info, child, placementFor(lot, r));
                // An empty result means there is nothing to replace, and the rebased bytes are
                // kept.
                if (auto rebuilt = vm::rebuildChoreography(vm, *object, rebased, true)) rebased = std::move(*rebuilt);
                addNewResource(current, kObjectBlockType, blockGroup(blocks, r.id), static_cast<uint16_t>(r.id),
                               std::move(rebased));
                ++stats.newBlocks;
                ++stats.newTavis;
                continue;
            } else {
                bytes = bareObjectBlock(modelNameOf(vm, *object), child);
                stats.warnings.push_back("object " + std::to_string(r.id) + ": no cObject of \"" + child +
                                         "\" in the other lots to copy; wrote a bare one");
            }
            if (designed) {
                if (auto rewritten = rewriteMaterialOverrides(bytes, *overrides)) bytes = std::move(*rewritten);
            }
            if (auto rebuilt = vm::rebuildChoreography(vm, *object, bytes, true)) bytes = std::move(*rebuilt);
            // Scanned after the materials and the choreography are rewritten: those may change the
            // block's length, and the placement offset must fit the final bytes.
            const ObjectBlockInfo info = scanObjectBlock(bytes);
            if (!info.ok) continue;
            Transform28 placement = placementFor(lot, r);
            // -1000 is the value loading gives an object without an altitude; a higher one
            // replaces the height that placementFor worked out.
            if (object->altitude > -1000.0f) placement.translation[2] = object->altitude;
            writePlacement(bytes, info, placement);
            addNewResource(current, kObjectBlockType, blockGroup(blocks, r.id), static_cast<uint16_t>(r.id),
                           std::move(bytes));
            ++stats.newBlocks;
            continue;
        }
        // An object that was already on the lot without a block stays without one. Tavis do not
        // get here in that case, as they took the path above.
        if (!block) continue;
        const bool moved = poseChanged(r, *old);
        if (designed || moved) {
            // Starts from the source bytes, so whatever is not edited below is carried over.
            std::vector<uint8_t> bytes = source.read(*block);
            if (designed) {
                if (auto rewritten = rewriteMaterialOverrides(bytes, *overrides)) bytes = std::move(*rewritten);
            }
            const ObjectBlockInfo info = scanObjectBlock(bytes);
            if (!info.ok) continue;
            if (moved) {
                // The old placement is read before it is overwritten: placementFor keeps its
                // rotation when the facing is the same and derives the new z from the old one.
                const Transform28 oldPlacement = readTransformAt(bytes, info.placementOffset);
                writePlacement(bytes, info, placementFor(lot, r, old, &oldPlacement));
            }
            if (object) {
                // Must follow writePlacement: info holds offsets into the bytes as they were
                // scanned, and the rebuild may shift them.
                if (auto rebuilt = vm::rebuildChoreography(vm, *object, bytes, false)) {
                    bytes = std::move(*rebuilt);
                    ++stats.choreographyRewritten;
                }
            }
            addNewResource(current, kObjectBlockType, block->group, static_cast<uint16_t>(r.id), std::move(bytes));
            // Also counts blocks that were rewritten only for their materials.
            ++stats.movedBlocks;
        } else if (object) {
            // The pose and materials are as before, so the block is queued only when the
            // choreography gives new bytes.
            if (auto rebuilt = vm::rebuildChoreography(vm, *object, source.read(*block), false)) {
                addNewResource(current, kObjectBlockType, block->group, static_cast<uint16_t>(r.id),
                               std::move(*rebuilt));
                ++stats.choreographyRewritten;
            }
        }
    }
}

// Blocks and aggregates of objects the source state held that left the lot.
void dropLeftObjects(const LotObjects& saved, LotObjects& current, const EntriesByInstance& blocks,
                     const EntriesByInstance& aggregates, LotObjectSaveStats& stats) {
    // Goes by id alone. When an id now belongs to another object its block is not dropped here;
    // updateBlocks queues the new one under the old block's group.
    for (const ObjectSavedState& old : saved.objects) {
        if (current.find(old.id)) continue;
        const auto instance = static_cast<uint16_t>(old.id);
        for (const EntriesByInstance* entries : {&blocks, &aggregates}) {
            if (const DbpfEntry* entry = entryOf(*entries, instance)) {
                current.dropped.push_back({entry->type, entry->group, entry->instance, {}});
                ++stats.blocksDropped;
            }
        }
    }
}

// The lot-wide route state, then each object's that encodes to bytes; an object whose
// route state no longer encodes loses the block it had.
void updateRouteStates(vm::VM& vm, DbpfPackage& source, LotObjects& current, LotObjectSaveStats& stats) {
    const EntriesByInstance routeStates = entriesOfType(source, saved::kOwnBlockType);
    const DbpfEntry* lotWide = entryOf(routeStates, 0);
    // The lot-wide state has instance 0, which is why an object with id 0 is skipped in the loop
    // below.
    addNewResource(current, saved::kOwnBlockType, lotWide ? lotWide->group : kNewGroup, 0,
                   vm::encodeRoutingGlobals(vm));
    for (ObjectSavedState& r : current.objects) {
        const auto instance = static_cast<uint16_t>(r.id);
        if (instance == 0) continue;
        const DbpfEntry* entry = entryOf(routeStates, instance);
        const vm::Object* object = vm.objectById(r.id);
        std::optional<std::vector<uint8_t>> bytes = object ? vm::encodeRouteState(vm, *object) : std::nullopt;
        if (bytes) {
            // The record takes its copy before the bytes are moved into the queue.
            r.ownBlock = *bytes;
            addNewResource(current, saved::kOwnBlockType, entry ? entry->group : kNewGroup, instance,
                           std::move(*bytes));
            ++stats.routeStates;
        } else {
            // The record and the package must agree: with the bytes cleared, an entry left in the
            // source would bring the old route state back on the next load.
            r.ownBlock.clear();
            if (entry) current.dropped.push_back({saved::kOwnBlockType, entry->group, instance, {}});
        }
    }
}

// Gives each Tavi without an aggregate a copy of a plain one. The first plain aggregate in the
// source, by instance, serves as the template; entries that cannot be read are passed over, and a
// built-in default is used when none qualifies. Aggregates already present are left alone.
void updateAggregates(DbpfPackage& source, LotObjects& current, const EntriesByInstance& aggregates,
                      LotObjectSaveStats& stats) {
    std::vector<uint8_t> templateBytes;
    for (const auto& [instance, entry] : aggregates) {
        try {
            std::vector<uint8_t> bytes = source.read(*entry);
            if (isPlainRoutingAggregate(bytes)) {
                templateBytes = std::move(bytes);
                break;
            }
        } catch (const FormatError&) {
        }
    }
    if (templateBytes.empty()) templateBytes = defaultRoutingAggregate();
    for (const ObjectSavedState& r : current.objects) {
        if (r.kind != 2 || entryOf(aggregates, static_cast<uint16_t>(r.id))) continue;
        addNewResource(current, kRoutingAggregateType, kNewGroup, static_cast<uint16_t>(r.id), templateBytes);
        ++stats.aggregatesAdded;
    }
}

// The last matching record wins, as it does in restoreRelationships when the lot is loaded.
const LotRelationship* savedRelationship(const LotObjects& saved, int16_t owner, uint32_t key) {
    const LotRelationship* found = nullptr;
    for (const LotRelationship& r : saved.relationships) {
        if (r.firstId == static_cast<uint16_t>(owner) && r.secondId == static_cast<uint16_t>(key)) found = &r;
    }
    return found;
}

// Brings each object's key list and value records in line with the VM. Two layouts occur in old
// data: a negative relationshipFormat keeps the values inside the object's record, other formats
// keep them in separate resources. A changed key list is written in format 3, with its values in
// separate resources.
void updateRelationships(vm::VM& vm, const LotObjects& saved, LotObjects& current, const EntriesByInstance& srels,
                         LotObjectSaveStats& stats) {
    // Does nothing when the source has no such record, so callers may ask for keys that never had
    // one.
    auto dropSrel = [&](uint32_t instance) {
        if (const DbpfEntry* entry = entryOf(srels, instance)) {
            current.dropped.push_back({saved::kRelationshipType, entry->group, instance, {}});
            ++stats.relationshipsDropped;
        }
    };
    std::set<int16_t> present;
    for (ObjectSavedState& u : current.objects) {
        present.insert(u.id);
        const ObjectSavedState* old = saved.find(u.id);
        if (old && current.saveTypeOf(u.id) != saved.saveTypeOf(u.id)) old = nullptr;

        std::map<uint16_t, const std::vector<int16_t>*> vmRels;
        for (const auto& [pair, values] : vm.relationships) {
            // Only owners with a kind 0 key are matched, by their id on this lot. The targets are
            // then told apart by their 16-bit id alone.
            if (pair.first.kind != 0 || pair.first.id != u.id) continue;
            vmRels[static_cast<uint16_t>(pair.second.id)] = &values;
        }
        std::vector<uint32_t> keys;
        if (old) {
            // Old keys come first and in their old order, so an unchanged set compares equal to
            // the old list and its bytes can be reused. With old keys 5 and 9, a VM that adds 12
            // gives 5, 9, 12 and forces a new encoding.
            for (uint32_t key : old->relationshipKeys) {
                if (vmRels.count(static_cast<uint16_t>(key)) && !containsKey(keys, key)) keys.push_back(key);
            }
        }
        for (const auto& [target, values] : vmRels) {
            bool known = false;
            // Compared by the low 16 bits, since an old key may carry more above them.
            for (uint32_t key : keys) known = known || static_cast<uint16_t>(key) == target;
            if (!known) keys.push_back(target);
        }
        bool reencoded = false;
        if (old && keys == old->relationshipKeys) {
            u.relationshipSection = old->relationshipSection;
            u.relationshipFormat = old->relationshipFormat;
        } else {
            keys = uniqueIdsInHashOrder(keys);
            u.relationshipSection = encodeRelationshipKeys(keys);
            u.relationshipFormat = 3;
            reencoded = true;
        }
        u.relationshipKeys = keys;

        // The owner's id fills the high half and the target's the low half: owner 0x0012 and
        // target 0x0034 give instance 0x00120034.
        const auto ownerHigh = static_cast<uint32_t>(static_cast<uint16_t>(u.id)) << 16;
        for (uint32_t k : keys) {
            // at throws for a key without a list in the VM, so uniqueIdsInHashOrder must return
            // only ids it was given.
            const std::vector<int16_t>& values = *vmRels.at(static_cast<uint16_t>(k));
            const uint32_t instance = ownerHigh | (k & 0xFFFF);
            const bool wasKey = old && containsKey(old->relationshipKeys, k);
            std::vector<int32_t> oldValues;
            bool fromSection = false;
            if (wasKey) {
                if (old->relationshipFormat < 0) {
                    fromSection = true;
                    if (const auto it = old->relationshipValues.find(k); it != old->relationshipValues.end()) {
                        for (float v : it->second) oldValues.push_back(static_cast<int32_t>(v));
                    }
                } else if (const LotRelationship* r = savedRelationship(saved, u.id, k); r && r->version == 2) {
                    oldValues.assign(r->values.begin(), r->values.end());
                }
            }
            std::vector<int32_t> merged = hood::mergeRelationshipValues(values, oldValues);
            // Unchanged values need no new record, with one exception: if they lived in the
            // object's own section and that section has been encoded anew as keys only, they would
            // be lost without a record of their own.
            if (wasKey && merged == oldValues && !(fromSection && reencoded)) continue;
            hood::Relationship body;
            body.header = 2;
            body.values = std::move(merged);
            const DbpfEntry* entry = entryOf(srels, instance);
            addNewResource(current, saved::kRelationshipType, entry ? entry->group : kNewGroup, instance,
                           body.serialize());
            ++(wasKey ? stats.relationshipsChanged : stats.relationshipsNew);
        }
        // Keys that are gone had separate records only in the formats from 0 up; with a negative
        // format there is nothing to drop.
        if (old && old->relationshipFormat >= 0) {
            for (uint32_t key : old->relationshipKeys) {
                if (!containsKey(keys, key)) dropSrel(ownerHigh | (key & 0xFFFF));
            }
        }
    }
    // The loop above covers objects still on the lot; this one drops the records owned by those
    // that left.
    for (const ObjectSavedState& old : saved.objects) {
        if (present.count(old.id) || old.relationshipFormat < 0) continue;
        const auto ownerHigh = static_cast<uint32_t>(static_cast<uint16_t>(old.id)) << 16;
        for (uint32_t key : old.relationshipKeys) dropSrel(ownerHigh | (key & 0xFFFF));
    }
}

}  // namespace

// A negative coordinate means off the lot; loading puts -1 in both when it takes an object off.
bool hasWorldPosition(const ObjectSavedState& state) { return state.x >= 0 && state.y >= 0; }

int16_t facingWord(const ObjectSavedState& state) {
    return state.objectData.size() >= 2 ? static_cast<int16_t>(state.objectData[1]) : int16_t{0};
}

// A NaN is never equal to itself, so a coordinate that is NaN counts as changed.
bool poseChanged(const ObjectSavedState& state, const ObjectSavedState& old) {
    return !(state.x == old.x) || !(state.y == old.y) || state.level != old.level || !(state.height == old.height) ||
           facingWord(state) != facingWord(old);
}

Transform28 placementFor(const Lot& lot, const ObjectSavedState& state, const ObjectSavedState* old,
                         const Transform28* oldPlacement) {
    // Starts from the old placement when there is one, so that parts not set below are kept.
    Transform28 t = oldPlacement ? *oldPlacement : Transform28{};
    const bool contained = state.objectData.size() > 2 && state.objectData[2] != 0;
    const bool both = old && oldPlacement;
    // An object in a container or out of the world has no place of its own, so its translation is
    // zero; the rotation is still worked out below.
    if (!hasWorldPosition(state) || contained) {
        t.translation = {0, 0, 0};
    } else {
        t.translation[0] = state.x;
        t.translation[1] = state.y;
        if (both && hasWorldPosition(*old) && old->level == state.level) {
            // Moves the old z by the change in height and does not measure the floor again: old z
            // 3.5 with the height going from 0 to 0.8 gives 4.3.
            t.translation[2] = oldPlacement->translation[2] - old->height + state.height;
        } else {
            // The house level is one below the VM level. Off the lot's levels there is no floor to
            // measure, so each level counts as 3.0: VM level 3 gives 6.0 plus the height.
            const int64_t level = vm::levelDifference(state.level, 1);
            const bool onLot = level >= lot.firstLevel && level < int64_t{lot.firstLevel} + lot.levelCount;
            t.translation[2] = (onLot ? lot.heightAt(static_cast<int32_t>(level), state.x, state.y)
                                      : static_cast<float>(level) * 3.0f) +
                               state.height;
        }
    }
    // The old rotation is kept while the facing is the same. Otherwise it is a quaternion about
    // the z axis, with 45 degrees per facing step counted down from 90: facing 2 gives an angle of
    // 0 and (0, 0, 0, 1), facing 0 gives 90 degrees and about (0, 0, 0.707, 0.707).
    if (!(both && facingWord(state) == facingWord(*old))) {
        const double a = (90.0 - facingWord(state) * 45.0) * M_PI / 180.0 * 0.5;
        t.rotation = {0, 0, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
    }
    return t;
}

void addNewResource(LotObjects& current, uint32_t type, uint32_t group, uint32_t instance, std::vector<uint8_t> bytes) {
    current.added.push_back({type, group, instance, std::move(bytes)});
}

LotObjectSaveStats updateLotObjectResources(vm::VM& vm, const Lot& lot, DbpfPackage& source, const LotObjects& saved,
                                            LotObjects& current,
                                            const std::vector<std::filesystem::path>& templatePaths) {
    LotObjectSaveStats stats;
    // These maps point into source, so its entry list must not change until the last step is done.
    const EntriesByInstance blocks = entriesOfType(source, kObjectBlockType);
    const EntriesByInstance aggregates = entriesOfType(source, kRoutingAggregateType);
    const EntriesByInstance srels = entriesOfType(source, saved::kRelationshipType);
    ShippedLotTemplates templates(templatePaths);

    updateBlocks(vm, lot, source, saved, current, templates, blocks, stats);
    dropLeftObjects(saved, current, blocks, aggregates, stats);
    updateRouteStates(vm, source, current, stats);
    updateAggregates(source, current, aggregates, stats);
    updateRelationships(vm, saved, current, srels, stats);
    return stats;
}

}  // namespace qvt
