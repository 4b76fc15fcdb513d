/*
 * Puts a saved lot back into a live VM and sets its scripts going again. resumeSavedLot is the way
 * in: it applies the clock and the globals, then either starts the objects anew from their own
 * functions or hands over to restoreThreads, and last fills in the global objects. restoreThreads
 * works in passes over one id list, because later passes build on earlier ones: object state,
 * threads, interaction queues and their links, routes, animations, then the load functions. Object
 * code can run between the steps, so objects are looked up by id again rather than held by
 * pointer. What cannot be restored is dropped or replaced by a fresh main thread, and ResumeReport
 * counts the outcome.
 */
#include "vm/state/thread_restore.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "platform/environment.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/interaction_table.h"
#include "vm/primitives/motives.h"
#include "vm/primitives/timers.h"
#include "vm/routing/route_follow.h"
#include "vm/routing/route_state.h"
#include "vm/saved_float.h"
#include "vm/state/animation_request.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kEffectsTable = 0x8F;

// Request id classes that are never started again.
bool restorableAnimation(const ChoreoRequestRecord& request) {
    // The top three bits of the id are its class. A kind 1 request with id 0x40000123 masks to
    // 0x40000000 and is refused; the same id with another kind passes.
    const uint32_t idClass = request.requestId & 0xE0000000;
    return !(request.kind == 1 && (idClass == 0x40000000 || idClass == 0xA0000000));
}

// The state of each id (a later record of an id replaces an earlier one).
std::unordered_map<int16_t, const ObjectSavedState*> statesById(const LotObjects& saved) {
    std::unordered_map<int16_t, const ObjectSavedState*> states;
    // The map points into saved.objects, so the LotObjects must stay alive and unchanged while the
    // map is in use.
    for (const ObjectSavedState& state : saved.objects) states[state.id] = &state;
    return states;
}

// The ids of the restorable entries of the object-state list whose objects exist.
std::vector<int16_t> restorableIds(const VM& vm, const LotObjects& saved,
                                   const std::unordered_map<int16_t, const ObjectSavedState*>& states) {
    // The list keeps the module's order, which every pass of the restore follows. Each id in it
    // has a state, so callers dereference the lookup without a test; the object existed only when
    // the list was made and has to be looked up again.
    std::vector<int16_t> ids;
    for (const ModulePair& pair : saved.pairs) {
        const auto id = static_cast<int16_t>(pair.objectId);
        if (states.count(id) && vm.objectById(id)) ids.push_back(id);
    }
    return ids;
}

template <size_t N>
void copyWords(std::array<int16_t, N>& into, const std::vector<uint16_t>& from) {
    // The array has a fixed size: saved words past its end are dropped, and with fewer saved words
    // the remaining live words keep their values.
    const size_t n = std::min(N, from.size());
    for (size_t i = 0; i < n; ++i) into[i] = static_cast<int16_t>(from[i]);
}

// Copies the saved words over the live ones; a longer saved list lengthens the live one.
void copyWords(std::vector<int16_t>& into, const std::vector<uint16_t>& from) {
    // The live list is never shortened. With 8 live words and 5 saved ones, words 5 to 7 stay as
    // they were.
    if (into.size() < from.size()) into.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) into[i] = static_cast<int16_t>(from[i]);
}

int16_t effectIndex(VM& vm, const Object& object, const std::string& name) {
    // The object's own group is searched first, then its semi-global group, then the global one,
    // and the first equal text wins. The index counts within the table where the text was found;
    // -1 means that none of them has it.
    for (const uint32_t group : {object.group, object.semiGlobalGroup, kGlobalGroup}) {
        if (group == 0) continue;
        const StringTable* table = vm.library.stringTable(group, kEffectsTable);
        if (!table) continue;
        // The cap keeps the index within int16_t, so that a found position can never turn negative
        // and be taken for the -1 of a miss.
        const size_t count = std::min<size_t>(table->countForLanguage(1), INT16_MAX);
        for (size_t i = 0; i < count; ++i) {
            if (table->get(i, 1) == name) return static_cast<int16_t>(i);
        }
    }
    return -1;
}

// Follows the containers up from the object, at most 8 steps.
int containmentDepth(const VM& vm, const Object& object) {
    // An object in no container has depth 0, one on a table that itself stands free has 1. The
    // limit also ends the walk when a damaged save has two objects containing each other.
    int depth = 0;
    const Object* at = &object;
    while (depth < 8) {
        const int16_t container = at->data[data::Container];
        if (container == 0 || container == at->id) break;
        const Object* next = vm.objectById(container);
        if (!next) break;
        at = next;
        ++depth;
    }
    return depth;
}

// The object of the GUID: the saved owner first, then the object itself, then any.
int16_t animationOwner(const VM& vm, const Object& object, int16_t savedOwner, uint32_t guid) {
    // A request without an owner GUID has no owner, whatever id was saved. Otherwise the saved id
    // counts only if its object still has that GUID, since the id may now belong to something
    // else.
    if (guid == 0) return 0;
    if (const Object* owner = vm.objectById(savedOwner); owner && owner->guid() == guid) return owner->id;
    if (object.guid() == guid) return object.id;
    const auto it = vm.guidMap.find(guid);
    return it != vm.guidMap.end() && !it->second.empty() ? it->second.front() : 0;
}

