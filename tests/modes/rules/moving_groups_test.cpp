// Carrying out placements and the other moves of a group: applying with its functions, paid
// placement, parking, creation from a GUID text, twins, the current placement, link chains
// and wall adjacency; then selling and the game's message for an error code.
#include <gtest/gtest.h>

#include <stdexcept>

#include "modes/rules/links.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_errors.h"
#include "modes/rules/placement_rules.h"
#include "modes/rules/wall_adjacency.h"
#include "res/warn_once.h"
#include "tests/support/test_lot.h"
#include "vm/records/wall_code.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

using test::BhavAssembler;
using test::kLotGroup;
using test::ObjdBuilder;
using test::Operand;
using test::Target;
namespace op = test::op;

// Instance numbers, used for both the OBJD and the OBJF of each definition.
constexpr uint16_t kChair = 0x80, kSofaMasterPart = 0x81, kSofaLeftPart = 0x82, kSofaRightPart = 0x83, kMirror = 0x84,
                   kMirrorTwin = 0x85, kBroken = 0x86, kBrokenTwin = 0x87;
constexpr uint32_t kChairGuid = 0xC4A10000, kMirrorTwinGuid = 0x3140771E, kBrokenGuid = 0xB0000001;
// Tree numbers. The function table in movesVm() refers to all of them but kLinks.
constexpr uint16_t kMain = 0x1000, kPlaced = 0x1001, kPickedUp = 0x1002, kBought = 0x1003, kArguments = 0x1004,
                   kSold = 0x1005, kAdjacency = 0x1006, kLinks = 0x1007;
// Globals the functions count their runs in.
constexpr int kPickups = 20, kSales = 21, kAdjacencyRuns = 22;

