/*
 * Calls two primitives, satisfyWant and forceRecalcOfWants, with hand-built contexts and checks
 * what they leave in the want records, the person data, the event list and the feedback tree's
 * globals. SatisfyLot opens a fresh lot for each test. Its satisfy packs literals into an
 * instruction's operand, while its recalc passes its values in the thread's first three temps.
 * Nothing here steps the recalculation afterwards, so a queued pass stays visible in pending and
 * an emptied slot stays empty.
 */
#include "vm/interaction/want_system.h"

#include "tests/vm/want_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint32_t kA = 0x100;
constexpr uint32_t kFearful = 0x200;
constexpr uint32_t kAboutTavi = 0x300;
constexpr uint32_t kAboutObject = 0x301;
constexpr uint32_t kAboutCareer = 0x302;
constexpr uint32_t kAboutSkill = 0x303;
constexpr uint32_t kGroupWant = 0x304;

// A lot with wants of every subject kind, an adult's aspiration table and a feedback tree
// that keeps its arguments 8 to 14 in globals 20 to 26.
struct SatisfyLot {
    WantLot w;
    Object* tavi = nullptr;
    Object* other = nullptr;

    SatisfyLot() {
        BhavAssembler feedback("Feedback");
        feedback.arguments(15);
        // Argument 8 + i goes to global 20 + i, so the last of the seven copies puts argument 14
        // in global 26. Arguments count from 0, which is why 15 are declared above.
        for (int i = 0; i < 7; ++i) feedback.expression(Operand::global(20 + i), op::Assign, Operand::param(8 + i));
        feedback.instruction(2, {}, Target::returnTrue(), Target::returnTrue());
        w.wantTree(feedback);
        // The tree answers through temp 0 with the literal 3, so it relies on "other" becoming
        // object 3 below.
        w.wantTree(BhavAssembler("Group").expression(Operand::temp(0), op::Assign, Operand::literal(3),
                                                    Target::returnTrue(), Target::returnTrue()));
        w.data.definitions = {
            wantDefinition(kA, 40, "feedbacktree", "Feedback"), wantDefinition(kFearful, -30),
            wantDefinition(kAboutTavi, 10, "objecttype", "tavi"), wantDefinition(kAboutObject, 10, "objecttype", "guid"),
            wantDefinition(kAboutCareer, 10, "objecttype", "career"), wantDefinition(kAboutSkill, 10, "objecttype", "skill"),
            wantDefinition(kGroupWant, 10, "taviarraytree", "Group")};
        // Index 0 is kA, so that definition has to stay first in the list.
        w.data.definitions[0].emplace_back("level", "power");
        test::WantTuningDoc tuning;
        tuning.ages = {{"Adult", {{"rock bottom", -1000}, {"severe failure", -500}, {"neutral", 0}, {"bronze", 1000},
                                  {"silver", 2000}, {"gold", 4000}, {"perfect", 16000}}}};
        w.data.tuning = tuning;
        w.open();
        tavi = &w.tavi(5);  // object 2 (the controller is 1)
        // Word 58 is the age, and 25 selects the Adult table above. Word 162 holds the aspiration
        // score in tenths, so 100 means 1000, exactly the bronze threshold (level 25).
        tavi->person->data[58] = 25;
        tavi->person->data[162] = 100;
        // Made second, so it is object 3 but neighbour 6. The differing numbers let the tests tell
        // a lookup by object from one by neighbour.
        other = &w.tavi(6);
    }
    VM& vm() { return w.vm(); }
    PersonWants& record(int16_t id) { return w.wants().personRecord(id); }
    // Want Satisfy with the given flags, person, GUID, subject and integer (literals).
    void satisfy(uint8_t flags, int16_t person, uint32_t guid, int16_t subject = 0, int16_t integer = 0) {
        // Each 7 marks the value after it as a literal, and values are stored low byte first:
        // person, GUID, subject, integer, then the flags. Flag 1 makes the person a neighbour id
        // instead of an object id, and flag 2 does the same for the subject. Flags 3 with person 5
        // and subject 77 therefore name two neighbours.
        Behavior::Instruction in;
        in.opcode = 124;
        in.operand = {7, static_cast<uint8_t>(person), static_cast<uint8_t>(person >> 8),
                      static_cast<uint8_t>(guid), static_cast<uint8_t>(guid >> 8), static_cast<uint8_t>(guid >> 16),
                      static_cast<uint8_t>(guid >> 24), 7, static_cast<uint8_t>(subject), static_cast<uint8_t>(subject >> 8),
                      7, static_cast<uint8_t>(integer), static_cast<uint8_t>(integer >> 8), flags};
        Thread thread = vm().makeThread(tavi->id, kMainTree, {}, 0, 0);
        Context context{vm(), thread, thread.frames.back(), in};
        EXPECT_EQ(satisfyWant(context), Exit::True);
    }
    // Temp 0 is the code and temp 1 its value. From code 10 up, temp 1 names a neighbour and the
    // value moves to temp 2, so (18, 6) means code 8 for neighbour 6 with value 0.
    Exit recalc(int16_t objectId, int16_t t0, int16_t t1, int16_t t2 = 0) {
        Behavior::Instruction in;
        Thread thread = vm().makeThread(objectId, kMainTree, {}, 0, 0);
        thread.temps[0] = t0;
        thread.temps[1] = t1;
        thread.temps[2] = t2;
        Context context{vm(), thread, thread.frames.back(), in};
        return forceRecalcOfWants(context);
    }
};

