/*
 * Keeps each person's interaction queue and moves entries through it, from being pushed to being
 * run, cancelled or dropped. In PersonRecord, activeIndex points at the running entry, or is -1,
 * and the entries behind it wait; `nested` and currentNested do the same for interactions that run
 * inside the active one. startNextInteraction and startNestedInteraction test an entry and push
 * its action tree onto the thread, and interactionThreadDone and onNestedInteractionDone clear up
 * afterwards. Check trees and abandon functions run scripts that can remove people or change
 * queues. After such calls the code therefore looks the person up by object id and the entry by
 * unique id instead of keeping pointers.
 */
#include "vm/interaction/interaction_queue.h"

#include <algorithm>

#include "vm/interaction/autonomy.h"
#include "vm/primitives/check_trees.h"
#include "vm/interaction/interaction_table.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

using namespace queue_word;

// The function number that abandonInteraction runs on the target of an entry dropped before it
// could run.
constexpr int kAbandonFunction = 4;
constexpr int kAbandonRounds = 1000;
constexpr uint64_t kTestRounds = 100;

// Null for a missing object and for one that is no person, so callers can use the person record
// after a single test.
Object* personObject(VM& vm, int16_t id) {
    Object* object = vm.objectById(id);
    return object && object->isPerson() ? object : nullptr;
}

// Recomputes what is derived from the queue, so it belongs at the end of a change, when
// activeIndex and the entries agree again.
void refresh(Object& person) {
    person.refreshCurrentInteraction();
    person.refreshActiveInteractionId();
}

// The pointer goes stale as soon as the queue vector grows or loses an element.
InteractionEntry* activeEntry(PersonRecord& r) {
    return r.activeIndex >= 0 && static_cast<size_t>(r.activeIndex) < r.queue.size()
               ? &r.queue[static_cast<size_t>(r.activeIndex)]
               : nullptr;
}

// With activeIndex at -1 the sum is 0, so an idle person's next entry is the front of the queue.
const InteractionEntry* nextEntry(const PersonRecord& r) {
    const size_t next = static_cast<size_t>(r.activeIndex + 1);
    return next < r.queue.size() ? &r.queue[next] : nullptr;
}

// The queue index of the entry with that unique id, or -1.
int indexOf(const PersonRecord& r, uint16_t uniqueId) {
    for (size_t i = 0; i < r.queue.size(); ++i) {
        if (r.queue[i].uniqueId == uniqueId) return static_cast<int>(i);
    }
    return -1;
}

// Leaves activeIndex alone: a caller that takes an entry at or before it must lower the index
// itself.
InteractionEntry take(std::vector<InteractionEntry>& list, size_t i) {
    InteractionEntry e = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
}

// Pushes the entry's action tree as an interaction frame with the target as stack object.
Frame& pushActionTree(VM& vm, Thread& thread, const InteractionEntry& entry) {
    Frame& frame = vm.callTreeWithArgs(thread, static_cast<int16_t>(entry.targetId), static_cast<uint16_t>(entry.actionTree),
                                       entry.args);
    frame.interactionEnd = 1;
    return frame;
}

// Capped at 32767 because a larger size would turn negative in the cast.
int16_t useCount(const PersonRecord& r) { return static_cast<int16_t>(std::min<size_t>(r.useLinks.size(), 32767)); }

}  // namespace

// --- Object --------------------------------------------------------------------------

int Object::currentPriority() const { return person ? person->data[Priority] : 0; }

void Object::setCurrentPriority(int value) {
    if (person) person->data[Priority] = static_cast<int16_t>(value);
}

bool Object::interactionCancelled() const {
    if (!person) return false;
    // A cancelled nested interaction counts just like a cancelled active one.
    if (person->currentNested && person->currentNested->cancelled) return true;
    const InteractionEntry* active = activeEntry(*person);
    return active && active->cancelled;
}

// Without a nested interaction only cancellation counts. With one, a nonzero NoYield word holds
// back even that; otherwise a waiting entry of strictly higher priority is enough. At priority 50,
// a waiting 50 changes nothing and a waiting 100 makes the answer true.
bool Object::shouldYieldToQueue() const {
    if (!person) return false;
    if (!person->currentNested) return interactionCancelled();
    if (person->data[NoYield] != 0) return false;
    if (interactionCancelled()) return true;
    const int current = person->data[Priority];
    for (size_t i = static_cast<size_t>(person->activeIndex + 1); i < person->queue.size(); ++i) {
        if (person->queue[i].priority > current) return true;
    }
    return false;
}