// Every part of every definition: OBJf 9 sets attribute 0, 10 counts pickups, 11 sets
// attribute 1, 35 and 47 keep their arguments and stack object in attributes 2 to 4, 50
// counts sales, 6 counts its runs; "CT - Get Link Data" answers attributes 5 to 7.
test::LotVm movesVm() {
    test::TestLot lot;
    // Both exits of the second instruction lead back to node 0, so the tree never returns and the
    // thread of a placed object stays alive for mainThread() to find.
    lot.tree(kLotGroup, kMain,
             BhavAssembler("Main")
                 .arguments(1)
                 .expression(Operand::param(0), op::Assign, Operand::literal(30))
                 .instruction(0, {}, Target::node(0), Target::node(0)));
    const auto set = [](const char* name, Operand target, Operand value) {
        return BhavAssembler(name).arguments(2).expression(target, op::Assign, value, Target::returnTrue(),
                                                           Target::returnTrue());
    };
    // The counters are globals, shared by all objects, so a function run on both parts of the sofa
    // adds 2.
    const auto count = [](const char* name, int global) {
        return BhavAssembler(name).expression(Operand::global(global), op::Add, Operand::literal(1),
                                              Target::returnTrue(), Target::returnTrue());
    };
    lot.tree(kLotGroup, kPlaced, set("placed", Operand::attribute(0), Operand::literal(9)));
    lot.tree(kLotGroup, kPickedUp, count("picked up", kPickups));
    lot.tree(kLotGroup, kBought, set("bought", Operand::attribute(1), Operand::literal(11)));
    // One tree serves functions 35 and 47, so a test can tell from the same attributes which
    // arguments and which stack object each of them was given.
    lot.tree(kLotGroup, kArguments,
             BhavAssembler("arguments")
                 .arguments(2)
                 .expression(Operand::attribute(2), op::Assign, Operand::param(0))
                 .expression(Operand::attribute(3), op::Assign, Operand::param(1))
                 .expression(Operand::attribute(4), op::Assign, Operand::stackObjectId(), Target::returnTrue(),
                             Target::returnTrue()));
    lot.tree(kLotGroup, kSold, count("sold", kSales));
    lot.tree(kLotGroup, kAdjacency, count("adjacency", kAdjacencyRuns));
    // Temps 0 to 2 carry the answer, in the order link 0, link 1, kind. No function entry names
    // this tree, so it has to be reached in another way than the others.
    lot.tree(kLotGroup, kLinks,
             BhavAssembler("CT - Get Link Data")
                 .expression(Operand::temp(0), op::Assign, Operand::attribute(5))
                 .expression(Operand::temp(1), op::Assign, Operand::attribute(6))
                 .expression(Operand::temp(2), op::Assign, Operand::attribute(7), Target::returnTrue(),
                             Target::returnTrue()));
    // 51 entries, so that index 50 exists. An entry left at 0 means no function, which the test of
    // function 44 relies on.
    std::vector<uint16_t> functions(51, 0);
    functions[1] = kMain;
    functions[6] = kAdjacency;
    functions[9] = kPlaced;
    functions[10] = kPickedUp;
    functions[11] = kBought;
    functions[35] = kArguments;
    functions[47] = kArguments;
    functions[50] = kSold;
    Objf objf;
    for (uint16_t tree : functions) objf.entries.push_back({0, tree});
    // Gives a definition its shared function table and 8 attributes, 0 to 7. That is just enough
    // for the link data, and it makes attribute 20 in the GUID text test one that has to be grown.
    const auto type = [&](uint16_t instance, const char* name, ObjdBuilder objd) {
        lot.objd(kLotGroup, instance, objd.name(name).wordCount(80).word(objd_word::AttributeCount, 8));
        lot.objf(kLotGroup, instance, objf);
    };
    type(kChair, "Chair", ObjdBuilder().guid(kChairGuid).word(16, 250));
    // Word 8 ties the three sofa definitions together and 0xFFFF in word 9 marks the master, which
    // makes no object of its own: the group has two parts. All three carry the price 900, yet the
    // group costs and refunds 900 once.
    type(kSofaMasterPart, "Sofa", ObjdBuilder().guid(0x50FA0000).word(8, 7).word(9, 0xFFFF).word(16, 900));
    type(kSofaLeftPart, "Sofa L", ObjdBuilder().word(8, 7).word(9, 0x0000).word(16, 900));
    type(kSofaRightPart, "Sofa R", ObjdBuilder().word(8, 7).word(9, 0x0001).word(16, 900));
    // The mirror names its twin in words 21 and 22 (19 and 20 empty); the broken one a twin
    // that is a master without parts, which cannot be made.
    type(kMirror, "Mirror", ObjdBuilder().guid(0x3140770E).word(21, kMirrorTwinGuid & 0xFFFF).word(22, kMirrorTwinGuid >> 16));
    type(kMirrorTwin, "Mirror twin", ObjdBuilder().guid(kMirrorTwinGuid));
    // A twin's GUID is split over two words, the low half first: 0xB0000001 gives 0x0001 in word
    // 19 and 0xB000 in word 20.
    type(kBroken, "Broken", ObjdBuilder().guid(0xB0000002).word(19, kBrokenGuid & 0xFFFF).word(20, kBrokenGuid >> 16));
    // No other definition has 0x55 in word 8, so this master has nothing to make.
    type(kBrokenTwin, "Broken twin", ObjdBuilder().guid(kBrokenGuid).word(8, 0x55).word(9, 0xFFFF));
    return lot.open();
}

// Every test gets a fresh VM, so counters, funds and objects start anew. l has to stay declared
// before vm, which refers to the VM that l holds.
class Moves : public ::testing::Test {
protected:
    void SetUp() override {
        // The twin test looks for a report on stderr, and reports are printed once only unless
        // reset.
        resetReportOnceForTesting();
        vm.walkMap.emplace(8, 8, 1, 1);
        // The household: no family, an active Tavi, 1000 to spend.
        tavi = &vm.allocateObjectId(0, kLotGroup, 8);
        vm.globals[vm::global::ActiveTavi] = tavi->id;
        vm.globals[vm::global::FundsLow] = 1000;
    }
    void TearDown() override { resetReportOnceForTesting(); }
    // Makes a group off the lot and sets word 4 on each of its parts, not just on the one whose id
    // is returned. Objects made through createFromSpec() do not get this.
    int16_t made(uint16_t instance) {
        const int16_t id = createOffLot(vm, kLotGroup, instance);
        for (int16_t part : groupParts(vm, id)) vm.objectById(part)->data[4] = 1;
        return id;
    }

    test::LotVm l = movesVm();
    vm::VM& vm = *l.vm;
    vm::Object* tavi = nullptr;
};