TEST(WantSatisfy, AHeldWantLeavesItsSlotAndRaisesTheAspiration) {
    SatisfyLot s;
    PersonWants& record = s.record(5);
    // The held score of 60 differs from the definition's 40, so the sums below show which of the
    // two counts.
    record.wants[1] = heldWant(5, kA, 60, 7);
    s.satisfy(0, s.tavi->id, kA);
    EXPECT_FALSE(record.wants[1]);
    const WantInstance& done = *record.history.at(kA).at(0);
    EXPECT_EQ(done.score, 60);  // taken from the held want
    EXPECT_EQ(done.power, 7);
    // Fulfilling queues a recalculation at level 3. The slots as they were before, with the want
    // still in slot 1, remain in savedWants.
    EXPECT_EQ(s.w.wants().pending.at(5), 3);
    EXPECT_EQ(record.savedWants[1]->wantId, kA);
    const int16_t* data = s.tavi->person->data.data();
    EXPECT_EQ(data[162], 106);  // (1000 + 60) / 10
    EXPECT_EQ(data[160], 27);   // 1060 lies 6% into the bronze segment: 25 + 25 * 0.06, rounded
    // The change in tenths: 106 - 100.
    EXPECT_EQ(data[161], 6);
    const auto& events = s.w.wants().events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, want_event::WantFulfilled);
    EXPECT_EQ(events[0].slot, 1);
    EXPECT_EQ(events[1].kind, want_event::AspirationChange);
    EXPECT_EQ(events[1].score, 106);
    // The level before is in the upper 16 bits, the level after in the lower.
    EXPECT_EQ(events[1].second, 25 << 16 | 27);
    // The feedback tree's arguments 8 to 14: matched, score, kind, score before, its level,
    // subject object, second value.
    const std::array<int16_t, 7> feedback{1, 60, 2, 100, 25, 0, 7};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(s.vm().globals[20 + i], feedback[i]) << i;
}

TEST(WantSatisfy, AWantNoSlotHoldsIsLoggedWithItsScore) {
    SatisfyLot s;
    PersonWants& record = s.record(5);
    record.wants[0] = heldWant(5, kAboutTavi, 10, 3);  // another want
    s.satisfy(0, s.tavi->id, kA);
    EXPECT_TRUE(record.wants[0]);
    const WantInstance& done = *record.history.at(kA).at(0);
    // The logged instance carries neither score nor power, while the event and the feedback tree
    // get the definition's 40.
    EXPECT_EQ(done.score, 0);
    EXPECT_EQ(done.power, 0);
    // No slot was emptied, so no recalculation is queued and the aspiration score below stays at
    // 100.
    EXPECT_FALSE(s.w.wants().pending.count(5));
    ASSERT_EQ(s.w.wants().events.size(), 1u);
    EXPECT_EQ(s.w.wants().events[0].kind, want_event::FulfilledUnheld);
    EXPECT_EQ(s.w.wants().events[0].score, 40);
    EXPECT_EQ(s.w.wants().events[0].second, 3);
    EXPECT_EQ(s.tavi->person->data[162], 100);
    EXPECT_EQ(s.vm().globals[20], 0);  // not matched
    EXPECT_EQ(s.vm().globals[21], 40);
    // A fear is looked for among the fears.
    record.fears[2] = heldWant(5, kFearful, -30, 1);
    s.satisfy(1, 5, kFearful);
    EXPECT_FALSE(record.fears[2]);
    // Index 1, because the unheld want above left the first event in the same list.
    EXPECT_EQ(s.w.wants().events[1].kind, want_event::FearFulfilled);
    EXPECT_EQ(s.w.wants().events[1].list, 1);
    // (1000 - 30) / 10.
    EXPECT_EQ(s.tavi->person->data[162], 97);
}

