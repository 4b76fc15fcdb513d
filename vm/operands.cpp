// Operand access: the (scope, value) operands of the behaviour language.
#include <string>

#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Turns an operand, a scope and a 16-bit value, into a word to read or a place to write.
// dataPointer resolves the scopes backed by a memory cell and returns null for the others;
// evaluateOperand and writeOperandSlow ask it first and handle the remaining scopes in their own
// switches. Reads and writes of a cell therefore share the same lookups and range checks. Scopes
// work on the thread's object, the frame's stack object or the neighbor whose id is in the frame's
// stack object field. Bad operands are reported by throwing VMError.
int16_t signedValue(uint16_t value) { return static_cast<int16_t>(value); }

// The thread's object must be a person, which is checked before the index, so a bad index on a
// non-person reports error 28 and not 26.
int16_t& checkTreeElement(Context& context, std::array<int16_t, 16>& array, int index, const char* label) {
    if (!context.threadObject().isPerson()) throw VMError(28, label);
    if (index < 0 || index >= 16) throw VMError(26, std::string(label) + " " + std::to_string(index));
    return array[static_cast<size_t>(index)];
}

int16_t& arrayElement(ObjectArray& array, int index, const char* label) {
    if (index < 0 || static_cast<size_t>(index) >= array.words.size()) {
        throw VMError(109, std::string(label) + " " + std::to_string(index) + " of " +
                               std::to_string(array.words.size()));
    }
    return array.words[static_cast<size_t>(index)];
}

// Objects with the same group and instance share one list, so a write through one of them is seen
// by all the others.
std::vector<int16_t>& typeAttributes(VM& vm, Object& object) {
    if (!object.definition) throw VMError("object " + std::to_string(object.id) + " has no definition");
    auto [it, inserted] = vm.typeAttributes.try_emplace({object.group, object.instance});
    // The first object to ask fixes the length, taken from its own attribute count, and the words
    // start at 0. Later calls return the list as it stands.
    if (inserted) it->second.assign(object.attributes.size(), 0);
    return it->second;
}

// Definition field n of a bare OBJD, as Object::definitionField reads its own.
int16_t objdField(const Objd& objd, int n) {
    if (n < 0) throw VMError("definition field " + std::to_string(n) + " out of range");
    const uint32_t version = objdVersion(objd);
    // Fields 0 and 1 are the low and high halves of the 32-bit version, and the words follow from
    // field 2 on. A version of 0x00010002 reads as 2 in field 0 and 1 in field 1, and field 5 is
    // word 3.
    if (n == 0) return static_cast<int16_t>(version & 0xFFFF);
    if (n == 1) return static_cast<int16_t>(version >> 16);
    return static_cast<int16_t>(objdWord(objd, static_cast<size_t>(n - 2)));
}

uint16_t slotObject(VM& vm, const Object& object, int slot) {
    if (slot < 0 || slot >= object.containerSlotCount) {
        throw VMError(27, "slot " + std::to_string(slot) + " of object " + std::to_string(object.id));
    }
    return static_cast<uint16_t>(vm.objectInContainerSlot(object.id, static_cast<int16_t>(slot)));
}

uint16_t constantValue(VM& vm, const Object& owner, int kind, int table, int entry) {
    const Bcon* constants = nullptr;
    // A failed table lookup is rethrown as error 46, the same code a bad entry number gives, so
    // both look alike to whoever handles the error.
    try {
        constants = &vm.constantTable(owner, kind, table);
    } catch (const std::exception& e) {
        throw VMError(46, e.what());
    }
    const size_t count = bconCount(*constants);
    if (entry < 0 || static_cast<size_t>(entry) >= count) {
        throw VMError(46, "entry " + std::to_string(entry) + " of " + std::to_string(count));
    }
    return bconValue(*constants, static_cast<size_t>(entry));
}

// Fields 4 to 7 map to words 0 to 3. Field 9 is the property selected by field 8, so its meaning
// changes whenever field 8 is written.
uint16_t tokenField(TemporaryToken& token, int field) {
    switch (field) {
        case 0: return token.inventoryKind;
        case 1: return token.word1;
        case 2: return token.flag;
        case 3: return token.word3;
        case 4:
        case 5:
        case 6:
        case 7: return static_cast<uint16_t>(token.words[static_cast<size_t>(field - 4)]);
        case 8: return static_cast<uint16_t>(token.propertyIndex);
        case 9:
            return static_cast<uint16_t>(
                checkedVectorElement(token.properties, token.propertyIndex, "temporary token property"));
        default: throw VMError("temporary token field " + std::to_string(field) + " out of range");
    }
}

