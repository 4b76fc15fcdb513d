// One step of the lot's simulation: the clock, the pre-run services, every main thread,
// the reports and resets of failed objects, and the post-run services.
#include <cstdio>
#include <map>
#include <set>

#include "platform/environment.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Compares each object's in-use word with the number of use links that persons hold to it, and
// prints the differences to stderr. Does nothing unless QVT_DEBUG_RECORDS is set, which is read
// once per process.
void recordDiagnostics(VM& vm) {
    static const bool enabled = env::isSet("QVT_DEBUG_RECORDS");
    if (!enabled) return;
    // Stays 0 when no number is given, which turns the full listing off; a given number is raised
    // to at least 1, so the modulo below never divides by zero.
    static const long long every = [] {
        const std::optional<long long> n = env::number("QVT_DEBUG_RECORDS_AT");
        return n ? std::max<long long>(*n, 1) : 0;
    }();
    static std::set<std::pair<int16_t, int>> reported;

    auto nameOf = [&](int16_t id) {
        const Object* object = vm.objectById(id);
        const std::string name = object ? object->name() : std::string();
        return name.empty() ? std::string("?") : name;
    };
    std::map<int16_t, int> counts;
    const bool printAll = every > 0 && vm.clock.tickCount % static_cast<uint64_t>(every) == 0;
    for (const auto& [id, object] : vm.objects) {
        if (!object->person) continue;
        for (const ObjectUseLink& link : object->person->useLinks) {
            ++counts[link.object];
            if (printAll) {
                std::fprintf(stderr, "t%llu record: %d -> %d (%s) depth %d\n",
                             static_cast<unsigned long long>(vm.clock.tickCount), id, link.object,
                             nameOf(link.object).c_str(), link.frameDepth);
            }
        }
    }
    for (const auto& [id, object] : vm.objects) {
        const int count = counts.count(id) ? counts[id] : 0;
        const int16_t inUse = object->data[data::InUseCount];
        if (inUse == count) continue;
        // The key is the id with the difference, so a lasting mismatch prints once. An in-use word
        // of 3 against 1 record is remembered as 2, and the object is reported again only when the
        // difference takes a new value.
        if (!reported.insert({id, inUse - count}).second) continue;
        std::fprintf(stderr, "t%llu records: object %d (%s) data 62 = %d, %d records\n",
                     static_cast<unsigned long long>(vm.clock.tickCount), id, nameOf(id).c_str(), inUse, count);
    }
}

}  // namespace

// Copies the clock into the globals. Seconds are scaled from the tick within the minute: tick 15
// at 30 ticks per minute gives 15 * 60 / 30 = 30. A rate of zero or less counts as 1 here to keep
// the division valid.
void VM::refreshClockGlobals() {
    const int perMinute = clock.ticksPerMinute > 0 ? clock.ticksPerMinute : 1;
    globals[global::Hour] = static_cast<int16_t>(clock.hour);
    globals[global::Minute] = static_cast<int16_t>(clock.minute);
    globals[global::Second] = static_cast<int16_t>(clock.tick * 60 / perMinute);
    globals[global::DayOfMonth] = static_cast<int16_t>(clock.day);
    globals[global::Month] = static_cast<int16_t>(clock.month);
    globals[global::Year] = static_cast<int16_t>(clock.year);
    globals[global::TimeOfDay] = static_cast<int16_t>(timeOfDay(clock.hour));
}

