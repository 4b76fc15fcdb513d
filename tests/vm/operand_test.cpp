/*
 * Exercises how an instruction's operands are resolved: a scope number picks where the data lives,
 * a value indexes into it, evaluate reads and writeOperand writes. The fixture puts a thread on a
 * plain object with a person as its stack object, and many scopes reach one or the other through
 * that thread. Tests set temps, the stack object or VM data directly and read them back through
 * scopes, or write through a scope and inspect the data. Error texts are compared in full, so
 * rewording a message means updating the expectations here.
 */
#include "tests/vm/vm_fixture.h"

#include "res/object_definition.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kPersonType = 0x82;

class Operands : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(
            BhavAssembler("Main").locals(2).instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kPersonType, test::ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.functions(kLotGroup, kPersonType, {0, kMainTree});
        // In the constant scopes, own-group tables are numbered from 4096 and global ones from
        // 256, so this is table 1 and the next is global table 2.
        lot.constants(kLotGroup, 4096 + 1, {10, 11, 12});
        lot.constants(vm::kGlobalGroup, 256 + 2, {0xFFFF, 7});
        lot.objd(kLotGroup, 0x83, test::ObjdBuilder().name("arrays").wordCount(64).word(objd_word::ArrayCount, 2).word(56, 3));
        l = lot.open();
        // Creation order matters: the expected messages call this object 1 and the person 2.
        object = &vm().createObject(kLotGroup, kObjectType);
        person = &vm().createObject(kLotGroup, kPersonType);
        arrays = &vm().createObject(kLotGroup, 0x83);
        thread = vm().makeThread(object->id, kMainTree, {}, person->id, 0);
        ASSERT_EQ(thread.state, ThreadState::Running) << thread.errorText;
    }
    VM& vm() { return *l.vm; }
    // Context refers to the thread and its top frame instead of copying them, so writes land in
    // the fixture. Build it after any assignment to `thread`, because that replaces the frames an
    // earlier Context points to.
    Context context() { return Context{vm(), thread, thread.frames.back(), instruction}; }
    std::string evalError(uint8_t scope, uint16_t value) {
        return errorOf([&] { context().evaluate(scope, value); });
    }
    std::string writeError(uint8_t scope, uint16_t value, int word = 1) {
        return errorOf([&] { context().writeOperand(scope, value, word); });
    }

    LotVm l;
    Object* object = nullptr;
    Object* person = nullptr;
    Object* arrays = nullptr;
    Thread thread;
    Behavior::Instruction instruction;
};

TEST_F(Operands, LiteralsTempsAndWrites) {
    Context c = context();
    EXPECT_EQ(c.evaluate(7, 0xFFFF), 0xFFFF);
    thread.temps[3] = -2;
    // Temps are signed, but evaluate returns an unsigned 16-bit word, so -2 reads as 0xFFFE.
    EXPECT_EQ(c.evaluate(8, 3), 0xFFFE);
    // Only the low 16 bits are stored, so 0x12345 becomes 0x2345.
    c.writeOperand(8, 1, 0x12345);
    EXPECT_EQ(thread.temps[1], 0x2345);
    thread.temps[0] = 5;
    c.writeOperand(11, 0, 9);  // temp[temp 0]
    EXPECT_EQ(thread.temps[5], 9);
    c.writeOperand(6, 53, -1);
    EXPECT_EQ(vm().globals[53], -1);
    c.writeOperand(25, 1, 4);
    EXPECT_EQ(thread.frames.back().locals[1], 4);
    EXPECT_EQ(c.evaluate(10, 0), static_cast<uint16_t>(person->id));
    c.writeOperand(10, 0, object->id);
    EXPECT_EQ(thread.frames.back().stackObject, object->id);
    c.writeOperand(1, 2, 33);  // the stack object's attribute, now the object itself
    EXPECT_EQ(object->attributes[2], 33);
    // A literal has no storage to point at, hence null, while object data yields the address of
    // the word itself.
    EXPECT_EQ(c.dataPointer(7, 1), nullptr);
    EXPECT_EQ(c.dataPointer(3, 11), &object->data[11]);
}