void writeTokenField(TemporaryToken& token, int field, int16_t word) {
    switch (field) {
        case 0:
            // The unsigned comparison refuses negative words as well: -1 becomes 65535, which is
            // above 3.
            if (static_cast<uint16_t>(word) > 3) {
                throw VMError("temporary token: inventory kind " + std::to_string(word) + " out of range");
            }
            token.inventoryKind = static_cast<uint8_t>(word);
            return;
        case 1: token.word1 = static_cast<uint16_t>(word); return;
        // Any non-zero word is stored as 1, so a script that writes 5 reads back 1.
        case 2: token.flag = word != 0 ? 1 : 0; return;
        case 3: token.word3 = static_cast<uint16_t>(word); return;
        case 4:
        case 5:
        case 6:
        case 7: token.words[static_cast<size_t>(field - 4)] = word; return;
        // The index is stored unchecked; its range is tested when field 9 is read or written.
        case 8: token.propertyIndex = word; return;
        case 9: checkedVectorElement(token.properties, token.propertyIndex, "temporary token property") = word; return;
        default: throw VMError("temporary token field " + std::to_string(field) + " out of range");
    }
}

// Decides just which error a refused write gives. These scopes have no cell in dataPointer, so a
// write to them never reaches memory.
bool isReadOnlyScope(uint8_t scope) {
    switch (scope) {
        case 7: case 16: case 20: case 21: case 23: case 24: case 26:
        case 35: case 38: case 47: case 48: case 49: case 51: return true;
        default: return false;
    }
}

[[noreturn]] void unknownScope(VM& vm, uint8_t scope) {
    // Counted before the throw, so the tally grows even if the error is caught further up.
    ++vm.unknownScopeCounts[scope];
    throw VMError(9, "data owner " + hexString(scope));
}

}  // namespace

Object& Context::threadObject() {
    Object* object = vm.objectById(thread.objectId);
    if (!object) throw VMError("thread object " + std::to_string(thread.objectId) + " does not exist");
    return *object;
}

// Looked up at each call, because writing scope 10 can change the id from one operand to the next.
Object& Context::stackObject() {
    Object* object = vm.objectById(frame.stackObject);
    if (!object) throw VMError("stack object " + std::to_string(frame.stackObject) + " does not exist");
    return *object;
}

