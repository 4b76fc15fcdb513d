/*
 * Checks motive curves, rounding, the two motive primitives and the VM's motive update. The curve
 * and rounding tests call plain functions, while the fixture opens a lot with one person and one
 * plain object, runs a primitive handler on the thread's top frame and then advances the clock by
 * hand. Set Motive Change takes effect on the motives only in later updates, so those tests call
 * the handler first and steps() after it. The person-data words, the motive words and the float
 * shadow behind them are the state that the tests write and read.
 */
#include "vm/primitives/motives.h"

#include <limits>

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"
#include "vm/primitives/primitives.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::StringTableBuilder;

constexpr uint16_t kTavi = 0x92;

TEST(MotiveCurve, ParsesItsPointGroupsAndInterpolatesBetweenThem) {
    struct Case {
        const char* text;
        std::vector<std::pair<float, float>> points;
    };
    // Points come out sorted by x, so (10;2) (0;1) starts at 0. A group is skipped when it has no
    // semicolon, is not closed, or holds something that is not a finite float, as 1e40 is not. For
    // a repeated x the first point stays, and a third number is ignored.
    for (const Case& c : {Case{"(10;2) (0;1)", {{0, 1}, {10, 2}}}, Case{"(a;1)(2;3)", {{2, 3}}},
                          Case{"(1,2)( 4; -5)", {{4, -5}}}, Case{"(1e40;1)(nan;2)(inf;3)(1;1e39)(0;0)", {{0, 0}}},
                          Case{"(1;2)(3;4", {{1, 2}}}, Case{"(1;2)(1;5)", {{1, 2}}}, Case{"", {}},
                          Case{"(1;2;7)", {{1, 2}}}}) {
        EXPECT_EQ(MotiveCurve::parse(c.text, 32).points(), c.points) << c.text;
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += "(" + std::to_string(i) + ";1)";
    EXPECT_EQ(MotiveCurve::parse(many, 32).points().size(), 32u);

    const MotiveCurve curve = MotiveCurve::parse("(0;10)(10;20)(20;0)", 32);
    // Outside its points the curve holds the end values. Between them it is linear: at 5, halfway
    // from (0;10) to (10;20), it gives 10 + 0.5 * 10 = 15, and at 15 it gives 20 - 0.5 * 20 = 10.
    EXPECT_FLOAT_EQ(curve.valueAt(-5), 10);
    EXPECT_FLOAT_EQ(curve.valueAt(0), 10);
    EXPECT_FLOAT_EQ(curve.valueAt(5), 15);
    EXPECT_FLOAT_EQ(curve.valueAt(10), 20);
    EXPECT_FLOAT_EQ(curve.valueAt(15), 10);
    EXPECT_FLOAT_EQ(curve.valueAt(25), 0);
    EXPECT_FLOAT_EQ(MotiveCurve().valueAt(3), 0);

    // Any input on any curve: a one-point curve gives its point's value, NaN the first
    // point's, the infinities the ends'.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    MotiveCurve one;
    one.addPoint(0, 1);
    for (const float x : {nan, -inf, -1.0f, 0.0f, 1.0f, inf}) {
        EXPECT_EQ(one.valueAt(x), 1.0f) << x;
        EXPECT_EQ(MotiveCurve().valueAt(x), 0.0f) << x;
    }
    EXPECT_EQ(curve.valueAt(nan), 10.0f);
    EXPECT_EQ(curve.valueAt(-inf), 10.0f);
    EXPECT_EQ(curve.valueAt(inf), 0.0f);
}

TEST(MotiveRounding, HalvesGoAwayFromZeroAndOutOfRangeIsZero) {
    EXPECT_EQ(roundToInt(2.5), 3);
    EXPECT_EQ(roundToInt(-2.5), -3);
    EXPECT_EQ(roundToInt(1e10), 0);
    EXPECT_EQ(roundToInt(std::nan("")), 0);
}

class Motives : public ::testing::Test {
protected:
    void SetUp() override {
        // These caches are not part of a VM, so curves read by an earlier test could otherwise
        // stand in for the strings below.
        resetCurveCachesForTesting();
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.functions(kLotGroup, kTavi, {0, kMainTree});
        // Life stage 0 reads the curves of STR# 555: all weights 1 but motive 15's.
        StringTableBuilder curves;
        // A string's index is its motive's number. A one-point curve is constant, so the weights
        // do not depend on the motive's value and moods can be worked out by hand.
        for (int i = 0; i < 15; ++i) curves.add("(0;1)");
        curves.add("(0;0)");
        lot.strings(kGlobalGroup, 555, curves);
        l = lot.open();
        tavi = &vm().createObject(kLotGroup, kTavi);
        thing = &vm().createObject(kLotGroup, kObjectType);
        thread = vm().makeThread(tavi->id, kMainTree, {}, 0, 0);
    }
    VM& vm() { return *l.vm; }
    // Both accessors give references to the stored 16-bit words. Writing through motive() goes
    // past the float shadow, which has to notice the difference later.
    int16_t& pd(int word) { return tavi->personData().data[static_cast<size_t>(word)]; }
    int16_t& motive(int i) { return tavi->personData().motives[static_cast<size_t>(i)]; }
    std::string run(PrimitiveHandler handler, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
        Behavior::Instruction in;
        for (const auto& [i, b] : bytes) in.operand[i] = b;
        Context c{vm(), thread, thread.frames.back(), in};
        return errorOf([&] { handler(c); });
    }
    // Set Motive Change of literal delta and limit.
    std::string change(int number, int16_t delta, int16_t limit, uint8_t flags = 0) {
        // Words go in low byte first: a delta of 600 is 0x0258, so byte 4 is 0x58 and byte 5 is
        // 0x02. Negative values keep their two's complement bits.
        return run(setMotiveChange, {{0, 7}, {1, 7}, {2, static_cast<uint8_t>(number)}, {3, flags},
                                     {4, static_cast<uint8_t>(delta)}, {5, static_cast<uint8_t>(delta >> 8)},
                                     {6, static_cast<uint8_t>(limit)}, {7, static_cast<uint8_t>(limit >> 8)}});
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++vm().clock.tickCount;
            vm().updateMotivesAndEnvironment();
        }
    }

    LotVm l;
    Object* tavi = nullptr;
    Object* thing = nullptr;
    Thread thread;
};

