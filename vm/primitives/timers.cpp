/*
 * Keeps countdown records on objects and runs a tree when a count runs out. onTimer edits the list
 * of the frame's code owner and enters that object in vm.timerObjects, the set runObjectTimers
 * walks, so a timer counts down only while its object is listed there. Each pass first collects
 * the due ids of an object, then runs their trees one by one through runTimerTree. The tree's
 * answer decides whether the record is rearmed or erased.
 */
#include "vm/primitives/timers.h"

#include <algorithm>

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The pointer goes into the object's vector, so adding or erasing a timer invalidates it; look the
// id up again after running a tree.
ObjectTimer* timerById(Object& object, uint16_t id) {
    const auto it = std::find_if(object.timers.begin(), object.timers.end(), [id](const ObjectTimer& t) { return t.id == id; });
    return it == object.timers.end() ? nullptr : &*it;
}

// Runs the timer's tree to its end, at most 1000 runs; true when it returned true.
bool runTimerTree(VM& vm, int16_t objectId, const ObjectTimer& timer) {
    // If the creator is gone by now, the tree runs with stack object 0.
    const int16_t stackObject = vm.objectById(timer.creator) ? timer.creator : 0;
    Thread thread = vm.makeThread(objectId, timer.tree, std::span(timer.args).first(4), stackObject, 0);
    if (thread.state == ThreadState::Running) {
        std::vector<int16_t>& params = thread.frames.front().params;
        // makeThread took the first four arguments; the others go straight into the frame, as far
        // as it has parameters. A tree with six gets args[4] and args[5].
        for (size_t i = 4; i < timer.args.size() && i < params.size(); ++i) params[i] = timer.args[i];
    }
    // A tree that pauses is resumed at once instead of on the next tick. The timer refers into a
    // list the tree may change, so it must not be read from here on.
    for (int run = 0; run < 1000 && thread.state == ThreadState::Running; ++run) vm.runThread(thread, vm.instructionBudget);
    vm.releaseThreadUses(thread);
    const bool returnedTrue = thread.state == ThreadState::Finished && thread.finalResult != 0;
    if (thread.state == ThreadState::Error) {
        while (vm.failedTimerThreads.size() >= kFailedTimerThreadLimit) vm.failedTimerThreads.pop_front();
        vm.failedTimerThreads.push_back(std::move(thread));
    }
    return returnedTrue;
}

}  // namespace

Exit onTimer(Context& context) {
    const uint8_t flags = context.operandByte(5);
    // The cast keeps a negative temp from sign-extending: -1 becomes 65535 ticks, not 4294967295.
    const uint32_t interval = flags & 0x08 ? static_cast<uint16_t>(context.thread.temps[1]) : context.operandU16(0);
    Object* owner = context.vm.objectById(context.frame.codeOwner);
    if (!owner) throw VMError(23, "On Timer: code owner " + std::to_string(context.frame.codeOwner));
    const uint8_t operation = context.operandByte(15);
    const auto id = static_cast<uint16_t>(context.thread.temps[0]);
    switch (operation) {
        case 0: {
            if (owner->timers.size() >= kTimerLimit) {
                throw VMError("On Timer: too many timers on object " + std::to_string(owner->id));
            }
            ObjectTimer timer;
            timer.tree = context.operandU16(3);
            timer.remaining = interval;
            timer.interval = interval;
            timer.mode = flags & kTimerRepeats;
            timer.creator = context.thread.objectId;
            // With flag 0x01 the tree gets the calling frame's parameters, otherwise three
            // evaluated operands whose scope bytes are at 6, 9 and 12.
            if (flags & 0x01) {
                const std::vector<int16_t>& params = context.frame.params;
                std::copy_n(params.begin(), std::min(params.size(), timer.args.size()), timer.args.begin());
            } else {
                for (size_t i = 0; i < 3; ++i) {
                    timer.args[i] = static_cast<int16_t>(
                        context.evaluate(context.operandByte(6 + 3 * i), context.operandU16(7 + 3 * i)));
                }
            }
            timer.id = context.vm.nextUniqueId();
            owner->timers.push_back(timer);
            context.vm.timerObjects.insert(owner->id);
            // An id above 32767 is stored as a negative temp, 40000 as -25536, and the cast to
            // uint16_t above restores it for later changes and deletes.
            context.thread.temps[0] = static_cast<int16_t>(timer.id);
            return Exit::True;
        }
        case 1:
            if (ObjectTimer* timer = timerById(*owner, id)) {
                timer->tree = context.operandU16(3);
                timer->interval = interval;
                timer->mode = flags & 0x06;
                // Without flag 0x04 the running count goes on, and the new interval first applies
                // when the timer is rearmed. An unknown id changes nothing and still exits True.
                if (flags & 0x04) timer->remaining = interval;
            }
            return Exit::True;
        case 2:
            std::erase_if(owner->timers, [id](const ObjectTimer& t) { return t.id == id; });
            return Exit::True;
        default:
            throw VMError("On Timer: mode " + std::to_string(operation) + " not implemented");
    }
}

void installTimerPrimitives(VM& vm) { vm.registerPrimitive(122, onTimer); }

void runObjectTimers(VM& vm) {
    vm.checkContainment();
    // Ids are collected first so that the set is not changed while it is being walked.
    std::vector<int16_t> gone;
    for (int16_t id : vm.timerObjects.ids()) {
        const Object* object = vm.objectById(id);
        if (!object || object->timers.empty()) gone.push_back(id);
    }
    for (int16_t id : gone) vm.timerObjects.erase(id);

    // A copy, because a tree may create timers and so insert into the set; an object listed that
    // way is first counted on the next call.
    const std::vector<int16_t> listed = vm.timerObjects.ids();
    for (int16_t objectId : listed) {
        Object* object = vm.objectById(objectId);
        if (!object) continue;
        std::vector<uint16_t> due;
        for (ObjectTimer& timer : object->timers) {
            // A count of 0 would wrap and never fire: it fires at once.
            if (timer.remaining <= 1) {
                timer.remaining = 0;
                due.push_back(timer.id);
            } else {
                // An interval of 3 drops to 2, then to 1, and is due on the third call.
                --timer.remaining;
            }
        }
        // A tree may add or delete timers of its object: entries are found again by id.
        for (uint16_t timerId : due) {
            object = vm.objectById(objectId);
            if (!object) break;
            const ObjectTimer* timer = timerById(*object, timerId);
            if (!timer) continue;
            const bool returnedTrue = runTimerTree(vm, objectId, *timer);
            object = vm.objectById(objectId);
            if (!object) break;
            ObjectTimer* after = timerById(*object, timerId);
            if (!after) continue;
            if (returnedTrue && (after->mode & kTimerRepeats)) {
                // Mode and interval are read after the run, so a change the tree made to its own
                // timer takes effect here.
                after->remaining = after->interval;
            } else {
                std::erase_if(object->timers, [timerId](const ObjectTimer& t) { return t.id == timerId; });
            }
        }
    }
}


}  // namespace qvt::vm
