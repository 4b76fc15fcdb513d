/*
 * Builds the saved form of a lot from the running VM, on top of the state the lot was loaded from.
 * captureLotObjects copies that source, then goes through the live objects: a record of the same
 * object is reused, so fields the VM does not track keep their saved values, and other objects
 * start from freshRecord. captureObjectState fills each record and passes on to the thread frames
 * and, for people, to capturePersonState. Records the VM could not bring to life are carried over,
 * after which the type table, the object order and the lot totals are brought into line. The
 * source is only read, because later steps still compare against it.
 */
#include "vm/state/capture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "res/hex_string.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/interaction/interaction_table.h"
#include "vm/state/save_type.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using vm::Object;
using vm::VM;

// An altitude at or below this counts as not set, and the record keeps the height it had.
constexpr float kUnsetAltitude = -1000.0f;

// Kind 2 is a person. Of the rest, those with the lowest flag bit set get kind 1, the records that
// carry a lead id and multi-tile offsets.
uint8_t recordKind(const SaveType& type) {
    if (type.kind == 2) return 2;
    return (type.flags & 1) ? 1 : 0;
}

// The saved list: the live words truncated or zero-extended to `declared`, and further to
// include the last non-zero word beyond it.
std::vector<uint16_t> savedWords(const std::vector<int16_t>& live, size_t declared) {
    size_t n = declared;
    // Searches back from the end for a non-zero word past the declared count. With 4 declared and
    // live words 1 0 0 0 0 7 0 the list gets 6 words; with only 2 live words it gets 4, the last
    // two zero.
    for (size_t i = live.size(); i > declared; --i) {
        if (live[i - 1] != 0) {
            n = i;
            break;
        }
    }
    std::vector<uint16_t> out(n, 0);
    for (size_t i = 0; i < n && i < live.size(); ++i) out[i] = static_cast<uint16_t>(live[i]);
    return out;
}

// Index 1 above the highest of the table, 1 for an empty one.
int16_t nextSaveTypeIndex(const LotObjects& state) {
    // Gaps are not filled: a table with 1, 2 and 7 gives 8, so an index never changes its meaning.
    return state.saveTypes.empty() ? int16_t{1} : static_cast<int16_t>(state.saveTypes.rbegin()->first + 1);
}

// Asks the order list, not the table; a type can be in the table and still be missing from the
// list, which captureLotObjects mends near its end.
bool hasIndex(const LotObjects& state, int16_t index) {
    return std::find(state.saveTypeOrder.begin(), state.saveTypeOrder.end(), index) != state.saveTypeOrder.end();
}

// The default body of an object new to the save, of the kind its save type gives.
ObjectSavedState freshRecord(const LotObjects& state, const Object& object, const SaveType& type) {
    ObjectSavedState record;
    record.id = object.id;
    record.kind = recordKind(type);
    record.isPerson = type.kind == 2;
    // The number of data words depends on the version of the saved state, as does the presence of
    // the triple section below.
    record.objectData.assign(objectDataCount(state.stateVersion), 0);
    record.relationshipSection = encodeRelationshipKeys({});
    record.relationshipFormat = 3;
    record.valueSection = {0x9B, 0xFF, 0x00, 0x00};
    record.namedValueSection = {0x00, 0x00};
    if (state.stateVersion > 148) record.tripleSection = {0x00, 0x00};
    if (record.kind == 1) {
        const int16_t lead = object.data[vm::data::MultiTileLead];
        record.leadId = lead != 0 ? lead : object.id;
    }
    return record;
}

}  // namespace

// The VM's motive words are whole numbers while the save holds fractions, so this looks for a
// fraction that still fits. The working value counts only if the word has not changed since the
// two were synced.
float savedMotiveValue(const Object& person, int motive, float previous, bool reused) {
    const vm::PersonRecord& record = *person.person;
    const auto i = static_cast<size_t>(motive);
    const int16_t word = record.motives[i];
    if (record.motiveShadow.workingValid && record.motiveShadow.synced[i] == word) {
        return record.motiveShadow.working[i];
    }
    // A previous 41.7 is kept while the live word is 42, but a live 40 is saved as 40. The finite
    // test comes first because lround has no defined result for NaN or infinity.
    if (reused && std::isfinite(previous) && std::lround(previous) == word) return previous;
    return word;
}