// --- VM ------------------------------------------------------------------------------

uint16_t VM::pushInteraction(int16_t personId, InteractionEntry entry) {
    if (entry.flags & tta_flag::RunAtOnce) {
        // A run-at-once entry never enters the queue, so 0 is returned whether or not it could
        // run.
        runInteractionImmediately(personId, entry);
        return 0;
    }
    return enqueueInteraction(personId, std::move(entry), false);
}

uint16_t VM::enqueueInteraction(int16_t personId, InteractionEntry entry, bool keepOthers) {
    Object* person = objectById(personId);
    PersonRecord& r = person ? person->personData() : throw VMError("object " + std::to_string(personId) + " does not exist");
    const InteractionEntry* active = activeEntry(r);
    // A nested entry goes to the nested list if the active one accepts it and there is room;
    // otherwise it continues below as an ordinary entry.
    if ((entry.flags & tta_flag::Nested) && active && (active->flags & tta_flag::AcceptsNested) &&
        r.nested.size() < kNestedLimit) {
        return appendNestedInteraction(personId, std::move(entry));
    }
    if (r.queue.size() >= kQueueLimit) {
        throw VMError("interaction queue of object " + std::to_string(personId) + " is full");
    }
    entry.uniqueId = nextUniqueId();
    const uint16_t id = entry.uniqueId;
    const size_t first = static_cast<size_t>(r.activeIndex + 1);
    std::vector<InteractionEntry> abandoned;
    if (r.queue.empty()) {
        r.queue.push_back(std::move(entry));
    } else if (keepOthers) {
        // Goes directly behind the active entry without regard to priority, and nothing is
        // dropped.
        r.queue.insert(r.queue.begin() + static_cast<std::ptrdiff_t>(std::min(first, r.queue.size())), std::move(entry));
    } else {
        // Finds the first waiting entry of lower priority; that one and everything behind it are
        // dropped. Pushing 50 onto waiting 100, 50, 20 stops at the 20 and leaves 100, 50, 50.
        // Equal priorities keep their order of arrival.
        size_t at = first;
        while (at < r.queue.size() && r.queue[at].priority >= entry.priority) ++at;
        while (r.queue.size() > at) {
            abandoned.push_back(std::move(r.queue.back()));
            r.queue.pop_back();
        }
        r.queue.push_back(std::move(entry));
    }
    // Done once the queue has its final form, because the abandon function runs a tree that may
    // itself touch this queue. `r` must not be used from here on.
    for (const InteractionEntry& e : abandoned) abandonInteraction(personId, e);
    if (Object* again = personObject(*this, personId)) {
        pruneInteractionQueue(*again);
        refresh(*again);
    }
    // The id may already name nothing, as pruning drops a waiting entry whose target is gone.
    return id;
}

// Does not test kNestedLimit; that is up to the callers, who do so beforehand.
uint16_t VM::appendNestedInteraction(int16_t personId, InteractionEntry entry) {
    Object* person = objectById(personId);
    if (!person) throw VMError("object " + std::to_string(personId) + " does not exist");
    entry.uniqueId = nextUniqueId();
    const uint16_t id = entry.uniqueId;
    person->personData().nested.push_back(std::move(entry));
    refresh(*person);
    return id;
}

bool VM::runInteractionImmediately(int16_t personId, const InteractionEntry& entry) {
    // The flag belongs to the VM, so one immediate run cannot start another, not even for a
    // different person.
    if (interactions.immediateRunning || !personObject(*this, personId) || !objectById(entry.targetId) ||
        !testInteraction(personId, entry, 0)) {
        return false;
    }
    // Having no action tree counts as success: there is simply nothing to run.
    if (entry.actionTree == 0) return true;
    Object* person = personObject(*this, personId);
    if (!person) return false;
    PersonRecord& r = *person->person;
    // The person's priority and carried flag are borrowed for the run and put back afterwards, so
    // that the tree sees the values of its own entry while the active interaction keeps its own.
    const int16_t priority = r.data[Priority];
    const int16_t carried = r.data[Carried];
    uint16_t activeId = 0;
    uint8_t activeCarried = 0;
    if (InteractionEntry* active = activeEntry(r)) {
        activeId = active->uniqueId;
        activeCarried = active->carriedFlag;
        active->carriedFlag = entry.carriedFlag;
    }
    r.data[Priority] = entry.priority;
    r.data[Carried] = entry.carriedFlag;
    // Clears the flag on each way out of the block, including an exception other than VMError;
    // otherwise later immediate runs would all be refused.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    {
        const Running running(interactions.immediateRunning);
        std::array<int16_t, 8> temps{};
        try {
            runOneTickTree(*this, temps, personId, static_cast<int16_t>(entry.targetId), static_cast<int16_t>(entry.targetId),
                           static_cast<uint16_t>(entry.actionTree), entry.args, 0);
        } catch (const VMError&) {
        }
    }
    if (Object* again = personObject(*this, personId)) {
        PersonRecord& now = *again->person;
        now.data[Priority] = priority;
        now.data[Carried] = carried;
        // Found by unique id because the tree may have shifted or removed the active entry; if it
        // is gone, there is nothing to restore.
        if (const int i = activeId ? indexOf(now, activeId) : -1; i >= 0) now.queue[static_cast<size_t>(i)].carriedFlag = activeCarried;
    }
    return true;
}