TEST_F(Motives, ChangesMoveAMotiveEachTickUpToTheirLimit) {
    motive(5) = 10;
    pd(29) = 1;  // no periodic step: only the changes
    EXPECT_EQ(change(5, 60, 12), "(no error)");
    steps(1);
    // A delta of 60 moves the motive 60 / 1800 = 1/30 a tick, so the gap of 2 from 10 to 12 takes
    // exactly 60 ticks.
    EXPECT_NEAR(tavi->motiveAsFloat(5), 10 + 1 / 30.0f, 1e-5);
    steps(59);
    EXPECT_FLOAT_EQ(tavi->motiveAsFloat(5), 12);
    steps(30);
    EXPECT_EQ(motive(5), 12);

    motive(6) = 10;
    EXPECT_EQ(change(6, -60, 20), "(no error)");  // falling toward a limit above it
    steps(5);
    EXPECT_EQ(tavi->motiveAsFloat(6), 10);

    EXPECT_EQ(change(5, 0, 0, 0x01), "(no error)");
    // The call with flag 0x01 adds no entry of its own either, even though it names motive 5.
    EXPECT_TRUE(tavi->personData().motiveShadow.changes.empty());
}

TEST_F(Motives, SetMotiveChangeChecksItsPersonAndMotiveAndClearsRates) {
    pd(97) = 50;
    pd(100) = 7;
    // Flag 0x02 zeroes the rate word of the named motive, which is word 97 for motive 8.
    EXPECT_EQ(change(8, 1, 1, 0x02), "(no error)");
    EXPECT_EQ(pd(97), 0);
    EXPECT_EQ(change(1, 1, 1, 0x02), "(no error)");  // motive 1 has no rate word
    EXPECT_EQ(pd(100), 7);
    EXPECT_EQ(change(2, 1, 1), "Set Motive Change: Motive number out of range or not an acceptable value (2)");
    thread = vm().makeThread(thing->id, kMainTree, {}, 0, 0);
    EXPECT_EQ(change(5, 1, 1), "Set Motive Change: object " + std::to_string(thing->id) + " is not a person");
}

