/*
 * Checks how a target's table of interactions turns into menu rows, plus the text helpers around
 * it. MenuLot builds one lot in memory with a person and a target whose seven entries cover the
 * cases. Listing the menu runs check trees, which may add rows of their own through primitive 50,
 * and a finished row can be handed back to the VM as a queue entry. The other tests split paths,
 * expand $ tokens against a hand-made frame and look objects up from typed text.
 */
#include "vm/interaction/interaction_menu.h"

#include "tests/vm/interaction_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kPersonType = 0x90;
constexpr uint16_t kTargetType = 0xA0;
constexpr uint16_t kOffers = 0x1100;   // adds "Eat/Cake" and "Eat/Pie", returns true
// Adds "Eat/Cake" and then takes the error branch, so the menu must drop what the tree had already
// added.
constexpr uint16_t kOffersThenFails = 0x1101;
constexpr uint16_t kMarks = 0x1102;    // global 20 += 1, returns false

// Operand for primitive 50. Byte 4 is the string's number, counted from 1; byte 0 stays zero,
// which selects string table 0x12E, the 302 filled in below.
test::OperandBytes actionString(uint8_t number) {
    test::OperandBytes b{};
    b[4] = number;
    return b;
}

struct MenuLot {
    LotVm l;
    Object* person = nullptr;
    Object* target = nullptr;

    MenuLot() {
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kPersonType, test::ObjdBuilder().name("Tavi - Ana Lima").wordCount(64).word(objd_word::Type, 2));
        lot.functions(kLotGroup, kPersonType, {0, kMainTree});
        lot.strings(kLotGroup, 302, test::StringTableBuilder().add("Eat/Cake", 35).add("Eat/Pie", 35).add("With $Me", 35));
        lot.tree(kLotGroup, kOffers, BhavAssembler("Offers").instruction(50, actionString(1)).instruction(50, actionString(2))
                                         .instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kOffersThenFails,
                 BhavAssembler("OffersThenFails").instruction(50, actionString(1)).instruction(2, {}, Target::error(), Target::error()));
        lot.tree(kLotGroup, kMarks, BhavAssembler("Marks").expression(Operand::global(20), op::Add, Operand::literal(1),
                                                                      Target::returnFalse(), Target::returnFalse()));
        // Numbers 1 to 3 test the text, 4 to 7 the flag and the check trees. Entries 4 and 7 share
        // kMarks, so global 20 counts how many of the two ran their check.
        interactionType(lot, kTargetType, 0x5002,
                        {{1, "Sit/Down/Now", 0x1200},
                         {2, "", 0x1200},
                         {3, "*Debug", 0x1200},
                         {4, "Hidden", 0x1200, kMarks, tta_flag::Never},
                         {5, "Food", 0x1200, kOffers},
                         {6, "Broken", 0x1200, kOffersThenFails},
                         {7, "Checked", 0x1200, kMarks}});
        l = lot.open();
        person = &l.vm->createObject(kLotGroup, kPersonType);
        target = &l.vm->createObject(kLotGroup, kTargetType);
    }
    VM& vm() { return *l.vm; }
};

TEST(Menu, ListsTheTableWithTextsPathsAndCheckAnswers) {
    MenuLot m;
    VM& vm = m.vm();
    const std::vector<InteractionName> menu = vm.menuInteractions(m.person->id, m.target->id, MenuOptions{});
    struct Row {
        uint16_t tta;
        std::string text;
        std::vector<std::string> path;
        uint8_t hidden;
        int32_t code;
        uint8_t fromActionString;
    };
    // Codes: 0 without a check tree, 1 when it returned true, 2 for false, 3 for an error. Entry 2
    // has no text and shows as "#2". Entry 5 gives one row for each string its tree added, while
    // entry 6 keeps its own text because its tree failed after adding one. A false or failed check
    // does not hide a row; the Never flag and a leading star do.
    const std::vector<Row> rows = {
        {1, "Sit/Down/Now", {"Sit", "Down", "Now"}, 0, 0, 0},
        {2, "#2", {"#2"}, 0, 0, 0},
        {3, "*Debug", {"*Debug"}, 1, 0, 0},
        {4, "Hidden", {"Hidden"}, 1, 0, 0},
        {5, "Eat/Cake", {"Eat", "Cake"}, 0, 1, 1},
        {5, "Eat/Pie", {"Eat", "Pie"}, 0, 1, 1},
        {6, "Broken", {"Broken"}, 0, 3, 0},
        {7, "Checked", {"Checked"}, 0, 2, 0},
    };
    ASSERT_EQ(menu.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(menu[i].ttaIndex, rows[i].tta) << i;
        EXPECT_EQ(menu[i].text, rows[i].text) << i;
        EXPECT_EQ(menu[i].path, rows[i].path) << i;
        EXPECT_EQ(menu[i].hidden, rows[i].hidden) << i;
        EXPECT_EQ(menu[i].checkCode, rows[i].code) << i;
        EXPECT_EQ(menu[i].fromActionString, rows[i].fromActionString) << i;
        EXPECT_EQ(menu[i].targetId, m.target->id);
    }
    EXPECT_EQ(menu[4].position, 4u);
    EXPECT_EQ(menu[4].args, (std::array<int16_t, 4>{m.target->id, 0, 0, 0}));
    EXPECT_EQ(menu[6].checkError.substr(0, 18), "error branch taken");
    EXPECT_EQ(vm.globals[20], 1);  // the flagged entry's check tree never ran
    // With starred entries shown the "*" entry is visible; flag 0x80 hides it still.
    MenuOptions starred;
    starred.showStarred = 1;
    const std::vector<InteractionName> all = vm.menuInteractions(m.person->id, m.target->id, starred);
    EXPECT_EQ(all[2].hidden, 0);
    EXPECT_EQ(all[3].hidden, 1);
    // The chosen entry as the queue takes it.
    const std::optional<InteractionEntry> pie = vm.describeMenuInteraction(menu[5]);
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->name, "Eat/Pie");
    EXPECT_EQ(pie->args, menu[5].args);
    EXPECT_EQ(pie->checkTree, static_cast<int16_t>(kOffers));
    // No object has id 99, and the person's type was given no interaction table; both give an
    // empty list, not an error.
    EXPECT_TRUE(vm.menuInteractions(m.person->id, 99, MenuOptions{}).empty());
    EXPECT_TRUE(vm.menuInteractions(m.person->id, m.person->id, MenuOptions{}).empty());
}

