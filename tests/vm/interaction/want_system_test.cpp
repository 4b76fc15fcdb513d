/*
 * Covers the want system from its creation to the slots it fills. An update advances the clock,
 * starts Tavis that are on the lot and lets a step machine take a queued person; further steps
 * gather and rank candidates, fill the slots and finally post events. Tests stop the machine after
 * a chosen step to look at the candidates, or let it settle and compare the slots. The last test
 * checks the conversion between aspiration scores and levels without a lot.
 */
#include "vm/interaction/want_system.h"

#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/want_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::WantAds;
using test::WantNodeDoc;

constexpr uint32_t kA = 0x100;
constexpr uint32_t kB = 0x101;
constexpr uint32_t kC = 0x102;
constexpr uint32_t kD = 0x103;
constexpr uint32_t kE = 0x104;
constexpr uint32_t kRefused = 0x105;
constexpr uint32_t kBroken = 0x106;
constexpr uint32_t kFear = 0x200;

// Empty slots become 0, so a comparison checks positions as well as contents. The parameter is
// generic because wants and fears have different numbers of slots.
std::vector<uint32_t> guids(const auto& slots) {
    std::vector<uint32_t> out;
    for (const WantRef& s : slots) out.push_back(s ? s->wantId : 0);
    return out;
}

TEST(WantSystem, BuiltOnlyWithALibraryAndFromTheLotsSavedWants) {
    WantLot bare;
    EXPECT_EQ(bare.open().wantSystem(), nullptr);

    // The message expected below is printed only once until this reset, so an earlier test in the
    // same process could have used it up.
    resetReportOnceForTesting();
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10)};
    VM& vm = w.open();
    ASSERT_NE(vm.wantSystem(), nullptr);
    wants::SwafRecord saved;
    saved.wants = {{8, 5, kA, 0, 0, 2, 0, 10, 3, want_flag::Locked}};
    saved.personalClock = 7200;
    saved.history = {{kA, {{8, 5, kA, 0, 0, 2, 40, 10, 3, 0}}}};
    test::TempDir dir;
    // The record's person is the low 16 bits of the instance, so 0x10005 belongs to person 5. The
    // second record starts with version 7 and is refused, and the BHAV resource is passed over.
    const auto path = test::writePackage(dir / "lot.package",
                                         {{{wants::kSwafType, 0, 0x10005, 0}, wants::writeSwaf(saved)},
                                          {{wants::kSwafType, 0, 6, 0}, {7, 0, 0, 0}},
                                          {{type::BHAV, 0, 9, 0}, {1}}});
    ::testing::internal::CaptureStderr();
    buildWantSystem(vm, path);
    // The leading colons are needed because this code itself sits in a namespace called testing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quolvet: SWAF (SWAF 6): SWAF: version 7\n");
    WantSystem& ws = *vm.wantSystem();
    EXPECT_EQ(ws.errors, (std::deque<std::string>{"SWAF 6: SWAF: version 7"}));
    // The refused record for person 6 leaves no entry behind, only the error.
    ASSERT_EQ(ws.persons.size(), 1u);
    const PersonWants& record = ws.persons.at(5);
    EXPECT_EQ(guids(record.wants), (std::vector<uint32_t>{kA, 0, 0, 0}));
    // The slots read from the lot also count as the saved ones.
    EXPECT_EQ(record.savedWants, record.wants);
    EXPECT_EQ(record.personalClock, 7200);
    EXPECT_EQ(record.history.at(kA).at(0)->time, 40u);
    EXPECT_FALSE(record.started);
    EXPECT_TRUE(record.readRecord);
    EXPECT_EQ(vm.personWants(5), &record);
    // A package that is not there holds no saved wants.
    buildWantSystem(vm, dir / "missing.package");
    EXPECT_TRUE(vm.wantSystem()->persons.empty());
}

