// The primitives through which behaviour trees use the interaction queue: 13 Push
// Interaction, 17 Idle for Input, 49 Notify the Stack Object out of Idle and 50 Add/Change
// the Action String.
#include <cstdio>

#include "platform/environment.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/interaction/interaction_menu.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/interaction_table.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Push Interaction clears this word first, so 0 after the call means that no refusal reason was
// recorded.
constexpr int kPushReason = data::LastSnapFailure;  // object data 52
constexpr int kFoundTarget = 53;                    // person data
constexpr int kFoundTta = 20;                       // object data
// Counts the entries behind the active one. The queue's own bound, kQueueLimit, is tested
// separately and throws.
constexpr size_t kWaitingLimit = 7;

// Refusal reasons of Push Interaction.
namespace refused {
// Given when the pusher's priority should be inherited but the pushing person's own is 0.
inline constexpr int16_t PusherIdle = 1;
inline constexpr int16_t Unavailable = 2;
inline constexpr int16_t QueueBusy = 3;
inline constexpr int16_t NestedFull = 4;
inline constexpr int16_t NotNow = 6;
}  // namespace refused

namespace push {
// Bits of operand byte 3, which the entry keeps as pushOptions.
inline constexpr uint8_t CustomIcon = 0x01;
inline constexpr uint8_t TargetInLocal = 0x02;
// Also skips the waiting limit and puts the entry right behind the active one, whatever its
// priority.
inline constexpr uint8_t KeepOthers = 0x04;
inline constexpr uint8_t NumberInVariable = 0x10;
inline constexpr uint8_t CheckFirst = 0x20;
inline constexpr uint8_t Link = 0x40;
inline constexpr uint8_t StoreId = 0x80;
// Byte 14.
inline constexpr uint8_t FrameArgs = 0x01;
// Target, number and arguments then come from values stored on the person instead of the operands.
inline constexpr uint8_t Found = 0x02;
// Makes idleForInput return as soon as this interaction has ended.
inline constexpr uint8_t EndIdle = 0x10;
}  // namespace push

int16_t param(Context& c, int index) {
    if (index < 0 || static_cast<size_t>(index) >= c.frame.params.size()) throw VMError(8, "parameter " + std::to_string(index));
    return c.frame.params[static_cast<size_t>(index)];
}

int16_t local(Context& c, int index) {
    if (index < 0 || static_cast<size_t>(index) >= c.frame.locals.size()) throw VMError(51, "local " + std::to_string(index));
    return c.frame.locals[static_cast<size_t>(index)];
}

const InteractionEntry* active(const PersonRecord& r) {
    return r.activeIndex >= 0 && static_cast<size_t>(r.activeIndex) < r.queue.size() ? &r.queue[static_cast<size_t>(r.activeIndex)]
                                                                                       : nullptr;
}

// A refusal is an ordinary False with its reason left on the pusher, whereas malformed requests
// throw. The pusher is looked up by id because a check tree may have removed it by now.
Exit refuse(VM& vm, int16_t pusher, int16_t reason) {
    if (Object* object = vm.objectById(pusher)) object->data[kPushReason] = reason;
    return Exit::False;
}