TEST(Menu, SplitPaths) {
    EXPECT_EQ(splitMenuPath("a"), (std::vector<std::string>{"a"}));
    // A doubled slash leaves an empty part in between and a trailing one an empty part at the end.
    EXPECT_EQ(splitMenuPath("a//b/"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(splitMenuPath(""), (std::vector<std::string>{""}));
}

TEST(Menu, ActionStringTokens) {
    MenuLot m;
    VM& vm = m.vm();
    Thread thread = vm.makeThread(m.person->id, kMainTree, {}, m.target->id, 0);
    Frame& frame = thread.frames.back();
    // Thirteen locals make 12 the last valid index. "$Local:12" shows that both digits are read,
    // since local 1 followed by a "2" would print the person's id.
    frame.locals.assign(13, 0);
    frame.locals[12] = -3;
    frame.locals[2] = 5;
    frame.locals[1] = m.person->id;
    Behavior::Instruction in;
    Context c{vm, thread, frame, in};
    struct Case {
        const char* text;
        const char* expanded;
    };
    // A token without a usable index stays in the text as written: no colon, no digits, out of
    // range or too long for an integer. The expected "$$" text is two literals because a hex
    // escape takes in all hex digits after it, and the 5 would join it.
    const Case cases[] = {
        {"$Local:12", "-3"},
        {"$Local", "$Local"},
        {"$Local:", "$Local:"},
        {"$Local:x", "$Local:x"},
        {"$$Local:2", "\xC2\xA7" "5"},
        {"$Local:2$Local:2", "55"},
        {"$Local:99", "$Local:99"},
        {"$Local:99999999999999999999", "$Local:99999999999999999999"},
        {"$NameLocal:1 and $FullNameLocal:1", "Ana Lima and Ana Lima"},
        {"$Object by $Me", "type 160 by Ana Lima"},
    };
    for (const Case& k : cases) EXPECT_EQ(expandActionString(c, k.text), k.expanded) << k.text;
    EXPECT_EQ(displayName(vm, 99), "?");
}

TEST(Menu, ObjectsByIdOrName) {
    MenuLot m;
    VM& vm = m.vm();
    m.person->x = m.person->y = 1;
    m.target->x = m.target->y = 2;
    EXPECT_EQ(vm.objectFromText(std::to_string(m.person->id)), m.person->id);
    EXPECT_EQ(vm.objectFromText(std::to_string(m.target->id)), 0);  // no person
    EXPECT_EQ(vm.objectFromText("123"), 0);
    EXPECT_EQ(vm.objectFromText("ANA"), m.person->id);
    EXPECT_EQ(vm.objectFromText("bob"), 0);
    EXPECT_EQ(vm.objectFromText(""), 0);
    vm.currentPerson = m.person->id;
    EXPECT_EQ(vm.objectFromText(""), m.person->id);
    m.person->x = -1;
    EXPECT_EQ(vm.objectFromText(""), 0);
    EXPECT_EQ(vm.objectFromText("ana"), 0);  // not on the lot
    // A number too long for the integer type throws, unlike an unknown id such as 123, which gives
    // 0.
    EXPECT_THROW(vm.objectFromText("99999999999"), std::out_of_range);
    EXPECT_EQ(vm.objectFromTextAny("TYPE"), m.target->id);
    // By id the person is found although x is still -1. A search by name does need the object on
    // the lot, as the last expectation shows with the target.
    EXPECT_EQ(vm.objectFromTextAny(std::to_string(m.person->id)), m.person->id);
    EXPECT_EQ(vm.objectFromTextAny("77"), 0);
    m.target->x = -1;
    EXPECT_EQ(vm.objectFromTextAny("type"), 0);
}

}  // namespace
}  // namespace qvt::vm::testing
