/*
 * Six words are built from the operands, the stack object and temp 0, then handed to one named
 * object or to each object that passes set and filter. A broadcast picks its recipients before the
 * first handler runs, so no handler can change who is chosen. All recipients of a message get the
 * same words.
 */
#include "vm/primitives/message.h"

#include <cstdio>
#include <vector>

#include "platform/environment.h"
#include "vm/primitives/check_trees.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

// An object without a person also gives 0, so message tests for a person before it uses the kind.
int personKindOf(const Object& object) {
    const int16_t kind = object.person ? object.person->data[32] : 0;
    return kind == 0 || kind == 2 ? kind : 1;
}

// The default branch serves set 5, which takes every person; sets from 6 up are settled in
// message.
bool matchesRecipientSet(int set, int kind) {
    switch (set) {
        case 0: return kind == 0;
        case 1: return kind != 2;
        case 2: return kind != 1;
        case 3: return kind == 1;
        case 4: return kind == 2;
        default: return true;
    }
}

// Room matters only to filter 0 and level only to filter 1; filter 2 and unlisted numbers let
// everything pass.
bool matchesRecipientFilter(const VM& vm, const Object& object, int filter, int16_t room, int level) {
    switch (filter) {
        case 0: return object.data[data::RoomNumber] == room;
        case 1: return object.level == level;
        case 3: return !vm.roomIsFlagged(object.data[data::RoomNumber]);
        case 4: return vm.roomIsFlagged(object.data[data::RoomNumber]);
        default: return true;
    }
}

void deliverMessage(Context& context, int16_t objectId, const MessageWords& words) {
    VM& vm = context.vm;
    const Object* object = vm.objectById(objectId);
    if (!object) return;
    const uint16_t tree = vm.functionTree(*object, 36);
    if (tree == 0) return;
    runOneTickTree(vm, context.thread.temps, context.thread.objectId, objectId, objectId, tree, words, 0);
}

Exit message(Context& context) {
    MessageWords words{};
    words[0] = static_cast<int16_t>(context.evaluate(context.operandByte(15), context.operandU16(1)));
    words[1] = context.frame.stackObject;
    words[2] = context.operandByte(8);
    words[3] = static_cast<int16_t>(context.evaluate(context.operandByte(9), context.operandU16(10)));
    words[4] = static_cast<int16_t>(context.evaluate(context.operandByte(12), context.operandU16(13)));
    words[5] = context.thread.temps[0];
    const uint8_t flags = context.operandByte(4);
    VM& vm = context.vm;
    if (flags & 0x02) {
        const auto target = static_cast<int16_t>(context.evaluate(context.operandByte(5), context.operandU16(6)));
        if (!vm.objectById(target)) throw VMError(23, "message target " + std::to_string(target));
        deliverMessage(context, target, words);
        return Exit::True;
    }
    const Object& sender = context.threadObject();
    const int level = sender.level;
    // Operand bytes 5 to 7 name the target under flag 0x02 and the room under flag 0x01; with both
    // set the target wins.
    const int16_t room = flags & 0x01
                             ? static_cast<int16_t>(context.evaluate(context.operandByte(5), context.operandU16(6)))
                             : sender.data[data::RoomNumber];
    const int set = context.operandByte(3);
    const int filter = context.operandByte(0);
    // Ids are kept, not pointers: should a handler remove a later recipient, deliverMessage finds
    // it missing and skips it.
    std::vector<int16_t> recipients;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        if (!object) continue;
        const bool inSet = set < 6 ? object->person && matchesRecipientSet(set, personKindOf(*object))
                                   : set == 6 ? !object->person : true;
        if (inSet && matchesRecipientFilter(vm, *object, filter, room, level)) recipients.push_back(object->id);
    }
    static const bool debug = env::isSet("QVT_DEBUG_MESSAGES");
    if (debug) {
        std::fprintf(stderr, "t%llu message %d from %d set %d filter %d room %d level %d:",
                     static_cast<unsigned long long>(vm.clock.tickCount), static_cast<uint16_t>(words[0]), sender.id,
                     set, filter, room, level);
        for (int16_t id : recipients) std::fprintf(stderr, " %d", id);
        std::fprintf(stderr, "\n");
    }
    for (int16_t id : recipients) deliverMessage(context, id, words);
    // True means that someone matched, even if no recipient has a handler.
    return recipients.empty() ? Exit::False : Exit::True;
}

void installMessagePrimitive(VM& vm) { vm.registerPrimitive(119, message); }

}  // namespace qvt::vm