TEST(WantSystem, ClockStartsPlacedTavisAndWrapsKeepingPersonalClocks) {
    WantLot w;
    w.data.definitions = {wantDefinition(kLifetimeWantGuid, 0)};
    VM& vm = w.open();
    w.tavi(5);
    w.tavi(6, -1, 2);  // not on the lot
    w.tavi(7);
    vm.neighborhood.neighbors.erase(7);  // not of the neighbourhood
    vm.wantsUpdate();
    WantSystem& ws = w.wants();
    // One update moves the clock on by 2.
    EXPECT_EQ(ws.clock, 2);
    ASSERT_EQ(ws.persons.size(), 1u);
    const PersonWants& five = ws.persons.at(5);
    EXPECT_TRUE(five.started);
    ASSERT_EQ(five.history.count(kLifetimeWantGuid), 1u);
    EXPECT_EQ(five.history.at(kLifetimeWantGuid).size(), 1u);
    EXPECT_EQ(ws.step, 1);  // the machine took Tavi 5 at once
    EXPECT_EQ(ws.current, 5);
    // A started Tavi is not started again; one whose history holds the want gets none more.
    vm.wantsUpdate();
    EXPECT_EQ(five.history.at(kLifetimeWantGuid).size(), 1u);

    // The next step of 2 reaches 0x40000000, where the clock wraps to 0. The time since the mark
    // has to be added first: 0x40000000 - 0x3FFFFFF0 = 16, so 100 becomes 116. The mark then
    // restarts at 0 with the clock.
    ws.clock = 0x3FFFFFFE;
    PersonWants& record = ws.persons.at(5);
    record.clockMark = 0x3FFFFFF0;
    record.personalClock = 100;
    vm.wantsUpdate();
    EXPECT_EQ(ws.clock, 0);
    EXPECT_EQ(record.clockMark, 0);
    EXPECT_EQ(record.personalClock, 116);
}

TEST(WantSystem, RecalculationLevelsAreTheStrongestAskedFor) {
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10)};
    VM& vm = w.open();
    WantSystem& ws = w.wants();
    queueRecalc(vm, 5, 1);
    // A lower number is stronger, so the 1 already queued outlasts this 3.
    queueRecalc(vm, 5, 3);
    EXPECT_EQ(ws.pending.at(5), 1);
    PersonWants& six = ws.personRecord(6);
    six.wants[2] = heldWant(6, kA, 10);
    queueRecalc(vm, 6, 3);
    // Level 3 leaves savedWants alone; asking for level 0 copies the current slots there.
    EXPECT_FALSE(six.savedWants[2]);
    queueRecalc(vm, 6, 0);
    EXPECT_EQ(ws.pending.at(6), 0);
    EXPECT_EQ(six.savedWants[2], six.wants[2]);
    // Person 0 stands for nobody and is ignored.
    queueRecalc(vm, 0, 0);
    EXPECT_FALSE(ws.pending.count(0));
}

// Four root wants ranked by their maximum scores, one fear, check trees that pass; two
// wants ranked above them whose check trees refuse or fail.
WantLot rankedLot() {
    // Without advertisements a want ranks at its maxscore, giving B 500, C 400, A 300 and D 200.
    // The refused and broken ones rank at 900, so they are tried before the slots can fill. kE has
    // a definition but no tree here; a later test adds one.
    WantLot w;
    w.wantTree("CT - Yes", true).wantTree("CT - No", false).wantTree("CT - Broken", std::nullopt);
    w.data.definitions = {wantDefinition(kA, 10, "checktree", "CT - Yes"), wantDefinition(kB, 20),
                          wantDefinition(kC, 30), wantDefinition(kD, 40), wantDefinition(kE, 50),
                          wantDefinition(kFear, -5, "checktree", "CT - Yes"),
                          wantDefinition(kRefused, 1, "checktree", "CT - No"),
                          wantDefinition(kBroken, 1, "checktree", "CT - Broken")};
    w.data.trees = {wantTreeDoc(1, wantNode(kA, {{"maxscore", "300"}})), wantTreeDoc(2, wantNode(kB, {{"maxscore", "500"}})),
                    wantTreeDoc(3, wantNode(kFear)), wantTreeDoc(4, wantNode(kC, {{"maxscore", "400"}})),
                    wantTreeDoc(5, wantNode(kD, {{"maxscore", "200"}})),
                    wantTreeDoc(8, wantNode(kRefused, {{"maxscore", "900"}})),
                    wantTreeDoc(9, wantNode(kBroken, {{"maxscore", "900"}}))};
    return w;
}