// Works in three stages: it reads the operands into an entry, tests the entry against the target
// and the queue, then hands it to the VM. Testing can run a check tree that removes objects, so
// references taken before that stage must not be used after it.
Exit pushInteraction(Context& c) {
    VM& vm = c.vm;
    const int16_t pusherId = c.thread.objectId;
    Object& pusher = c.threadObject();
    pusher.data[kPushReason] = 0;
    const uint8_t options = c.operandByte(3);
    const uint8_t more = c.operandByte(14);
    const int16_t personId = c.frame.stackObject;
    Object* person = vm.objectById(personId);
    if (!person) throw VMError(21, "Push Interaction");
    if (!person->isPerson()) throw VMError(28, "Push Interaction onto object " + std::to_string(personId));
    int16_t targetId = 0;
    uint16_t number = 0;
    if (more & push::Found) {
        targetId = person->person->data[kFoundTarget];
        number = static_cast<uint16_t>(person->data[kFoundTta]);
    } else {
        const int at = c.operandByte(1);
        targetId = options & push::TargetInLocal ? local(c, at) : param(c, at);
        // With NumberInVariable, byte 5 says which kind of variable to read and bytes 6 and 7 say
        // which one; otherwise byte 0 is the number itself.
        number = options & push::NumberInVariable ? c.evaluate(c.operandByte(5), c.operandU16(6)) : c.operandByte(0);
    }
    const Object* target = vm.objectById(targetId);
    if (!target) throw VMError(23, "object " + std::to_string(targetId));
    if (!vm.interactionTable(*target)) throw VMError(31, "object " + std::to_string(targetId));
    std::optional<InteractionEntry> found = vm.describeInteraction(targetId, number, 35);
    if (!found) throw VMError(22, "interaction " + std::to_string(number) + " of object " + std::to_string(targetId));
    InteractionEntry entry = std::move(*found);
    switch (const uint8_t code = c.operandByte(2)) {
        case 0:
            // A pusher that is no person has priority 0 and passes that on; a person at 0 is
            // refused instead.
            if (pusher.isPerson() && pusher.currentPriority() == 0) return refuse(vm, pusherId, refused::PusherIdle);
            entry.priority = static_cast<int16_t>(pusher.currentPriority());
            break;
        case 1: entry.priority = 100; break;
        case 2: entry.priority = 20; break;
        case 3: entry.priority = 50; break;
        default: throw VMError(45, "Push Interaction priority " + std::to_string(code));
    }
    entry.pushOptions = options;
    entry.callerId = pusherId;
    entry.operands = c.instruction.operand;
    if (options & push::CustomIcon) entry.iconId = local(c, c.operandByte(4));
    if (more & push::Found) {
        // testFlag makes interactionAvailable apply one more test to the target, on its data word
        // 25.
        entry.args = person->person->foundArgs;
        if (!person->person->foundActionText.empty()) entry.name = person->person->foundActionText;
        entry.carriedFlag = 1;
        entry.testFlag = 1;
    } else if (pusher.person) {
        // Otherwise the flag is inherited from the interaction the pusher is running, so it
        // travels along a chain of pushes.
        if (const InteractionEntry* a = active(*pusher.person)) entry.carriedFlag = a->carriedFlag;
    }
    if (more & push::FrameArgs) {
        // This follows the found arguments, so the frame's parameters win when both bits are set.
        for (size_t i = 0; i < 4; ++i) entry.args[i] = c.frame.params[i];
    }
    if (more & push::EndIdle) entry.endIdle = 1;
    const PersonRecord& queue = *person->person;
    const bool nested = entry.flags & tta_flag::Nested;
    if (nested) {
        const InteractionEntry* a = active(queue);
        // A nested interaction needs an active one that accepts it; without that the request is an
        // error, not a refusal.
        if (!a || !(a->flags & tta_flag::AcceptsNested)) throw VMError(111, "Push Interaction");
    }
    if (!vm.interactionAvailable(personId, entry, entry.testFlag)) return refuse(vm, pusherId, refused::Unavailable);
    // Answers 0 (no check tree) and 1 (true) pass; 2 (false), 3 (error) and 4 (still running after
    // 100 rounds) refuse.
    if ((options & push::CheckFirst) &&
        vm.runInteractionCheck(personId, entry, nullptr, (more & push::Found) ? 1 : 0, 100) > 1) {
        return refuse(vm, pusherId, refused::Unavailable);
    }
    // Fetched again because the check tree may have removed the person; in that case the result is
    // False without a reason.
    person = vm.objectById(personId);
    if (!person || !person->person) return Exit::False;
    PersonRecord& r = *person->person;
    if (nested && r.nested.size() >= kNestedLimit) return refuse(vm, pusherId, refused::NestedFull);
    if (!nested && !(options & push::KeepOthers)) {
        const size_t first = static_cast<size_t>(r.activeIndex + 1);
        const size_t waiting = r.queue.size() > first ? r.queue.size() - first : 0;
        bool lower = false;
        for (size_t i = first; i < r.queue.size(); ++i) lower = lower || r.queue[i].priority < entry.priority;
        // A full queue still admits an entry that outranks something waiting, since
        // enqueueInteraction then drops entries to make room. With seven entries waiting at 50, a
        // push at 50 is refused and one at 100 goes through.
        if (waiting >= kWaitingLimit && !lower) return refuse(vm, pusherId, refused::QueueBusy);
    }
    // Logged before the entry is moved into the queue, while its name is still intact.
    if (env::isSet("QVT_LOG_PUSH")) {
        std::fprintf(stderr, "t%llu push \"%s\" (TTA %u of %d) onto %d by %d in \"%s\" prio %d flags %02X\n",
                     static_cast<unsigned long long>(vm.clock.tickCount), entry.name.c_str(), entry.ttaIndex, targetId,
                     personId, pusherId, c.frame.tree ? c.frame.tree->name.c_str() : "", entry.priority, options);
    }
    uint16_t id = 0;
    if (entry.flags & tta_flag::RunAtOnce) {
        // The id stays 0 on this path, so no link is made and StoreId writes 0.
        if (!vm.runInteractionImmediately(personId, entry)) return refuse(vm, pusherId, refused::NotNow);
    } else {
        id = nested ? vm.appendNestedInteraction(personId, std::move(entry)) : vm.enqueueInteraction(personId, std::move(entry), options & push::KeepOthers);
    }
    if ((options & push::Link) && id != 0) {
        const uint16_t partner = c.evaluate(c.operandByte(8), c.operandU16(9));
        // The entry now lives in the person's lists, and abandon functions may have run since, so
        // it is found again by its id. linkInteraction changes link ids and not the lists, which
        // lets these loops go on.
        if (Object* again = vm.objectById(personId); again && again->person) {
            for (InteractionEntry& e : again->person->queue) {
                if (e.uniqueId == id) vm.linkInteraction(e, partner);
            }
            for (InteractionEntry& e : again->person->nested) {
                if (e.uniqueId == id) vm.linkInteraction(e, partner);
            }
        }
    }
    if (options & push::StoreId) c.writeOperand(c.operandByte(11), c.operandU16(12), id);
    return Exit::True;
}