// Starts from the previous record when there is one, so fields the live entry lacks carry over,
// then overwrites what the entry knows.
SavedInteraction saveInteraction(VM& vm, const Object& person, const vm::InteractionEntry& entry,
                                 const SavedInteraction* previous) {
    SavedInteraction out;
    if (previous) {
        out = *previous;
    } else {
        out.objectExtra = -1;
    }
    out.personId = person.id;
    out.objectId = static_cast<int16_t>(entry.targetId);
    const int16_t icon = entry.iconId == person.id ? int16_t{-1} : entry.iconId;
    // A previous icon id of 0 or less stays as it was saved; otherwise the live icon is written,
    // with -1 standing for the person's own.
    if (!(previous && previous->iconId <= 0)) out.iconId = icon;
    out.interactionIndex = entry.ttaIndex;
    out.idBytes = entry.idBytes;
    out.priority = static_cast<uint32_t>(std::max<int16_t>(entry.priority, 0));
    if (const Object* target = vm.objectById(entry.targetId)) {
        // Without a target, a table or its strings the name stays as the previous record had it,
        // or empty.
        if (const std::optional<vm::InteractionTableRef> table = vm.interactionTable(*target); table && table->strings) {
            out.name = table->strings->get(entry.ttaIndex, 1);
        }
    }
    // The live id, not one a reused record kept: the record at this place may have been
    // another interaction, and links name entries by their live ids.
    if (entry.uniqueId != 0 || out.uniqueId == 0) out.uniqueId = entry.uniqueId;
    out.idWords = {entry.uniqueId, entry.furtherIdWord};
    constexpr uint32_t kOwned = 2 | 0x400 | 0x800 | 0x4000;
    // Only the four bits in kOwned are taken from the live entry; the others keep their saved
    // value. Bit 4 of the live flags moves to bit 2: 4 >> 1 = 2.
    out.flags = (out.flags & ~kOwned) | ((entry.flags >> 1) & 2) | (entry.carriedFlag ? 0x400u : 0u) |
                (entry.testFlag ? 0x800u : 0u) | (entry.endIdle ? 0x4000u : 0u);
    return out;
}

void captureThreadFrames(VM& vm, const LotObjects& source, const vm::Thread& thread, ObjectSavedState& record) {
    // The old frames are taken out before the list is cleared, since each new frame may still
    // borrow from the one at its depth.
    const std::vector<SavedFrame> previous = std::move(record.frames);
    record.frames.clear();
    const Object* object = vm.objectById(thread.objectId);
    // Set only while the object's main animation belongs to the current top frame, which the
    // recorded stack depth shows.
    const vm::MainAnimation* waitingMain =
        object && object->animation.main.token != 0 && !object->animation.main.name.empty() &&
                object->animation.main.frameDepth == thread.frames.size()
            ? &object->animation.main
            : nullptr;
    for (size_t k = 0; k < thread.frames.size(); ++k) {
        const vm::Frame& frame = thread.frames[k];
        const SavedFrame* match = nullptr;
        // A previous frame matches if it has the same depth, tree and code owner; a saved owner of
        // 0 stands for the thread's own object.
        if (k < previous.size() && previous[k].treeId == frame.treeId) {
            const int16_t owner = previous[k].codeOwner != 0 ? previous[k].codeOwner : thread.objectId;
            if (owner == frame.codeOwner) match = &previous[k];
        }
        // A matched frame keeps its saved parameter count, a new one takes the tree's; savedWords
        // still lengthens the list for non-zero words beyond it.
        const size_t params = match ? match->params.size() : frame.tree ? frame.tree->argumentCount : 0;
        const size_t locals = frame.tree ? frame.tree->localsCount : 0;
        SavedFrame& saved = record.frames.emplace_back();
        saved.stackObject = frame.stackObject;
        saved.treeId = frame.treeId;
        saved.node = frame.instructionIndex;
        saved.params = savedWords(frame.params, params);
        saved.locals = savedWords(frame.locals, locals);
        saved.frameWord = static_cast<uint32_t>(frame.instructionState);
        // A top frame waiting in Animate Tavi keeps its animation's token in the word, so
        // that a reload attaches the saved request to it again.
        if (k + 1 == thread.frames.size() && waitingMain && frame.animationToken == waitingMain->token &&
            frame.instructionState == 0) {
            saved.frameWord = static_cast<uint32_t>(waitingMain->token);
        }
        if (match) {
            saved.codeOwnerSaveType = match->codeOwnerSaveType;
            // A frame saved with both ids 0 keeps them at 0, so the form it was read in is
            // preserved.
            if (match->threadObject != 0 || match->codeOwner != 0) {
                saved.threadObject = thread.objectId;
                saved.codeOwner = frame.codeOwner;
            }
        } else {
            saved.threadObject = thread.objectId;
            saved.codeOwner = frame.codeOwner;
            // Looked up in the source lot, so an owner without an entry there is written with save
            // type 0.
            const auto it = source.saveTypeOfObject.find(frame.codeOwner);
            saved.codeOwnerSaveType = it != source.saveTypeOfObject.end() ? it->second : int16_t{0};
        }
    }
}

