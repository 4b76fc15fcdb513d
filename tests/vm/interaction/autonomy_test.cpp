/*
 * Tests how a person picks an interaction for itself (primitive 3) and then runs it (primitive
 * 30), along with the distance, value and age helpers behind the choice. Most tests build an
 * AutonomyLot, add object types with advertisements, open the lot, place objects and call find(),
 * in that order. The search leaves its result in the person's data words and record, and hands an
 * AutonomyDecision with the considered and ranked candidates to a hook, so a test can check both
 * the winner and the reasons. Primitive 30 takes the choice from the person, not from the thread
 * that searched.
 */
#include "vm/interaction/autonomy.h"

#include "platform/environment.h"
#include "tests/vm/interaction_fixture.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/tree_side_effects.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kPersonType = 0x90;
constexpr uint16_t kFridgeType = 0xA0;
constexpr uint16_t kSofaType = 0xA1;
constexpr uint16_t kEat = 0x1100;      // the action tree: returns true
constexpr uint16_t kOffers = 0x1101;   // base of motive 5 := 300, offer string 1; := 50, offer string 2
constexpr uint16_t kRefuses = 0x1102;  // no side effects, returns false
constexpr uint16_t kFails = 0x1103;    // an action tree that returns false

// Advertisements of age group 0 (adults): motive m -> (z, w, k).
std::vector<std::vector<TtabMotive>> adultAds(std::initializer_list<std::pair<int, TtabMotive>> ads) {
    // Sixteen slots, one per motive; those not named keep their value-initialised entry and add
    // nothing to the sum.
    std::vector<TtabMotive> list(16);
    for (const auto& [m, ad] : ads) list[static_cast<size_t>(m)] = ad;
    // The outer list is indexed by age group and holds group 0 only, so a chooser of another group
    // finds no advertisement here.
    return {list};
}

// Byte 4 of the operand picks the string, counted from 1: offer(1) is "Eat/Cake" in the table the
// constructor adds, offer(2) is "Eat/Pie".
test::OperandBytes offer(uint8_t number) {
    test::OperandBytes b{};
    b[4] = number;
    return b;
}

// A lot with one person and a log of decisions. Resources go into lot before open(); objects are
// placed after it, because place() needs the running VM and find() needs the person.
struct AutonomyLot {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    LotVm l;
    Object* person = nullptr;
    std::vector<AutonomyDecision> decisions;