AnimationRequest animationRequest(const VM& vm, const Object& object, const ChoreoRequestRecord& saved) {
    AnimationRequest request;
    request.id = saved.requestId;
    request.name = saved.animName;
    request.secondName = saved.priorityName;
    const auto target = static_cast<int16_t>(saved.stackObjectId);
    // A target that is 0 or no longer exists becomes the object itself, so a request always names
    // a live target.
    request.target = target != 0 && vm.objectById(target) ? target : object.id;
    request.owner = animationOwner(vm, object, static_cast<int16_t>(saved.partnerId), saved.ownerGuid);
    request.objectSlot = static_cast<int16_t>(saved.slotWord);
    request.saved = saved;
    return request;
}

// An immediate run of OBJf entry n, or none when the object has no such function or its
// code cannot be read.
std::optional<Thread> runFunction(VM& vm, int16_t id, int n, std::span<const int16_t> args = {}) {
    try {
        return vm.runFunctionNow(id, n, 1000, args);
    } catch (const std::exception&) {
        // The failure stays with this one object: callers run this in a loop over the lot, and an
        // exception let through would end the resume for the objects after it.
        return std::nullopt;
    }
}

bool startMain(VM& vm, int16_t id) {
    try {
        return vm.startMainThread(id);
    } catch (const std::exception&) {
        // A throw counts as a main that did not start, so freshMains holds only real starts.
        return false;
    }
}

void printUseRecords(VM& vm) {
    // Counts the use links that all persons hold on each object, then lists the objects whose
    // in-use word differs from that count. It only reads the VM; restoreThreads calls it after the
    // threads are in place and before the queues.
    std::map<int16_t, int> links;
    for (const auto& [id, object] : vm.objects) {
        if (!object->person) continue;
        const Thread* thread = vm.mainThread(id);
        for (const ObjectUseLink& link : object->person->useLinks) {
            ++links[link.object];
            std::fprintf(stderr, "records: %d -> %d depth %d of %zu%s\n", id, link.object, link.frameDepth,
                         thread ? thread->frames.size() : size_t{0}, link.flag ? " flag" : "");
        }
    }
    for (const auto& [id, object] : vm.objects) {
        const int count = links.count(id) ? links[id] : 0;
        const int16_t inUse = object->data[data::InUseCount];
        if (inUse == count) continue;
        std::fprintf(stderr, "records: object %d (%s) data 62 = %d, %d records\n", id, object->name().c_str(), inUse,
                     count);
    }
}

// A saved interaction that names one: the current one and the pending current entry.
constexpr uint16_t kGosubFoundActionOpcode = 30;

// Both tests are needed: index -1 marks an empty record, and an object id of 0 or below names no
// target.
bool holdsInteraction(const SavedInteraction& saved) { return saved.interactionIndex != -1 && saved.objectId > 0; }

// Every restored entry of every person.
template <typename F>
void forEachRestoredEntry(VM& vm, F&& f) {
    // The callback gets each entry by reference and may edit it in place. Within a person the
    // order is queue, nested entries, current nested entry; relinkRestoredInteractions relies on a
    // repeatable order, since the first holder of an id keeps it.
    for (const auto& [id, object] : vm.objects) {
        if (!object->person) continue;
        PersonRecord& r = *object->person;
        for (InteractionEntry& e : r.queue) f(e);
        for (InteractionEntry& e : r.nested) f(e);
        if (r.currentNested) f(*r.currentNested);
    }
}

}  // namespace

void resumeSavedLot(ResumeReport& report, VM& vm, const LotObjects& saved, bool fresh) {
    // The lot's globals and clock go in before any object code runs, because that code can read
    // them.
    applyLotState(vm, saved);
    if (fresh) {
        // A fresh start keeps no saved stack and no use links, so nothing is in use. Counts left
        // over from the save would never be taken down again.
        for (const auto& [id, object] : vm.objects) object->data[data::InUseCount] = 0;
        const auto states = statesById(saved);
        const std::vector<int16_t> ids = restorableIds(vm, saved, states);
        // Function 0 runs for all objects before any main thread starts. A run may remove objects,
        // which is why the three loops each look the id up again.
        for (int16_t id : ids) {
            if (vm.objectById(id)) runFunction(vm, id, 0);
        }
        // The motives follow the function 0 runs, so the saved values replace whatever those runs
        // wrote.
        for (int16_t id : ids) {
            if (Object* object = vm.objectById(id); object && object->person) restoreMotives(*object, *states.at(id));
        }
        for (int16_t id : ids) {
            if (startMain(vm, id)) ++report.freshMains;
        }
    } else {
        restoreThreads(report, vm, saved);
    }
    // This has to follow the restore: a global object that came with the save is then found by its
    // GUID and kept, and only missing kinds are made. The portals are rebuilt last, over the final
    // set of objects.
    report.globalObjectsCreated = loadGlobalObjects(vm, false);
    if (vm.services.lotObjectValues) vm.services.lotObjectValues(vm);
    vm.rebuildObjectPortals();
}