TEST(WantSatisfy, SubjectsByTheWantsKind) {
    SatisfyLot s;
    PersonWants& record = s.record(5);
    // A Tavi by object or by neighbour id, an object and a career by object (their GUIDs),
    // a skill as it stands.
    record.wants = {heldWant(5, kAboutTavi, 1, 0, 1, 6), heldWant(5, kAboutObject, 2, 0, 2, kTaviGuid),
                    heldWant(5, kAboutCareer, 3, 0, 5, kTaviGuid), heldWant(5, kAboutSkill, 4, 0, 4, 7)};
    // The first three calls pass the same object 3, yet the first has to match neighbour 6 and the
    // next two the GUID kTaviGuid. A wrong conversion leaves that slot filled.
    s.satisfy(0, s.tavi->id, kAboutTavi, s.other->id);
    s.satisfy(0, s.tavi->id, kAboutObject, s.other->id);
    s.satisfy(0, s.tavi->id, kAboutCareer, s.other->id);
    s.satisfy(0, s.tavi->id, kAboutSkill, 7);
    for (const WantRef& slot : record.wants) EXPECT_FALSE(slot);
    record.wants[0] = heldWant(5, kAboutTavi, 1, 0, 1, 6);
    // Flag 2 reads the 6 as a neighbour id. As an object id it would not name "other", which is
    // object 3.
    s.satisfy(2, s.tavi->id, kAboutTavi, 6);
    EXPECT_FALSE(record.wants[0]);
    // A more specific held want is not fulfilled by a general one.
    record.wants[0] = heldWant(5, kAboutObject, 2, 0, 2, kTaviGuid);
    // Subject 0 means no particular object. The call succeeds and is logged with the object kind,
    // but the held want about kTaviGuid keeps its slot.
    s.satisfy(0, s.tavi->id, kAboutObject, 0);
    EXPECT_TRUE(record.wants[0]);
    EXPECT_EQ(record.history.at(kAboutObject).back()->subjectType, wants::subject_kind::Object);
}

TEST(WantSatisfy, TheTaviArrayTreeNamesWhoIsSatisfied) {
    SatisfyLot s;
    Object& group = *s.other;  // the group tree answers object 3
    // The group tree returns a literal 3, so this id has to agree with it or the tree would name
    // another object's arrays.
    ASSERT_EQ(group.id, 3);
    group.arrays.resize(1);
    group.arrays[0].words = {6, 0, 9};  // 9 has no want record
    // A listed neighbour is satisfied only if it already has a want record, so 6 needs one first.
    s.record(6);
    s.satisfy(0, s.tavi->id, kGroupWant);
    // The list replaces the person named in the call: neighbour 5 gets no entry.
    EXPECT_FALSE(s.record(5).history.count(kGroupWant));
    EXPECT_EQ(s.record(6).history.at(kGroupWant).size(), 1u);
    EXPECT_FALSE(s.w.wants().find(9));
}