TEST_F(Operands, ScopeErrors) {
    struct Case {
        bool write;
        uint8_t scope;
        uint16_t value;
        const char* message;
    };
    // Most indexes are one past the end, or 0xFFFF, which is reported as -1. A scope 26 value
    // holds a group selector from bit 13 up, a table from bit 7 and an entry in the low seven
    // bits. So 3 | (1 << 7) asks table 1 for entry 3 when it has only 0 to 2, 5 << 7 asks for
    // table 4096 + 5 = 0x1005, and 0x6000 is selector 3, which is refused.
    const Case cases[] = {
        {false, 8, 8, "Temporary reference out of range. (temp 8)"},
        {false, 8, 0xFFFF, "Temporary reference out of range. (temp -1)"},
        {false, 6, 54, "global 54 out of range (54)"},
        {false, 3, 88, "object data 88 out of range (88)"},
        {false, 0, 8, "Attribute number out of range. (attribute 8 of 8)"},
        {false, 2, 0, "Attribute number out of range. (semi-attribute 0 of 0)"},
        {false, 9, 4, "param 4 out of range (4)"},
        {false, 25, 2, "local 2 out of range (2)"},
        {false, 14, 0, "object 1 is not a person"},
        {false, 15, 16, "stack object motive 16 out of range (16)"},
        {false, 18, 0, "object 1 is not a person"},
        {false, 19, 170, "stack object person data 170 out of range (170)"},
        {false, 12, 0, "Object referred to must be a person. (check tree ad range)"},
        {false, 34, 0, "Neighborhood data index out of range. (neighborhood data 0)"},
        {false, 34, 16, "Neighborhood data index out of range. (neighborhood data 16)"},
        {false, 33, 3, "Job data not found. (job data 3)"},
        {false, 60, 0, "Illegal owner field in data reference. (data owner 0x3C)"},
        {false, 26, 0x6000, "Invalid constant. (constant 0x6000)"},
        {false, 26, 0x0003 | (1 << 7), "Invalid constant. (entry 3 of 3)"},
        {false, 26, 5 << 7, "Invalid constant. (BCON 0x7F8E0001/0x1005 not found)"},
        {false, 47, 0x6000, "Invalid constant. (constant [temp] 0x6000)"},
        {false, 23, 8, "Bad room value requested. (room value 8)"},
        {false, 23, 0xFFFF, "Bad room value requested. (room value -1)"},
        {false, 47, (2 << 13) | (2 << 3) | 7, "Invalid constant. (entry 8 of 2)"},
        {false, 41, 0, "Bad Object Array (array 0 of 0)"},
        {false, 16, 0, "Slot number out of range. (slot 0 of object 2)"},
        {false, 20, 0xFFFF, "Slot number out of range. (slot -1 of object 1)"},
        {false, 32, 0, "Missing neighbor for data access. (neighbor 2)"},
        {false, 38, 0, "Index into object definition out of range. (neighbor 2 has no definition)"},
        {false, 35, 0xFFFF, "object function -1 out of range"},
        {false, 39, 10, "temporary token field 10 out of range"},
        {false, 39, 9, "temporary token property 0 out of range (0)"},
        {false, 21, 0xFFFF, "definition field -1 out of range"},
        {false, 27, 0, "Illegal owner field in data reference. (data owner 0x1B)"},
        // Indirect scopes: a failing inner read names the inner scope.
        {false, 11, 8, "Temporary reference out of range. (temp 8)"},
        {false, 11, 7, "Temporary reference out of range. (temp[temp] 8)"},
        {false, 17, 8, "Temporary reference out of range. (temp 8)"},
        {false, 22, 4, "param 4 out of range (4)"},
        {false, 50, 0, "Attribute number out of range. (stack object semi-attribute[param] 0 of 0)"},
        {false, 48, 7, "Slot number out of range. (slot 8 of object 1)"},
        {true, 34, 1, "Expression attempting to write in a read-only area. (neighborhood data 1)"},
        {true, 33, 1, "Job data not found. (job data 1)"},
        {true, 26, 0, "data owner 0x1A is read-only"},
        {true, 61, 0, "Illegal owner field in data reference. (data owner 0x3D)"},
        {true, 39, 0, "(no error)"},
    };
    // Feeds the indirect cases. Scope 11 with 7 reads temp 7 and then fails on temp 8, scope 48
    // asks for slot 8, and scope 47 asks for entry 8 of 2.
    thread.temps[7] = 8;
    for (const Case& c : cases) {
        const std::string got = c.write ? writeError(c.scope, c.value) : evalError(c.scope, c.value);
        EXPECT_EQ(got, c.message) << (c.write ? "write " : "read ") << int(c.scope) << "/" << c.value;
    }
    // Index 0 already fails as a read in scope 16, yet the write reports read-only, so the ban on
    // writing takes precedence over a bad index.
    for (uint8_t scope : {7, 16, 20, 21, 23, 24, 26, 35, 38, 47, 48, 49, 51}) {
        EXPECT_EQ(writeError(scope, 0), "data owner " + hexString(scope) + " is read-only");
    }
    // Unknown scopes are counted for reads (27 and 60) and writes (61) alike. Known scopes that
    // merely failed must add no entry.
    EXPECT_EQ(vm().unknownScopeCounts, (std::map<int, uint64_t>{{27, 1}, {60, 1}, {61, 1}}));
    // The table's write to this field passed with 1, so it is the written kind that is refused
    // here, not the field.
    EXPECT_EQ(errorOf([&] { context().writeOperand(39, 0, 4); }),
              "temporary token: inventory kind 4 out of range");
}