TEST_F(Moves, APaidPlacementTakesThePriceAndStartsTheGroup) {
    const int16_t sofa = made(kSofaMasterPart);
    const std::vector<int16_t> parts = groupParts(vm, sofa);
    ASSERT_EQ(parts.size(), 2u);
    vm.objectById(parts[1])->data[40] = 0x200;  // the one part with a purchase step
    std::string reason;

    // Refusals move nothing and take nothing.
    vm::PlacementResult refused;
    // A default result is not ok and has no reason of its own, so the general text is filled in;
    // with a reason set, that one is passed on.
    EXPECT_FALSE(placeAndCharge(vm, sofa, refused, 100, &reason));
    EXPECT_EQ(reason, "does not fit");
    refused.reason = "on a slope";
    EXPECT_FALSE(placeAndCharge(vm, sofa, refused, 100, &reason));
    EXPECT_EQ(reason, "on a slope");
    const vm::PlacementResult fits = testPlacement(vm, sofa, {2, 2, 1}, 0, false, std::nullopt);
    ASSERT_TRUE(fits.ok) << fits.reason;
    // The placement fits and the price is one more than the household's 1000, so only the funds
    // can refuse it.
    EXPECT_FALSE(placeAndCharge(vm, sofa, fits, 1001, &reason));
    EXPECT_EQ(reason, "not enough funds");
    // The reason pointer may be left out, on a refusal too.
    EXPECT_FALSE(placeAndCharge(vm, sofa, fits, 1001));
    // Checked after all four refusals, so none of them took money or moved the sofa.
    EXPECT_EQ(vm.householdFunds(), 1000);
    EXPECT_EQ(vm.objectById(sofa)->x, -1.0f);

    // The planner is built on request. It must exist before the purchase, or its absence
    // afterwards would prove nothing.
    ASSERT_TRUE(vm.pathPlanner());
    ASSERT_TRUE(vm.routing.planner);
    reason.clear();
    EXPECT_TRUE(placeAndCharge(vm, sofa, fits, 900, &reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(vm.householdFunds(), 100);
    for (int16_t part : parts) {
        const vm::Object& object = *vm.objectById(part);
        EXPECT_EQ(object.attributes[0], 9) << "placed";
        // Function 11 ran only for the part with 0x200 in word 40, while function 9 ran for both.
        EXPECT_EQ(object.attributes[1], part == parts[1] ? 11 : 0) << "bought";
        EXPECT_TRUE(vm.mainThread(part));
    }
    // The lead went to tile (2, 2) and the second part lies one tile on in x at facing 0: tile 3,
    // with its centre at 3.5.
    EXPECT_EQ(vm.objectById(parts[1])->x, 3.5f);
    EXPECT_FALSE(vm.routing.planner) << "the sofa blocks the planner: it is built again";
    EXPECT_EQ(vm.globals[49], 900) << "the lot valued again";
}

TEST_F(Moves, ParkingAndTheCurrentPlacement) {
    const int16_t sofa = made(kSofaMasterPart);
    vm::PlacementResult now = currentPlacement(vm, sofa);
    EXPECT_FALSE(now.ok) << "a parked group is not in play";
    EXPECT_EQ(now.parts.size(), 2u) << "but its parts are listed";
    // Applied without a charge, and turned to facing 2. The second part's offset of one tile in x
    // becomes one tile back in y, so with the lead at (4, 5) it is expected at (4, 4).
    applyPlacement(vm, sofa, testPlacement(vm, sofa, {4, 5, 1}, 2, false, std::nullopt));
    now = currentPlacement(vm, sofa);
    EXPECT_TRUE(now.ok);
    EXPECT_EQ(now.facing, 2);
    EXPECT_EQ(now.slot, -1);
    ASSERT_EQ(now.parts.size(), 2u);
    EXPECT_EQ((std::pair{now.parts[1].x, now.parts[1].y}), (std::pair{4, 4}));

    moveOffLot(vm, sofa);
    // Once for each part. The count is exactly 2, so applying the placement before did not run the
    // function.
    EXPECT_EQ(vm.globals[kPickups], 2);
    for (int16_t part : groupParts(vm, sofa)) {
        const vm::Object& object = *vm.objectById(part);
        // The parked state: both coordinates -1, level 0 and an altitude of -1000. Other tests
        // check x alone to tell that an object is off the lot.
        EXPECT_EQ((std::tuple{object.x, object.y, object.level, object.altitude}), (std::tuple{-1.0f, -1.0f, 0, -1000.0f}));
        EXPECT_EQ(object.data[vm::data::ContainerSlot], -1);
    }
    // An id without an object gives a result that is not ok, with level 1 and no parts, and does
    // not throw.
    const vm::PlacementResult missing = currentPlacement(vm, 999);
    EXPECT_EQ((std::tuple{missing.ok, missing.level, missing.facing, missing.container, missing.slot, missing.parts.size()}),
              (std::tuple{false, 1, 0, int16_t{0}, -1, size_t{0}}));
}

TEST_F(Moves, CreatingFromAGuidText) {
    // The same GUID in hex, decimal and octal: the prefix decides the base, so a leading 0 must
    // not be read as decimal.
    for (const std::string text : {"0xC4A10000", "3298885632", "030450200000"}) {
        const int16_t id = createFromSpec(vm, text);
        EXPECT_EQ(vm.objectById(id)->guid(), kChairGuid) << text;
    }
    // After the colon come index=value pairs split by commas. A space after the comma and a
    // negative value are accepted.
    const int16_t chair = createFromSpec(vm, "0xc4a10000:2=-7, 7=12");
    EXPECT_EQ(vm.objectById(chair)->attributes[2], -7);
    EXPECT_EQ(vm.objectById(chair)->attributes[7], 12);
    EXPECT_EQ(vm.objectById(chair)->x, -1.0f);
    EXPECT_EQ(vm.objectById(chair)->data[kValueWord], 250);
    // The definition has 8 attributes, so setting number 20 grows the list to 21.
    const int16_t grown = createFromSpec(vm, "0xC4A10000:20=3");
    EXPECT_EQ(vm.objectById(grown)->attributes.size(), 21u);

    // Counted before the refused texts. A text has to be checked in full before anything is
    // created, or a bad attribute part would leave an object behind.
    const size_t before = vm.objects.size();
    try {
        createFromSpec(vm, "0x1234:1=2");
        ADD_FAILURE() << "no such GUID";
    } catch (const std::runtime_error& error) {
        // An unknown GUID is a runtime_error, and its message gives the GUID without the attribute
        // part. Malformed text raises invalid_argument, which is no runtime_error, so a caller can
        // tell the two apart.
        EXPECT_STREQ(error.what(), "no OBJD with GUID 0x1234");
    }
    EXPECT_THROW(createFromSpec(vm, "chair"), std::invalid_argument);
    // No "=" in this pair, and an index that is not a number in the next.
    EXPECT_THROW(createFromSpec(vm, "0xC4A10000:7"), std::invalid_argument);
    EXPECT_THROW(createFromSpec(vm, "0xC4A10000:x=1"), std::invalid_argument);
    // An index past the attributes' range would grow the list to gigabytes.
    EXPECT_THROW(createFromSpec(vm, "0xC4A10000:4294967295=1"), std::out_of_range);
    EXPECT_THROW(createFromSpec(vm, "0xC4A10000:32768=1"), std::out_of_range);
    EXPECT_EQ(vm.objects.size(), before) << "nothing made for a refused text";
    // 32767 is the last index accepted, 32768 above the first refused.
    EXPECT_NO_THROW(createFromSpec(vm, "0xC4A10000:32767=1"));
}

TEST_F(Moves, TwinsAreMadeOffTheLot) {
    const int16_t mirror = made(kMirror);
    // The twin is named by GUID in the definition but returned as group and instance, the pair
    // that createOffLot() takes.
    EXPECT_EQ(twinDefinition(vm, mirror), (std::optional<std::pair<uint32_t, uint16_t>>{{kLotGroup, kMirrorTwin}}));
    const int16_t twin = makeTwin(vm, mirror);
    ASSERT_NE(twin, 0);
    EXPECT_EQ(vm.objectById(twin)->guid(), kMirrorTwinGuid);
    EXPECT_EQ(vm.objectById(twin)->x, -1.0f);
    EXPECT_EQ(twinDefinition(vm, made(kChair)), std::nullopt);
    // 0 stands for no twin. An id without an object gives it quietly, whereas a twin that cannot
    // be made gives it with a report on stderr, as below.
    EXPECT_EQ(makeTwin(vm, 999), 0);

    const int16_t broken = made(kBroken);
    testing::internal::CaptureStderr();
    EXPECT_EQ(makeTwin(vm, broken), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the diagonal twin of a held object"), std::string::npos);
}

TEST_F(Moves, FunctionsGetTheirArguments) {
    const int16_t chair = made(kChair);
    // Function 35 receives both arguments and the object itself as stack object. Function 47 below
    // receives one argument and a stack object of 0.
    runFunction35(vm, chair, 4, -5);
    const vm::Object& object = *vm.objectById(chair);
    EXPECT_EQ((std::tuple{object.attributes[2], object.attributes[3], object.attributes[4]}),
              (std::tuple{int16_t{4}, int16_t{-5}, chair}));
    runFunction47(vm, chair, 6);
    EXPECT_EQ((std::tuple{object.attributes[2], object.attributes[4]}), (std::tuple{int16_t{6}, int16_t{0}}));
    runFunction(vm, chair, 44);  // none: nothing happens
    // An id without an object is ignored, although 9 is a function that the definitions here have.
    runFunction(vm, 999, 9);
}

// Links: attributes 5 and 6 name the next pieces, 7 the kind.
TEST_F(Moves, LinkChainsFollowBothWaysOnce) {
    const int16_t a = made(kChair), b = made(kChair), c = made(kChair), d = made(kChair);
    const auto link = [&](int16_t id, int16_t link0, int16_t link1, int16_t kind) {
        vm::Object& o = *vm.objectById(id);
        o.attributes[5] = link0;
        o.attributes[6] = link1;
        o.attributes[7] = kind;
    };
    // The first link is c and the second b. The chain follows the second link first, b then d,
    // stops where d leads back to a, then follows the first link to c, and puts the start last: b,
    // d, c, a.
    link(a, c, b, 1);
    link(b, -1, d, 4);
    link(d, -1, a, 9);  // back to the start: the chain stops there
    link(c, -1, -1, 7);
    EXPECT_EQ(linkData(vm, a), (std::optional<LinkData>{{c, b, 1}}));
    EXPECT_EQ(linkChain(vm, a), (std::vector<int16_t>{b, d, c, a}));
    // The kind decides: b's 4 counts with either flag, c's 7 only with true, and d's 9 not even
    // then.
    EXPECT_TRUE(isLinkedPiece(vm, b, false));
    EXPECT_FALSE(isLinkedPiece(vm, c, false));
    EXPECT_TRUE(isLinkedPiece(vm, c, true));
    EXPECT_FALSE(isLinkedPiece(vm, d, true));

    // Without the tree there is no link data, and the chain is the object alone.
    test::LotVm plain = test::TestLot().objd(kLotGroup, 0x80, ObjdBuilder().wordCount(64)).open();
    const int16_t alone = plain.vm->createObject(kLotGroup, 0x80).id;
    EXPECT_EQ(linkData(*plain.vm, alone), std::nullopt);
    EXPECT_EQ(linkChain(*plain.vm, alone), (std::vector<int16_t>{alone}));
}

// The low four bits move up one place for each turn, with 0x8 wrapping round to 0x1, while 0x10
// and 0x20 change places. Four turns give the same bits back.
TEST(WallAdjacency, TheBitsTurnWithTheFacing) {
    EXPECT_EQ(rotateWallBits(0x1, 1), 0x2);
    EXPECT_EQ(rotateWallBits(0x8, 1), 0x1);
    EXPECT_EQ(rotateWallBits(0x10, 1), 0x20);
    EXPECT_EQ(rotateWallBits(0x20, 1), 0x10);
    EXPECT_EQ(rotateWallBits(0x5, 4), 0x5);
}

TEST_F(Moves, AWallBesideTheObjectSetsItsAdjacency) {
    vm::WalkMap before(8, 8, 1, 1);
    vm.walkMap->addWall(1, 2, 2, 2, 3, false);  // the low-x edge of tile (2, 2)
    EXPECT_EQ(vm::wallCode(*vm.walkMap, {2, 2, 1}), 0x2);
    const int16_t chair = made(kChair);
    vm::Object& object = *vm.objectById(chair);
    // Bits in the high byte that the update must not touch; only the low byte holds the walls.
    object.data[5] = 0x0300;
    applyPlacement(vm, chair, testPlacement(vm, chair, {2, 2, 1}, 0, false, std::nullopt));
    // The word does not use the wall code's own bits: the edge that is 0x2 in wallCode() is 0x4
    // here, even at facing 0.
    EXPECT_EQ(object.data[5], 0x0300 | 0x4) << "its high byte kept, the wall at its side";
    EXPECT_EQ(vm.globals[kAdjacencyRuns], 1);

    // After an edit only the objects whose walls changed are told.
    vm::WalkMap edited(8, 8, 1, 1);
    vm.setWalkMap(std::move(edited));
    // refreshWallAdjacency() reaches the update through this service, so it has to be installed
    // before the first refresh.
    vm.services.updateWallAdjacency = updateWallAdjacency;
    // The map passed in is compared with the current one. Neither has a wall at the tile, so the
    // object is skipped even though its word still holds the 0x4 of the removed wall.
    vm.refreshWallAdjacency(before);
    EXPECT_EQ(vm.globals[kAdjacencyRuns], 1) << "the tile had no walls before and has none now";
    vm::WalkMap walled(8, 8, 1, 1);
    walled.addWall(1, 2, 2, 2, 3, false);
    vm.setWalkMap(std::move(walled));
    // Now the tile's walls do differ from those in before, so the object is looked at, but its
    // word already holds 0x4.
    vm.refreshWallAdjacency(before);
    EXPECT_EQ(vm.globals[kAdjacencyRuns], 1) << "the word already says so: the function is not run";
    // Clearing the word makes it disagree with the wall, so the next refresh writes it and runs
    // the function. The high byte was cleared too, hence a plain 0x4 at the end.
    object.data[5] = 0;
    vm.refreshWallAdjacency(before);
    EXPECT_EQ(vm.globals[kAdjacencyRuns], 2);
    EXPECT_EQ(object.data[5], 0x4);
}

TEST_F(Moves, SellingGivesTheValueBack) {
    const int16_t chair = made(kChair);
    applyPlacement(vm, chair, testPlacement(vm, chair, {1, 1, 1}, 0, false, std::nullopt));
    // The refund follows the object's present value word, not the 250 of its definition.
    vm.objectById(chair)->data[kValueWord] = 180;
    EXPECT_EQ(refundValue(vm, chair), 180);
    EXPECT_EQ(sellObject(vm, chair), 180);
    EXPECT_EQ(vm.householdFunds(), 1180);
    EXPECT_EQ(vm.globals[kSales], 1);
    // Selling parks the object but does not delete it: it can still be looked up by its id.
    EXPECT_EQ(vm.objectById(chair)->x, -1.0f);

    // A group of two: its lead's value, and no selling function.
    const int16_t sofa = made(kSofaMasterPart);
    const int16_t right = groupParts(vm, sofa)[1];
    vm.objectById(right)->data[kValueWord] = 1;
    // Asked for the second part, the refund is still that of the lead, 900, and the 1 just written
    // to the part is ignored.
    EXPECT_EQ(refundValue(vm, right), 900);
    EXPECT_EQ(sellObject(vm, right), 900);
    EXPECT_EQ(vm.globals[kSales], 1);
    vm.objectById(sofa)->data[kValueWord] = -4;
    // A negative value refunds 0, so a sale cannot take money from the household.
    EXPECT_EQ(refundValue(vm, sofa), 0);
    EXPECT_EQ(refundValue(vm, 999), 0);

    // No family and no active Tavi: nothing is credited.
    vm.globals[vm::global::ActiveTavi] = 0;
    const int32_t funds = vm.householdFunds();
    EXPECT_EQ(sellObject(vm, made(kChair)), 0);
    EXPECT_EQ(vm.householdFunds(), funds);
}

TEST(ErrorText, CodesMapToTheGamesMessages) {
    const std::pair<int, int> cases[] = {
        {142, 91}, {20, 0}, {9, 1}, {1, 74}, {146, 96}, {165, 0}, {0, 1}, {2, 1},
        {142 + 256, 91},  // compared as the table's bytes
        {-1, 1},
    };
    for (const auto& [code, index] : cases) EXPECT_EQ(errorTextIndex(code), index) << code;
}

}  // namespace
}  // namespace qvt::placement
