// Object use links (which objects a person's threads are using), the unique-id counter,
// linked-interaction removal, and the memory of which resident used which object.
#include <algorithm>
#include <limits>
#include <map>

#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Keeps a person's list of object uses and the in-use count of the used objects in step.
// noteObjectUse appends a link stamped with the thread's serial and frame depth and raises the
// count; popping frames, ending a thread or releasing the person drops links and lowers it. The
// newest link sits at the back, and releaseFrameUse relies on that order. The same code sums the
// counts over multi-tile groups, unlinks or removes chains of linked interactions, and tallies
// which resident used which object.
PersonRecord* personOf(VM& vm, int16_t id) {
    Object* object = vm.objectById(id);
    return object && object->person ? object->person.get() : nullptr;
}

void lowerUseCount(VM& vm, int16_t id) {
    if (Object* used = vm.objectById(id)) --used->data[data::InUseCount];
}

void setUseTarget(PersonRecord& person, int16_t object) {
    if (InteractionEntry* current = person.currentInteraction()) current->useTarget = object;
}

}  // namespace

// The stored depth is the frame count at the time of the call, so a link made with 3 frames
// carries 3 and falls due once the thread is back to 2. Nothing is recorded when the thread's
// object is no person or the used object does not exist. Using an object twice makes two links and
// raises its count by two.
void VM::noteObjectUse(Thread& thread, int16_t objectId, uint32_t flag) {
    PersonRecord* person = personOf(*this, thread.objectId);
    Object* used = objectById(objectId);
    if (!person || !used) return;
    if (flag) setUseTarget(*person, objectId);
    person->useLinks.push_back({objectId, static_cast<uint16_t>(thread.frames.size()), flag, thread.serial});
    ++used->data[data::InUseCount];
}

// Runs after a frame has been popped and looks at the newest link alone, so one call drops at most
// one link. A newest link that belongs to another thread of the same person stops it, even if this
// thread has older links underneath.
void VM::releaseFrameUse(Thread& thread) {
    PersonRecord* person = personOf(*this, thread.objectId);
    if (!person || person->useLinks.empty()) return;
    const ObjectUseLink newest = person->useLinks.back();
    if (newest.threadSerial != thread.serial) return;
    const size_t n = thread.frames.size();
    if (newest.frameDepth == n + 1) {
        lowerUseCount(*this, newest.object);
        for (const ObjectUseLink& link : person->useLinks) {
            if (link.flag) setUseTarget(*person, link.object);
        }
        person->useLinks.pop_back();
    } else if (newest.frameDepth > n + 1) {
        // With 1 frame left, a link of depth 3 comes here and one of depth 2 takes the branch
        // above. The use target is left as it is.
        lowerUseCount(*this, newest.object);
        person->useLinks.pop_back();
    }
}

void VM::popFramesTo(Thread& thread, size_t depth) {
    while (thread.frames.size() > depth) {
        // The pop must come first: releaseFrameUse compares link depths with the number of frames
        // that remain.
        thread.frames.pop_back();
        releaseFrameUse(thread);
    }
}