Exit idleForInput(Context& c) {
    VM& vm = c.vm;
    const int index = c.operandU16(0);
    if (static_cast<size_t>(index) >= c.frame.params.size()) throw VMError(8, "Idle for Input parameter " + std::to_string(index));
    Object& person = c.threadObject();
    // Set by interactionThreadDone and consumed here: 2 ends the idling at once, 1 ends it unless
    // the person's NextContinues word is nonzero.
    if (const uint8_t ended = c.thread.interactionFlag) {
        c.thread.interactionFlag = 0;
        if (ended == 2) return Exit::True;
        const bool goesOn = person.person && person.person->data[queue_word::NextContinues] != 0;
        if (!goesOn) return Exit::True;
    }
    if (c.operandByte(4) & 0x01) return vm.startNestedInteraction(c);
    int16_t& countdown = c.frame.params[static_cast<size_t>(index)];
    const bool waiting = person.person && static_cast<size_t>(person.person->activeIndex + 1) < person.person->queue.size();
    // A parameter of 3 yields three times, leaving 2, 1 and 0, and the fourth visit returns True.
    // A wake-up, a cancelled interaction or a waiting entry breaks off the countdown.
    if (!person.wakeFlag && !person.interactionCancelled() && !person.shouldYieldToQueue() && !waiting) {
        if (countdown > 0) {
            --countdown;
            return Exit::Yield;
        }
        // Both ends of the wait return True; bit 0x40 tells them apart, cleared when the countdown
        // ran out and set when something interrupted it.
        person.data[data::Flags] = static_cast<int16_t>(person.data[data::Flags] & ~0x40);
        return Exit::True;
    }
    person.data[data::Flags] = static_cast<int16_t>(person.data[data::Flags] | 0x40);
    person.wakeFlag = false;
    if ((c.operandByte(2) || c.operandByte(3)) && waiting) {
        // With nothing left to count, a later visit that finds no new reason to wake ends the
        // idling instead of resuming the old wait.
        countdown = 0;
        switch (vm.startNextInteraction(c.thread, c.thread.inInteraction())) {
            case 1: return Exit::Pushed;
            case 2: return Exit::False;
            // The waiting entry's priority was not high enough to start it; it stays queued and
            // the calling tree goes on.
            default: return Exit::True;
        }
    }
    return Exit::True;
}