void applyLotState(VM& vm, const LotObjects& saved) {
    if (saved.simulatorRead) {
        // The count is read as signed, so a stored 0xFFFFFFFF is -1 and becomes 0 instead of a
        // huge number of ticks.
        vm.clock.completedTicks = static_cast<uint64_t>(std::max(0, static_cast<int32_t>(saved.tickCount)));
    }
    const std::vector<uint16_t>& globals = saved.globals;
    // With fewer than 9 globals the function ends here: the globals, the clock's date and time and
    // the lot values all keep what they had, and only the tick count may have been set.
    if (globals.size() < 9) return;
    const size_t count = std::min<size_t>(globals.size(), kGlobalCount);
    for (size_t i = 0; i < count; ++i) vm.globals[i] = static_cast<int16_t>(globals[i]);
    Clock& clock = vm.clock;
    clock.hour = std::clamp<int>(vm.globals[global::Hour], 0, 23);
    clock.minute = std::clamp<int>(vm.globals[global::Minute], 0, 59);
    // Seconds are scaled to ticks in whole numbers, rounding down. If a minute had 30 ticks,
    // second 45 would give 45 * 30 / 60 = 22.
    clock.tick = std::clamp<int>(vm.globals[global::Second], 0, 59) * clock.ticksPerMinute / 60;
    const int day = vm.globals[global::DayOfMonth];
    // A day or month of 0 or less becomes 1 and a month above 12 becomes 12. The day has no upper
    // limit here, and the year is taken as it is.
    clock.day = day <= 0 ? 1 : day;
    const int month = vm.globals[global::Month];
    clock.month = month <= 0 ? 1 : std::min(month, 12);
    clock.year = vm.globals[global::Year];
    vm.refreshClockGlobals();
    if (saved.simulatorRead) {
        // The save stores the architecture sum after the furnishings sum.
        vm.lotValues.first = static_cast<int32_t>(saved.lotValue);
        vm.lotValues.architecture = static_cast<int32_t>(saved.fixturesValue);
        vm.lotValues.furnishings = static_cast<int32_t>(saved.furnishingsValue);
        vm.lotValues.counted = true;
    }
}

void applyObjectState(VM& vm, Object& object, const ObjectSavedState& state) {
    copyWords(object.data, state.objectData);
    // The container word was copied directly, so the VM's set of contained objects has to be told
    // here.
    if (object.data[data::Container] != 0) vm.containedObjects.insert(object.id);
    copyWords(object.attributes, state.attributes);
    copyWords(object.semiAttributes, state.semiAttributes);
    // At most 256 arrays are restored. An array without a saved word of its own keeps its live
    // iterator, and live arrays past the saved ones are left alone.
    const size_t arrays = std::min<size_t>(state.arrays.size(), 256);
    if (object.arrays.size() < arrays) object.arrays.resize(arrays);
    for (size_t i = 0; i < arrays; ++i) {
        object.arrays[i].words.assign(state.arrays[i].begin(), state.arrays[i].end());
        if (i < state.arrayWords.size()) object.arrays[i].iterator = static_cast<int16_t>(state.arrayWords[i]);
    }
    TemporaryToken& token = object.token;
    token.inventoryKind = static_cast<uint8_t>(state.tokenWords[0]);
    token.word1 = state.tokenWords[1];
    token.flag = static_cast<uint8_t>(state.tokenWords[2]);
    token.word3 = state.tokenWords[3];
    // Word i sits at byte 2 * i of the saved block, so word 3 comes from bytes 6 and 7.
    for (size_t i = 0; i < token.words.size(); ++i) {
        token.words[i] = static_cast<int16_t>(loadU16(state.tokenBytes.data() + 2 * i));
    }
    token.propertyIndex = static_cast<int16_t>(state.tokenShort);
    token.properties.assign(state.tokenList.begin(), state.tokenList.end());
    // A saved timer widens the id, the tree and the mode to 32 bits and stores its creator
    // before the counts.
    object.timers.clear();
    // The list was just cleared, so the saved timers replace the live ones; those beyond
    // kTimerLimit are dropped.
    for (const SavedTimer& saved : state.timers) {
        if (object.timers.size() >= kTimerLimit) break;
        ObjectTimer& timer = object.timers.emplace_back();
        timer.id = static_cast<uint16_t>(saved.timerWord1);
        timer.tree = static_cast<uint16_t>(saved.timerWord2);
        timer.creator = static_cast<int16_t>(saved.timerShort);
        timer.remaining = saved.timerWord3;
        timer.interval = saved.timerWord4;
        timer.mode = static_cast<uint8_t>(saved.timerWord5);
        for (size_t i = 0; i < timer.args.size(); ++i) timer.args[i] = static_cast<int16_t>(saved.timerShorts[i]);
    }
    // timerObjects must hold the id exactly when the object has timers, so both cases are handled:
    // the object may have had timers before that the save does not have.
    if (object.timers.empty()) {
        vm.timerObjects.erase(object.id);
    } else {
        vm.timerObjects.insert(object.id);
    }
    vm.changedObjects.insert(object.id);
    // The live object and the saved state must both be a person, and the state must have its
    // person part; otherwise everything below would read fields that were never filled.
    if (object.person && state.isPerson && state.hasPersonPart) {
        copyWords(object.person->data, state.personData);
        // While no interaction runs the word shows the idle id, which is saved nowhere else.
        if (!holdsInteraction(state.activeInteraction)) {
            // This reads the live word, so it must come after the saved person data has been
            // copied in.
            object.person->idleId = object.person->data[queue_word::InteractionId];
        }
        restoreMotives(object, state);
        restorePersonEntries(object, state);
    }
}