// Scopes 48 and 49 read the slot number from a temp before they look for the object, so a
// bad temp is what fails even when the object is missing too (whatever the compiler).
TEST_F(Operands, SlotScopesReadTheirTempBeforeTheObject) {
    // Neither id exists, so both the temp and the object can fail. Value 8 stops at the temp;
    // value 0 gets past it and reports the missing object.
    thread.objectId = 98;
    thread.frames.back().stackObject = 99;
    EXPECT_EQ(evalError(48, 8), "Temporary reference out of range. (temp 8)");
    EXPECT_EQ(evalError(49, 8), "Temporary reference out of range. (temp 8)");
    EXPECT_EQ(evalError(48, 0), "thread object 98 does not exist");
    EXPECT_EQ(evalError(49, 0), "stack object 99 does not exist");
}

TEST_F(Operands, PersonScopesAndCheckTreeArrays) {
    // Swaps the roles: the person runs the thread and the plain object is the stack object, so
    // scopes 14 and 18 now succeed.
    thread = vm().makeThread(person->id, kMainTree, {}, object->id, 0);
    Context c = context();
    c.writeOperand(14, 15, 50);
    EXPECT_EQ(person->personData().motives[15], 50);
    c.writeOperand(18, 169, 3);
    EXPECT_EQ(person->personData().data[169], 3);
    thread.temps[2] = 31;
    c.writeOperand(30, 2, 12);  // person data[temp 2]
    EXPECT_EQ(person->personData().data[31], 12);
    c.writeOperand(29, 15, 8);
    EXPECT_EQ(thread.checkTreeMinimum[15], 8);
    EXPECT_EQ(evalError(28, 16), "Motive number out of range or not an acceptable value. (check tree ad personality var 16)");
    // Temp 2 still holds 31, beyond the 16 motives, but the stack object not being a person is
    // what gets reported.
    EXPECT_EQ(evalError(17, 2), "object 1 is not a person");  // the stack object's motives
}

TEST_F(Operands, StackObjectTempsComeFromItsMainThread) {
    EXPECT_EQ(evalError(13, 0), "stack object 2 has no thread for its temps");
    ASSERT_TRUE(vm().startMainThread(person->id));
    // The value must come from the person's own main thread, not from the thread that evaluates.
    vm().mainThread(person->id)->temps[4] = 21;
    EXPECT_EQ(context().evaluate(13, 4), 21);
    // With the running object as its own stack object, the temps come from the evaluating thread,
    // although that was never started as a main thread.
    context().writeOperand(10, 0, object->id);
    thread.temps[4] = 6;
    EXPECT_EQ(context().evaluate(13, 4), 6);
    context().writeOperand(10, 0, 99);
    EXPECT_EQ(evalError(13, 0), "stack object 99 does not exist");
}

TEST_F(Operands, ContainerWordFillsTheContainedSet) {
    Context c = context();
    c.writeOperand(3, 2, 0);
    EXPECT_FALSE(vm().containedObjects.contains(object->id));
    c.writeOperand(3, 2, 7);
    EXPECT_TRUE(vm().containedObjects.contains(object->id));
    // Writing 0 doesn't take the id out again, so membership means the word was once nonzero, not
    // that the object is contained now.
    c.writeOperand(3, 2, 0);
    EXPECT_TRUE(vm().containedObjects.contains(object->id));
    c.writeOperand(4, 2, 9);
    EXPECT_TRUE(vm().containedObjects.contains(person->id));
}

