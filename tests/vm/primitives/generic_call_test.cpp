/*
 * Runs the numbered calls of the generic call primitive on a small neighborhood, with lot 12
 * loaded and a person as the caller. Arguments go in through the temps and the frame's stack
 * object; results come back in the temps, the exit, the globals or the neighborhood records. Calls
 * change that state for the rest of a test, so later expectations often build on earlier ones.
 * Depending on the call, the stack object is an object id or a neighbor id.
 */
#include <cstdlib>

#include "tests/support/vm_neighborhood.h"
#include "tests/vm/primitive_rig.h"
#include "vm/primitives/neighborhood.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kGenericCall = 1;

struct GenericCall : ::testing::Test {
    // Declared before vm and me because both refer into it.
    PrimitiveRig rig;
    VM& vm = rig.vm();
    Object& me = rig.person();
    void SetUp() override {
        // The neighborhood is loaded before the lot number is set. Family 1 lives on lot 12 and is
        // what the tests call the lot's family.
        loadNeighborhood(vm, test::smallNeighborhood());
        vm.setLot(12, 0);
        rig.on(me);
    }
    Exit call(uint16_t code) { return rig.call(kGenericCall, operandBytes({uint8_t(code), uint8_t(code >> 8)})); }
    // Only the listed temps are overwritten, the others keep what an earlier call left there. The
    // list must not be longer than the temps.
    void temps(std::initializer_list<int16_t> values) {
        std::copy(values.begin(), values.end(), rig.thread.temps.begin());
    }
    int16_t temp(size_t i) { return rig.temp(i); }
    std::string errorOfCall(uint16_t code) {
        return errorOf([&] { call(code); });
    }
};