void restoreMotives(Object& person, const ObjectSavedState& state) {
    // The tests are repeated from applyObjectState because a fresh start calls this function
    // directly for every live person.
    if (!person.person || !state.isPerson || !state.hasPersonPart) return;
    PersonRecord& record = *person.person;
    MotiveShadow& shadow = record.motiveShadow;
    for (size_t m = 0; m < 16; ++m) {
        const float motive = savedFloat(state.motives[m], state.id, true, "motive " + std::to_string(m));
        // The live words are 16-bit, so the float is rounded and clamped for them, while the
        // working copy keeps the fraction. A saved 73.6 gives 73.6 in working and 74 in both
        // synced and the live word.
        const auto word = static_cast<int16_t>(std::clamp(roundToInt(motive), -32768, 32767));
        shadow.working[m] = motive;
        shadow.synced[m] = word;
        record.motives[m] = word;
        // The second saved set is the settled floats that a save takes back.
        shadow.settled[m] = savedFloat(state.secondMotives[m], state.id, true, "settled motive " + std::to_string(m));
    }
    shadow.workingValid = true;
    // The flags are set only after all 16 values are in, so neither set is marked valid while half
    // filled.
    shadow.settledValid = true;
}

void restorePersonEntries(Object& person, const ObjectSavedState& state) {
    if (!person.person || !state.isPerson || !state.hasPersonPart) return;
    std::vector<PersonEntry>& entries = person.person->entries;
    entries.clear();
    for (const SavedTriple& triple : state.personTriples) {
        // The value must be 0 to 15. A triple outside that range is skipped, not clamped, as
        // clamping would move it onto another entry's number.
        if (triple.value < 0 || triple.value >= 16) continue;
        entries.push_back({triple.value, savedFloat(triple.first, state.id, true, "person entry"),
                           savedFloat(triple.second, state.id, true, "person entry")});
    }
}

void restoreEffects(VM& vm, Object& object, const ObjectSavedState& state) {
    for (const SavedNamedValue& saved : state.namedValues) {
        if (saved.name.empty()) continue;
        // Effects are appended to those the object already has, and these count towards the limit
        // too. Once it is reached, the remaining saved effects are dropped.
        if (object.effects.size() >= kActiveEffectLimit) break;
        ActiveEffect effect;
        // An effect whose name no table has any more is kept with id -1, together with its saved
        // name and icon.
        effect.effectId = effectIndex(vm, object, saved.name);
        effect.name = saved.name;
        effect.iconName = saved.value;
        effect.serial = ++vm.effectSerial;
        object.effects.push_back(std::move(effect));
    }
}

uint16_t interactionUniqueId(VM& vm, const SavedInteraction& saved) {
    // The id is cut to 16 bits. A 0 means that none was saved, so the VM hands out a new one.
    const auto id = static_cast<uint16_t>(saved.uniqueId);
    return id != 0 ? id : vm.nextUniqueId();
}

std::optional<InteractionEntry> rebuildInteraction(VM& vm, const Object& person, const SavedInteraction& saved) {
    // The saved target may answer with another part of a multi-tile object, so the rebuilt entry
    // can name a different id than the save. The code that matches stack frames to entries
    // therefore accepts both.
    const auto targetId = static_cast<int16_t>(vm.multiTilePart(saved.objectId));
    const Object* target = vm.objectById(targetId);
    if (!target) return std::nullopt;
    const std::optional<InteractionTableRef> table = vm.interactionTable(*target);
    if (!table) return std::nullopt;
    const auto textOf = [&](const TtabEntry& e) {
        return table->strings ? table->strings->get(ttaTextIndex(e), 1) : std::string();
    };
    // The cast turns a saved -1 into 0xFFFFFFFF, which fails the range test below, so only the
    // text can then find an entry.
    const auto index = static_cast<uint32_t>(saved.interactionIndex);
    const TtabEntry* chosen = nullptr;
    if (index <= 0xFFFF) {
        for (const TtabEntry& e : table->table->entries) {
            if (ttaNumber(e) != index) continue;
            // The first entry with the number decides, and the text must agree unless none was
            // saved. If the save has 4 "Play" and the table now has 4 "Watch" and 6 "Play", this
            // loop picks nothing and the next one picks 6. Without string table texts, a saved
            // name can never match and the interaction is dropped.
            if (saved.name.empty() || textOf(e) == saved.name) chosen = &e;
            break;
        }
    }
    // The table may have changed since the save: the same text under another number.
    if (!chosen && table->strings && !saved.name.empty()) {
        for (const TtabEntry& e : table->table->entries) {
            if (textOf(e) == saved.name) {
                chosen = &e;
                break;
            }
        }
    }
    if (!chosen) return std::nullopt;
    InteractionEntry entry = vm.entryFromTta(static_cast<uint16_t>(targetId), *table, *chosen, 35);
    // The comparison is unsigned, so a negative saved priority counts as very large and, like 250,
    // becomes 100.
    entry.priority = static_cast<int16_t>(std::min<uint32_t>(saved.priority, 100));
    entry.callerId = saved.personId > 0 ? saved.personId : person.id;
    // A save writes -1 for an icon that is the person itself.
    entry.iconId = saved.iconId == -1 ? person.id : std::max<int16_t>(saved.iconId, 0);
    entry.uniqueId = interactionUniqueId(vm, saved);
    // This is still the id from the save and may name an entry that was not rebuilt.
    // relinkRestoredInteractions corrects it once all persons have their entries.
    entry.linkId = saved.idWords[1];
    // This flag is only added: if the table's entry already carries it, it stays. The three fields
    // below are set either way and so replace what the table gave.
    if (saved.flags & 0x2) entry.flags |= tta_flag::RunAtOnce;
    entry.carriedFlag = (saved.flags & 0x400) ? 1 : 0;
    entry.testFlag = (saved.flags & 0x800) ? 1 : 0;
    entry.endIdle = (saved.flags & 0x4000) ? 1 : 0;
    return entry;
}