bool VM::mayUseInteraction(const Object& person, const InteractionTableRef& table, const TtabEntry& entry) const {
    if (!person.isPerson()) return true;
    const uint32_t flags = ttaFlags(entry);
    if (person.person->data[32] != 0 && !(flags & tta_flag::PersonOnly)) return false;
    const int16_t age = person.person->data[person::LifeStage];
    // Life stage 0 skips the age test below.
    if (age == 0) return true;
    // Tables before version 82 store the adult and child bits inverted.
    const uint32_t stored = table.table->version < 82 ? flags ^ 0x50 : flags;
    // For a table of version 80, flags 0x10 are tested as 0x40 and the reverse; from 82 on they
    // are tested as stored.
    return (stored & ageGroupBit(ageGroupOf(age))) != 0;
}

// Decides from flags and data words alone, without running a tree, so references the caller holds
// stay valid. A missing person or table, or a number that is not in the table, does not count
// against the entry.
bool VM::interactionAvailable(int16_t personId, const InteractionEntry& entry, uint8_t testFlag) {
    const Object* target = objectById(entry.targetId);
    if (!target || (entry.flags & tta_flag::Never)) return false;
    const auto& d = target->data;
    if ((d[data::Flags] & 0x200) || (testFlag && d[25] >= 1) || d[87] >= 1 || (d[82] & 0x4)) return false;
    if (interactions.restriction != 0 && (entry.flags & tta_flag::Restricted)) return false;
    const std::optional<InteractionTableRef> table = interactionTable(*target);
    const Object* person = objectById(personId);
    if (!table || !person) return true;
    for (const TtabEntry& e : table->table->entries) {
        if (ttaNumber(e) == entry.ttaIndex) return mayUseInteraction(*person, *table, e);
    }
    return true;
}

bool VM::testInteraction(int16_t personId, const InteractionEntry& entry, uint8_t testFlag) {
    if (!objectById(personId) || !interactionAvailable(personId, entry, testFlag)) return false;
    // Both 0 (no check tree) and 1 (true) pass; false, an error and a timeout fail alike.
    return runInteractionCheck(personId, entry, nullptr, testFlag, kTestRounds) <= 1;
}

// Runs the check tree in a thread of its own and returns 0 without a tree, 1 for true, 2 for
// false, 3 for an error or a killed thread and 4 when the rounds ran out. Without a tree,
// errorText and actionStrings keep what they held.
int VM::runInteractionCheck(int16_t personId, const InteractionEntry& entry, std::string* errorText, uint8_t argument,
                            uint64_t rounds, std::vector<ActionString>* actionStrings) {
    if (entry.checkTree == 0) return 0;
    const int16_t target = static_cast<int16_t>(entry.targetId);
    const int16_t arg[] = {static_cast<int16_t>(argument)};
    Thread thread = makeThread(personId, static_cast<uint16_t>(entry.checkTree), arg, target, target);
    // The check starts from the temps kept for this person, if there are any.
    if (const auto it = interactions.threadData.find(personId); it != interactions.threadData.end()) {
        thread.temps = it->second;
    }
    // An engaged list is the signal on which the Add/Change the Action String primitive collects
    // texts instead of renaming an entry.
    if (actionStrings) thread.actionStrings.emplace();
    for (uint64_t round = 0; round < rounds && thread.state == ThreadState::Running; ++round) {
        runThread(thread, instructionBudget);
    }
    // The thread is given up here even if it is still running, so whatever objects it marked as
    // used must be released first.
    releaseThreadUses(thread);
    if (actionStrings && thread.actionStrings) *actionStrings = std::move(*thread.actionStrings);
    std::string error;
    int code = 0;
    switch (thread.state) {
        case ThreadState::Finished: code = thread.finalResult ? 1 : 2; break;
        case ThreadState::Orphaned:
            code = 3;
            error = "killed";
            break;
        case ThreadState::Error:
            code = 3;
            error = thread.errorText;
            break;
        default:
            code = 4;
            error = "still running after " + std::to_string(rounds) + " ticks";
            break;
    }
    if (errorText) *errorText = std::move(error);
    return code;
}