// The value is read as a signed index, so 0xFFFF is -1 and is left to the range checks. Null means
// the scope has no cell and is not an error. The pointer leads into live storage such as frame
// locals or attribute lists, so use it before anything can resize or remove them.
int16_t* Context::dataPointer(uint8_t scope, uint16_t value) {
    const int index = signedValue(value);
    switch (scope) {
        case 0: return &attributeElement(threadObject().attributes, index, "attribute");
        case 1: return &attributeElement(stackObject().attributes, index, "stack object attribute");
        case 2: return &attributeElement(threadObject().semiAttributes, index, "semi-attribute");
        case 3: return &checkedElement(threadObject().data, index, "object data");
        case 4: return &checkedElement(stackObject().data, index, "stack object data");
        case 5: return &attributeElement(stackObject().semiAttributes, index, "stack object semi-attribute");
        case 6: return &checkedElement(vm.globals, index, "global");
        case 8: return &tempElement(thread.temps, index, "temp");
        case 9: return &checkedVectorElement(frame.params, index, "param");
        // The index is resolved twice: with temp 2 holding 5, value 2 refers to temp 5. Both steps
        // are range checked.
        case 11: return &tempElement(thread.temps, tempElement(thread.temps, index, "temp"), "temp[temp]");
        case 12: return &checkTreeElement(*this, thread.checkTreeRange, index, "check tree ad range");
        case 13: {
            Object& stack = stackObject();
            // When the stack object is the running object, the temps are those of this thread,
            // which need not be the object's main thread.
            if (stack.id == thread.objectId) return &tempElement(thread.temps, index, "stack object temp");
            Thread* other = vm.mainThread(stack.id);
            if (!other) throw VMError("stack object " + std::to_string(stack.id) + " has no thread for its temps");
            return &tempElement(other->temps, index, "stack object temp");
        }
        case 14: return &checkedElement(threadObject().personData().motives, index, "motive");
        case 15: return &checkedElement(stackObject().personData().motives, index, "stack object motive");
        case 17: {
            // The operand names a temp, and that temp's content is the motive index. Scopes 22,
            // 30, 31 and 50 work in the same way, through a param or a temp.
            const int at = tempElement(thread.temps, index, "temp");
            return &checkedElement(stackObject().personData().motives, at, "stack object motive[temp]");
        }
        case 18: return &checkedElement(threadObject().personData().data, index, "person data");
        case 19: return &checkedElement(stackObject().personData().data, index, "stack object person data");
        case 22: {
            const int at = checkedVectorElement(frame.params, index, "param");
            return &attributeElement(stackObject().attributes, at, "stack object attribute[param]");
        }
        case 25: return &checkedVectorElement(frame.locals, index, "local");
        case 28: return &checkTreeElement(*this, thread.checkTreePersonality, index, "check tree ad personality var");
        case 29: return &checkTreeElement(*this, thread.checkTreeMinimum, index, "check tree ad min");
        case 30: {
            const int at = tempElement(thread.temps, index, "temp");
            return &checkedElement(threadObject().personData().data, at, "person data[temp]");
        }
        case 31: {
            const int at = tempElement(thread.temps, index, "temp");
            return &checkedElement(stackObject().personData().data, at, "stack object person data[temp]");
        }
        case 32: {
            // The stack object field holds a neighbor id here, not an object id.
            const int16_t neighborId = frame.stackObject;
            // A person present as an object takes precedence over the stored neighbor record, so
            // reads and writes reach the live data. The record serves when no such person is
            // found.
            if (Object* person = vm.personByNeighborId(neighborId)) {
                return &checkedElement(person->personData().data, index, "neighbor's person data");
            }
            auto it = vm.neighborhood.neighbors.find(neighborId);
            if (it == vm.neighborhood.neighbors.end()) {
                throw VMError("Missing neighbor for data access. (neighbor " + std::to_string(neighborId) + ")");
            }
            return &checkedElement(it->second.personData, index, "neighbor's person data");
        }
        case 36: return &checkedTypeAttribute(typeAttributes(vm, threadObject()), index, "type attribute");
        case 37: return &checkedTypeAttribute(typeAttributes(vm, stackObject()), index, "stack object type attribute");
        // For scopes 41 to 46 the value picks the array. These two give the iterator itself, the
        // next two the element it points at, and 45 and 46 the element numbered by temp 0.
        case 41: return &threadObject().array(index).iterator;
        case 42: return &stackObject().array(index).iterator;
        case 43: {
            ObjectArray& array = threadObject().array(index);
            return &arrayElement(array, array.iterator, "my object array element");
        }
        case 44: {
            ObjectArray& array = stackObject().array(index);
            return &arrayElement(array, array.iterator, "stack object's object array element");
        }
        case 45: return &arrayElement(threadObject().array(index), thread.temps[0], "my object array element");
        case 46:
            return &arrayElement(stackObject().array(index), thread.temps[0], "stack object's object array element");
        case 50: {
            const int at = checkedVectorElement(frame.params, index, "param");
            return &attributeElement(stackObject().semiAttributes, at, "stack object semi-attribute[param]");
        }
        default: return nullptr;
    }
}