Exit notifyStackObjectOutOfIdle(Context& c) {
    // Only leaves a mark: idleForInput sees and clears it on its next visit.
    c.stackObject().wakeFlag = true;
    return Exit::True;
}

Exit addChangeActionString(Context& c) {
    // A nonzero byte 9 turns the instruction into a step that succeeds without effect.
    if (c.operandByte(9) != 0) return Exit::True;
    VM& vm = c.vm;
    const uint16_t instance = c.operandU16(0) != 0 ? c.operandU16(0) : 302;
    const uint16_t options = c.operandU16(2);
    const int number = options & 0x10 ? c.thread.temps[0] : c.operandByte(4);
    const StringTable* table = nullptr;
    if (options & 0x04) {
        table = vm.library.stringTable(kGlobalGroup, instance);
    } else if (options & 0x08) {
        table = vm.library.stringTable(c.frame.group, instance);
    } else if (const Object* owner = vm.objectById(c.frame.codeOwner)) {
        // The first group that has the table wins, from the code owner's own group through its
        // semi-global group to the global one. Group 0 is skipped.
        for (const uint32_t group : {owner->group, owner->semiGlobalGroup, kGlobalGroup}) {
            if (group != 0 && (table = vm.library.stringTable(group, instance))) break;
        }
    }
    if (!table || number < 1) {
        throw VMError("Add/Change the Action String: no STR# " + hexString(instance) + " string " + std::to_string(number));
    }
    // String numbers count from 1 in the operand and from 0 in the table, which is why numbers
    // below 1 were rejected above.
    const std::string text = expandActionString(c, table->get(static_cast<size_t>(number - 1), uiLanguageCode()));
    // The list exists while runInteractionCheck collects strings for a menu. Elsewhere the text
    // renames the person's active entry, so one instruction serves both check and action trees.
    if (c.thread.actionStrings) {
        ActionString s;
        s.text = text;
        s.stackObject = c.frame.stackObject;
        // These become the arguments of the menu line, so the action tree can learn which object
        // and temp value the string was offered for.
        s.args = {c.frame.stackObject, c.thread.temps[0], 0, 0};
        s.ads = c.thread.ads();
        c.thread.actionStrings->push_back(std::move(s));
    } else if (c.thread.inInteraction()) {
        if (Object* person = vm.objectById(c.thread.objectId); person && person->person) {
            PersonRecord& r = *person->person;
            if (r.activeIndex >= 0 && static_cast<size_t>(r.activeIndex) < r.queue.size()) {
                r.queue[static_cast<size_t>(r.activeIndex)].name = text;
            }
        }
    }
    return Exit::True;
}

}  // namespace

void installInteractionPrimitives(VM& vm) {
    vm.registerPrimitive(13, pushInteraction);
    vm.registerPrimitive(17, idleForInput);
    vm.registerPrimitive(49, notifyStackObjectOutOfIdle);
    vm.registerPrimitive(50, addChangeActionString);
    installTurnBodyTowards(vm);
}

}  // namespace qvt::vm