// Returns 0 if nothing may start and the queue is unchanged, 1 if the next entry's tree was
// pushed, and 2 if the entry was dropped or vanished, or the person did, while it was being
// tested.
int VM::startNextInteraction(Thread& thread, bool inInteraction) {
    const int16_t personId = thread.objectId;
    Object* person = personObject(*this, personId);
    if (!person) return 0;
    const InteractionEntry* next = nextEntry(*person->person);
    if (!next) return 0;
    const int current = person->currentPriority();
    // A higher priority always may start; an equal one only outside an interaction and at 20 or
    // below. Idling at 20, a waiting 20 starts; at 50, a waiting 50 does not.
    if (!(next->priority > current || (next->priority == current && current <= 20 && !inInteraction))) return 0;
    // A copy, because the test below can reorder the queue or remove the entry.
    const InteractionEntry entry = *next;
    dropNestedInteractions(*person);
    const bool targetExisted = objectById(entry.targetId) != nullptr;
    // With the target gone the test is skipped; if pushing the tree then throws, the entry is
    // dropped without the abandon function, which would have no target.
    bool ok = !targetExisted || testInteraction(personId, entry, entry.testFlag);
    person = personObject(*this, personId);
    if (!person) return 2;
    PersonRecord* r = person->person.get();
    // The index from before the test may be out of date, so the entry is found again by its unique
    // id.
    int at = indexOf(*r, entry.uniqueId);
    if (at < 0) return 2;
    if (ok) {
        try {
            pushActionTree(*this, thread, entry);
        } catch (const VMError&) {
            ok = false;
        }
    }
    if (!ok) {
        const InteractionEntry dropped = take(r->queue, static_cast<size_t>(at));
        // Removing an entry at or before the active one shifts the active one down by a place.
        if (r->activeIndex >= at) --r->activeIndex;
        if (targetExisted) abandonInteraction(personId, dropped);
        if (Object* again = personObject(*this, personId)) refresh(*again);
        return 2;
    }
    // Entries may have been inserted ahead during the test; this one moves back to the place right
    // behind the active entry, which the steps below rely on.
    if (at != r->activeIndex + 1) {
        InteractionEntry moved = take(r->queue, static_cast<size_t>(at));
        if (at <= r->activeIndex) --r->activeIndex;
        const size_t place = std::min(static_cast<size_t>(r->activeIndex + 1), r->queue.size());
        r->queue.insert(r->queue.begin() + static_cast<std::ptrdiff_t>(place), std::move(moved));
        at = static_cast<int>(place);
    }
    const int previous = r->activeIndex;
    r->activeIndex = at;
    // The old active entry leaves and the new one slides into its place: in A, B, C with A active,
    // starting B gives B, C with activeIndex 0 again.
    if (previous >= 0) {
        const InteractionEntry old = take(r->queue, static_cast<size_t>(previous));
        r->activeIndex = previous;
        removeLinkedInteractions(personId, old);
        person = personObject(*this, personId);
        // Still 1, because the action tree is already on the thread.
        if (!person) return 1;
        r = person->person.get();
    }
    // Set before pruning, which takes a person's priority of 0 beside an active entry of nonzero
    // priority as a cancellation.
    r->data[Priority] = entry.priority;
    beginInteractionState(*person);
    recordObjectUse(personId, static_cast<int16_t>(entry.targetId));
    if (Object* again = personObject(*this, personId)) {
        pruneInteractionQueue(*again);
        refresh(*again);
    }
    return 1;
}