// Advances the clock first, so the services and threads of this tick see the new time, then runs
// the main threads and finally settles what they changed. Positions of contained objects are
// synced after the runs, so they follow containers moved in this same tick.
void VM::tick() {
    const RunScope run(*this);
    // Nothing read inside the tick may end it: a broken resource answers as absent.
    const CodeLibrary::FailuresAsAbsent absent(library);
    // Each unit carries into the next only when it overflows: at 30 ticks per minute, tick 29
    // becomes 0 and the minute goes up. Months all have 30 days.
    if (++clock.tick >= clock.ticksPerMinute) {
        clock.tick = 0;
        if (++clock.minute > 59) {
            clock.minute = 0;
            if (++clock.hour > 23) {
                clock.hour = 0;
                ++globals[global::DayCounter];
                globals[global::DayOfWeek] = static_cast<int16_t>(globals[global::DayCounter] % 7);
                // Runs at midnight before the day of the month advances. The hour global still
                // holds its value from the previous tick here, because the globals are refreshed
                // only after the whole carry.
                if (services.depreciate) services.depreciate(*this);
                // By index: what the calls create grows the table.
                for (size_t i = 0; i < objectTable.size(); ++i) {
                    if (Object* object = objectTable[i]; object && object->person) compactRecordList(*object, true);
                }
                if (++clock.day > 30) {
                    clock.day = 1;
                    globals[global::MonthEnded] = 30;
                    if (++clock.month > 12) {
                        clock.month = 1;
                        ++clock.year;
                    }
                }
            }
        }
    }
    refreshClockGlobals();
    ++clock.tickCount;
    if (timedDialogs) expireTimedDialogs(static_cast<double>(clock.tickCount) / clock.tickRate);

    updateMotivesAndEnvironment();
    wantsUpdate();
    routingUpdate();
    applySpeedAdjust();

    // Ascending ids: those the table cannot hold first, then the table's.
    std::vector<int16_t> ids;
    // The ids are copied before anything runs, because a run may add or remove threads. Each one
    // is looked up again in the loop, and one that has gone is skipped.
    ids.reserve(threads.size());
    for (auto it = threads.begin(); it != threads.end() && it->first <= 0; ++it) ids.push_back(it->first);
    for (size_t i = 1; i < threadTable_.size(); ++i)
        if (threadTable_[i]) ids.push_back(static_cast<int16_t>(i));
    for (int16_t id : ids) {
        Thread* thread = mainThread(id);
        if (!thread) continue;
        // A finished main thread starts over from the object's function 1 and keeps its
        // instruction count. The state check below then lets the new thread run within this tick.
        // Without an object or that function, it stays finished.
        if (thread->state == ThreadState::Finished) {
            const Object* object = objectById(id);
            if (object) {
                if (const uint16_t main = functionTree(*object, 1)) {
                    const uint64_t count = thread->instructionCount;
                    thread = &setMainThread(id, makeThread(id, main, {}, 0, 0));
                    thread->instructionCount = count;
                }
            }
        }
        if (thread->state == ThreadState::Running) {
            const uint64_t serial = thread->serial;
            runThread(*thread, instructionBudget);
            // Replaced or erased during its run: the new thread runs from the next tick.
            thread = threadWithSerial(id, serial);
            if (!thread) continue;
        }
        // With resetOnError off, a failed thread keeps its Error state and is passed over on later
        // ticks, since only Running threads are run.
        if (thread->state == ThreadState::Error && resetOnError) afterRun(id, *thread);
    }

    updateAnimations();
    sweepObjects();
    removeDestinationObjects();
    syncContainedPositions();
    refreshRoomChanges();
    checkTileIndex();
    ++clock.completedTicks;
    recordDiagnostics(*this);
}

// Reports and logs a failed thread, then resets its object. The error text is held by reference
// inside the thread, so it must be used before resetObject, which may overwrite or replace that
// thread.
void VM::afterRun(int16_t objectId, Thread& thread) {
    const std::string& error = thread.errorText;
    const size_t firstBreak = error.find('\n');
    const size_t secondBreak = firstBreak == std::string::npos ? std::string::npos : error.find('\n', firstBreak + 1);
    // The key is the first two lines of the error joined into one: "bad operand\n  at A\n  at B"
    // becomes "bad operand at A". Deeper callers therefore do not make a separate key.
    std::string key = error.substr(0, secondBreak);
    if (const size_t at = key.find("\n  at "); at != std::string::npos) key.replace(at, 6, " at ");

    const Object* object = objectById(objectId);
    const std::string name = object ? object->name() : std::string();
    const std::string text =
        "object " + std::to_string(objectId) + (name.empty() ? std::string() : " (" + name + ")") + " reset";
    reportOnce("Loomtalk error", key, text);

    ErrorLogEntry& entry = errorLog[objectId];
    if (++entry.count == 1) entry.firstText = error;
    entry.lastText = error;
    entry.tick = clock.tickCount;
    resetObject(objectId, thread, true);
}

