// Relationship (opcode 26): reads or writes one value of the list one object or neighbor
// holds toward another.
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// A version 0 instruction can carry the first three alone, as its flag byte is masked to 0x7.
constexpr uint8_t kFailIfMissing = 0x1, kNeighborIds = 0x2, kWrite = 0x4, kSecondMayBeMissing = 0x8;

// A missing object and one that is no person both raise error 28, so callers get a neighbor id or
// an exception.
int16_t neighborIdOfPerson(VM& vm, int16_t objectId) {
    const Object* object = vm.objectById(objectId);
    if (!object || !object->isPerson()) throw VMError(28, "object " + std::to_string(objectId));
    return object->person->data[person::NeighborId];
}

}  // namespace

Exit relationship(Context& context) {
    VM& vm = context.vm;
    const uint8_t variable = context.operandByte(0);
    uint8_t flags;
    int16_t first;
    int16_t second;
    uint8_t valueScope;
    uint16_t valueData;
    if (context.instruction.nodeVersion == 0) {
        const uint8_t mode = context.operandByte(1);
        if (mode > 3) throw VMError("Relationship: version 0 mode " + std::to_string(mode) + " not implemented");
        flags = context.operandByte(2) & 0x7;
        const bool asNeighbors = flags & kNeighborIds;
        // These lambdas run just for the operands the mode picks, so an object that is no person
        // raises error 28 in the modes that use it and goes unnoticed in the others.
        const auto me = [&] { return asNeighbors ? neighborIdOfPerson(vm, context.thread.objectId) : context.thread.objectId; };
        const auto stack = [&] {
            return asNeighbors ? neighborIdOfPerson(vm, context.frame.stackObject) : context.frame.stackObject;
        };
        // The local's value is taken as it stands: with kNeighborIds set it must already be a
        // neighbor id.
        const auto local = [&] { return static_cast<int16_t>(context.evaluate(25, context.operandByte(3))); };
        switch (mode) {
            case 0: first = me(), second = stack(); break;
            case 1: first = stack(), second = me(); break;
            case 2: first = stack(), second = local(); break;
            default: first = local(), second = stack(); break;
        }
        valueScope = context.operandByte(4);
        valueData = context.operandU16(6);
    } else {
        flags = context.operandByte(1);
        valueScope = context.operandByte(8);
        valueData = context.operandU16(9);
        // Placeholders: the operands are evaluated below, after flags and variable have passed
        // their checks, so a rejected instruction evaluates neither.
        first = 0;
        second = 0;
    }
    if (flags > 15) throw VMError("Relationship: flags " + hexString(flags) + " not implemented");
    if (variable >= 32) throw VMError("Relationship: variable " + std::to_string(variable) + " out of range");
    if (context.instruction.nodeVersion != 0) {
        first = static_cast<int16_t>(context.evaluate(context.operandByte(2), context.operandU16(3)));
        second = static_cast<int16_t>(context.evaluate(context.operandByte(5), context.operandU16(6)));
    }

    RelationshipPair pair;
    if (flags & kNeighborIds) {
        for (const int16_t id : {first, second}) {
            if (!vm.neighborhood.neighbors.count(id)) throw VMError(28, "neighbor " + std::to_string(id));
        }
        // The leading 1 keeps neighbor ids apart from the object ids tagged 0 below, so neighbor 5
        // and object 5 have separate lists. Order matters too: {first, second} and {second, first}
        // are different entries.
        pair = {{1, first}, {1, second}};
    } else {
        const Object* a = vm.objectById(first);
        if (!a) throw VMError(23, "object " + std::to_string(first));
        const Object* b = vm.objectById(second);
        if (!(flags & kSecondMayBeMissing) && !b) throw VMError(23, "object " + std::to_string(second));
        // With kSecondMayBeMissing set, raw object ids form the key even when both objects are
        // persons, so the second need not exist.
        if (!(flags & kSecondMayBeMissing) && a->isPerson() && b->isPerson()) {
            pair = {vm.relationshipKey(first), vm.relationshipKey(second)};
        } else {
            pair = {{0, first}, {0, second}};
        }
    }

    auto it = vm.relationships.find(pair);
    if (it == vm.relationships.end()) {
        if (flags & kFailIfMissing) return Exit::False;
        it = vm.relationships.emplace(pair, std::vector<int16_t>{}).first;
    }
    std::vector<int16_t>& values = it->second;
    if (variable >= values.size()) {
        if (flags & kFailIfMissing) return Exit::False;
        // Growing with zeros makes an untouched value read as 0: variable 5 on a list of three
        // resizes it to six. A read does this too unless kFailIfMissing is set, so reading can
        // change what is stored.
        values.resize(variable + 1u, 0);
    }
    if (flags & kWrite) {
        values[variable] = static_cast<int16_t>(context.evaluate(valueScope, valueData));
    } else {
        context.writeOperand(valueScope, valueData, values[variable]);
    }
    return Exit::True;
}

}  // namespace qvt::vm