Exit VM::startNestedInteraction(Context& context) {
    const int16_t personId = context.thread.objectId;
    Object* person = personObject(*this, personId);
    if (!person || person->person->nested.empty()) return Exit::True;
    // Taken off the list before anything runs, so it is gone whether or not it can start.
    const InteractionEntry entry = take(person->person->nested, 0);
    const bool targetExisted = objectById(entry.targetId) != nullptr;
    // Stricter than the queue: a nested entry needs an existing target and an action tree.
    bool ok = targetExisted && entry.actionTree != 0 && testInteraction(personId, entry, 0);
    if (ok) {
        try {
            pushActionTree(*this, context.thread, entry);
        } catch (const VMError&) {
            ok = false;
        }
    }
    person = personObject(*this, personId);
    if (!ok) {
        // One failed start clears the remaining nested interactions too, including the current
        // one; the active interaction stays.
        if (person) dropNestedInteractions(*person);
        if (targetExisted) abandonInteraction(personId, entry);
        if (Object* again = personObject(*this, personId)) refresh(*again);
        return Exit::True;
    }
    if (!person) return Exit::Pushed;
    PersonRecord& r = *person->person;
    if (r.currentNested) {
        const InteractionEntry previous = std::move(*r.currentNested);
        // The reset is needed because a moved-from optional still counts as holding a value.
        r.currentNested.reset();
        removeLinkedInteractions(personId, previous);
        person = personObject(*this, personId);
        if (!person) return Exit::Pushed;
    }
    PersonRecord& now = *person->person;
    now.currentNested = entry;
    now.nestedUseMark = useCount(now);
    for (const int word : {Cleared1, Cleared2, NoYield, PartnerGone}) now.data[word] = 0;
    recordObjectUse(personId, static_cast<int16_t>(entry.targetId));
    if (Object* again = personObject(*this, personId)) {
        refresh(*again);
        // Written after refresh so that the nested interaction's id is the value that remains.
        again->person->data[InteractionId] = static_cast<int16_t>(entry.uniqueId);
    }
    return Exit::Pushed;
}

void interactionThreadDone(VM& vm, Thread& thread) {
    const int16_t personId = thread.objectId;
    Object* person = personObject(vm, personId);
    if (!person) {
        thread.interactionFlag = 1;
        return;
    }
    PersonRecord& r = *person->person;
    InteractionEntry* active = activeEntry(r);
    // Must be read before the entry is taken off the queue. idleForInput acts on it at its next
    // visit.
    thread.interactionFlag = active && active->endIdle ? 2 : 1;
    if (active) {
        const InteractionEntry done = take(r.queue, static_cast<size_t>(r.activeIndex));
        --r.activeIndex;
        vm.removeLinkedInteractions(personId, done);
        person = personObject(vm, personId);
        if (!person) return;
    }
    PersonRecord& now = *person->person;
    now.data[NoYield] = 0;
    const InteractionEntry* still = activeEntry(now);
    // An entry still in front gives its priority back to the person; otherwise 0 marks them idle.
    // This precedes pruning, which would cancel an active entry left beside a stale 0.
    now.data[Priority] = still ? still->priority : 0;
    vm.pruneInteractionQueue(*person);
    if (activeEntry(now)) {
        now.useMark = useCount(now);
    } else {
        // With nothing active, the person gets a new id for the idle time that begins now.
        vm.renewIdleId(*person);
    }
    refresh(*person);
}

void VM::onNestedInteractionDone(Thread& thread) {
    Object* person = personObject(*this, thread.objectId);
    if (!person || !person->person->currentNested) return;
    // Moved out and reset before the links are followed, so the finished interaction is no longer
    // current while linked ones are removed.
    const InteractionEntry done = std::move(*person->person->currentNested);
    person->person->currentNested.reset();
    removeLinkedInteractions(thread.objectId, done);
    if (Object* again = personObject(*this, thread.objectId)) refresh(*again);
}

// Returns true if the id was found. What only waits is removed at once, while running interactions
// are merely marked and end when their trees notice.
bool VM::cancelInteraction(int16_t personId, uint16_t uniqueId) {
    Object* person = personObject(*this, personId);
    if (!person) return false;
    PersonRecord& r = *person->person;
    if (const int i = indexOf(r, uniqueId); i >= 0) {
        if (i > r.activeIndex) {
            const InteractionEntry removed = take(r.queue, static_cast<size_t>(i));
            removeLinkedInteractions(personId, removed);
        } else {
            r.queue[static_cast<size_t>(i)].cancelled = 1;
            // The zero priority goes with the mark, so trees that look at the priority see the
            // cancellation as well.
            r.data[Priority] = 0;
        }
        if (Object* again = personObject(*this, personId)) {
            pruneInteractionQueue(*again);
            refresh(*again);
        }
        return true;
    }
    const auto nested = std::find_if(r.nested.begin(), r.nested.end(),
                                     [&](const InteractionEntry& e) { return e.uniqueId == uniqueId; });
    if (nested != r.nested.end()) {
        r.nested.erase(nested);
    } else if (r.currentNested && r.currentNested->uniqueId == uniqueId) {
        r.currentNested->cancelled = 1;
    } else {
        return false;
    }
    refresh(*person);
    return true;
}