void capturePersonState(VM& vm, Object& person, ObjectSavedState& record, bool reused) {
    const vm::PersonRecord& live = *person.person;
    // Runs once, for a record that has no person part yet. An interaction index of -1 marks the
    // place as empty, and the test for a previous active interaction relies on it.
    if (!record.hasPersonPart) {
        record.hasPersonPart = true;
        record.animatorTag = 0xDEADBEEF;
        record.animatorVersion = 2;
        record.activeInteraction.interactionIndex = -1;
        record.secondInteraction.interactionIndex = -1;
    }
    for (int i = 0; i < 16; ++i) {
        const auto m = static_cast<size_t>(i);
        const float motive = savedMotiveValue(person, i, record.motives[m], reused);
        record.motives[m] = motive;
        if (live.motiveShadow.settledValid) {
            // The settled value is preferred. Without it the second motive moves only when its
            // rounded value differs: 30.2 stays beside a motive of 29.8, but a motive of 55.4
            // replaces it.
            record.secondMotives[m] = live.motiveShadow.settled[m];
        } else if (std::lround(record.secondMotives[m]) != std::lround(motive)) {
            record.secondMotives[m] = std::clamp(motive, -100.0f, 100.0f);
        }
    }
    record.personTriples.clear();
    for (const vm::PersonEntry& entry : live.entries) record.personTriples.push_back({entry.index, entry.first, entry.second});
    record.useLinks.clear();
    for (const vm::ObjectUseLink& link : live.useLinks) {
        record.useLinks.push_back({link.object, link.frameDepth, static_cast<uint8_t>(link.flag != 0)});
    }
    record.personShortA = static_cast<uint16_t>(live.nestedUseMark);
    record.personShortB = static_cast<uint16_t>(live.useMark);
    // The list grows but never shrinks, so saved words beyond the live ones survive.
    if (record.personData.size() < live.data.size()) record.personData.resize(live.data.size(), 0);
    for (size_t i = 0; i < live.data.size(); ++i) record.personData[i] = static_cast<uint16_t>(live.data[i]);

    // The running interaction is the queue's head while the person is on it.
    const SavedInteraction* previousActive =
        record.activeInteraction.interactionIndex != -1 && record.activeInteraction.objectId > 0
            ? &record.activeInteraction
            : nullptr;
    const std::vector<SavedInteraction> previousQueue = std::move(record.queue);
    record.queue.clear();
    // An activeIndex of 0 means the queue's head is running; it is then saved apart from the
    // queue. Otherwise the whole queue is saved and the active place is marked empty.
    if (live.activeIndex == 0 && !live.queue.empty()) {
        const vm::InteractionEntry& head = live.queue.front();
        // The saved object id is mapped through multiTilePart before the comparison, as it may
        // differ from the live target's id and still mean the same interaction.
        const bool same = previousActive && head.targetId == vm.multiTilePart(previousActive->objectId);
        const int16_t keptObject = same ? previousActive->objectId : int16_t{0};
        SavedInteraction active = saveInteraction(vm, person, head, same ? previousActive : nullptr);
        // saveInteraction has put in the live target's id; the saved one goes back in its place.
        if (same) active.objectId = keptObject;
        record.activeInteraction = std::move(active);
        for (size_t i = 1; i < live.queue.size(); ++i) {
            // The head is stored separately, so live entry i belongs to the previous queue's place
            // i - 1.
            record.queue.push_back(saveInteraction(vm, person, live.queue[i], i - 1 < previousQueue.size() ? &previousQueue[i - 1] : nullptr));
        }
    } else {
        record.activeInteraction.interactionIndex = -1;
        record.activeInteraction.name.clear();
        for (size_t i = 0; i < live.queue.size(); ++i) {
            record.queue.push_back(saveInteraction(vm, person, live.queue[i], i < previousQueue.size() ? &previousQueue[i] : nullptr));
        }
    }
    // The VM keeps no pending interaction of its own.
    record.pendingInteraction.reset();
    const std::vector<SavedInteraction> previousSecond = std::move(record.secondQueue);
    record.secondQueue.clear();
    for (size_t i = 0; i < live.nested.size(); ++i) {
        record.secondQueue.push_back(saveInteraction(vm, person, live.nested[i], i < previousSecond.size() ? &previousSecond[i] : nullptr));
    }
}