TEST(WantSystem, APassFillsTheSlotsByRankInFiveSteps) {
    WantLot w = rankedLot();
    VM& vm = w.open();
    w.tavi(5);
    vm.wantsUpdate();  // starts the Tavi and takes it (step 0)
    WantSystem& ws = w.wants();
    // The update has already done step 0, so three calls do steps 1 to 3. The slots are then
    // filled, but the events wait for the last step.
    for (int step = 1; step <= 3; ++step) {
        EXPECT_EQ(ws.step, step);
        stepWantRecalc(vm);
    }
    const PersonWants& record = ws.persons.at(5);
    EXPECT_EQ(guids(record.wants), (std::vector<uint32_t>{kB, kC, kA, kD}));
    EXPECT_EQ(guids(record.fears), (std::vector<uint32_t>{kFear, 0, 0}));
    EXPECT_EQ(record.wants[2]->flags, want_flag::Checked | want_flag::Passed);
    EXPECT_EQ(record.wants[2]->rank, 300.0f);
    EXPECT_TRUE(ws.events.empty());
    // A check tree that refuses leaves no error; only the one that fails does.
    ASSERT_EQ(ws.errors.size(), 1u);
    // A match at position 0 means the message starts with the tree's name.
    EXPECT_EQ(ws.errors[0].rfind("CT - Broken: ", 0), 0u) << ws.errors[0];
    stepWantRecalc(vm);
    EXPECT_EQ(ws.step, 0);
    EXPECT_EQ(ws.current, 0);
    // One event for each of the four wants, in slot order, and then one for the fear.
    ASSERT_EQ(ws.events.size(), 5u);
    EXPECT_EQ(ws.events[0].kind, want_event::Entered);
    EXPECT_EQ(ws.events[0].wantId, kB);
    EXPECT_EQ(ws.events[0].slot, 0);
    EXPECT_EQ(ws.events[4].wantId, kFear);
    EXPECT_EQ(ws.events[4].list, 1);
    EXPECT_EQ(ws.events[4].score, -5);
    EXPECT_EQ(ws.events[4].second, 3);
}

TEST(WantSystem, FullSlotsAndANewPassingWantStopTheRestOfThePass) {
    WantLot w = rankedLot();
    // A more specific form of A, ranked below a fifth passing want: without the stop it
    // would take A's slot.
    w.data.trees.push_back(wantTreeDoc(6, wantNode(kE, {{"maxscore", "150"}})));
    w.data.trees.push_back(wantTreeDoc(7, wantNode(kA, {{"maxscore", "100"}, {"integerfield", "3"}})));
    VM& vm = w.open();
    w.tavi(5);
    vm.wantsUpdate();
    // E, at 150, is tried before the specific A at 100. It passes with all four slots taken, which
    // ends the search, so A keeps its value of 0.
    w.settle();
    const PersonWants& record = w.wants().persons.at(5);
    EXPECT_EQ(guids(record.wants), (std::vector<uint32_t>{kB, kC, kA, kD}));
    EXPECT_EQ(record.wants[2]->value, 0);
    // Without the fifth want there is room to refine A.
    WantLot v = rankedLot();
    // Index 4 is D's tree in the list rankedLot builds. Replacing it leaves only three different
    // wants, so one slot is still free when the specific A is tried. It takes over A's slot
    // instead of filling another.
    v.data.trees[4] = wantTreeDoc(5, wantNode(kA, {{"maxscore", "100"}, {"integerfield", "3"}}));
    VM& other = v.open();
    v.tavi(5);
    other.wantsUpdate();
    v.settle();
    const PersonWants& refined = v.wants().persons.at(5);
    EXPECT_EQ(guids(refined.wants), (std::vector<uint32_t>{kB, kC, kA, 0}));
    EXPECT_EQ(refined.wants[2]->value, 3);
}