TEST(WantSatisfy, Errors) {
    SatisfyLot s;
    struct Case {
        uint8_t flags;
        int16_t person;
        uint32_t guid;
        int16_t subject;
        const char* message;
    };
    // Each case has a single wrong value, so its message can be traced to one check. Subject 0
    // fails for a career want, although an object want accepts it as no particular object.
    const Case cases[] = {
        {0, 1, kA, 0, "Object referred to must be a person. (Want Satisfy)"},  // the controller
        {0, 99, kA, 0, "Object referred to must be a person. (Want Satisfy)"},
        {1, 42, kA, 0, "Object referred to must be a person. (Want Satisfy)"},
        {1, 0, kA, 0, "Object referred to must be a person. (Want Satisfy)"},
        {1, 5, 0x999, 0, "Data number out of range. (Want Satisfy: no want 0x999)"},
        {1, 5, kAboutTavi, 1, "Object referred to must be a person. (Want Satisfy subject)"},
        {3, 5, kAboutTavi, 77, "Object referred to must be a person. (Want Satisfy subject)"},
        {1, 5, kAboutObject, 99, "Could not find object reference. (Want Satisfy object)"},
        {1, 5, kAboutCareer, 0, "Could not find object reference. (Want Satisfy career object)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { s.satisfy(c.flags, c.person, c.guid, c.subject); }), c.message) << c.person;
    }
    // Without a want system only the person is checked.
    WantLot bare;
    VM& vm = bare.open();
    Object& tavi = bare.tavi(5);
    Behavior::Instruction in;
    // The GUID bytes spell 0x999, which fails above as an unknown want. With no want system it is
    // not looked up and the call succeeds.
    in.operand = {7, static_cast<uint8_t>(tavi.id), 0, 0x99, 0x09};
    Thread thread = vm.makeThread(tavi.id, kMainTree, {}, 0, 0);
    Context context{vm, thread, thread.frames.back(), in};
    EXPECT_EQ(satisfyWant(context), Exit::True);
}

TEST(ForceRecalcOfWants, Codes) {
    SatisfyLot s;
    WantSystem& ws = s.w.wants();
    PersonWants& record = s.record(5);
    int16_t* data = s.tavi->person->data.data();
    const int16_t tavi = s.tavi->id;
    EXPECT_EQ(s.recalc(tavi, 0, 9), Exit::True);  // above 3 counts as 0
    EXPECT_EQ(ws.pending.at(5), 0);
    // A queued level gives way only to a stronger one, and 0 is the strongest, so without this the
    // 3 that code 4 asks for would not show.
    ws.pending.clear();
    s.recalc(tavi, 4, 0);
    EXPECT_EQ(ws.pending.at(5), 3);
    ws.addToHistory(record, heldWant(5, kA, 1, 1));
    // Code 1 empties the person's history.
    s.recalc(tavi, 1, 0);
    EXPECT_TRUE(record.history.empty());
    // Code 2 sets the level and derives the score from it. Code 3 below goes the other way.
    s.recalc(tavi, 2, 60);
    EXPECT_EQ(data[160], 60);
    EXPECT_EQ(data[162], 280);  // 2000 + 2000 * 10 / 25, tenths
    // The level is held at -100 or above. That is the lowest threshold, -1000, which is -100 in
    // tenths.
    s.recalc(tavi, 2, -500);
    EXPECT_EQ(data[160], -100);
    EXPECT_EQ(data[162], -100);
    s.recalc(tavi, 3, 150);
    EXPECT_EQ(data[162], 150);
    EXPECT_EQ(data[160], 38);  // 1500: half way through bronze
    ws.clock = 40;
    // Code 5 sets the personal clock in hours: 2 * 3600 = 7200. The mark moves to the current
    // clock too, so that time already passed is not counted on top.
    s.recalc(tavi, 5, 2);
    EXPECT_EQ(record.personalClock, 7200);
    EXPECT_EQ(record.clockMark, 40);
    s.recalc(tavi, 5, 0);  // needs at least 1
    EXPECT_EQ(record.personalClock, 7200);
    // Code 6 adds hours to the clock and accepts negative ones: 7200 - 3600.
    s.recalc(tavi, 6, -1);
    EXPECT_EQ(record.personalClock, 3600);
    // Code 8 flips a switch that belongs to the whole want system, so the next call turns it back
    // although it names neighbour 6.
    s.recalc(tavi, 8, 0);
    EXPECT_TRUE(ws.checksOff);
    s.recalc(tavi, 18, 6);  // code 8 for neighbour 6
    EXPECT_FALSE(ws.checksOff);
    // Code 6 with 2 hours for neighbour 6, whose new record starts at 0.
    s.recalc(tavi, 16, 6, 2);
    EXPECT_EQ(s.record(6).personalClock, 7200);
    EXPECT_EQ(s.recalc(tavi, 7, 0), Exit::True);
    EXPECT_EQ(s.recalc(tavi, 10, 0), Exit::True);  // neighbour 0: nothing
    EXPECT_EQ(errorOf([&] { s.recalc(tavi, 10, 42); }), "Missing neighbor for data access. (Force Recalc of Wants: no neighbor 42)");
    EXPECT_EQ(errorOf([&] { s.recalc(1, 0, 0); }),
              "Object referred to must be a person. (Force Recalc of Wants on an object that is not a Tavi)");
}

}  // namespace
}  // namespace qvt::vm::testing