TEST_F(Operands, ConstantsAndDefinitionFields) {
    Context c = context();
    EXPECT_EQ(c.evaluate(26, (1 << 7) | 2), 12);                  // own group, table 1, entry 2
    EXPECT_EQ(c.evaluate(26, (2 << 13) | (2 << 7) | 0), 0xFFFF);  // global group, table 2
    thread.temps[1] = 1;
    // In this scope the table starts at bit 3 and the low three bits name a temp. Temp 1 holds 1,
    // so entry 1 of global table 2 gives 7.
    EXPECT_EQ(c.evaluate(47, (2 << 13) | (2 << 3) | 1), 7);       // entry from temp 1
    EXPECT_EQ(c.evaluate(21, 0), 138);                            // version, low half
    // The two halves of the version come first, so definition word n is field 2 + n.
    EXPECT_EQ(c.evaluate(21, 2 + 7), 2);                          // word 7: a person
    EXPECT_EQ(c.evaluate(51, 2 + 7), 2);
    EXPECT_EQ(c.evaluate(35, 1), kMainTree);
    // An object function with no tree reads as 0 and is not an error, unlike a negative index.
    EXPECT_EQ(c.evaluate(35, 9), 0);
}

TEST_F(Operands, ArraysAndIterators) {
    // The same object serves as thread object and stack object, so scopes for either one reach
    // these arrays and type attributes.
    thread = vm().makeThread(arrays->id, kMainTree, {}, arrays->id, 0);
    arrays->arrays[1].words = {5, 6, 7};
    Context c = context();
    c.writeOperand(41, 1, 2);
    EXPECT_EQ(arrays->arrays[1].iterator, 2);
    // The iterator was set to 2, so the read gives the third of 5, 6, 7.
    EXPECT_EQ(c.evaluate(43, 1), 7);
    // Scope 45 takes its element from temp 0, and 3 is one past the last of the three.
    thread.temps[0] = 3;
    EXPECT_EQ(evalError(45, 1), "Trying to access array element via iterator that does not exist. (my object array element 3 of 3)");
    EXPECT_EQ(evalError(46, 2), "Bad Object Array (array 2 of 2)");
    EXPECT_EQ(arrays->attributes.size(), 8u);
    EXPECT_EQ(evalError(36, 8), "Unrecognized error condition : 64 (type attribute 8 of 8)");
    c.writeOperand(37, 7, 4);
    EXPECT_EQ(c.evaluate(36, 7), 4);
}

TEST_F(Operands, NeighborScopes) {
    NeighborRecord& record = vm().neighborhood.neighbors[5];
    record.personData[58] = 3;
    record.personData[10] = 44;
    record.storedWord = 9;
    // For these scopes the stack object word holds a neighbor id, so 5 needn't be an object on the
    // lot.
    context().writeOperand(10, 0, 5);
    Context c = context();
    // No person on the lot has neighbor id 5 yet, so the object id reads as 0 and the data below
    // comes from the stored record.
    EXPECT_EQ(c.evaluate(24, 0), 0);
    EXPECT_EQ(c.evaluate(24, 2), 3);
    EXPECT_EQ(c.evaluate(24, 6), 9);
    EXPECT_EQ(c.evaluate(32, 10), 44);
    // Now a person on the lot stands for neighbor 5. Scope 24 finds their object id, and scope 32
    // reads their live data, 45, instead of the record's 44.
    person->personData().data[person::NeighborId] = 5;
    person->personData().data[10] = 45;
    EXPECT_EQ(c.evaluate(24, 0), static_cast<uint16_t>(person->id));
    EXPECT_EQ(c.evaluate(32, 10), 45);
    EXPECT_EQ(evalError(24, 3), "neighbor data 3 not implemented");
    context().writeOperand(10, 0, 6);
    // A neighbor without a record reads as 0 here, whereas scope 32 raises an error for one.
    EXPECT_EQ(c.evaluate(24, 2), 0);
}

}  // namespace
}  // namespace qvt::vm::testing