// Returns an object to its starting state: a person's uses and queue are dropped, the thread
// begins again at function 1, and then cleanup or reinitialisation runs. Nothing happens without
// an object or a function 1, or while the same object is already being reset. The calls made here
// may remove the object, which is why it is looked up again after them.
void VM::resetObject(int16_t objectId, Thread& thread, bool afterError) {
    Object* object = objectById(objectId);
    if (!object || functionTree(*object, 1) == 0 || objectsBeingReset.count(objectId)) return;
    // The hooks below may replace the thread: it stays alive, and is replaced only while
    // it is still the object's main thread.
    const RunScope run(*this);
    const bool mapped = mainThread(objectId) == &thread;
    const uint64_t serial = thread.serial;
    objectsBeingReset.insert(objectId);
    // Takes the id out of the set on every way out, including the early returns; an id left behind
    // would block all later resets of that object.
    struct Guard {
        VM& vm;
        int16_t id;
        ~Guard() { vm.objectsBeingReset.erase(id); }
    } guard{*this, objectId};

    if (object->person) {
        if (!afterError || mayReleaseUsesAfterError(*object)) releaseAllUses(objectId, true);
        object = objectById(objectId);
        if (!object || !object->person) return;
        PersonRecord& person = *object->person;
        // The queue is moved out and the person's fields are cleared before any entry is handled,
        // so the calls below find an empty queue and cannot change the list being walked.
        const std::vector<InteractionEntry> queue = std::move(person.queue);
        const int active = person.activeIndex;
        std::optional<InteractionEntry> current = std::move(person.currentNested);
        person.queue.clear();
        person.currentNested.reset();
        person.activeIndex = -1;
        for (size_t i = 0; i < queue.size(); ++i) {
            // Entries after the active one are cancelled, the others only lose their linked
            // interactions. With activeIndex 1 and four entries, 2 and 3 are cancelled; with -1,
            // all are.
            if (static_cast<int>(i) > active) {
                cancelQueuedInteraction(objectId, queue[i]);
            } else {
                removeLinkedInteractions(objectId, queue[i]);
            }
        }
        if (current) removeLinkedInteractions(objectId, *current);
        object = objectById(objectId);
        if (!object) return;
        object->refreshCurrentInteraction();
        object->refreshActiveInteractionId();
        object = objectById(objectId);
        if (!object) return;
    }
    dropRouteRequests(*object);

    Thread fresh = makeThread(objectId, functionTree(*object, 1), {}, 0, 0);
    fresh.instructionCount = thread.instructionCount;
    // A thread that was not the object's main thread is overwritten in place. A main thread is
    // replaced only if its serial is still mapped; otherwise a call above has already put another
    // there, and the fresh one is discarded.
    if (!mapped) {
        thread = std::move(fresh);
    } else if (threadWithSerial(objectId, serial)) {
        setMainThread(objectId, std::move(fresh));
    }

    if (object->person) {
        resetRoutingState(*object);
        object = objectById(objectId);
        if (!object) return;
        object->data[34] = 0;
    }
    // An immediate run that cannot even read its tree fails like a run that fails inside:
    // the reset ignores it, and the tick goes on with the other objects.
    auto runNow = [&](int function) {
        try {
            runFunctionNow(objectId, function, 1000);
        } catch (const std::exception&) {
        }
    };
    const bool cleanup = functionTree(*object, 3) != 0;
    // Function 3, when present, runs for persons and other objects alike. Without it, an object
    // that is not a person has its data words reinitialised, while a person gets neither step.
    if (!object->person && object->definition && !cleanup) {
        static constexpr int kKept[] = {1, 2, 3, 11, 19, 21, 24, 29, 41, 45, 46, 47, 55, 67, 79, 80, 81};
        std::array<int16_t, 88> reloaded{};
        // Words outside the kept list become 0, except the five set to 255 next.
        for (int word : kKept) reloaded[static_cast<size_t>(word)] = object->data[static_cast<size_t>(word)];
        for (int word : {57, 72, 73, 74, 75}) reloaded[static_cast<size_t>(word)] = 255;
        object->data = reloaded;
        // The data array was replaced as a whole, so an object that still has a container is
        // entered again in the set syncContainedPositions walks.
        if (object->data[data::Container] != 0) containedObjects.insert(objectId);
        // Byte 16 of the field words is word 8, the multi-tile master id.
        const Objd& objd = *object->definition;
        // A definition of 8 words gives 16 <= 17, so word 8 is not read and function 0 runs. With
        // 9 words it is read, and a nonzero master id suppresses the run.
        if (objdWordCount(objd) * 2 <= 17 || objdWord(objd, 8) == 0) runNow(0);
    } else if (cleanup) {
        runNow(3);
    }
}

// Gives each contained object the place, facing and room of its outermost container. Going
// straight to the outermost one makes the order of ids irrelevant for a normal chain: if 5 is in 6
// and 6 is in 7, both copy from 7.
void VM::syncContainedPositions() {
    checkContainment();
    // Stale ids are collected first and erased afterwards, so the set is not changed while it is
    // walked. The second loop relies on this when it uses each object without a null check.
    std::vector<int16_t> gone;
    for (int16_t id : containedObjects.ids()) {
        const Object* object = objectById(id);
        if (!object || object->data[data::Container] == 0) gone.push_back(id);
    }
    for (int16_t id : gone) containedObjects.erase(id);
    for (int16_t id : containedObjects.ids()) {
        Object* object = objectById(id);
        const int16_t first = object->data[data::Container];
        if (first == id) continue;
        const Object* outer = objectById(first);
        if (!outer) continue;
        // The step limit ends the walk when containers form a loop, such as 5 in 6 and 6 in 5. A
        // container holding itself, or one whose own container is missing, counts as the
        // outermost.
        for (int step = 0; step < 8; ++step) {
            const int16_t next = outer->data[data::Container];
            if (next == 0 || next == outer->id) break;
            const Object* further = objectById(next);
            if (!further) break;
            outer = further;
        }
        object->x = outer->x;
        object->y = outer->y;
        object->altitude = outer->altitude;
        object->data[data::Facing] = outer->data[data::Facing];
        object->level = outer->level;
        object->data[data::RoomNumber] = outer->data[data::RoomNumber];
    }
}

}  // namespace qvt::vm