void VM::releaseThreadUses(Thread& thread) {
    PersonRecord* person = personOf(*this, thread.objectId);
    if (!person) return;
    std::vector<ObjectUseLink>& links = person->useLinks;
    // Going backwards keeps the indexes still to be visited valid, since erase shifts just the
    // links behind the erased one. Links of the person's other threads stay in their order.
    for (size_t i = links.size(); i-- > 0;) {
        if (links[i].threadSerial == thread.serial) {
            lowerUseCount(*this, links[i].object);
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void VM::releaseAllUses(int16_t personId, bool notify) {
    for (;;) {
        // The person is looked up again in each round, and the link is copied and popped before
        // the calls below, so no pointer or reference into the list is held across them.
        PersonRecord* person = personOf(*this, personId);
        if (!person || person->useLinks.empty()) break;
        const ObjectUseLink link = person->useLinks.back();
        person->useLinks.pop_back();
        lowerUseCount(*this, link.object);
        if (notify) {
            refreshReleasedObject(link.object);
            if (!isPendingRemoval(link.object)) {
                if (Thread* thread = mainThread(link.object)) notifyUseReleased(*thread);
            }
        }
    }
    if (PersonRecord* person = personOf(*this, personId)) person->needsUpdate = 1;
}

void VM::releasePendingUses() {
    checkContainment();
    // The set is settled: an id left in it would take the links of whatever takes the id next.
    const std::vector<int16_t> pending = routing.pendingUses.ids();
    routing.pendingUses.clear();
    for (const int16_t id : pending) forgetUsesOf(id);
}

bool isUsingObject(const Object& person, int16_t objectId) {
    if (!person.person) return false;
    const std::vector<ObjectUseLink>& links = person.person->useLinks;
    return std::any_of(links.begin(), links.end(), [&](const ObjectUseLink& l) { return l.object == objectId; });
}

namespace {

int16_t groupKey(const Object& object) {
    // An object without a lead forms a group of its own under its own id.
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

int16_t saturated(int64_t sum) {
    // The sum is built in 64 bits and clamped here, so 40000 becomes 32767 instead of wrapping to
    // a negative count.
    return static_cast<int16_t>(std::clamp<int64_t>(sum, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

}  // namespace

int16_t groupUseCount(const VM& vm, const Object& object) {
    const int16_t group = groupKey(object);
    int64_t sum = 0;
    for (const Object* other : vm.objectTable) {
        if (other && (other->id == object.id || groupKey(*other) == group)) sum += other->data[data::InUseCount];
    }
    return saturated(sum);
}

std::vector<int16_t> groupUseCounts(const VM& vm) {
    // Find Best Interaction asks for every object at each call: the sums are kept by table
    // index, and only a lead outside the table (which no object has) goes to the map.
    const size_t size = vm.objectTable.size();
    std::vector<int64_t> sums(size, 0);
    std::map<int16_t, int64_t> others;
    const auto sumOf = [&](int16_t key) -> int64_t& {
        return key > 0 && static_cast<size_t>(key) < size ? sums[static_cast<size_t>(key)] : others[key];
    };
    for (const Object* object : vm.objectTable) {
        if (object) sumOf(groupKey(*object)) += object->data[data::InUseCount];
    }
    std::vector<int16_t> counts(size, 0);
    // A second pass is needed because a group's sum is complete once the whole table has been
    // added up. Entries of empty table places stay 0.
    for (const Object* object : vm.objectTable) {
        if (object) counts[static_cast<size_t>(object->id)] = saturated(sumOf(groupKey(*object)));
    }
    return counts;
}

uint16_t VM::nextUniqueId() {
    // A counter at 0 hands out 1 and moves on to 2, because removeLinkedInteractions reads a link
    // id of 0 as the end of a chain.
    if (uniqueIdCounter == 0) {
        uniqueIdCounter = 2;
        return 1;
    }
    return uniqueIdCounter++;
}

// Follows link ids from one partner to the next. If entry 5 links to 7 and 7 links back to 5, the
// first step deals with 7 and the second stops because the chain is back at its start. The limit
// of 16 steps ends a loop that does not pass through the starting entry.
void VM::removeLinkedInteractions(int16_t /*start*/, const InteractionEntry& entry) {
    // The entry may live in a queue that the removals below shift: keep what is read of it.
    const uint16_t self = entry.uniqueId;
    uint16_t linked = entry.linkId;
    for (int step = 0; step < 16; ++step) {
        if (linked == 0 || linked == self) return;
        Object* owner = nullptr;
        InteractionEntry* found = nullptr;
        bool running = false;
        for (const auto& [id, object] : objects) {
            if (!object->person) continue;
            PersonRecord& person = *object->person;
            for (size_t i = 0; i < person.queue.size() && !found; ++i) {
                if (person.queue[i].uniqueId != linked) continue;
                found = &person.queue[i];
                // Entries up to and including the active index count as running and are merely
                // unlinked; later ones are still waiting and can be erased.
                running = static_cast<int>(i) <= person.activeIndex;
            }
            for (InteractionEntry& e : person.nested) {
                if (!found && e.uniqueId == linked) found = &e;
            }
            if (!found && person.currentNested && person.currentNested->uniqueId == linked) {
                found = &*person.currentNested;
                running = true;
            }
            if (found) {
                owner = object.get();
                break;
            }
        }
        if (!found) return;
        // The next id is read now, because found points into a container that the erasures below
        // may shift.
        const uint16_t next = found->linkId;
        PersonRecord& person = *owner->person;
        if (running) {
            // A partner its person runs stays, unlinked; the trees learn of it from word 110.
            found->linkId = 0;
            person.data[110] = 1;
        } else {
            std::erase_if(person.nested, [&](const InteractionEntry& e) { return e.uniqueId == linked; });
            for (size_t i = person.queue.size(); i-- > 0;) {
                // Stopping at the active index keeps the running entries in place, so activeIndex
                // still refers to the same entry after the erasures.
                if (static_cast<int>(i) <= person.activeIndex) break;
                if (person.queue[i].uniqueId == linked) person.queue.erase(person.queue.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        owner->refreshCurrentInteraction();
        owner->refreshActiveInteractionId();
        linked = next;
    }
}

void VM::recordObjectUse(int16_t personId, int16_t objectId) {
    Object* personObject = objectById(personId);
    Object* object = objectById(objectId);
    // Uses count for a person using an object that is not itself a person. The person must also
    // have a neighbor id and belong to the family in the LotFamily global.
    if (!personObject || !object || !personObject->person || object->person) return;
    const int16_t neighborId = personObject->person->data[person::NeighborId];
    if (neighborId == 0 || personObject->person->data[person::FamilyId] != globals[global::LotFamily]) return;
    const int16_t leadId = object->data[data::MultiTileLead];
    // The tally is kept under the lead's id, so uses of different tiles of one object add up. A
    // lead id that matches no object falls back to the object itself.
    Object* lead = leadId != 0 && objectById(leadId) ? objectById(leadId) : object;
    // Byte 46 of the field words: bit 0 of word 23.
    if (!lead->definition || objdWordCount(*lead->definition) < 24 || !(objdWord(*lead->definition, 23) & 1)) return;
    std::vector<int16_t>& words = objectUses[{0, lead->id, 0, neighborId}];
    if (words.size() < 2) words.resize(2, 0);
    // The count sits in the second word and stops at 100.
    if (words[1] < 100) ++words[1];
}

}  // namespace qvt::vm
