/*
 * Checks the text side of dialogs: number, time and day formats first, then the expansion of $
 * tokens against a frame. The formatters depend on a language number, and the day names and string
 * tokens also on a lookup function that is shared by the process. Tests that replace this lookup
 * put the default back at the end. Token tests go through TokenRig, which sets the frame's locals
 * and calls expandDialogTokens on a context built from that frame.
 */
#include <climits>

#include "tests/vm/animation_rig.h"
#include "vm/animation/dialog.h"
#include "vm/animation/dialog_tokens.h"
#include "vm/string_table_lookup.h"

namespace qvt::vm::testing {
namespace {

constexpr uint8_t kEnglish = 1, kPortuguese = 35;

// Language 3 groups with a no-break space, the bytes C2 A0, so that a number isn't split over two
// lines. INT64_MIN is in the list because its positive counterpart doesn't fit an int64_t: a
// formatter that simply negates the value would overflow.
TEST(DialogFormats, GroupedNumbers) {
    const struct {
        int64_t value;
        uint8_t language;
        const char* text;
    } cases[] = {
        {1234567, kEnglish, "1,234,567"},     {1234567, kPortuguese, "1.234.567"}, {1234567, 3, "1\xC2\xA0" "234\xC2\xA0" "567"},
        {-1234, kPortuguese, "-1.234"},      {999, kEnglish, "999"},             {0, kEnglish, "0"},
        {INT_MIN, kEnglish, "-2,147,483,648"},
        {INT64_MIN, kEnglish, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGroupedNumber(c.value, c.language), c.text) << c.value;
}

// The language decides between 12 and 24 hours, the separator and the leading zero. Hours and
// minutes wrap separately: 25 and -1 become 1 and 59, with nothing borrowed from the hour.
// Midnight and noon both read 12 on the 12-hour clock.
TEST(DialogFormats, ClockTimesAndDays) {
    const struct {
        int hours, minutes;
        uint8_t language;
        const char* text;
    } cases[] = {
        {13, 0, kEnglish, "1:00 pm"}, {0, 5, kEnglish, "12:05 am"}, {12, 0, 42, "12:00 pm"}, {13, 0, kPortuguese, "13:00"},
        {7, 5, 2, "07:05"},           {7, 5, 8, "07.05"},           {7, 5, 11, "7.05"},        {25, -1, kPortuguese, "1:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatClockTime(c.hours, c.minutes, c.language), c.text) << c.hours;

    resetStringTableLookup();
    // With the default lookup the names come from the fallback texts. Days count from 1 for
    // Sunday, and a number past 7 gives an empty text.
    EXPECT_EQ(dayName(1), "Domingo");
    EXPECT_EQ(dayName(7), "S\xC3\xA1" "bado");
    EXPECT_EQ(dayName(8), "");
    // The mask counts differently from dayName: bit 0 is Monday and bit 6 Sunday, so 0x41 lists
    // Monday first and Sunday last.
    EXPECT_EQ(dayList(0x41), "Segunda-feira, Domingo");
    EXPECT_EQ(dayList(0), "");
    auto days = std::make_shared<StringTable>();
    // The first entry is spelled in lower case to tell it from the fallback; the second is empty,
    // so that day must still fall back.
    days->entries = {{35, "domingo", "", 0}, {35, "", "", 0}};
    stringTableLookup() = [days](uint32_t instance, uint32_t group) -> std::shared_ptr<const StringTable> {
        return instance == 153 && group == kUiTextGroup ? days : nullptr;
    };
    EXPECT_EQ(dayName(1), "domingo");
    EXPECT_EQ(dayName(2), "Segunda-feira");  // an empty entry
    EXPECT_EQ(stringEntry(kUiTextGroup, 153, 1), "domingo");
    // Entries count from 1, so 0 is out of range. A bad index, an unknown group and an unknown
    // table give the same empty text.
    EXPECT_EQ(stringEntry(kUiTextGroup, 153, 0), "");
    EXPECT_EQ(stringEntry(0, 153, 1), "");
    EXPECT_EQ(stringEntry(kUiTextGroup, 154, 1), "");
    // The lambda would otherwise stay installed and feed its day names to later tests.
    resetStringTableLookup();
}

// A Tavi ("Ana", neighbour 5) whose frame has four locals, and a stack object.
struct TokenRig {
    TokenRig()
        : rig(lotWithMain(BhavAssembler("Main").locals(4).instruction(2, {}, Target::returnTrue(), Target::returnTrue()))) {
        resetCatalogStringsForTesting();
        Object& me = rig.person();
        me.person->data[person::NeighborId] = 5;
        rig.vm().neighborhood.neighbors[5].firstName = "Ana";
        // Neighbour 7 has no object on this lot, so tokens that take a neighbour id must get its
        // names from the record.
        rig.vm().neighborhood.neighbors[7].firstName = "Bia";
        rig.vm().neighborhood.neighbors[7].lastName = "Souza";
        stack = &rig.object();
        stack->attributes[1] = 250;
        rig.on(me, stack->id);
    }
    // Expands a text with the given locals; the list is padded with zeros to the four that Main
    // declares, so $cash:3, which needs locals 3 and 4, runs off the end.
    std::string expand(std::string_view text, std::vector<int16_t> locals = {}, uint8_t language = kPortuguese) {
        locals.resize(4);
        rig.thread.frames.back().locals = locals;
        Context context{rig.vm(), rig.thread, rig.thread.frames.back(), rig.instruction};
        return expandDialogTokens(context, text, language);
    }
    AnimationRig rig;
    Object* stack = nullptr;
};

// A token that can't be resolved stays in the text as written; only a missing string gives an
// empty text. $cash adds its second local times 10000, while $money multiplies its two: 7 * 3 =
// 21, and a factor of 0 counts as 1, so {7, 0} gives 7. $daylocal is one day ahead of dayName: 3
// is Quarta-feira, which dayName numbers 4.
TEST(DialogTokens, EdgeCases) {
    const struct {
        const char* text;
        std::vector<int16_t> locals;
        uint8_t language;
        const char* expanded;
    } cases[] = {
        {"Oi $ME!", {}, kPortuguese, "Oi Ana!"},
        {"$cash:0", {4567, 123}, kEnglish, "1,234,567"},
        {"$cash:0", {4567, 123}, kPortuguese, "1.234.567"},
        {"$cash:3", {}, kPortuguese, "$cash:3"},  // local 4 does not exist
        {"$money:0 $money:2", {7, 3, 7, 0}, kEnglish, "21 7"},
        {"$timelocal:0", {13}, kEnglish, "1:00 pm"},
        {"$timelocal:0", {13}, kPortuguese, "13:00"},
        {"$timelocal:0", {0}, kEnglish, "12:00 am"},
        {"$timelocal:0", {24}, kEnglish, "$timelocal:0"},
        {"$local:9", {}, kEnglish, "$local:9"},
        {"$local:1", {0, -1234}, kPortuguese, "-1.234"},
        {"$local", {5}, kPortuguese, "$local"},  // no argument
        {"$local:", {5}, kPortuguese, "$local:"},
        {"$local:99999999999", {5}, kPortuguese, "$local:99999999999"},  // saturates: no such local
        {"$dayflags:0", {0x41}, kPortuguese, "Segunda-feira, Domingo"},
        {"$daylocal:0", {3}, kPortuguese, "Quarta-feira"},
        {"$attrib:1 $attrib:200", {}, kEnglish, "250 $attrib:200"},
        {"$object", {}, kEnglish, "object 128"},
        {"$namelocal:0 $namelocal:1", {1, 99}, kEnglish, "Ana $namelocal:1"},
        {"$neighborlocal:0", {7}, kEnglish, "Bia"},
        {"$neighborlocal:0", {8}, kEnglish, "$neighborlocal:0"},
        {"$fullnamelocal:0", {7}, kEnglish, "Bia Souza"},
        {"$fullnamelocal:0", {5}, kEnglish, "Ana"},
        {"$me, $me", {}, kEnglish, "Ana, Ana"},
        {"$globalstring:0:1", {301, 1}, kEnglish, ""},  // no table: empty
        {"$jobtitle:0:1", {0, 2}, kEnglish, ""},
        {"$jobtitle:0:1", {0, 99}, kEnglish, "$jobtitle:0:1"},
    };
    resetStringTableLookup();
    for (const auto& c : cases) {
        // A new rig for each row keeps one row's locals from reaching the next.
        TokenRig t;
        EXPECT_EQ(t.expand(c.text, c.locals, c.language), c.expanded) << c.text;
    }
}

TEST(DialogTokens, ANameHoldingItsOwnTokenIsNotExpandedAgain) {
    TokenRig t;
    t.rig.vm().neighborhood.neighbors[5].firstName = "Ana $me";
    EXPECT_EQ(t.expand("$me e $ME"), "Ana $me e Ana $me");
    // The text is read once and inserted names are not searched again. Otherwise this name would
    // double at each pass and the expansion would never end.
    t.rig.vm().neighborhood.neighbors[5].firstName = "$me$me";
    EXPECT_EQ(t.expand("[$me]"), "[$me$me]");
}

TEST(DialogTokens, TheTextNamesItsObjectAndItsTavi) {
    TokenRig t;
    // Expanding records which object and which Tavi the text named, and dialogs of icon kind 0
    // take their icon from it. The record outlives the call, so it is cleared before each check.
    textReference() = {};
    t.expand("$object");
    EXPECT_EQ(textReference().object, t.stack->id);
    EXPECT_EQ(textReference().tavi, 0);
    // Object 1 is the person, created first by the rig. No object has id 7, so $fullname and
    // $neighbor take it as a neighbour id.
    t.rig.on(*t.rig.vm().objectById(1), 7);  // a neighbour id as stack object
    textReference() = {};
    EXPECT_EQ(t.expand("$fullname e $neighbor"), "Bia Souza e Bia");
    EXPECT_EQ(textReference().tavi, 7);
}

TEST(DialogTokens, StringTableTokensReadTheProgramsTables) {
    auto table = std::make_shared<StringTable>();
    table->entries = {{1, "first", "", 0}, {1, "second", "", 0}};
    stringTableLookup() = [table](uint32_t instance, uint32_t group) -> std::shared_ptr<const StringTable> {
        // One table answers for three groups, so a token that looks in any other group finds
        // nothing.
        return instance == 300 && (group == kGlobalGroup || group == kBehaviorTextGroup || group == kUiTextGroup) ? table
                                                                                                              : nullptr;
    };
    TokenRig t;
    // The arguments are numbers of locals, not of tables: :0:1 reads table 300 from local 0 and
    // entry 1 from local 1.
    EXPECT_EQ(t.expand("$globalstring:0:1/$behaviorstring:0:2/$aspirationstring:0:2", {300, 1, 2}), "first/second/second");
    EXPECT_EQ(t.expand("$privatestring:0:1.", {300, 1}), ".");  // the object's own group has none
    resetStringTableLookup();
}

}  // namespace
}  // namespace qvt::vm::testing