uint64_t restoreInteractionQueue(VM& vm, Object& person, const ObjectSavedState& state) {
    if (!person.person) return 0;
    const bool hasCurrent = holdsInteraction(state.activeInteraction);
    // With nothing saved the live queue is left as it is. Past this point it is cleared, even if
    // no saved entry can be rebuilt.
    if (!hasCurrent && state.queue.empty()) return 0;
    PersonRecord& r = *person.person;
    r.queue.clear();
    r.activeIndex = -1;
    const auto append = [&](const SavedInteraction& saved) {
        if (r.queue.size() >= kQueueLimit) return;
        if (std::optional<InteractionEntry> entry = rebuildInteraction(vm, person, saved)) r.queue.push_back(std::move(*entry));
    };
    // The running interaction goes in first, because activeIndex can only be set to 0 below.
    if (hasCurrent) append(state.activeInteraction);
    for (const SavedInteraction& saved : state.queue) append(saved);
    if (r.queue.empty()) return 0;
    Thread* thread = vm.mainThread(person.id);
    const int16_t savedTarget = state.activeInteraction.objectId;
    // If the running interaction could not be rebuilt, a waiting entry is now at the front. When
    // that one is for another object it must not be tied to the running frames, and it just stays
    // queued.
    if (hasCurrent && thread && r.queue.front().targetId == vm.multiTilePart(savedTarget)) {
        const auto first = static_cast<int16_t>(r.queue.front().targetId);
        FrameStack& frames = thread->frames;
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            Frame& frame = *it;
            // The walk goes from the outermost frame inwards and takes the first one that runs the
            // target's code. In a stack of person main, person tree, target tree, target subtree
            // it marks the third, where the interaction began.
            if (frame.codeOwner == person.id || (frame.codeOwner != savedTarget && frame.codeOwner != first)) continue;
            frame.interactionEnd = 1;
            // Called by Gosub Found Action, which still waits below it: the thread goes on
            // in that caller once the interaction ends.
            if (it != frames.begin()) {
                const Frame& caller = *std::prev(it);
                if (caller.tree && caller.instructionIndex < caller.tree->instructions.size() &&
                    caller.current().opcode == kGosubFoundActionOpcode) {
                    frame.interactionContinues = 1;
                }
            }
            // Set only when a frame was found. Otherwise it stays -1, and the entry waits in the
            // queue like the others.
            r.activeIndex = 0;
            break;
        }
    }
    person.refreshCurrentInteraction();
    person.refreshActiveInteractionId();
    return r.queue.size();
}

uint64_t restorePendingInteractions(VM& vm, Object& person, const ObjectSavedState& state) {
    if (!person.person) return 0;
    PersonRecord& r = *person.person;
    // Unlike the main queue, these are cleared even when the save holds none.
    r.nested.clear();
    r.currentNested.reset();
    for (const SavedInteraction& saved : state.secondQueue) {
        if (r.nested.size() >= kMaxPendingInteractions) break;
        if (std::optional<InteractionEntry> entry = rebuildInteraction(vm, person, saved)) r.nested.push_back(std::move(*entry));
    }
    uint64_t current = 0;
    Thread* thread = vm.mainThread(person.id);
    if (state.pendingInteraction && holdsInteraction(*state.pendingInteraction) && thread) {
        if (std::optional<InteractionEntry> entry = rebuildInteraction(vm, person, *state.pendingInteraction)) {
            // The nested tree runs above the interaction's own frame.
            FrameStack& frames = thread->frames;
            // The search needs the interactionEnd mark, so restoreInteractionQueue must have run
            // first. With the mark on frame 2 of 5, the loop below starts at 3. With no mark, i is
            // already at the end, no frame is tried and the pending current entry is dropped.
            size_t i = 0;
            while (i < frames.size() && !frames[i].interactionEnd) ++i;
            const int16_t savedTarget = state.pendingInteraction->objectId;
            const auto rebuiltTarget = static_cast<int16_t>(entry->targetId);
            for (++i; i < frames.size(); ++i) {
                Frame* frame = &frames[i];
                if (frame->interactionEnd || frame->codeOwner == person.id) continue;
                if (frame->codeOwner != savedTarget && frame->codeOwner != rebuiltTarget) continue;
                frame->notifyOnReturn = 1;
                r.currentNested = std::move(*entry);
                current = 1;
                break;
            }
        }
    }
    person.refreshCurrentInteraction();
    person.refreshActiveInteractionId();
    return r.nested.size() + current;
}