uint16_t Context::evaluateOperand(uint8_t scope, uint16_t value) {
    // A literal needs no lookup, so the value is returned before dataPointer is tried.
    if (scope == 7) return value;
    if (const int16_t* cell = dataPointer(scope, value)) return static_cast<uint16_t>(*cell);
    const int index = signedValue(value);
    switch (scope) {
        case 10: return static_cast<uint16_t>(frame.stackObject);
        case 16: return slotObject(vm, stackObject(), index);
        case 20: return slotObject(vm, threadObject(), index);
        case 21: return static_cast<uint16_t>(stackObject().definitionField(index));
        case 23: {
            // Compared unsigned, so values that are negative as an index are refused too. The room
            // number comes from temp 0.
            if (value > 7) throw VMError(41, "room value " + std::to_string(index));
            return static_cast<uint16_t>(vm.roomValue(thread.temps[0], index));
        }
        case 24: {
            const int16_t neighborId = frame.stackObject;
            auto it = vm.neighborhood.neighbors.find(neighborId);
            // An unknown neighbor reads as 0 in this scope, whereas scopes 32 and 38 throw for it.
            if (it == vm.neighborhood.neighbors.end()) return 0;
            switch (index) {
                case 0: {
                    const Object* person = vm.personByNeighborId(neighborId);
                    // Gives the object id of the neighbor's person, or 0 if the person is not
                    // among the objects.
                    return person ? static_cast<uint16_t>(person->id) : 0;
                }
                case 2: return static_cast<uint16_t>(it->second.personData[person::LifeStage]);
                case 6: return static_cast<uint16_t>(it->second.storedWord);
                default: return static_cast<uint16_t>(vm.neighborData(neighborId, it->second, index));
            }
        }
        case 26: {
            const Object* owner = vm.objectById(frame.codeOwner);
            if (!owner) throw VMError("code owner does not exist");
            // Bits 13 and 14 are the kind, bits 0 to 6 the entry, and the table number is split:
            // bits 7 to 12 are its low part and bit 15 adds 64. 0x2085 is kind 1, table 1, entry
            // 5; 0xA085 is the same kind and entry in table 65.
            const int kind = (value >> 13) & 3;
            if (kind == 3) throw VMError(46, "constant " + hexString(value));
            const int table = ((value >> 7) & 0x3F) | ((value >> 15) << 6);
            return constantValue(vm, *owner, kind, table, value & 0x7F);
        }
        case 33: throw VMError(58, "job data " + std::to_string(index));
        case 34:
            // Index 0 is refused as well, so the valid range is 1 to 15. Writes to this scope fail
            // with error 19 whatever the index.
            if (index < 1 || index > 15) throw VMError(60, "neighborhood data " + std::to_string(index));
            return static_cast<uint16_t>(vm.neighborhood.data[static_cast<size_t>(index)]);
        case 35:
            if (index < 0) throw VMError("object function " + std::to_string(index) + " out of range");
            return vm.functionTree(stackObject(), index);
        case 38: {
            const int16_t neighborId = frame.stackObject;
            auto it = vm.neighborhood.neighbors.find(neighborId);
            const Objd* objd = nullptr;
            if (it != vm.neighborhood.neighbors.end()) {
                // The definition is found through the neighbor's GUID, so the neighbor need not
                // exist as an object. An unknown neighbor and a missing definition give the same
                // error 35.
                if (const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(it->second.guid)) {
                    objd = vm.library.objd(ref->group, ref->instance);
                }
            }
            if (!objd) throw VMError(35, "neighbor " + std::to_string(neighborId) + " has no definition");
            return static_cast<uint16_t>(objdField(*objd, index));
        }
        case 39: return tokenField(threadObject().token, index);
        case 40: return tokenField(stackObject().token, index);
        case 47: {
            const Object* owner = vm.objectById(frame.codeOwner);
            if (!owner) throw VMError("code owner does not exist");
            // Below 0x6000 the top three bits are 0, 1 or 2, so no further check of the kind is
            // needed. Bits 3 to 12 are the table and bits 0 to 2 name the temp that holds the
            // entry: 0x200A is kind 1, table 1, entry taken from temp 2.
            if (value >= 0x6000) throw VMError(46, "constant [temp] " + hexString(value));
            const int kind = value >> 13;
            const int table = (value >> 3) & 0x3FF;
            return constantValue(vm, *owner, kind, table, thread.temps[value & 7]);
        }
        // The temp first: argument order is unspecified, and a bad temp must win.
        case 48: {
            const int slot = tempElement(thread.temps, index, "temp");
            return slotObject(vm, threadObject(), slot);
        }
        case 49: {
            const int slot = tempElement(thread.temps, index, "temp");
            return slotObject(vm, stackObject(), slot);
        }
        case 51: {
            Object& stack = stackObject();
            // Fields are read from the lead's definition, unlike scope 21, which asks the stack
            // object for its own.
            const Objd* lead = vm.leadDefinition(stack);
            if (!lead) throw VMError("object " + std::to_string(stack.id) + " has no definition");
            return static_cast<uint16_t>(objdField(*lead, index));
        }
        default: unknownScope(vm, scope);
    }
}