TEST(WantSystem, ForcedRecalculationsKeepLockedWantsAndSlotsOfReturningOnes) {
    WantLot w = rankedLot();
    VM& vm = w.open();
    w.tavi(5);
    WantSystem& ws = w.wants();
    PersonWants& record = ws.personRecord(5);
    // A started Tavi is not started again by an update, so the slots set below are what the pass
    // finds.
    record.started = true;
    // Slots the last pass left, in another order than the ranks give.
    const WantRef d = heldWant(5, kD, 40);
    const WantRef a = heldWant(5, kA, 10);
    const WantRef failing = heldWant(5, kFear, -5);
    failing->flags = want_flag::Locked;
    record.wants = {d, nullptr, a, nullptr};
    record.fears = {nullptr, failing, nullptr};
    // Level 0 keeps the current slots in savedWants, which is how returning wants find their old
    // places.
    queueRecalc(vm, 5, 0);
    w.settle();
    // A and D come back to their slots (the same instances), D moving B, which ranked first,
    // to the slot left free.
    EXPECT_EQ(record.wants[0], d);
    // Compared as references: the same instance must return, not a new one of the same want. B
    // first takes slot 0 and C slot 1; A goes back to slot 2, and D then reclaims slot 0 and
    // pushes B to slot 3.
    EXPECT_EQ(record.wants[2], a);
    EXPECT_EQ(guids(record.wants), (std::vector<uint32_t>{kD, kC, kA, kB}));
    // The locked fear stays where it was; its candidate finds it held and is dropped.
    EXPECT_EQ(guids(record.fears), (std::vector<uint32_t>{0, kFear, 0}));
    EXPECT_EQ(record.fears[1], failing);
    std::vector<std::pair<uint8_t, uint32_t>> events;
    for (const WantEvent& e : ws.events) events.emplace_back(e.kind, e.wantId);
    // Only wants that were not in a slot before are announced, in slot order: C from slot 1, then
    // B from slot 3. The returning ones and the locked fear are silent.
    EXPECT_EQ(events, (std::vector<std::pair<uint8_t, uint32_t>>{{want_event::Entered, kC}, {want_event::Entered, kB}}));
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

struct ScoreCase {
    const char* what;
    WantNodeDoc node;
    // Pairs of a word index, counted from 0, and the value to put there.
    std::vector<std::pair<int, int16_t>> personData;
    float rank;
};

// With these limits a rank is 10 + 40 times the weighted share of the factors, so half gives 30.
// Properties in "more" are added after them.
WantNodeDoc scored(std::vector<WantAds> ads, test::WantProperties more = {}) {
    test::WantProperties p{{"minscore", "10"}, {"maxscore", "50"}};
    p.insert(p.end(), more.begin(), more.end());
    WantNodeDoc node = wantNode(kA, p);
    node.ads = std::move(ads);
    return node;
}

// With superZero set, a factor of 0 makes the whole rank 0 instead of the minimum. The index
// counts from 1, so 11 reads word 10.
WantAds ads(const char* kind, int weight, bool superZero, std::vector<std::string> flags = {},
            std::optional<std::pair<int, int>> range = std::nullopt, std::optional<int> index = std::nullopt) {
    return WantAds{kind, weight, superZero, std::move(flags), range, index};
}

TEST(WantSystem, CandidatesAreScoredByTheirWeightedFactors) {
    // A factor times its weight is cut to a whole number, and the sum is divided by the total
    // weight. Half with weight 3 gives 1.5, cut to 1, so the share is 1/3. The last case adds 1
    // for the age and 0.5, cut to 0, for the person data: 1 of 2, so 30. A reversed range counts
    // down, so 25 between 100 and 0 is 0.75. Mood does not change the rank even with superZero
    // set.
    const ScoreCase cases[] = {
        {"no advertisements", wantNode(kA), {}, 100},
        {"age met", scored({ads("age", 1, false, {"Adult"})}), {{58, 25}}, 50},
        {"age not met", scored({ads("age", 1, false, {"Adult"})}), {{58, 10}}, 10},
        {"age required", scored({ads("age", 1, true, {"Adult"})}), {{58, 10}}, 0},
        {"aspiration met", scored({ads("aspiration", 1, false, {"Wealth"})}), {{46, 4}}, 50},
        {"person data, half", scored({ads("personData", 2, false, {}, std::pair{0, 100}, 11)}), {{10, 50}}, 30},
        // Each weighted term is truncated before it is added.
        {"person data, truncated", scored({ads("personData", 3, false, {}, std::pair{0, 100}, 11)}), {{10, 50}},
         10 + 40.0f / 3},
        {"person data, reversed range", scored({ads("personData", 4, false, {}, std::pair{100, 0}, 11)}), {{10, 25}},
         40},
        {"person data past the record", scored({ads("personData", 1, true, {}, std::pair{0, 1}, 200)}), {}, 0},
        {"personality traits", scored({ads("personality", 4, false, {"Shy", "Nice"})}), {{6, 250}, {2, 1000}}, 40},
        {"mood weighs nothing", scored({ads("mood", 5, true)}), {}, 10},
        {"two factors", scored({ads("age", 1, false, {"Adult"}), ads("personData", 1, false, {}, std::pair{0, 10}, 1)}),
         {{58, 25}, {0, 5}}, 10 + 40 * 0.5f},
    };
    for (const ScoreCase& c : cases) {
        WantLot w;
        w.data.definitions = {wantDefinition(kA, 10)};
        w.data.trees = {wantTreeDoc(1, c.node)};
        VM& vm = w.open();
        Object& tavi = w.tavi(5);
        for (const auto& [word, value] : c.personData) tavi.person->data[static_cast<size_t>(word)] = value;
        vm.wantsUpdate();
        // The update did step 0; these two bring the candidates to the point where they are
        // ranked.
        stepWantRecalc(vm);
        stepWantRecalc(vm);
        const WantSystem& ws = w.wants();
        // A rank of 0 still leaves the candidate in the list. ASSERT stops here if the list is
        // empty, since the next line reads its first entry.
        ASSERT_EQ(ws.candidates.size(), 1u) << c.what;
        EXPECT_NEAR(ws.candidates[0]->rank, c.rank, 1e-4) << c.what;
    }
}

TEST(WantSystem, RelationshipsScoreWantsAboutATavi) {
    WantLot w;
    w.data.definitions = {wantDefinition(kA, 10, "objecttype", "tavi")};
    w.data.trees = {wantTreeDoc(1, scored({ads("relationship", 5, false, {}, std::pair{0, 100})}, {{"objectfield", "9"}}))};
    VM& vm = w.open();
    w.tavi(5);
    // The third number, 60, is the one scored: 0.6 of the range times weight 5 is 3, so the share
    // is 3/5 and the rank 34. Tavi 9 needs no object on the lot.
    vm.relationships[{{1, 5}, {1, 9}}] = {0, 0, 60};
    vm.wantsUpdate();
    stepWantRecalc(vm);
    stepWantRecalc(vm);
    ASSERT_EQ(w.wants().candidates.size(), 1u);
    EXPECT_EQ(w.wants().candidates[0]->subject, 9u);
    EXPECT_NEAR(w.wants().candidates[0]->rank, 10 + 40 * 0.6f, 1e-4);
}

TEST(WantSystem, ChildrenAreOfferedAfterTheirParentWithinItsLifetime) {
    struct Case {
        test::WantProperties child;
        int32_t clock;  // personal clock; the parent was fulfilled at 1000
        std::optional<float> rank;
    };
    // A child's rank falls steadily from 100 as its time runs out. Half an hour into a one-hour
    // lifetime leaves 50, and a full hour leaves none. With an advertising frequency the time
    // repeats: 4500 seconds are 900 into the second hour, which leaves 75. With regeneration, 5400
    // are 1800 into it, which leaves 50.
    const Case cases[] = {
        {{{"lifetime", "1"}}, 1000 + 1800, 50},
        {{{"lifetime", "1"}}, 1000 + 3600, std::nullopt},  // its lifetime is over
        {{{"adfrequency", "1"}}, 1000 + 3600 + 900, 75},
        {{{"lifetime", "1"}, {"regeneration", "true"}}, 1000 + 5400, 50},  // the lifetime became the frequency
        {{{"lifetime", "1"}, {"visible", "false"}}, 1000 + 1800, std::nullopt},
        {{}, 999, std::nullopt},  // the parent lies ahead of the clock
    };
    for (const Case& c : cases) {
        WantLot w;
        w.data.definitions = {wantDefinition(kA, 10), wantDefinition(kB, 20, "objecttype", "tavi")};
        w.data.trees = {wantTreeDoc(1, wantNode(kA, {}, {wantNode(kB, c.child)}))};
        VM& vm = w.open();
        w.tavi(5);
        WantSystem& ws = w.wants();
        PersonWants& record = ws.personRecord(5);
        record.started = true;
        auto done = heldWant(5, kA, 10);
        done->subjectType = wants::subject_kind::Tavi;
        done->subject = 9;
        done->time = 1000;
        ws.addToHistory(record, done);
        auto excluded = heldWant(5, kA, 10);
        // An excluded entry must not act as a parent. At clock 999 it is the only entry in the
        // past, and still no child is offered.
        excluded->time = 900;
        excluded->flags = want_flag::Excluded;
        ws.addToHistory(record, excluded);
        record.personalClock = c.clock;
        queueRecalc(vm, 5, 3);
        // Steps 0 to 2. Step 0 is included because no update ran before.
        for (int i = 0; i < 3; ++i) stepWantRecalc(vm);
        if (!c.rank) {
            // This also shows that the fulfilled parent itself is not offered again.
            EXPECT_TRUE(ws.candidates.empty()) << c.clock;
            continue;
        }
        ASSERT_EQ(ws.candidates.size(), 1u) << c.clock;
        const WantInstance& child = *ws.candidates[0];
        EXPECT_EQ(child.wantId, kB);
        EXPECT_EQ(child.subject, 9u);  // inherited from the fulfilled parent
        EXPECT_EQ(child.parent->time, 1000u);
        EXPECT_NEAR(child.rank, *c.rank, 1e-4) << c.clock;
    }
}

TEST(WantSystem, AspirationLevelsInterpolateTheStagesThresholds) {
    wants::Library library;
    // The seven thresholds stand for the levels -100, -50, 0, 25, 50, 75 and 100, and scores
    // between two of them are interpolated.
    library.tuning.levelScores[wants::life_stage::Adult] = {-1000, -500, 0, 1000, 2000, 4000, 16000};
    // Levels the document left out read 0: empty and reversed segments.
    library.tuning.levelScores[wants::life_stage::Teen] = {0, 0, 0, 0, 0, 5, 0};
    struct Case {
        int32_t stage;
        int32_t score;
        int level;
    };
    // An adult score of 500 is half way from 0 to 25, so 12.5 is rounded to 13. For stage 3, a
    // score of 0 meets five equal thresholds and takes the highest, 50; 4 then gives 50 + 25 * 4/5
    // = 70. The reversed last segment is never entered, so 99 stays at 75. Stage 4 has no
    // thresholds and gives 0.
    const Case levels[] = {
        {0, -2000, -100}, {0, -1000, -100}, {0, -750, -75}, {0, 0, 0},    {0, 500, 13}, {0, 3000, 63},
        {0, 16000, 100},  {0, 999999, 100}, {3, -5, -100},  {3, 0, 50},   {3, 4, 70},   {3, 5, 75},
        {3, 99, 75},      {4, 500, 0},
    };
    for (const Case& c : levels) EXPECT_EQ(aspirationLevel(library, c.stage, c.score), c.level) << c.stage << "/" << c.score;
    // Here the fields swap roles: "score" holds the level passed in and "level" the score
    // expected. Adult level 60 gives 2000 + 2000 * 10/25 = 2800, and levels past 100 count as 100.
    // Level 80 of stage 3 lies in the reversed segment and gives 0, not the 4 that interpolation
    // would.
    const Case scores[] = {
        {0, -100, -1000}, {0, -75, -750}, {0, 0, 0}, {0, 60, 2800}, {0, 100, 16000}, {0, 500, 16000},
        {3, 80, 0},       {3, -100, 0},   {4, 50, 0},
    };
    for (const Case& c : scores) {
        EXPECT_EQ(aspirationScoreOfLevel(library, c.stage, c.score), c.level) << c.stage << "/" << c.score;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