void relinkRestoredInteractions(VM& vm, const LotObjects& saved) {
    uint16_t highest = 0;
    forEachRestoredEntry(vm, [&](InteractionEntry& e) { highest = std::max(highest, e.uniqueId); });
    for (const auto& [id, object] : vm.objects) {
        if (object->person) highest = std::max(highest, static_cast<uint16_t>(object->person->idleId));
    }
    // New ids must not meet restored ones. With 41 the highest in use, a counter at 10 moves to
    // 42, while one at 50 stays.
    if (highest != 0 && vm.uniqueIdCounter <= highest) vm.uniqueIdCounter = static_cast<uint16_t>(highest + 1);
    // A damaged save may give two entries one id: the later one takes a new id and no link.
    std::unordered_set<uint16_t> live;
    forEachRestoredEntry(vm, [&](InteractionEntry& e) {
        if (live.insert(e.uniqueId).second) return;
        e.uniqueId = vm.nextUniqueId();
        e.linkId = 0;
        live.insert(e.uniqueId);
    });
    // The saved ring, through the entries that were dropped.
    std::unordered_map<uint16_t, uint16_t> savedNext;
    const auto note = [&](const SavedInteraction& i) {
        const auto id = static_cast<uint16_t>(i.uniqueId);
        // The ring is noted from the raw save, dropped interactions included, since only they know
        // how to get past the gap they leave. The first record of an id wins.
        if (id != 0) savedNext.emplace(id, i.idWords[1]);
    };
    for (const ObjectSavedState& state : saved.objects) {
        note(state.activeInteraction);
        for (const SavedInteraction& i : state.queue) note(i);
        for (const SavedInteraction& i : state.secondQueue) note(i);
        if (state.pendingInteraction) note(*state.pendingInteraction);
    }
    // The walk follows the saved ring to the next entry that is still alive. In a ring 5, 6, 7
    // where 6 was dropped, 5 now links to 7 and 7 still links to 5; if only 5 is left, the walk
    // comes back to itself and the link is 0. The step limit ends a walk caught in a loop of
    // dropped ids, such as 8 to 9 to 8.
    forEachRestoredEntry(vm, [&](InteractionEntry& e) {
        uint16_t next = e.linkId;
        e.linkId = 0;
        for (int step = 0; step < 16 && next != 0 && next != e.uniqueId; ++step) {
            if (live.count(next)) {
                e.linkId = next;
                return;
            }
            const auto it = savedNext.find(next);
            next = it == savedNext.end() ? 0 : it->second;
        }
    });
}

RebuiltThread rebuildThread(VM& vm, int16_t objectId, const ObjectSavedState* state) {
    RebuiltThread out;
    // On failure the result has no thread, and the text becomes a key in the report's table of
    // failures.
    if (!state || state->frames.empty()) {
        out.failure = "no saved tree stack";
        return out;
    }
    // Every frame is checked before any is built: the first that does not fit is reported.
    struct Resolved {
        int16_t codeOwner;
        uint32_t group;
        const Behavior* tree;
    };
    std::vector<Resolved> resolved;
    resolved.reserve(std::min(state->frames.size(), kMaxRestoredFrames + 1));
    for (const SavedFrame& saved : state->frames) {
        // A saved code owner of 0 means the object itself.
        const int16_t ownerId = saved.codeOwner != 0 ? saved.codeOwner : objectId;
        const Object* owner = vm.objectById(ownerId);
        if (!owner) {
            out.failure = "a frame runs the code of a missing object";
            return out;
        }
        std::pair<uint32_t, const Behavior*> found;
        try {
            found = vm.findTree(*owner, saved.treeId);
        } catch (const std::exception&) {
            // A tree the package cannot give back is as missing as one it lacks.
            out.failure = "a frame's tree is missing";
            return out;
        }
        const auto [group, tree] = found;
        if (!tree || tree->instructions.empty()) {
            out.failure = "a frame's tree is missing";
            return out;
        }
        // The node is an index into the instructions: in a tree of 5, node 4 is the last that fits
        // and node 5 is refused.
        if (saved.node >= tree->instructions.size()) {
            out.failure = "a frame's node is past its tree";
            return out;
        }
        // Frames past the limit are still checked but no longer stored, so a very long saved stack
        // cannot make this list grow without bound.
        if (resolved.size() < kMaxRestoredFrames + 1) resolved.push_back({ownerId, group, tree});
    }
    // The depth comes last, so a missing tree is reported in preference to it. After this test
    // resolved has one entry for each saved frame, which the build loop relies on when it indexes
    // both.
    if (state->frames.size() > kMaxRestoredFrames) {
        out.failure = "the saved tree stack is too deep";
        return out;
    }

    Thread& thread = out.thread.emplace();
    thread.objectId = objectId;
    thread.serial = ++vm.threadSerial;
    if (const Object* object = vm.objectById(objectId)) thread.objectIdentity = object->identity();
    for (size_t i = 0; i < thread.temps.size(); ++i) thread.temps[i] = static_cast<int16_t>(state->temps[i]);
    for (size_t i = 0; i < state->frames.size(); ++i) {
        const SavedFrame& saved = state->frames[i];
        const Resolved& r = resolved[i];
        Frame& frame = thread.frames.emplace_back();
        frame.tree = r.tree;
        frame.group = r.group;
        frame.treeId = saved.treeId;
        frame.codeOwner = r.codeOwner;
        frame.instructionIndex = saved.node;
        frame.stackObject = saved.stackObject;
        frame.params.assign(saved.params.begin(), saved.params.end());
        // Missing parameters are filled with 0, up to the largest of the saved count, the tree's
        // argument count and 4. Two saved ones for a tree that takes one give 4 slots.
        frame.params.resize(std::max<size_t>({saved.params.size(), r.tree->argumentCount, 4}), 0);
        frame.locals.assign(saved.locals.begin(), saved.locals.end());
        if (frame.locals.size() < r.tree->localsCount) frame.locals.resize(r.tree->localsCount, 0);
        // For a frame that waits on an animation this word is the request's id; restoreThreads
        // compares the two when it rebinds the waiting thread.
        frame.instructionState = static_cast<int32_t>(saved.frameWord);
    }
    return out;
}