TEST_F(Motives, FindFiveWorstSortsStablyAndChecksTheSearchTypeFirst) {
    EXPECT_EQ(run(findFiveWorstMotives, {}), "(no error)");
    EXPECT_EQ(std::vector<int16_t>(thread.temps.begin(), thread.temps.begin() + 5),
              (std::vector<int16_t>{5, 6, 7, 8, 9}));
    motive(15) = -50;
    // Motives 13 and 7 tie at -10 and keep their numeric order, after -50 and before the zeros of
    // 5 and 6.
    motive(13) = -10;
    motive(7) = -10;
    EXPECT_EQ(run(findFiveWorstMotives, {{6, 2}}), "(no error)");
    EXPECT_EQ(std::vector<int16_t>(thread.temps.begin(), thread.temps.begin() + 5),
              (std::vector<int16_t>{15, 7, 13, 5, 6}));
    thread = vm().makeThread(thing->id, kMainTree, {}, 0, 0);
    // Both the type and the object are wrong here, and the type is what gets reported.
    EXPECT_EQ(run(findFiveWorstMotives, {{6, 3}}), "Find 5 Worst Motives: Search type is invalid (3)");
    EXPECT_EQ(run(findFiveWorstMotives, {}),
              "Find 5 Worst Motives: object " + std::to_string(thing->id) + " is not a person");
}

TEST_F(Motives, FreezeLevelsStopThePeriodicStepAndThenTheChanges) {
    motive(5) = 10;
    ASSERT_EQ(change(5, 600, 100), "(no error)");
    pd(101) = 720;  // one unit of motive 15 a periodic step
    // Level 2 holds back changes and periodic step alike, level 1 only the periodic step, level 0
    // nothing. Word 27 still reaches 60 under level 2.
    pd(29) = 2;
    steps(60);
    EXPECT_EQ(motive(5), 10);
    EXPECT_EQ(motive(15), 0);
    EXPECT_EQ(pd(27), 60);
    pd(29) = 1;
    steps(60);
    // 600 / 1800 is 1/3 a tick, so 60 ticks add 20 to the 10.
    EXPECT_EQ(motive(5), 30);
    EXPECT_EQ(motive(15), 0);
    pd(29) = 0;
    steps(60);
    EXPECT_EQ(motive(15), 1);
}

TEST_F(Motives, ThePeriodicStepClampsPicksUpWrittenWordsAndSetsTheMood) {
    tavi->setMotiveFloat(7, 100.4f);
    // The word holds the rounded value while the shadow keeps the fraction. The excess over 100
    // lasts until the periodic step clamps it.
    EXPECT_EQ(motive(7), 100);
    EXPECT_FLOAT_EQ(tavi->motiveAsFloat(7), 100.4f);
    tavi->setMotiveFloat(8, 20.25f);
    motive(8) = 50;  // as an Expression writes it: the fraction is dropped
    EXPECT_EQ(tavi->motiveAsFloat(8), 50.0f);
    EXPECT_EQ(tavi->syncedMotive(8), 50.0f);
    motive(5) = 30;
    motive(15) = -90;  // weight 0
    motive(0) = 99;    // never weighed
    pd(1) = 4;
    steps(60);
    EXPECT_FLOAT_EQ(tavi->personData().motiveShadow.settled[7], 100);
    EXPECT_EQ(pd(1), 0);
    // Weighed: 3 .. 9 and 13, 14: (0 + 0 + 30 + 0 + 0 + 100 + 50 + 0 + 0) / 9.
    EXPECT_EQ(motive(3), 20);
    EXPECT_EQ(motive(4), 20);
    pd(118) = static_cast<int16_t>(0xFFFF);  // every motive masked: no weights
    pd(163) = 7;
    steps(60);
    // Without weights there is nothing to divide by, and the mood comes from word 163 instead.
    EXPECT_EQ(motive(3), 7);
    EXPECT_FLOAT_EQ(moodOf(vm(), *tavi), 7);
}

TEST(LifeStages, CodesMapToTheirCurveSets) {
    // Codes 1 and 0 share the last set, and the unlisted code -1 falls back to set 1.
    for (const auto& [code, index] : {std::pair{51, 0}, std::pair{19, 1}, std::pair{16, 2}, std::pair{3, 3},
                                      std::pair{2, 4}, std::pair{1, 5}, std::pair{0, 5}, std::pair{-1, 1}}) {
        EXPECT_EQ(lifeStageIndex(code), index) << code;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
