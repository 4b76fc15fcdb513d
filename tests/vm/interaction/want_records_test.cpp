/*
 * Checks what happens to want records outside the normal tick: which are worth saving, how all
 * pending passes are finished at once, how two want systems are compared, and how a want's text is
 * filled in. Records are set up by hand through personRecord or read from a small package, then
 * examined through the free functions that take the VM.
 */
#include "vm/interaction/want_system.h"

#include "tests/vm/want_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint32_t kA = 0x100;

TEST(WantRecords, OnlyChangedOrNonEmptyRecordsAreSaved) {
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10)};
    VM& vm = w.open();
    WantSystem& ws = w.wants();
    // With no record yet there is nothing to save and the result is a default one. A record that
    // exists but is still empty counts as unchanged too.
    EXPECT_FALSE(hasWantChanges(vm, 5));
    EXPECT_EQ(saveRecordFor(vm, 5), wants::SwafRecord{});
    PersonWants& record = ws.personRecord(5);
    EXPECT_FALSE(hasWantChanges(vm, 5));
    record.wants[2] = heldWant(5, kA, 10);
    EXPECT_TRUE(hasWantChanges(vm, 5));
    const wants::SwafRecord saved = saveRecordFor(vm, 5);
    EXPECT_EQ(saved.version, 1u);
    EXPECT_EQ(saved.wantSlotCount, 4u);
    EXPECT_EQ(saved.fearSlotCount, 3u);
    // Only filled slots are written, so the want in slot 2 becomes the single entry, while the
    // slot counts above still give the full 4 and 3.
    ASSERT_EQ(saved.wants.size(), 1u);
    EXPECT_EQ(saved.wants[0].score, 10);

    // A record read from the lot is saved only once it differs, keeping what it carried.
    wants::SwafRecord read;
    read.version = 4;
    read.optionalInstance = wants::SwafInstance{};
    read.storedWord = 77;
    // A count that differs from the system's own 4. Saving writes 4, whereas the version, the
    // stored word and the optional instance come back as read.
    read.wantSlotCount = 9;
    read.wants = {{8, 6, kA, 0, 0, 0, 0, 10, 0, 0}};
    read.personalClock = 500;
    read.history = {{kA, {{8, 6, kA, 0, 0, 0, 30, 10, 0, 0}}}};
    test::TempDir dir;
    // This builds the want system anew, so the code below asks the VM for it again instead of
    // using the references taken above.
    buildWantSystem(vm, test::writePackage(dir / "lot.package", {{{wants::kSwafType, 0, 6, 0}, wants::writeSwaf(read)}}));
    EXPECT_FALSE(hasWantChanges(vm, 6));
    wants::SwafRecord again = saveRecordFor(vm, 6);
    EXPECT_EQ(again.version, 4u);
    EXPECT_EQ(again.storedWord, 77u);
    EXPECT_TRUE(again.optionalInstance);
    EXPECT_EQ(again.wantSlotCount, 4u);
    EXPECT_EQ(again.history, read.history);
    // A started Tavi's clock runs on.
    PersonWants& six = vm.wantSystem()->personRecord(6);
    six.started = true;
    // For a started Tavi the time since its mark is added when saving: 500 + 10 = 510. That alone
    // makes the record differ from the one read.
    vm.wantSystem()->clock = six.clockMark + 10;
    EXPECT_TRUE(hasWantChanges(vm, 6));
    EXPECT_EQ(saveRecordFor(vm, 6).personalClock, 510u);
}

TEST(WantRecords, FinishingRunsEveryPendingRecalculation) {
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10)};
    w.data.trees = {wantTreeDoc(1, wantNode(kA))};
    VM& vm = w.open();
    // Neither person has an object on the lot; a queued recalculation is enough to give each a
    // record and a pass.
    queueRecalc(vm, 5, 3);
    queueRecalc(vm, 6, 3);
    finishWantRecalcs(vm);
    WantSystem& ws = w.wants();
    EXPECT_TRUE(ws.pending.empty());
    EXPECT_EQ(ws.step, 0);
    EXPECT_EQ(ws.persons.at(5).wants[0]->wantId, kA);
    EXPECT_EQ(ws.persons.at(6).wants[0]->wantId, kA);
}