TEST_F(GenericCall, HostCallsAreQueuedForTheHost) {
    rig.frame().stackObject = 77;
    temps({1, 2, 3, 4, 5, 6, 7, 8});
    for (uint16_t code : {0, 3, 28, 53}) EXPECT_EQ(call(code), Exit::True);
    ASSERT_EQ(vm.genericCallQueue.size(), 4u);
    // A record keeps the code, the caller, the stack object and all eight temps as they were at
    // the call. 77 is only stored, not looked up.
    EXPECT_EQ(vm.genericCallQueue.back(), (GenericCallRecord{53, me.id, 77, {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(vm.genericCallQueue[2].code, 28);
    // Codes past 53 are refused, with the code as the detail.
    EXPECT_EQ(errorOfCall(54), VMError(42, "54").what());
    // 261 is 0x0105, so this also proves that the high byte counts: the low byte alone would be
    // the valid code 5.
    EXPECT_EQ(errorOfCall(261), VMError(42, "261").what());

    vm.genericCallQueue.clear();
    // One call more than the queue holds. The oldest record, with temp 0 = 0, is dropped, which
    // leaves 1 to 1024.
    for (int16_t i = 0; i < 1025; ++i) {
        rig.temp(0) = i;
        call(2);
    }
    ASSERT_EQ(vm.genericCallQueue.size(), kGenericCallQueueLimit);
    EXPECT_EQ(vm.genericCallQueue.front().temps[0], 1);
    EXPECT_EQ(vm.genericCallQueue.back().temps[0], 1024);
}

TEST_F(GenericCall, GameSpeedAndPause) {
    const struct {
        int16_t temp0;
        int16_t speed;
        int16_t paused;
    } cases[] = {{3, 3, 0}, {1, 3, 0}, {-2, 3, 1}, {1, 3, 0}, {0, 3, 1}, {4, 4, 0}};
    // Starts paused so that the first row shows the pause being lifted. The rows then build on
    // each other: 0 and -2 pause and keep the speed, 1 resumes with the speed still at 3.
    vm.globals[global::Paused] = 1;
    for (const auto& c : cases) {
        temps({c.temp0});
        EXPECT_EQ(call(18), Exit::True);
        EXPECT_EQ(vm.globals[global::GameSpeed], c.speed) << c.temp0;
        EXPECT_EQ(vm.globals[global::Paused], c.paused) << c.temp0;
    }
    ::setenv("QVT_LOG_SPEED", "1", 1);
    ::testing::internal::CaptureStderr();
    // Call 18 has already run several times without the variable, so the logging switch must not
    // be fixed at the first call.
    rig.frame().stackObject = 5;
    temps({-1});
    call(18);
    ::unsetenv("QVT_LOG_SPEED");
    // Speed 4 and paused 0 come from the last table row, so the line reports the state before the
    // call changes it.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "game speed call: -1 (stack object 5, was speed 4 paused 0)\n");
}

TEST_F(GenericCall, CallsOnFlagsGlobalsAndTheActiveTavi) {
    EXPECT_EQ(call(10), Exit::True);
    EXPECT_FALSE(vm.buildBuyEnabled);
    EXPECT_EQ(call(11), Exit::True);
    EXPECT_TRUE(vm.buildBuyEnabled);
    temps({0});
    call(40);
    EXPECT_FALSE(vm.genericFlag40);
    temps({-9});
    call(14);
    EXPECT_EQ(vm.globals[31], -9);
    EXPECT_EQ(call(48), Exit::False);
    EXPECT_EQ(call(49), Exit::True);
    EXPECT_EQ(call(43), Exit::True);
    EXPECT_EQ(call(39), Exit::True);
    EXPECT_EQ(errorOfCall(7), "Generic Tavis Call: 7 (make new neighbor) is deprecated");

    rig.frame().stackObject = me.id;
    // A nonzero start value, so the 0 read back shows that the call wrote temp 0.
    temps({5});
    EXPECT_EQ(call(12), Exit::True);
    EXPECT_EQ(temp(0), 0);
    rig.frame().stackObject = 999;
    EXPECT_EQ(errorOfCall(12), VMError(10, "Generic Tavis Call 12").what());

    // Starts from a value other than 0, so that clearing the active Tavi can be seen.
    vm.globals[global::ActiveTavi] = 44;
    temps({0});
    EXPECT_EQ(call(25), Exit::True);  // no check at all
    EXPECT_EQ(vm.globals[global::ActiveTavi], 0);
    temps({me.id});
    call(25);
    EXPECT_EQ(vm.globals[global::ActiveTavi], me.id);
    // An object that is not a person and an id without an object give different errors. Both are
    // raised before the global is written, so it still holds the last good id.
    temps({rig.object().id});
    EXPECT_EQ(errorOfCall(25), VMError(28, "Generic Tavis Call 25").what());
    temps({999});
    EXPECT_EQ(errorOfCall(25), VMError(23, "Generic Tavis Call 25").what());
    EXPECT_EQ(vm.globals[global::ActiveTavi], me.id);
}

TEST_F(GenericCall, FamilyTies) {
    // The family calls refuse ids that are not known neighbors, as 99 shows below, so 7 and 8 need
    // entries before they can be used.
    vm.neighborhood.neighbors[7].neighborId = 7;
    vm.neighborhood.neighbors[8].neighborId = 8;
    auto ties = [&](int16_t id) { return vm.neighborhood.familyTies[id]; };
    // 3 becomes a child of 4, beside 4's child 2.
    temps({3, 4});
    EXPECT_EQ(call(21), Exit::True);
    EXPECT_EQ(ties(3).parents, std::set<int16_t>({4}));
    EXPECT_EQ(ties(4).children, std::set<int16_t>({2, 3}));
    EXPECT_EQ(ties(3).siblings, std::set<int16_t>({2}));
    EXPECT_EQ(ties(2).siblings, std::set<int16_t>({3}));
    EXPECT_TRUE(ties(3).spouses.empty());  // unlinked from 2 first: no longer 2's spouse
    EXPECT_EQ(ties(2).spouses, std::set<int16_t>());

    // A third parent is refused without an error.
    temps({3, 7});
    call(21);
    temps({3, 8});
    call(21);
    const FamilyTieSets before = ties(3);
    EXPECT_EQ(before.parents, std::set<int16_t>({4, 7}));
    // The limit of two parents has to be checked before the pair is unlinked. Otherwise the
    // refused call would still drop the sibling tie between 3 and 2.
    temps({3, 2});
    EXPECT_EQ(call(21), Exit::True);
    EXPECT_EQ(ties(3), before);

    // Marrying leaves every earlier spouse of both.
    temps({7, 8});
    call(22);
    temps({7, 2});
    EXPECT_EQ(call(22), Exit::True);
    EXPECT_EQ(ties(7).spouses, std::set<int16_t>({2}));
    EXPECT_EQ(ties(2).spouses, std::set<int16_t>({7}));
    EXPECT_TRUE(ties(8).spouses.empty());

    // A tie is stored on both neighbors, so ending the marriage has to clear both sides.
    temps({7, 2});
    EXPECT_EQ(call(23), Exit::True);
    EXPECT_TRUE(ties(7).spouses.empty());
    EXPECT_TRUE(ties(2).spouses.empty());

    // The unknown id is tried once in each position, since both arguments are checked.
    temps({3, 99});
    EXPECT_EQ(errorOfCall(21), VMError(55, "Generic Tavis Call 21").what());
    temps({99, 3});
    EXPECT_EQ(errorOfCall(23), VMError(55, "Generic Tavis Call 23").what());
}

TEST_F(GenericCall, LotQuestions) {
    call(27);
    EXPECT_EQ(temp(0), 1);  // lots of type 1
    temps({5, 12});
    EXPECT_EQ(call(34), Exit::True);
    EXPECT_EQ(temp(2), 7);
    // 3.0e9 does not fit a 32-bit integer either, so the result has to be limited before it is
    // converted; it stops at 32767.
    vm.neighborhood.lots[30] = {0, 3.0e9f, 1.0f, "far away"};
    temps({5, 30});
    EXPECT_EQ(call(34), Exit::True);
    EXPECT_EQ(temp(2), 32767);
    // Lot 99 does not exist. The call returns False and leaves the 4 in temp 2 alone.
    temps({5, 99, 4});
    EXPECT_EQ(call(34), Exit::False);
    EXPECT_EQ(temp(2), 4);

    temps({20, 0});
    EXPECT_EQ(call(35), Exit::True);
    EXPECT_EQ(temp(1), 2);
    temps({99, 0});
    EXPECT_EQ(call(35), Exit::False);

    temps({5});
    EXPECT_EQ(call(36), Exit::True);
    EXPECT_EQ(temp(1), 4);
    // No family lives there. That is a valid answer, so the exit is True and temp 1 is -1.
    temps({20});
    EXPECT_EQ(call(36), Exit::True);
    EXPECT_EQ(temp(1), -1);
}

TEST_F(GenericCall, FamilyMoney) {
    // Call 5: the lot's family gets family 4's funds as well; family 4 keeps its own.
    temps({4});
    EXPECT_EQ(call(5), Exit::True);
    EXPECT_EQ(vm.familyFunds(1), 128456);
    EXPECT_EQ(vm.familyFunds(4), 5000);
    temps({99});
    EXPECT_EQ(call(5), Exit::False);

    // Call 50: a share of neighbor 4's family's money, moved only with temp 0.
    temps({0, 4, 10});
    EXPECT_EQ(call(50), Exit::True);
    EXPECT_EQ(vm.familyFunds(4), 5000);
    EXPECT_EQ(temp(3), 0);
    EXPECT_EQ(temp(4), 500);
    vm.neighborhood.families.at(4).funds = 1234567;
    // Half of 1234567 is 617283 after rounding down. That is too large for one temp, so temp 3
    // holds the ten-thousands, 61, and temp 4 the remaining 7283.
    temps({1, 4, 50});
    EXPECT_EQ(call(50), Exit::True);
    EXPECT_EQ(temp(3), 61);
    EXPECT_EQ(temp(4), 7283);
    EXPECT_EQ(vm.familyFunds(4), 1234567 - 617283);
    EXPECT_EQ(vm.familyFunds(1), 128456 + 617283);
    temps({0, 99, 10});
    EXPECT_EQ(call(50), Exit::False);
    // Family id 0 means no family, so there is no money to take a share of and the call returns
    // False.
    vm.neighborhood.neighbors.at(3).personData[person::FamilyId] = 0;
    temps({0, 3, 10});
    EXPECT_EQ(call(50), Exit::False);
    temps({0, 4, 10, 0, 0, 1});
    EXPECT_EQ(errorOfCall(50), "Generic Tavis Call: 50 from the lot assets (temp 5) not implemented");

    // The sums saturate: the lot's family holds at most what the two globals hold.
    vm.neighborhood.families.at(4).funds = INT32_MAX;
    temps({4});
    call(5);
    EXPECT_EQ(vm.familyFunds(1), kMaxLotFunds);
}

TEST_F(GenericCall, MaskTestOfTheNeighborsOutfitKeys) {
    me.person->data[person::NeighborId] = 2;  // keys 0x00010000 and 0x00200001
    const std::pair<int16_t, int16_t> cases[] = {{0, 1}, {4, 1}, {1, 0}, {7, 0}, {12, 0}, {-1, 0}};
    for (const auto& [index, expected] : cases) {
        // Temp 1 starts at 9, so a 0 has really been written. Indexes such as 12 and -1 are
        // answered with 0, not with an error.
        temps({index, 9});
        EXPECT_EQ(call(32), Exit::True);
        EXPECT_EQ(temp(1), expected) << index;
    }
    me.person->data[person::NeighborId] = 99;
    temps({0, 9});
    call(32);
    EXPECT_EQ(temp(1), 0);
    // A caller that is not a person has no neighbor id, and the answer is 0 again.
    rig.on(rig.object());
    temps({0, 9});
    call(32);
    EXPECT_EQ(temp(1), 0);
}

TEST_F(GenericCall, MovingANeighborIntoAFamily) {
    // Caio (4), the only Souza, joins the lot's family: his family is emptied and goes.
    Object& caio = rig.person();
    // The person on the lot starts with the same data as neighbor 4's record. The move must then
    // update both, which is why the family id is checked in each.
    caio.person->data = vm.neighborhood.neighbors.at(4).personData;
    caio.person->data[person::NeighborId] = 4;
    // The stack object holds a neighbor id here, not an object id. Temp 0 names the family to
    // join, and 0 means the family of the current lot.
    rig.frame().stackObject = 4;
    temps({0});
    EXPECT_EQ(call(4), Exit::True);
    EXPECT_EQ(vm.neighborhood.neighbors.at(4).personData[person::FamilyId], 1);
    EXPECT_EQ(caio.person->data[person::FamilyId], 1);
    EXPECT_EQ(vm.neighborhood.neighbors.at(4).familyLot, 12);
    EXPECT_EQ(vm.neighborhood.families.at(1).members, std::vector<int16_t>({2, 3, 4}));
    // When its last member leaves, a family is erased; its id and its lot are recorded as emptied
    // and vacated.
    EXPECT_FALSE(vm.neighborhood.families.count(4));
    EXPECT_EQ(vm.neighborhood.emptiedFamilies, std::set<int16_t>({4}));
    EXPECT_EQ(vm.neighborhood.vacatedLots, std::set<int16_t>({5}));

    // Ana moves to family 6; the Limas keep Bruno and Caio.
    rig.frame().stackObject = 2;
    temps({6});
    call(4);
    EXPECT_EQ(vm.neighborhood.families.at(1).members, std::vector<int16_t>({3, 4}));
    EXPECT_EQ(vm.neighborhood.families.at(6).members, std::vector<int16_t>({2}));
    // The neighbor's lot follows the new family. Family 1 still has two members, so nothing is
    // added to the emptied families.
    EXPECT_EQ(vm.neighborhood.neighbors.at(2).familyLot, 0);
    EXPECT_EQ(vm.neighborhood.emptiedFamilies.size(), 1u);

    rig.frame().stackObject = 99;
    EXPECT_EQ(errorOfCall(4), VMError(55, "Generic Tavis Call 4: neighbor 99").what());
}

// The lot scene moves in a Tavi on the lot who joins the lot's family, and no other: not a
// neighbor off the lot, not one joining another family, not a member already.
TEST_F(GenericCall, ATaviOnTheLotJoiningTheLotsFamilyIsMovedIn) {
    std::vector<int16_t> movedIn;
    // Collects the ids passed to the service. They are object ids, so the expected entry is
    // caio.id and not neighbor 4.
    vm.services.moveInTavi = [&](VM&, int16_t id) { movedIn.push_back(id); };
    Object& caio = rig.person();
    caio.person->data = vm.neighborhood.neighbors.at(4).personData;
    caio.person->data[person::NeighborId] = 4;
    rig.frame().stackObject = 2;  // Ana, off the lot, into family 6
    temps({6});
    call(4);
    rig.frame().stackObject = 4;  // Caio, on the lot, into family 6
    call(4);
    EXPECT_TRUE(movedIn.empty());
    temps({0});  // Caio, into the lot's family
    call(4);
    // Names the lot's family by its own id. Caio already belongs to it, so the service must not be
    // called a second time.
    temps({1});  // and again: no change
    call(4);
    EXPECT_EQ(movedIn, std::vector<int16_t>({caio.id}));
    EXPECT_EQ(caio.person->data[person::FamilyId], 1);
}

TEST_F(GenericCall, LeavingAFamily) {
    rig.frame().stackObject = 3;
    EXPECT_EQ(call(6), Exit::True);
    EXPECT_EQ(vm.neighborhood.neighbors.at(3).personData[person::FamilyId], 0);
    EXPECT_EQ(vm.neighborhood.families.at(1).members, std::vector<int16_t>({2}));
    EXPECT_EQ(call(6), Exit::False);  // in no family now
    // An unknown neighbor gives False here, whereas call 4 raises an error for one.
    rig.frame().stackObject = 99;
    EXPECT_EQ(call(6), Exit::False);
}

TEST_F(GenericCall, DroppingTheInteractionsWithAnObject) {
    Object& other = rig.person();
    PersonRecord& queue = *other.person;
    const int16_t target = 40;
    auto entry = [](uint16_t targetId) {
        InteractionEntry e;
        e.targetId = targetId;
        return e;
    };
    // Entry 1, aimed at 41, is the running one. Of the entries aimed at 40, those after it are
    // removed, but the one before it is only marked cancelled: taking it out would shift the
    // running entry away from activeIndex.
    for (uint16_t t : {40, 41, 40, 40}) queue.queue.push_back(entry(t));
    queue.activeIndex = 1;
    queue.nested = {entry(40), entry(41)};
    rig.frame().stackObject = target;
    EXPECT_EQ(call(13), Exit::True);
    ASSERT_EQ(queue.queue.size(), 2u);
    EXPECT_EQ(queue.queue[0].cancelled, 1);  // before the running entry
    EXPECT_EQ(queue.queue[1].cancelled, 0);
    // Nested entries aimed at the target are removed outright.
    ASSERT_EQ(queue.nested.size(), 1u);
    EXPECT_EQ(queue.nested[0].targetId, 41);
}

}  // namespace
}  // namespace qvt::vm::testing