void VM::dropNestedInteractions(Object& person) {
    if (!person.person) return;
    const int16_t id = person.id;
    // Both places are emptied before any link is followed, and the id is kept because the person
    // is looked up again afterwards.
    std::vector<InteractionEntry> dropped = std::move(person.person->nested);
    person.person->nested.clear();
    if (person.person->currentNested) dropped.push_back(std::move(*person.person->currentNested));
    person.person->currentNested.reset();
    for (const InteractionEntry& e : dropped) removeLinkedInteractions(id, e);
    if (Object* again = personObject(*this, id)) refresh(*again);
}

// Expects an entry that is already off its list. Errors in the target's function are swallowed, so
// dropping an entry cannot fail the operation that caused it.
void VM::abandonInteraction(int16_t personId, const InteractionEntry& entry) {
    removeLinkedInteractions(personId, entry);
    if (!objectById(personId) || !objectById(entry.targetId)) return;
    try {
        runFunctionNow(static_cast<int16_t>(entry.targetId), kAbandonFunction, kAbandonRounds, {}, personId);
    } catch (const VMError&) {
    }
}

void VM::pruneInteractionQueue(Object& person) {
    if (!person.person) return;
    PersonRecord& r = *person.person;
    // Runs from the back so that erasing does not shift entries still to be visited: with three
    // entries and activeIndex 0 it visits 2, then 1. The active entry stays even if its target is
    // gone.
    for (size_t i = r.queue.size(); i-- > static_cast<size_t>(r.activeIndex + 1);) {
        if (!objectById(r.queue[i].targetId)) r.queue.erase(r.queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
    InteractionEntry* active = activeEntry(r);
    // A person's priority of 0 beside an active entry that started higher is a request to stop,
    // which is turned into the entry's cancelled mark here.
    if (active && active->priority != 0 && person.currentPriority() == 0) active->cancelled = 1;
}

void VM::renewIdleId(Object& person) {
    if (!person.person) return;
    person.person->idleId = static_cast<int16_t>(nextUniqueId());
    person.person->useMark = 1;
}

// Gives a starting interaction clean state: words left by the previous one would otherwise block
// yielding or report a lost partner. useMark records how many use links exist at this moment.
void VM::beginInteractionState(Object& person) {
    if (!person.person) return;
    for (const int word : {Cleared1, NoYield, Cleared2, PartnerGone}) person.person->data[word] = 0;
    person.person->useMark = useCount(*person.person);
    dropNestedInteractions(person);
}

// Joins `entry` to the ring that holds the given id, searching each person's queue, nested list
// and current nested interaction. If no other entry has that id, nothing changes.
void VM::linkInteraction(InteractionEntry& entry, uint16_t uniqueId) {
    for (const auto& [id, object] : objects) {
        if (!object->person) continue;
        PersonRecord& r = *object->person;
        InteractionEntry* partner = nullptr;
        for (InteractionEntry& e : r.queue) {
            if (e.uniqueId == uniqueId) partner = &e;
        }
        for (InteractionEntry& e : r.nested) {
            if (!partner && e.uniqueId == uniqueId) partner = &e;
        }
        if (!partner && r.currentNested && r.currentNested->uniqueId == uniqueId) partner = &*r.currentNested;
        if (!partner || partner == &entry) continue;
        // An unlinked entry is a ring of its own: the two then link each other.
        entry.linkId = partner->linkId != 0 ? partner->linkId : partner->uniqueId;
        // Comes after the partner's old link was read, or the rest of the ring would be lost. Ids
        // 5 and 9 link to each other; adding 12 at 5 gives 12 the link 9 and 5 the link 12, so the
        // ring runs 5, 12, 9, 5.
        partner->linkId = entry.uniqueId;
        return;
    }
}


}  // namespace qvt::vm