TEST(WantRecords, ComparisonNamesWhatDiffers) {
    WantLot a;
    a.data.definitions = {wantDefinition(kA, 10)};
    a.open();
    WantLot b;
    b.data.definitions = {wantDefinition(kA, 10)};
    b.open();
    WantLot none;
    none.open();
    // A lot opened without definitions has no want system. That is a difference only if the other
    // lot has one.
    EXPECT_EQ(compareWantSystems(a.vm(), none.vm(), 10), (std::vector<std::string>{"want system in only one of them"}));
    EXPECT_TRUE(compareWantSystems(none.vm(), none.vm(), 10).empty());
    EXPECT_TRUE(compareWantSystems(a.vm(), b.vm(), 10).empty());
    a.wants().personRecord(5).wants[0] = heldWant(5, kA, 10);
    b.wants().personRecord(5).wants[0] = heldWant(5, kA, 11);
    a.wants().personRecord(5).personalClock = 3;
    // Records 7 and 8 each exist on one side only. Such a person is compared as if the other side
    // were empty, so only the parts that hold something are named.
    b.wants().personRecord(7).fears[0] = heldWant(7, kA, -1);
    a.wants().addToHistory(a.wants().personRecord(8), heldWant(8, kA, 1));
    EXPECT_EQ(compareWantSystems(a.vm(), b.vm(), 10),
              (std::vector<std::string>{"Tavi 5 wants", "Tavi 5 personal want clock 3 vs 0", "Tavi 7 fears",
                                        "Tavi 8 achievement history"}));
    // The last argument limits the differences listed; the remainder is counted in one extra line,
    // here 4 - 1 = 3.
    EXPECT_EQ(compareWantSystems(a.vm(), b.vm(), 1), (std::vector<std::string>{"Tavi 5 wants", "... and 3 more"}));
}

TEST(WantTexts, TokensTakeTheInstancesValues) {
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10, "integermultiplier", "100")};
    test::WantTuningDoc tuning;
    tuning.skills = {{3, "Cooking"}};
    tuning.careers = {{kTaviGuid, "Science"}};
    tuning.categories = {{4, "Seating", 0, 0}};
    w.data.tuning = tuning;
    VM& vm = w.open();
    vm.neighborhood.neighbors[6].firstName = "Ana";
    WantInstance i;
    i.wantId = kA;
    i.value = 5;
    struct Case {
        uint8_t type;
        uint32_t subject;
        const char* text;
        const char* expanded;
    };
    // The multiplier of 100 turns the value 5 into 500 for $Money and $Value, but $Level keeps the
    // plain 5. $ObjectTypePlural and $ObjectType both begin with $Object, so the longest name has
    // to win. A dollar sign that starts no token stays as it is. The first expected string is
    // split because a hex escape would otherwise swallow the digits of 500.
    const Case cases[] = {
        {0, 0, "Earn $Money, level $Level, $Value", "Earn \xC2\xA7" "500, level 5, 500"},
        {1, 6, "Talk to $Neighbor", "Talk to Ana"},
        {1, 7, "Talk to $Neighbor", "Talk to ?"},
        {3, 4, "Buy $ObjectTypePlural, $ObjectType, $Object", "Buy Seating, Seating, Seating"},
        {3, 5, "Buy $Object", "Buy category 5"},
        {4, 3, "Learn $Skill", "Learn Cooking"},
        {4, 9, "Learn $Skill", "Learn skill 9"},
        {5, kTaviGuid, "Join $CareerTrack", "Join Science"},
        {2, 0x1234, "Use $Object", "Use ?"},
        {0, 0, "$$Value$", "$500$"},
    };
    for (const Case& c : cases) {
        // Only the subject changes from case to case; the want and its value of 5 stay.
        i.subjectType = c.type;
        i.subject = c.subject;
        EXPECT_EQ(expandWantText(vm, i, c.text), c.expanded) << c.text;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
