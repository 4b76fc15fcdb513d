/*
 * Searches a lot for the best object for a function, and runs the tree such an object offers. The
 * lot has one plain type and four whose check trees refuse, never finish, fail or zero the rating;
 * the function tables tie those trees to the types. Tests place candidates with at, then best
 * calls the search as the current object and reads the winner from the frame's stack object.
 * Objects stay on the lot until a test ends or removes them, so an expected winner depends on all
 * that was placed before it.
 */
#include "vm/primitives/function_search.h"

#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kFindBest = 14, kRunFunctional = 20;
constexpr uint16_t kFridge = 0xB0, kPicky = 0xB1, kLooper = 0xB2, kBroken = 0xB3, kZeroer = 0xB4;
constexpr uint16_t kAction = 0x1201, kRefuse = 0x1202, kLoop = 0x1203, kFail = 0x1204, kZero = 0x1205, kAccept = 0x1206;
// The data word that at fills in; the search for function 0 takes it as the candidate's rating.
constexpr int kFunctionZeroRating = 31;

// An OBJf with these (entry, check tree, action tree) rows.
Objf functionTable(std::initializer_list<std::tuple<size_t, uint16_t, uint16_t>> rows) {
    Objf objf;
    objf.name = "functions";
    objf.entries.resize(47);
    objf.entries[1].functionTree = kMainTree;
    for (const auto& [entry, check, action] : rows) objf.entries[entry] = {check, action};
    return objf;
}

TestLot functionLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Six arguments are declared, which is why the frames checked at the end of the file hold
    // exactly six params.
    lot.tree(kLotGroup, kAction,
             BhavAssembler("Use").arguments(6).instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, kRefuse, BhavAssembler("No").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
    lot.tree(kLotGroup, kAccept, BhavAssembler("Yes").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Sleeps its 30000 ticks a tick at a time, again and again.
    lot.tree(kLotGroup, kLoop,
             BhavAssembler("Forever")
                 .label("top")
                 .expression(Operand::param(0), op::Assign, Operand::literal(30000))
                 .instruction(0, {}, Target::label("top"), Target::label("top")));
    lot.tree(kLotGroup, kFail,
             BhavAssembler("Broken").instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnTrue()));
    // The stack object is the searcher: its rating word goes to 0.
    lot.tree(kLotGroup, kZero,
             BhavAssembler("Zero").expression(Operand::stackObjectData(66), op::Assign, Operand::literal(0),
                                              Target::returnTrue(), Target::returnTrue()));
    struct Type {
        uint16_t instance;
        uint16_t check;
    };
    for (const Type& type :
         {Type{kFridge, 0}, Type{kPicky, kRefuse}, Type{kLooper, kLoop}, Type{kBroken, kFail}, Type{kZeroer, kZero}}) {
        lot.objd(kLotGroup, type.instance,
                 test::ObjdBuilder().name("type").wordCount(64).guid(0xF00D0000 + type.instance));
        // Function 0 uses entry 18 and function 15 uses entry 31. Entry 31 has a check tree but no
        // action tree, so the search can accept it while running its action cannot work. The
        // special types fill only entry 18, so their check trees matter for function 0 alone.
        lot.objf(kLotGroup, type.instance,
                 type.instance == kFridge
                     ? functionTable({{18, 0, kAction}, {42, 0, kAction}, {22, 0, kAction}, {31, kAccept, 0}})
                     : functionTable({{18, type.check, kAction}}));
    }
    return lot;
}

// Find Best Object for Function: the function, the flags, the reference object's id.
test::OperandBytes find(uint16_t function, uint8_t flags = 0, int16_t reference = 0) {
    // Both words are stored low byte first: reference 999 is 0x03E7 and becomes E7 03.
    return operandBytes(
        {uint8_t(function), uint8_t(function >> 8), flags, 7, uint8_t(reference), uint8_t(reference >> 8)});
}

struct FunctionSearch : ::testing::Test {
    // The rig must stay the first member, since vm and me are references into it and members are
    // initialized in order of declaration.
    PrimitiveRig rig{functionLot()};
    VM& vm = rig.vm();
    Object& me = rig.object();
    void SetUp() override {
        me.x = me.y = 0.5f;
        rig.on(me);
    }
    Object& at(uint16_t type, float x, float y, int16_t rating = 10) {
        Object& o = vm.createObject(kLotGroup, type);
        o.x = x;
        o.y = y;
        o.data[kFunctionZeroRating] = rating;
        return o;
    }
    // The object found, or 0.
    int16_t best(uint16_t function, uint8_t flags = 0, int16_t reference = 0) {
        // The primitive hands its result back through the stack object, so an old value is cleared
        // first. 0 can then stand for nothing found.
        rig.frame().stackObject = 0;
        return rig.call(kFindBest, find(function, flags, reference)) == Exit::True ? rig.frame().stackObject : 0;
    }
};