void restoreThreads(ResumeReport& report, VM& vm, const LotObjects& saved) {
    const auto states = statesById(saved);
    const std::vector<int16_t> ids = restorableIds(vm, saved, states);
    auto stateOf = [&](int16_t id) {
        const auto it = states.find(id);
        return it == states.end() ? nullptr : it->second;
    };

    // Every object gets its state before any thread is built. The next pass lowers the in-use
    // words of other objects when a stack is dropped, and state applied later would overwrite
    // that.
    for (int16_t id : ids) {
        Object* object = vm.objectById(id);
        if (!object) continue;
        applyObjectState(vm, *object, *stateOf(id));
        restoreEffects(vm, *object, *stateOf(id));
        ++report.objectsWithStateApplied;
    }

    for (int16_t id : ids) {
        if (!vm.objectById(id)) continue;
        const ObjectSavedState* state = stateOf(id);
        RebuiltThread rebuilt = rebuildThread(vm, id, state);
        if (rebuilt.thread) {
            Object& object = *vm.objectById(id);
            if (object.person) {
                PersonRecord& person = *object.person;
                person.useLinks.clear();
                for (const SavedUseLink& link : state->useLinks) {
                    // The links carry the serial of the new thread, not of the saved one, so they
                    // are filled in before the thread is moved into the VM.
                    person.useLinks.push_back({link.objectId, static_cast<uint16_t>(link.frameDepth), link.flag,
                                               rebuilt.thread->serial});
                }
                person.useMark = static_cast<int16_t>(state->personShortB);
                person.nestedUseMark = static_cast<int16_t>(state->personShortA);
            }
            vm.setMainThread(id, std::move(*rebuilt.thread));
            ++report.resumed;
            continue;
        }
        // The dropped stack no longer holds what its saved links counted.
        if (state) {
            for (const SavedUseLink& link : state->useLinks) {
                // The used object's count came from the save with this link in it: a count of 2
                // with one user's stack dropped becomes 1.
                if (Object* used = vm.objectById(link.objectId)) --used->data[data::InUseCount];
            }
        }
        ++report.failures[rebuilt.failure];
        if (startMain(vm, id)) ++report.freshMains;
    }
    static const bool debugRecords = env::isSet("QVT_DEBUG_RECORDS");
    if (debugRecords) printUseRecords(vm);

    // The queues come after all threads, because restoring them marks frames of the main thread.
    // The main queue goes before the pending interactions, which look for its mark.
    for (int16_t id : ids) {
        Object* object = vm.objectById(id);
        if (!object || !object->person) continue;
        report.queueEntries += restoreInteractionQueue(vm, *object, *stateOf(id));
        if ((object = vm.objectById(id))) report.queueEntries += restorePendingInteractions(vm, *object, *stateOf(id));
    }
    relinkRestoredInteractions(vm, saved);

    for (int16_t id : ids) {
        const ObjectSavedState* state = stateOf(id);
        Object* object = vm.objectById(id);
        // A block that is absent or does not decode falls to the second branch, where the thread's
        // routing frames are dealt with on their own and counted as stale.
        if (object && !state->ownBlock.empty() && decodeRouteState(vm, *object, state->ownBlock)) {
            ++report.routesRestored;
        } else if (Thread* thread = vm.mainThread(id)) {
            report.staleRoutes += restoreRouteFrames(vm, *thread);
        }
    }
    if (!saved.lotBlock.empty()) decodeRoutingGlobals(vm, saved.lotBlock);
    // The serial is only ever raised, and before the saved requests are started again.
    vm.animationSerial = std::max(vm.animationSerial, saved.maxRequestCounter);

    for (int16_t id : ids) {
        const ObjectSavedState* state = stateOf(id);
        Object* object = vm.objectById(id);
        if (!object || state->choreographyRequests.empty()) continue;
        // The lists are emptied once per object, before its loop, so that the saved requests
        // replace what is there instead of joining it.
        clearAnimationLists(vm, *object);
        for (const ChoreoRequestRecord& saved : state->choreographyRequests) {
            object = vm.objectById(id);
            if (!object) break;
            if (!restorableAnimation(saved)) continue;
            AnimationRequest request = animationRequest(vm, *object, saved);
            // The saved slot is kept aside because a carried request is started with slot 0. The
            // attachment below still needs the real one, and is left out when it was 0.
            const int16_t slot = request.objectSlot;
            if (request.secondName == "obj") {
                request.objectSlot = 0;
                request.carried = true;
            }
            startAnimationRequest(vm, *object, request);
            if (request.carried && slot != 0) {
                if ((object = vm.objectById(id))) {
                    attachCarriedObject(vm, *object, request.name, slot, request.target, request.owner, object->id,
                                        saved.slotValue, saved.slotFloat);
                }
            }
            ++report.animationsRestarted;
        }
    }
    for (int16_t id : ids) {
        const ObjectSavedState* state = stateOf(id);
        Thread* thread = vm.mainThread(id);
        const Object* object = vm.objectById(id);
        if (!object || !thread || thread->frames.empty() || state->choreographyRequests.empty()) continue;
        // Only the innermost frame can be waiting. Its word is compared with every saved request
        // of the object, also with those that were not started again, and the first match ends the
        // search.
        const auto waiting = static_cast<uint32_t>(thread->frames.back().instructionState);
        for (const ChoreoRequestRecord& saved : state->choreographyRequests) {
            if (saved.requestId != waiting) continue;
            report.animationsRebound += static_cast<uint64_t>(
                std::max(0, rebindAnimation(vm, *thread, animationRequest(vm, *object, saved))));
            break;
        }
    }

    // Containers first, so that their contents find them loaded.
    std::vector<std::pair<int, int16_t>> byDepth;
    for (int16_t id : ids) {
        if (const Object* object = vm.objectById(id)) byDepth.emplace_back(containmentDepth(vm, *object), id);
    }
    // A stable sort keeps the module's order among objects of equal depth, so the load functions
    // run in the same order each time.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    static constexpr std::array<int16_t, 4> kNoArguments{};
    for (const auto& [depth, id] : byDepth) {
        if (!vm.objectById(id)) continue;
        if (vm.loadFunctionsOnResume) {
            // An object without a function 2 gives no run and is not counted. A run that ends in
            // an error counts as a load run and is also kept in the report.
            if (std::optional<Thread> run = runFunction(vm, id, 2, kNoArguments)) {
                ++report.loadRuns;
                if (run->state == ThreadState::Error) report.failedLoadRuns.push_back(std::move(*run));
            }
        }
        vm.refreshWithContents(id);
    }
}