    AutonomyLot() {
        // The last argument is 2 for the types whose objects get a person record; open() writes to
        // that record straight away.
        lot.objectType(kLotGroup, kPersonType, 0x5001, kMainTree, 0, 2);
        lot.tree(kLotGroup, kEat, BhavAssembler("Eat").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kFails, BhavAssembler("Fails").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
        lot.tree(kLotGroup, kRefuses, BhavAssembler("Refuses").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
        // Each offer takes the motive base as it stands at that moment, so the tree sets the base
        // before each instruction 50: "Eat/Cake" goes out at 300 and "Eat/Pie" at 50.
        lot.tree(kLotGroup, kOffers,
                 BhavAssembler("Offers")
                     .expression({29, 5}, op::Assign, Operand::literal(300))
                     .instruction(50, offer(1))
                     .expression({29, 5}, op::Assign, Operand::literal(50))
                     .instruction(50, offer(2))
                     .instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.strings(kLotGroup, 302, test::StringTableBuilder().add("Eat/Cake", 35).add("Eat/Pie", 35));
        // An adult's motive curves, all linear: a score is 0.0001 x the advertised sum.
        test::StringTableBuilder curves;
        // One curve for each of the sixteen motives, so that no motive is weighted differently
        // from another and scores can be worked out by hand.
        for (int m = 0; m < 16; ++m) curves.add("(-10;-10)(10;10)", 1);
        lot.strings(kGlobalGroup, 651, curves);
    }
    // The third argument is derived from the instance, so two types on one lot do not share it:
    // 0xA0 gives 0x60A0 and 0xA1 gives 0x60A1.
    void type(uint16_t instance, const std::vector<Tta>& entries) { interactionType(lot, instance, 0x6000 + instance, entries); }
    VM& open(uint16_t personType = kPersonType) {
        l = lot.open();
        // The person is created before anything else, so the first placed object gets id 2, which
        // the expected error messages and trace text contain.
        person = &l.vm->createObject(kLotGroup, personType);
        person->person->data[58] = 25;  // an adult
        // Distances in the tests are measured from (1, 1): an object at (4, 1) is 3 away, one at
        // (1, 5) is 4 away.
        person->x = person->y = 1;
        // The hook keeps a pointer to this fixture, so the fixture must stay where it is while the
        // VM can still search.
        l.vm->interactions.decisionHook = [this](const AutonomyDecision& d) { decisions.push_back(d); };
        return *l.vm;
    }
    Object& place(uint16_t type, float x, float y, int32_t level = 0) {
        Object& o = l.vm->createObject(kLotGroup, type);
        o.x = x;
        o.y = y;
        o.level = level;
        return o;
    }
    // Find Best Interaction with the mask and options; the thread it ran on.
    Exit find(uint16_t mask = 0, uint8_t options = 0, Thread* out = nullptr) {
        // Each search gets a new thread. Its main tree only supplies a frame to work on; the
        // primitive is called directly and no tick runs.
        Thread thread = l.vm->makeThread(person->id, kMainTree, {}, 0, 0);
        Behavior::Instruction in;
        in.opcode = 3;
        // The mask is split low byte first: 1 << 3 becomes 8 in byte 0 and 0 in byte 1. A mask of
        // 0 selects the default motive mask.
        in.operand[0] = static_cast<uint8_t>(mask);
        in.operand[1] = static_cast<uint8_t>(mask >> 8);
        in.operand[3] = options;
        Context c{*l.vm, thread, thread.frames.back(), in};
        const Exit exit = (*l.vm->primitives.find(3))(c);
        // The context refers to this thread, so it is moved out only after the primitive has
        // returned.
        if (out) *out = std::move(thread);
        return exit;
    }
};

// Builds an entry whose action is kEat. Code 1 means no attenuation, code 2 means 0.1 per tile,
// and code 0 uses the attenuation given here. A check of 0 means no check tree.
Tta advertising(uint16_t number, const char* text, std::vector<std::vector<TtabMotive>> ads, uint32_t code = 1,
                float attenuation = 0, uint16_t check = 0) {
    Tta t{number, text, kEat, check};
    t.ads = std::move(ads);
    t.attenuationCode = code;
    t.attenuation = attenuation;
    return t;
}

// Levels count ten tiles each, exactly for any two levels: a save may hold any int.
TEST(AutonomyDistance, LevelsApartCountTenTilesForAnyTwo) {
    struct Case {
        int32_t a, b;
        float expected;
    };
    // The objects stand at (3, 0) and (0, 4), so the flat part is 5 and two levels add 20, giving
    // 25. The last three rows have level differences beyond INT32_MAX, up to 4294967295, so a
    // 32-bit signed subtraction would overflow.
    const Case cases[] = {
        {1, 1, 5.0f},
        {1, 3, 25.0f},
        {1, -2147483647, 5.0f + 10.0f * 2147483648.0f},
        {INT32_MAX, INT32_MIN, 5.0f + 10.0f * 4294967295.0f},
        {INT32_MIN, INT32_MAX, 5.0f + 10.0f * 4294967295.0f},
    };
    for (const Case& c : cases) {
        Object a, b;
        a.x = 3;
        b.y = 4;
        a.level = c.a;
        b.level = c.b;
        EXPECT_FLOAT_EQ(autonomyDistance(a, b), c.expected) << c.a << " " << c.b;
    }
}

TEST(FindBestInteraction, ScoresAdvertisementsByMotiveDistanceAndAttenuation) {
    AutonomyLot a;
    // Both advertise hunger (motive 5): 100 at distance 3, attenuated by 0.1; 50 at distance 4
    // without attenuation.
    a.type(kFridgeType, {advertising(7, "Eat", adultAds({{5, {100, 0, 0}}}), 2)});
    // Nap adds up two motives, 50 + 30 = 80. "Nothing" advertises only zeros and is there to be
    // left out.
    a.type(kSofaType, {advertising(3, "Nap", adultAds({{5, {50, 0, 0}}, {3, {30, 0, 0}}}), 1),
                       advertising(4, "Nothing", adultAds({{5, {0, 0, 0}}}))});
    VM& vm = a.open();
    Object& fridge = a.place(kFridgeType, 4, 1);
    Object& sofa = a.place(kSofaType, 1, 5);
    Thread thread;
    EXPECT_EQ(a.find(0, 0, &thread), Exit::True);
    EXPECT_EQ(a.person->person->data[53], sofa.id);
    // Data word 20 takes the entry's own number, here 3 for Nap, not its position in the list.
    EXPECT_EQ(a.person->data[20], 3);
    EXPECT_EQ(thread.frames.back().stackObject, sofa.id);
    // The found text is filled from an offered action string; without a check tree nothing is
    // offered and it stays empty.
    EXPECT_EQ(a.person->person->foundActionText, "");
    ASSERT_EQ(a.decisions.size(), 1u);
    const AutonomyDecision& d = a.decisions[0];
    EXPECT_EQ(d.success, 1);
    EXPECT_EQ(d.chooser, a.person->id);
    EXPECT_EQ(d.mask, kDefaultMotiveMask);
    // Eat and Nap. An entry with neither base nor weight does not even count as considered.
    ASSERT_EQ(d.considered.size(), 2u);
    ASSERT_EQ(d.ranked.size(), 2u);
    EXPECT_EQ(d.ranked[0].objectId, sofa.id);
    EXPECT_NEAR(d.ranked[0].score, 0.008f, 1e-6);  // 80 x 0.0001, attenuation 0
    EXPECT_NEAR(d.ranked[0].distance, 4, 1e-6);
    EXPECT_EQ(d.ranked[1].objectId, fridge.id);
    // The larger advertisement loses by distance: 100 x 0.0001 = 0.01, divided by 1 + 0.1 x 3, is
    // about 0.0077, below Nap's 0.008.
    EXPECT_NEAR(d.ranked[1].score, 0.01f / 1.3f, 1e-6);
    EXPECT_EQ(d.ranked[1].text, "Eat");
    EXPECT_EQ(vm.objectById(fridge.id), &fridge);
}

TEST(FindBestInteraction, AdvertisedValuesFollowTheirPersonalitySelectors) {
    AutonomyLot a;
    a.type(kFridgeType, {});
    a.open();
    // Word 3 serves selectors 3 and 4, word 9 serves selector 13. The two differ so that reading
    // the wrong word shows in the value.
    a.person->person->data[3] = 700;
    a.person->person->data[9] = 250;
    struct Case {
        TtabMotive ad;
        float value;
    };
    // Selector 0 adds base and weight as they are. Otherwise the weight is scaled by a personality
    // word in thousandths: selector 3 gives 10 + 0.7 x 200 = 150, and selector 4 uses 1000 - 700
    // and gives 70. Selector 23 yields 0, dropping even the base of 10.
    const Case cases[] = {
        {{10, 20, 0}, 30},
        {{0x7FFF, 1, 0}, -32768},  // a 16-bit sum
        {{10, 200, 3}, 10 + 0.001f * 700 * 200},
        {{10, 200, 4}, 10 + 0.001f * 300 * 200},  // even selectors below 13 invert the word
        {{10, 200, 13}, 10 + 0.001f * 250 * 200},
        {{10, 200, 14}, 10},
        {{10, 200, 23}, 0},
    };
    for (const Case& c : cases) {
        Ads ads;
        ads.base[5] = static_cast<int16_t>(c.ad.z);
        ads.weight[5] = static_cast<int16_t>(c.ad.w);
        ads.selector[5] = static_cast<int16_t>(c.ad.k);
        EXPECT_NEAR(advertisedValue(*a.person, ads, 5), c.value, 1e-3) << c.ad.k;
    }
    struct Age {
        int16_t lifeStage;
        int group;
    };
    // The group numbers do not follow age: 10 is group 1 but 2 is group 2. A negative life stage
    // falls into the adult group.
    for (const Age g : {Age{25, 0}, Age{60, 4}, Age{17, 3}, Age{10, 1}, Age{2, 2}, Age{1, 5}, Age{-3, 0}}) {
        EXPECT_EQ(ageGroupOf(g.lifeStage), g.group) << g.lifeStage;
    }
}

TEST(FindBestInteraction, WhatIsNotConsidered) {
    struct Case {
        const char* what;
        std::function<void(AutonomyLot&, Object& target)> setUp;
        uint16_t mask;
        uint8_t options;
        bool found;
    };
    // Each row changes one thing about a search that otherwise succeeds. Option 0x04 admits
    // objects off the lot, 0x02 demands the same room, 0x10 admits only the object whose id is in
    // person word 80, and 0x08 ends without a choice. The child fails because only group 0 has
    // advertisements. With motive 3 alone, its 10 is enough to be found.
    const Case cases[] = {
        {"plain", [](AutonomyLot&, Object&) {}, 0, 0, true},
        {"a mask of motive 3 alone", [](AutonomyLot&, Object&) {}, 1 << 3, 0, true},
        {"in use", [](AutonomyLot&, Object& t) { t.data[data::InUseCount] = 1; }, 0, 0, false},
        {"off the lot", [](AutonomyLot&, Object& t) { t.x = -1; }, 0, 0, false},
        {"off the lot, asked for", [](AutonomyLot&, Object& t) { t.x = -1; }, 0, 0x04, true},
        {"other room", [](AutonomyLot&, Object& t) { t.data[data::RoomNumber] = 4; }, 0, 0x02, false},
        {"not the active target", [](AutonomyLot&, Object&) {}, 0, 0x10, false},
        {"the active target", [](AutonomyLot& a, Object& t) { a.person->person->data[80] = t.id; }, 0, 0x10, true},
        {"below the threshold", [](AutonomyLot& a, Object&) { a.person->person->data[36] = -1; }, 0, 0, false},
        {"refused at once", [](AutonomyLot&, Object&) {}, 0, 0x08, false},
        {"a child", [](AutonomyLot& a, Object&) { a.person->person->data[58] = 10; }, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A new lot per row, so changes to the person or target do not carry over.
        AutonomyLot a;
        a.type(kFridgeType, {advertising(7, "Eat", adultAds({{5, {100, 0, 0}}, {3, {10, 0, 0}}}))});
        a.open();
        Object& fridge = a.place(kFridgeType, 4, 1);
        // Runs after the target is placed and before the search, since several rows need the
        // target's id or position.
        c.setUp(a, fridge);
        EXPECT_EQ(a.find(c.mask, c.options), c.found ? Exit::True : Exit::False) << c.what;
        // A search that finds nothing still reports exactly one decision, with success 0.
        ASSERT_EQ(a.decisions.size(), 1u) << c.what;
        EXPECT_EQ(a.decisions[0].success, c.found ? 1 : 0) << c.what;
    }
}

TEST(FindBestInteraction, TheChoosersOwnObjectAndTheRecentFailures) {
    constexpr uint16_t kSelfType = 0x92;
    AutonomyLot a;
    Tta own = advertising(2, "Self", adultAds({{5, {100, 0, 0}}}));
    interactionType(a.lot, kSelfType, 0x5003, {own}, 2);
    a.open(kSelfType);
    EXPECT_EQ(a.find(), Exit::False);  // the person's own entries need flag 0x100000
    AutonomyLot b;
    // Lot a has already been given the entry without the flag, so this changes only what lot b
    // receives.
    own.flags = tta_flag::OwnObject;
    interactionType(b.lot, kSelfType, 0x5003, {own}, 2);
    VM& other = b.open(kSelfType);
    EXPECT_EQ(b.find(), Exit::True);
    EXPECT_EQ(b.person->person->data[53], b.person->id);
    other.interactions.recentFailureRule = true;
    // A failure of entry 2 on the person itself, noted at tick 0. It rules the entry out while
    // fewer than 10000 ticks have passed: 9999 still blocks it, 10000 does not.
    b.person->person->recent.push_back({b.person->id, 2, 0, true});
    other.clock.tickCount = 9999;
    EXPECT_EQ(b.find(), Exit::False);
    other.clock.tickCount = 10000;
    EXPECT_EQ(b.find(), Exit::True);
}

TEST(FindBestInteraction, CheckTreesOfferActionStringsOrRefuse) {
    resetTreeSideEffectsForTesting();
    AutonomyLot a;
    a.type(kFridgeType, {advertising(7, "Food", adultAds({{5, {10, 0, 0}}}), 1, 0, kOffers)});
    // Nap at 400 scores 0.04, above the offered 0.03, so it must be refused by its check tree
    // before anything else can win. Both objects are one tile away and unattenuated.
    a.type(kSofaType, {advertising(3, "Nap", adultAds({{5, {400, 0, 0}}}), 1, 0, kRefuses),
                       advertising(4, "Sit", adultAds({{5, {20, 0, 0}}}), 1, 0, 0)});
    a.open();
    Object& fridge = a.place(kFridgeType, 2, 1);
    a.place(kSofaType, 1, 2);
    EXPECT_EQ(a.find(), Exit::True);
    // The refusing Nap ranks first, is checked and refused; the offered "Eat/Cake" is next.
    EXPECT_EQ(a.person->person->data[53], fridge.id);
    EXPECT_EQ(a.person->person->foundActionText, "Eat/Cake");
    // The first argument is the target's id, because the offering tree sets none of its own.
    EXPECT_EQ(a.person->person->foundArgs, (std::array<int16_t, 4>{fridge.id, 0, 0, 0}));
    const AutonomyDecision& d = a.decisions.at(0);
    std::vector<std::pair<std::string, float>> ranked;
    for (const auto& r : d.ranked) ranked.emplace_back(r.text, r.score);
    // Offered strings take the place of the entry that offered them: Food is considered but not
    // ranked, and the refused Nap is missing too. What remains is Cake at 0.03, Pie at 0.005 and
    // Sit at 0.002.
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].first, "Eat/Cake");
    EXPECT_NEAR(ranked[0].second, 0.03f, 1e-6);
    EXPECT_EQ(ranked[1].first, "Eat/Pie");
    EXPECT_EQ(ranked[2].first, "Sit");
    EXPECT_EQ(d.considered.size(), 5u);  // Food, its two strings, Nap, Sit
}

TEST(FindBestInteraction, TracesTheCheckTreesOfTheCandidatesNamed) {
    resetTreeSideEffectsForTesting();
    AutonomyLot a;
    a.type(kFridgeType, {advertising(7, "Food", adultAds({{5, {10, 0, 0}}}), 1, 0, kOffers),
                         advertising(8, "Drink", adultAds({{5, {20, 0, 0}}}), 1, 0, kOffers)});
    a.open();
    a.place(kFridgeType, 2, 1);
    // Matches part of the entry's name: "oo" is in "Food" but not in "Drink", though both share
    // the same check tree.
    const env::ScopedOverride trace("QVT_FBA_TRACE", "oo");
    ::testing::internal::CaptureStderr();
    a.find();
    const std::string out = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    for (size_t at = 0, next; at < out.size(); at = next + 1) {
        next = out.find('\n', at);
        lines.push_back(out.substr(at, next - at));
    }
    // One heading, the five instructions of kOffers and one result line. Tracing Drink as well
    // would add another block.
    ASSERT_EQ(lines.size(), 7u) << out;
    EXPECT_EQ(lines[0], "check tree of \"Food\" on #2:");
    // Shows the motive base before and after the assignment: Food's advertised 10 becomes 300.
    EXPECT_EQ(lines[1], "  1101 #0   Expression                   [1D:5=10 op5 07:300=300]                 Offers");
    EXPECT_EQ(lines[2].substr(0, 45), "  1101 #1   Add/Change the Action String 00 0");
    EXPECT_EQ(lines[6], "  -> finished 1");
}

TEST(FindBestInteraction, EqualScoresKeepThePartitionOrderAndLowScoresAreNotRanked) {
    AutonomyLot a;
    // The second scores 5e-8 higher: within 1e-7 the two are equal, and the first listed
    // stays first.
    Tta first = advertising(1, "First", adultAds({{5, {100, 0, 0}}}));
    // Code 0 makes the given attenuation count. At distance 1 the score is 0.01 / (1 - 0.0000049),
    // about 0.010000049.
    Tta second = advertising(2, "Second", adultAds({{5, {100, 0, 0}}}), 0, -0.0000049f);
    a.type(kFridgeType, {second, first});
    a.open();
    a.place(kFridgeType, 2, 1);
    EXPECT_EQ(a.find(), Exit::True);
    // Entry 1 wins although the raw score of entry 2 is higher, so a gap this small does not
    // decide.
    EXPECT_EQ(a.person->data[20], 1);
    AutonomyLot low;
    // Advertised, but at a personality of 0 worth nothing.
    low.type(kFridgeType, {advertising(1, "Tiny", adultAds({{6, {0, 1, 3}}}))});
    low.open();
    low.place(kFridgeType, 2, 1);
    EXPECT_EQ(low.find(), Exit::False);
    ASSERT_EQ(low.decisions.size(), 1u);
    // The weight of 1 gets it considered, but its value is 0 + 0.001 x 0 x 1 = 0, and a score of 0
    // is not ranked.
    EXPECT_EQ(low.decisions[0].considered.size(), 1u);
    EXPECT_TRUE(low.decisions[0].ranked.empty());
}

TEST(FindBestInteraction, OnlyPersonsChoose) {
    AutonomyLot a;
    a.type(kFridgeType, {});
    VM& vm = a.open();
    Object& fridge = a.place(kFridgeType, 1, 1);
    // The thread belongs to the fridge, so the search has no person record to work from and stops
    // with an error.
    Thread thread = vm.makeThread(fridge.id, kMainTree, {}, 0, 0);
    Behavior::Instruction in;
    Context c{vm, thread, thread.frames.back(), in};
    EXPECT_EQ(errorOf([&] { (*vm.primitives.find(3))(c); }), "Find Best Interaction: object 2 is not a person");
}

TEST(GosubFoundAction, RunsTheFoundActionAndRemembersHowItEnded) {
    AutonomyLot a;
    a.type(kFridgeType, {advertising(7, "Eat", adultAds({{5, {100, 0, 0}}})), Tta{8, "Fail", kFails}});
    VM& vm = a.open();
    Object& fridge = a.place(kFridgeType, 2, 1);
    // Runs primitive 30 on the caller's thread, so a frame it pushes can be examined afterwards.
    // Byte 0 of the operand is the mode.
    const auto gosub = [&](Thread& thread, uint16_t mode) {
        Behavior::Instruction in;
        in.opcode = 30;
        in.operand[0] = static_cast<uint8_t>(mode);
        Context c{vm, thread, thread.frames.back(), in};
        return (*vm.primitives.find(30))(c);
    };
    Thread thread = vm.makeThread(a.person->id, kMainTree, {}, 0, 0);
    for (const uint16_t mode : {1, 2, 3}) EXPECT_EQ(gosub(thread, mode), Exit::False);
    EXPECT_EQ(errorOf([&] { gosub(thread, 4); }), "Flag reference is out of range. (Gosub Found Action mode 4)");
    // Has to come before the first find(): mode 0 needs an earlier success, and after one it
    // pushes a frame instead.
    EXPECT_EQ(errorOf([&] { gosub(thread, 0); }), "Last Find Best Action was Not Successful. Quit trying to run gosub.");
    // find() searches on a thread of its own; the result reaches the gosub below through the
    // person.
    ASSERT_EQ(a.find(), Exit::True);
    // Set by hand, as an offered string would, to show that the text becomes the queue entry's
    // name and the arguments become the new frame's parameters.
    a.person->person->foundActionText = "Eat/Cake";
    a.person->person->foundArgs = {4, 3, 2, 1};
    EXPECT_EQ(gosub(thread, 0), Exit::Pushed);
    ASSERT_EQ(thread.frames.size(), 2u);
    EXPECT_EQ(thread.frames.back().interactionEnd, 1);
    EXPECT_EQ(thread.frames.back().interactionContinues, 1);
    EXPECT_EQ(thread.frames.back().stackObject, fridge.id);
    EXPECT_EQ(thread.frames.back().params[0], 4);
    // A reference to the live record, so the checks below see later changes to the queue and the
    // recent actions.
    const PersonRecord& r = *a.person->person;
    ASSERT_EQ(r.activeIndex, 0);
    EXPECT_EQ(r.queue[0].priority, 20);
    EXPECT_EQ(r.queue[0].name, "Eat/Cake");
    EXPECT_EQ(r.queue[0].carriedFlag, 1);
    // The person's data words repeat the active queue entry and must agree with it.
    EXPECT_EQ(r.data[queue_word::Priority], 20);
    EXPECT_EQ(r.data[queue_word::InteractionId], static_cast<int16_t>(r.queue[0].uniqueId));
    vm.noteAutonomyResult(thread, true);
    // The entry number is read from word 20 when the result is noted, so changing it here makes
    // the second record name entry 8.
    a.person->data[20] = 8;
    vm.noteAutonomyResult(thread, false);
    ASSERT_EQ(r.recent.size(), 2u);
    EXPECT_FALSE(r.recent[0].failed);
    EXPECT_TRUE(r.recent[1].failed);
    EXPECT_EQ(r.recent[1].ttaIndex, 8);
    // Ten more on top of the two already there; the list is held at its limit instead of growing
    // to twelve.
    for (int i = 0; i < 10; ++i) vm.noteAutonomyResult(thread, true);
    EXPECT_EQ(r.recent.size(), kRecentActionLimit);
    Thread notPerson = vm.makeThread(fridge.id, kMainTree, {}, 0, 0);
    EXPECT_EQ(errorOf([&] { gosub(notPerson, 0); }), "Gosub Found Action: object 2 is not a person");
}

}  // namespace
}  // namespace qvt::vm::testing