TEST_F(FunctionSearch, TheBestScoreIsTheRatingOverTheDistance) {
    // At distance 0 the rating is not reduced at all, so 10 right here beats 20 ten tiles away.
    Object& near = at(kFridge, 0.5f, 0.5f, 10);  // score 10
    at(kFridge, 10.5f, 0.5f, 20);                // 20 / 3
    EXPECT_EQ(best(0), near.id);
    EXPECT_EQ(me.data[66], 20);  // the last candidate's rating stays
    // A tie goes to the lower id.
    Object& first = at(kFridge, 5.5f, 0.5f, 40);
    at(kFridge, 0.5f, 5.5f, 40);
    EXPECT_EQ(best(0), first.id);
    // A level counts as ten tiles.
    first.level = 1;
    EXPECT_NE(best(0), first.id);
}

TEST_F(FunctionSearch, FunctionsWithoutARatingAreNeverSearched) {
    at(kZeroer, 1.5f, 0.5f);
    // A value that no candidate here would leave behind, since at gives a rating of 10.
    me.data[66] = 5;
    EXPECT_EQ(best(4), 0);
    EXPECT_EQ(best(28), 0);
    EXPECT_EQ(me.data[66], 5);  // nothing was looked at
    EXPECT_EQ(best(0), 0);      // the check tree zeroed the rating: refused
}

TEST_F(FunctionSearch, WhoIsPassedOver) {
    Object& tavi = rig.person();
    tavi.x = tavi.y = 1.5f;
    Object& gone = at(kFridge, 1.5f, 1.5f);
    vm.pendingRemoval.insert(gone.id);
    at(kFridge, -1.0f, 1.5f);
    at(kPicky, 2.5f, 2.5f, 0);  // rating 0: its check tree does not even run
    at(kPicky, 1.5f, 2.5f);     // its check tree refuses
    // Each object so far drops out: a person, one pending removal, one at a negative position, one
    // rated 0 and one refused by its check tree.
    EXPECT_EQ(best(0), 0);

    // From here one condition at a time is set on this object and reset again, so each result has
    // a single cause. Flag 0x80 makes the search ignore the lockout in word 25.
    Object& locked = at(kFridge, 0.5f, 1.5f);
    locked.data[25] = 1;
    EXPECT_EQ(best(0), 0);
    EXPECT_EQ(best(0, 0x80), locked.id);
    EXPECT_EQ(best(15), 0);  // the lockout stops the relaxed functions too...
    EXPECT_EQ(best(23, 0x80), locked.id);
    locked.data[25] = 0;
    // Word 87 stops functions 0 and 15 but not 23, so the functions do not share one list of
    // exceptions.
    locked.data[87] = 1;  // ...but not this
    EXPECT_EQ(best(0), 0);
    EXPECT_EQ(best(23), locked.id);
    EXPECT_EQ(best(15), 0);
    locked.data[87] = 0;
    locked.data[data::Flags] = 0x200;
    EXPECT_EQ(best(0), 0);
    locked.data[data::Flags] = 0;
    locked.data[82] = 0x4;
    EXPECT_EQ(best(0), 0);
    locked.data[82] = 0;
    EXPECT_EQ(best(15), locked.id);  // a fixed rating of 50 and an accepting check tree
}

TEST_F(FunctionSearch, RoomTests) {
    Object& kitchen = at(kFridge, 2.5f, 0.5f);
    // The yard keeps room number 0, which counts as outdoors. It is farther away than the kitchen,
    // so it wins only when the room test rejects the kitchen.
    Object& yard = at(kFridge, 8.5f, 0.5f);
    kitchen.data[data::RoomNumber] = 3;
    me.data[data::RoomNumber] = 3;
    EXPECT_EQ(best(0, 0x04), kitchen.id);  // same room as the searcher
    EXPECT_EQ(best(0, 0x20), yard.id);     // another room
    // Flag 0x40 takes the wanted room from temp 0, here room 0.
    rig.temp(0) = 0;
    EXPECT_EQ(best(0, 0x40), yard.id);
    vm.rooms.table[3] = RoomRecord{{0, 1}, 0x2};
    EXPECT_EQ(best(0, 0x01), kitchen.id);  // outdoors or a flagged room: both pass, the nearer wins
    EXPECT_EQ(best(0, 0x02), 0);           // flagged, or outdoors: neither
    vm.rooms.table[3].values[1] = 0;
    EXPECT_EQ(best(0, 0x02), kitchen.id);
    // The reference object given by the operand decides the room test.
    Object& other = at(kFridge, 8.5f, 8.5f, 0);
    other.data[data::RoomNumber] = 0;
    EXPECT_EQ(best(0, 0x0C, other.id), yard.id);
    // A reference id without an object is an error, not a search that finds nothing.
    EXPECT_EQ(errorOf([&] { best(0, 0x08, 999); }),
              VMError(23, "Find Best Object for Function: reference object 999").what());
}