uint64_t loadGlobalObjects(VM& vm, bool fresh) {
    static const bool logCreate = env::isSet("QVT_LOG_CREATE");
    uint64_t created = 0;
    for (const CatalogObjd& entry : vm.library.catalogObjds(1)) {
        std::vector<int16_t> found;
        // The list is copied, since lifting an object in the loop below may change the map's own
        // list.
        if (const auto it = vm.guidMap.find(entry.guid); it != vm.guidMap.end()) found = it->second;
        const bool dropAll = fresh && entry.flag;
        // One object of each kind is kept, the first. With three found and no drop, the other two
        // are lifted; with a drop, -1 matches none of them and all go.
        const int16_t kept = !found.empty() && !dropAll ? found.front() : -1;
        for (int16_t id : found) {
            if (id == kept) continue;
            if (logCreate) {
                std::fprintf(stderr, "load: global tavi object %d (GUID %08X) deleted: %zu of its kind, %d kept\n", id,
                            entry.guid, found.size(), kept);
            }
            if (vm.services.liftObject) vm.services.liftObject(vm, id);
        }
        // A kind is made only if the lot had none. One that was just dropped is not made again
        // here.
        if (!found.empty() || dropAll || !vm.services.createOffLot) continue;
        int16_t lead = 0;
        try {
            lead = vm.services.createOffLot(vm, entry.group, entry.instance);
        } catch (const VMError& error) {
            // A kind the game data cannot make (a master without parts) is left out; the
            // rest of the lot loads.
            char key[16];
            std::snprintf(key, sizeof key, "%08X", entry.guid);
            reportOnce("global object", key, error.what());
            continue;
        }
        if (lead == 0 || !vm.objectById(lead)) continue;
        vm.globalObjects.insert(lead);
        // Each part of a multi-tile object needs its own main thread, yet only the lead is noted
        // as global and the whole group counts as one created.
        const std::vector<int16_t> parts =
            vm.services.groupParts ? vm.services.groupParts(vm, lead) : std::vector<int16_t>{lead};
        for (int16_t part : parts) startMain(vm, part);
        ++created;
    }
    return created;
}

}  // namespace qvt::vm