// Stores where a part lies relative to its lead, turned by the lead's facing. A part without a
// lead is measured against itself and gets offsets of 0. If the lead or either definition is
// missing, the old values stay.
void captureMultiTileOffsets(VM& vm, const Object& part, ObjectSavedState& record) {
    const int16_t leadId = part.data[vm::data::MultiTileLead];
    const Object* lead = leadId != 0 ? vm.objectById(leadId) : &part;
    if (!lead || !lead->definition || !part.definition) return;
    struct Offsets {
        int high, low, word108;
    };
    auto offsets = [](const Objd& objd) {
        const size_t words = vm::objdWordCount(objd);
        const uint16_t w = words >= 10 ? vm::objdWord(objd, 9) : 0;
        // The high byte is signed and the low one is not: 0xFF02 gives -1 and 2. Words the
        // definition is too short to hold count as 0.
        return Offsets{static_cast<int8_t>(w >> 8), w & 0xFF, words >= 55 ? vm::objdWord(objd, 54) : 0};
    };
    const Offsets o = offsets(*part.definition);
    const Offsets l = offsets(*lead->definition);
    // Reduces the facing to 0, 2, 4 or 6, one step per quarter turn; a facing of 3 becomes 2. An
    // offset of (1, 0) then turns to (0, 1), (-1, 0) and (0, -1).
    const int r = ((lead->data[vm::data::Facing] >> 1) & 3) * 2;
    const int dh = o.high - l.high;
    const int dl = o.low - l.low;
    int a = dh, b = dl;
    if (r == 2) a = -dl, b = dh;
    if (r == 4) a = -dh, b = -dl;
    if (r == 6) a = dl, b = -dh;
    record.tileValues = {a, b, o.word108 - l.word108, o.high, o.low, o.word108};
}