TEST_F(FunctionSearch, AStraightLineCanBeRequired) {
    vm.walkMap.emplace(10, 10, 1, 1);
    me.level = 1;
    Object& behind = at(kFridge, 3.5f, 0.5f, 50);
    behind.level = 1;
    Object& open = at(kFridge, 0.5f, 4.5f, 10);
    open.level = 1;
    // The wall runs along x = 2 from y = 0 to 2 on level 1, across the line from 0.5 to 3.5 at y =
    // 0.5. The way to the other candidate stays at x = 0.5 and never meets it.
    vm.walkMap->addWall(1, 2, 0, 2, 2, false);
    EXPECT_EQ(best(0), behind.id);
    EXPECT_EQ(best(0, 0x10), open.id);
}

TEST_F(FunctionSearch, ATaviOnlyConsidersTheRoomsItCanReach) {
    vm.walkMap.emplace(10, 10, 1, 1);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) vm.walkMap->setRoom({x, y, 1}, x < 5 ? 1 : 2);
    }
    // The wall spans the whole map at x = 5, so no way leads from room 1 to room 2.
    vm.walkMap->addWall(1, 5, 0, 5, 10, false);
    Object& tavi = rig.person();
    tavi.x = tavi.y = 4.5f;
    tavi.level = 1;
    tavi.data[data::RoomNumber] = 1;
    rig.on(tavi);
    // One tile from the Tavi, while the other candidate is more than five away. With equal ratings
    // this one would win if unreachable rooms were not left out.
    Object& beyond = at(kFridge, 5.5f, 4.5f);
    beyond.level = 1;
    beyond.data[data::RoomNumber] = 2;
    Object& here = at(kFridge, 0.5f, 0.5f);
    here.level = 1;
    here.data[data::RoomNumber] = 1;
    EXPECT_EQ(best(0), here.id);
    me.x = me.y = 5.5f;  // not a Tavi: no filter
    me.level = 1;
    rig.on(me);
    EXPECT_EQ(best(0), beyond.id);
}

TEST_F(FunctionSearch, CheckTreesThatNeverFinishOrFail) {
    Object& looper = at(kLooper, 1.5f, 0.5f);
    rig.temp(0) = 7;
    // The search has to give up on a check tree that keeps sleeping and treat it as a refusal, or
    // this call would not return.
    EXPECT_EQ(best(0), 0);
    EXPECT_EQ(rig.temp(0), 7);  // the caller's temps are kept
    vm.removeObject(looper.id);
    at(kBroken, 1.5f, 0.5f);
    // Only the start of the first line is compared, since the text after it comes from the error
    // inside the check tree.
    EXPECT_EQ(firstLine(errorOf([&] { best(0); })).rfind("Run Functional Tree: check tree failed: ", 0), 0u);
}

TEST_F(FunctionSearch, RunFunctionalTreeCallsTheStackObjectsTree) {
    Object& fridge = at(kFridge, 1.5f, 0.5f);
    rig.on(me, fridge.id, {1, 2, 3, 4, 5, 6});
    const size_t depth = rig.thread.frames.size();
    // Flag 0x2 hands the caller's own params to the called tree. The call only pushes a frame,
    // which runs with the fridge as both stack object and code owner.
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({0, 0, 0x2})), Exit::Pushed);
    ASSERT_EQ(rig.thread.frames.size(), depth + 1);
    const Frame& called = rig.thread.frames.back();
    EXPECT_EQ(called.treeId, kAction);
    EXPECT_EQ(called.stackObject, fridge.id);
    EXPECT_EQ(called.codeOwner, fridge.id);
    EXPECT_EQ(called.params, std::vector<int16_t>({1, 2, 3, 4, 5, 6}));

    rig.on(me, fridge.id);
    // Without flag 0x2 the arguments come from the temps. All eight are filled but the tree takes
    // six, so 26 and 27 are not passed.
    for (int16_t i = 0; i < 8; ++i) rig.temp(static_cast<size_t>(i)) = static_cast<int16_t>(20 + i);
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({0, 0, 0})), Exit::Pushed);
    EXPECT_EQ(rig.thread.frames.back().params, std::vector<int16_t>({20, 21, 22, 23, 24, 25}));

    rig.on(me, fridge.id);
    // Flag 0x4 asks for the check tree in place of the action tree. A tree that does not exist
    // gives False, whereas a stack object that does not exist, as at the end of this test, is an
    // error.
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({0, 0, 0x4})), Exit::False);  // no check tree
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({15, 0, 0})), Exit::False);   // no action tree
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({5, 0, 0})), Exit::False);    // no entry
    EXPECT_EQ(rig.call(kRunFunctional, operandBytes({15, 0, 0x4})), Exit::Pushed);
    rig.on(me, 999);
    EXPECT_EQ(errorOf([&] {
                  rig.call(kRunFunctional, operandBytes({0, 0, 0}));
              }),
              VMError(21, "Run Functional Tree").what());
}

}  // namespace
}  // namespace qvt::vm::testing