void Context::writeOperandSlow(uint8_t scope, uint16_t value, int32_t word) {
    // Keeps the low 16 bits, so 70000 is stored as 4464.
    const auto stored = static_cast<int16_t>(word);
    if (int16_t* cell = dataPointer(scope, value)) {
        *cell = stored;
        // An object that gets a container must be filed in containedObjects, because
        // objectsOnTileWithContents looks for contents there and nowhere else. dataPointer does
        // not do this for callers that write through its result. Clearing the word leaves the id
        // in the set, which readers allow for by testing the word again.
        if ((scope == 3 || scope == 4) && value == data::Container && stored != 0) {
            vm.containedObjects.insert(scope == 3 ? thread.objectId : frame.stackObject);
        }
        return;
    }
    const int index = signedValue(value);
    switch (scope) {
        // Takes effect at once: later operands of this frame that use the stack object resolve to
        // the new id.
        case 10: frame.stackObject = stored; return;
        case 39: writeTokenField(threadObject().token, index, stored); return;
        case 40: writeTokenField(stackObject().token, index, stored); return;
        case 33: throw VMError(58, "job data " + std::to_string(index));
        case 34: throw VMError(19, "neighborhood data " + std::to_string(index));
        default:
            // Scopes known for reading are told apart from unknown ones, which are also counted.
            if (isReadOnlyScope(scope)) throw VMError("data owner " + hexString(scope) + " is read-only");
            unknownScope(vm, scope);
    }
}

// Object data word of an object's kind, 22 for the kind that counts in room value 5.
constexpr int kObjectKindWord = 59;

int16_t VM::roomValue(int room, int index) {
    if (index < 0 || index > 7) throw VMError(41, "room value " + std::to_string(index));
    // Counted from the object table at each call, so it needs no room record and gives 0 for a
    // room that does not exist.
    if (index == 5) {
        int16_t count = 0;
        for (size_t i = 0; i < objectTable.size(); ++i) {
            const Object* object = objectTable[i];
            if (object && object->x >= 0 && object->y >= 0 && object->data[data::RoomNumber] == room &&
                object->data[kObjectKindWord] == 22) {
                ++count;
            }
        }
        return count;
    }
    if (index == 6) return 0;
    // Value 7 is another name for value 1, and replacing it here makes the checks below apply to
    // both.
    if (index == 7) index = 1;
    const auto it = rooms.table.find(room);
    // A room without a record reads as 0, except that value 1, and so 7, of room 0 is 1.
    if (it == rooms.table.end()) return room == 0 && index == 1 ? 1 : 0;
    // One bit for each value tells whether it has been filled in. With known at binary 101, values
    // 0 and 2 can be read and value 1 throws instead of returning a made-up number.
    if (!(it->second.known >> index & 1)) {
        throw VMError("room " + std::to_string(room) + ": value " + std::to_string(index) + " not known");
    }
    return static_cast<int16_t>(it->second.values[static_cast<size_t>(index)]);
}

// Serves the fields evaluateOperand does not answer itself; 0, 2 and 6 are handled there, and
// numbers without a case here throw.
int16_t VM::neighborData(int16_t neighborId, const NeighborRecord& record, int field) {
    const int16_t familyId = record.personData[person::FamilyId];
    // Family id 0 means no family and is not looked up. An id with no family record also leaves
    // family null, and the family fields then read as 0.
    const auto found = familyId != 0 ? neighborhood.families.find(familyId) : neighborhood.families.end();
    const Family* family = found == neighborhood.families.end() ? nullptr : &found->second;
    const auto flagByte = [&] { return family ? static_cast<uint8_t>(family->word6) : uint8_t{0}; };
    switch (field) {
        case 1:
            return familyId != 0 && familyId == globals[global::LotFamily] ? 1 : 0;
        case 5: {
            int16_t count = 0;
            // Starts at the neighbor's first entry in the sorted map and stops at the first key of
            // another id, so the rest of the map is not walked.
            for (auto it = relationships.lower_bound({{1, neighborId}, {}}); it != relationships.end(); ++it) {
                const auto& [key, values] = *it;
                if (key.first.kind == 0 || key.first.id != neighborId) break;
                // Tests one bit of the second word: 0x12 counts, 0x0F does not. Entries with fewer
                // than two words are passed over.
                if (values.size() >= 2 && (values[1] & 0x10)) ++count;
            }
            return count;
        }
        case 7:
            return (flagByte() & 0x1) ? 1 : 0;
        case 8:
            if (!family) return 0;
            // One member is enough: the answer is 1 as soon as a neighbor of this family has 1 in
            // the word just before its family id. The neighbor asked about is among those tested.
            for (const auto& [id, other] : neighborhood.neighbors) {
                if (other.personData[person::FamilyId] == familyId && other.personData[person::FamilyId - 1] == 1) {
                    return 1;
                }
            }
            return 0;
        case 9:
            return family ? static_cast<int16_t>(static_cast<uint16_t>(family->word5)) : 0;
        case 10:
            return (flagByte() & 0x8) ? 1 : 0;
        default:
            throw VMError("neighbor data " + std::to_string(field) + " not implemented");
    }
}

}  // namespace qvt::vm