void captureObjectState(VM& vm, const LotObjects& source, Object& object, ObjectSavedState& record, bool reused) {
    record.x = object.x;
    record.y = object.y;
    record.level = object.level;
    if (object.altitude > kUnsetAltitude) record.height = object.altitude;
    record.attributes.assign(object.attributes.begin(), object.attributes.end());
    record.semiAttributes.assign(object.semiAttributes.begin(), object.semiAttributes.end());
    // As with the person data, words past the live ones are kept.
    if (record.objectData.size() < object.data.size()) record.objectData.resize(object.data.size(), 0);
    for (size_t i = 0; i < object.data.size(); ++i) record.objectData[i] = static_cast<uint16_t>(object.data[i]);
    record.arrays.clear();
    record.arrayWords.clear();
    for (const vm::ObjectArray& array : object.arrays) {
        record.arrays.emplace_back(array.words.begin(), array.words.end());
        record.arrayWords.push_back(static_cast<uint16_t>(array.iterator));
    }
    const vm::TemporaryToken& token = object.token;
    record.tokenWords = {token.inventoryKind, token.word1, token.flag, token.word3};
    for (size_t i = 0; i < token.words.size(); ++i) {
        const auto w = static_cast<uint16_t>(token.words[i]);
        // Low byte first: 0x1234 is stored as 0x34, 0x12.
        record.tokenBytes[2 * i] = static_cast<uint8_t>(w);
        record.tokenBytes[2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    record.tokenShort = static_cast<uint16_t>(token.propertyIndex);
    record.tokenList.assign(token.properties.begin(), token.properties.end());
    record.timers.clear();
    for (const vm::ObjectTimer& timer : object.timers) {
        SavedTimer& saved = record.timers.emplace_back();
        saved.timerWord1 = timer.id;
        saved.timerWord2 = timer.tree;
        saved.timerShort = static_cast<uint16_t>(timer.creator);
        saved.timerWord3 = timer.remaining;
        saved.timerWord4 = timer.interval;
        saved.timerWord5 = timer.mode;
        for (size_t i = 0; i < timer.args.size(); ++i) saved.timerShorts[i] = static_cast<uint16_t>(timer.args[i]);
    }
    const vm::Thread* main = vm.mainThread(object.id);
    // A thread in the error state saves no frames, so a reload does not resume it; the temps then
    // keep what the record already held.
    if (main && main->state != vm::ThreadState::Error) {
        for (size_t i = 0; i < record.temps.size(); ++i) record.temps[i] = static_cast<uint16_t>(main->temps[i]);
        captureThreadFrames(vm, source, *main, record);
    } else {
        record.frames.clear();
    }
    if (object.person) capturePersonState(vm, object, record, reused);
}

// The steps depend on their order: live objects first, then records kept as read, since the type
// repair, the sorting and the counts work on the complete list.
LotObjectsUpdate captureLotObjects(VM& vm, const LotObjects& source, const std::map<uint32_t, SaveType>* templates) {
    // Runs before anything is copied, so whatever the hook changes in the VM is part of the
    // capture.
    if (vm.services.lotObjectValues) vm.services.lotObjectValues(vm);
    LotObjectsUpdate update;
    LotObjects& out = update.state;
    out = source;
    out.pairs.clear();
    out.saveTypeOfObject.clear();
    // The copy of the source's records: a record reused below is moved from here.
    std::vector<ObjectSavedState> sourceCopies = std::move(out.objects);
    out.objects.clear();

    std::map<uint32_t, int16_t> indexByGuid;
    // emplace keeps the first entry, so of several types with one GUID the lowest index is used.
    for (const auto& [index, type] : source.saveTypes) indexByGuid.emplace(type.guid, index);
    std::unordered_map<int16_t, ObjectSavedState*> sourceRecords;
    // The pointers stay valid because sourceCopies is not resized after this; its records are only
    // moved from.
    for (ObjectSavedState& record : sourceCopies) sourceRecords[record.id] = &record;

    for (const auto& [id, owned] : vm.objects) {
        Object& object = *owned;
        const uint32_t guid = object.guid();
        ObjectSavedState record;
        int16_t index = 0;
        bool reused = false;
        // The id alone is not enough, as it may now belong to another object, so the GUID must
        // match too. A person's record that lacks its person part is not reused either.
        if (const auto it = sourceRecords.find(id); it != sourceRecords.end() && source.saveTypeOf(id) == guid &&
                                                    (!it->second->isPerson || it->second->hasPersonPart)) {
            record = std::move(*it->second);
            index = source.saveTypeOfObject.at(id);
            reused = true;
            ++update.updated;
        } else {
            auto found = indexByGuid.find(guid);
            if (found == indexByGuid.end()) {
                std::optional<SaveType> type = vm::makeSaveType(vm.library, guid);
                // The game data comes first; the templates serve only for a GUID it cannot supply.
                if (!type && templates) {
                    if (const auto t = templates->find(guid); t != templates->end()) type = t->second;
                }
                if (!type) {
                    update.saveWarnings.push_back("object " + std::to_string(id) + " (GUID " + hexString(guid) +
                                                  ") has no save type in the lot: not saved");
                    // An object without a type gets a warning but no record and no pair, so
                    // nothing in the result refers to it.
                    continue;
                }
                const int16_t next = nextSaveTypeIndex(out);
                out.saveTypes[next] = *type;
                out.saveTypeOrder.push_back(next);
                // Entered in the index as well, so the next object of this GUID shares the type
                // instead of adding another.
                found = indexByGuid.emplace(guid, next).first;
                ++update.saveTypesAdded;
            }
            index = found->second;
            record = freshRecord(out, object, out.saveTypes.at(index));
            ++update.added;
        }
        if (!record.readError.empty()) {
            update.saveWarnings.push_back("object " + std::to_string(id) +
                                          ": its saved state did not read through; only its position, attributes "
                                          "and object data are saved");
        }
        captureObjectState(vm, source, object, record, reused);
        if (record.kind == 1) captureMultiTileOffsets(vm, object, record);
        // The step through uint16_t prevents sign extension: an id of -1 becomes 65535, not
        // 4294967295.
        out.pairs.push_back({static_cast<uint32_t>(static_cast<uint16_t>(id)), static_cast<uint32_t>(index)});
        out.saveTypeOfObject[id] = index;
        out.objects.push_back(std::move(record));
    }

    for (const ObjectSavedState& record : source.objects) {
        // Kept only if no live object has the id and the library does not know the GUID. A missing
        // object whose definition is known has left the lot, and its record is dropped.
        if (vm.objectById(record.id) || vm.library.findObjdByGuid(source.saveTypeOf(record.id))) continue;
        const auto it = source.saveTypeOfObject.find(record.id);
        const int16_t index = it != source.saveTypeOfObject.end() ? it->second : int16_t{0};
        out.pairs.push_back({static_cast<uint32_t>(static_cast<uint16_t>(record.id)), static_cast<uint32_t>(index)});
        out.saveTypeOfObject[record.id] = index;
        out.objects.push_back(record);
        ++update.keptAsRead;
    }

    // Save types in use that the table's list lacks are rebuilt from the game data. An
    // index the table has no entry for (a record kept as read) is left as it is: failing
    // there would fail every later save of the lot.
    for (const auto& [id, index] : out.saveTypeOfObject) {
        if (hasIndex(out, index)) continue;
        const auto found = out.saveTypes.find(index);
        if (found == out.saveTypes.end()) continue;
        SaveType& entry = found->second;
        // If the rebuild fails, the entry is still listed, as it was read.
        if (std::optional<SaveType> rebuilt = vm::makeSaveType(vm.library, entry.guid)) entry = *rebuilt;
        out.saveTypeOrder.push_back(index);
        ++update.saveTypesAdded;
    }

    // Usually in id order already (the VM's objects, then the records kept as read), and
    // sorting would move every record.
    const auto byId = [](const ObjectSavedState& a, const ObjectSavedState& b) { return a.id < b.id; };
    if (!std::is_sorted(out.objects.begin(), out.objects.end(), byId))
        std::stable_sort(out.objects.begin(), out.objects.end(), byId);

    std::unordered_map<uint32_t, int64_t> sourcePosition;
    for (size_t i = 0; i < source.pairs.size(); ++i) sourcePosition[source.pairs[i].objectId] = static_cast<int64_t>(i);
    // Live objects sort by their order key, records kept as read by their place in the source's
    // list, and an id found in neither goes last.
    auto orderKey = [&](uint32_t id) {
        if (const Object* object = vm.objectById(static_cast<int16_t>(id))) return object->orderKey;
        const auto it = sourcePosition.find(id);
        return it != sourcePosition.end() ? it->second : std::numeric_limits<int64_t>::max();
    };
    // Sorting by id first makes the stable sort below settle equal order keys by id, so the result
    // does not depend on how the pairs were collected.
    std::sort(out.pairs.begin(), out.pairs.end(), [](const ModulePair& a, const ModulePair& b) {
        return a.objectId < b.objectId;
    });
    std::stable_sort(out.pairs.begin(), out.pairs.end(),
                     [&](const ModulePair& a, const ModulePair& b) { return orderKey(a.objectId) < orderKey(b.objectId); });

    uint64_t gone = 0;
    for (const ObjectSavedState& record : source.objects) {
        const Object* object = vm.objectById(record.id);
        if (!object || object->guid() != source.saveTypeOf(record.id)) ++gone;
    }
    // Each record kept as read was also counted in the loop, having no live object, so the
    // difference cannot fall below zero: 5 missing with 2 kept gives 3.
    update.gone = gone - update.keptAsRead;

    if (out.moduleRead) {
        uint32_t highest = 0;
        for (const ModulePair& pair : out.pairs) highest = std::max(highest, pair.objectId);
        // Grown to the highest id and never cut: with 100 entries and a highest id of 120, twenty
        // entries of 0xFFFF are added.
        if (out.firstList.size() < highest) out.firstList.resize(highest, 0xFFFF);
    }
    // Copies only as many globals as both sides have; further saved ones stay as they were.
    const size_t globals = std::min<size_t>(out.globals.size(), vm::kGlobalCount);
    for (size_t i = 0; i < globals; ++i) out.globals[i] = static_cast<uint16_t>(vm.globals[i]);
    if (out.simulatorRead) {
        if (out.globals.size() >= 15) {
            // The funds are split over two globals in base 10000: a high part of 2 and a low part
            // of 3456 make 23456.
            out.householdFunds = static_cast<uint32_t>(vm.globals[vm::global::FundsHigh] * 10000 +
                                                       vm.globals[vm::global::FundsLow]);
        }
        out.tickCount = static_cast<uint32_t>(vm.clock.completedTicks);
        // The furnishings sum is stored before the architecture sum.
        out.lotValue = static_cast<uint32_t>(vm.lotValues.first);
        out.furnishingsValue = static_cast<uint32_t>(vm.lotValues.furnishings);
        out.fixturesValue = static_cast<uint32_t>(vm.lotValues.architecture);
    }
    return update;
}

}  // namespace qvt
