// Chimney plans for a mantle, and the fireplace tool that builds, links, charges and sells
// the column with its mantle, undone and redone.
#include <gtest/gtest.h>

#include <algorithm>

#include "modes/build/tools/chimney.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/links.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "tests/modes/build/tools/ground_helpers.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/object.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::BhavAssembler;
using test::kLotGroup;
using test::ObjdBuilder;
using test::Operand;
using test::Target;
namespace op = test::op;

// These are object definition instances in the lot's group. type() below also adds them to the
// GUID base, so each number must stay unique.
constexpr uint16_t kMantle = 0xA0, kOwnMantle = 0xA1, kHearth = 0xA2, kTop = 0xA3, kTopFp = 0xA4, kBase = 0xA5,
                   kChair = 0xA6;
constexpr uint16_t kLinksTree = 0x1100, kLinkTree = 0x1101, kInitTree = 0x1110;  // + kind

// Every fireplace part keeps its links in attributes 5 and 6 (function 35 sets them) and its
// kind in attribute 7, which its init function writes, with placement flags that let it
// stand on the ground, on a floor or where there is none.
test::LotVm fireplaceVm() {
    test::TestLot lot;
    // Hands back attributes 5, 6 and 7 in temps 0, 1 and 2, the order in which the links are
    // compared later. No object's function table lists this tree, unlike the link tree below,
    // which sits at entry 35.
    lot.tree(kLotGroup, kLinksTree,
             BhavAssembler("CT - Get Link Data")
                 .expression(Operand::temp(0), op::Assign, Operand::attribute(5))
                 .expression(Operand::temp(1), op::Assign, Operand::attribute(6))
                 .expression(Operand::temp(2), op::Assign, Operand::attribute(7), Target::returnTrue(),
                             Target::returnTrue()));
    lot.tree(kLotGroup, kLinkTree,
             BhavAssembler("link")
                 .arguments(2)
                 .expression(Operand::attribute(5), op::Assign, Operand::param(0))
                 .expression(Operand::attribute(6), op::Assign, Operand::param(1), Target::returnTrue(),
                             Target::returnTrue()));
    // One init tree per kind, 0x1111 to 0x1114, since the kind is a literal in the tree. Both
    // links start at -1, which stands for no neighbour.
    for (int kind = 1; kind <= 4; ++kind)
        lot.tree(kLotGroup, static_cast<uint16_t>(kInitTree + kind),
                 BhavAssembler("init")
                     .expression(Operand::attribute(5), op::Assign, Operand::literal(-1))
                     .expression(Operand::attribute(6), op::Assign, Operand::literal(-1))
                     .expression(Operand::attribute(7), op::Assign, Operand::literal(kind))
                     .expression(Operand::objectData(42), op::Assign, Operand::literal(0x303))
                     .expression(Operand::objectData(4), op::Assign, Operand::literal(1), Target::returnTrue(),
                                 Target::returnTrue()));
    // Defines one fireplace part. Eight attributes are needed because the trees use indexes up to
    // 7, and the table has 36 entries so that entry 35 exists; entries left at 0 have no tree.
    const auto type = [&](uint16_t instance, const char* name, int kind, uint16_t price) {
        lot.objd(kLotGroup, instance,
                 ObjdBuilder().name(name).wordCount(80).guid(0xF1A00000u + instance).word(16, price).word(
                     objd_word::AttributeCount, 8));
        Objf objf;
        std::vector<uint16_t> functions(36, 0);
        functions[0] = static_cast<uint16_t>(kInitTree + kind);
        functions[35] = kLinkTree;
        for (uint16_t tree : functions) objf.entries.push_back({0, tree});
        lot.objf(kLotGroup, instance, objf);
    };
    type(kMantle, "Mantle", 1, 300);
    // Kind 4 is the mantle whose column stands on its own tile; kind 1 has its column on the tile
    // behind it.
    type(kOwnMantle, "Stove", 4, 300);
    type(kHearth, "Chimney Hearth", 2, 50);
    type(kTop, "Chimney Top", 3, 30);
    type(kTopFp, "Chimney Top Fp", 3, 40);
    type(kBase, "Chimney Base", 3, 20);
    // The chair has no function table and no links, so it serves as an obstacle and as something
    // that is not a fireplace.
    lot.objd(kLotGroup, kChair, ObjdBuilder().name("Chair").wordCount(80).guid(0xC4A12000).word(16, 100));
    return lot.open();
}

// The names must match the definitions in fireplaceVm, since the pieces are found by them. The
// price of 400 differs from the 300 in the mantle's definition, so a total shows which one was
// charged.
FireplaceEntry brick() {
    FireplaceEntry entry;
    entry.id = 1;
    entry.mantle = "Mantle";
    entry.chimneyHearth = "Chimney Hearth";
    entry.chimneyTop = "Chimney Top";
    entry.chimneyTopFp = "Chimney Top Fp";
    entry.chimneyFoundation = "Chimney Base";
    entry.name = "Brick Fireplace";
    entry.price = 400;
    return entry;
}

class FireplaceTest : public ::testing::Test {
protected:
    void SetUp() override { useLot(test::editLot(12, 12, 2, 0)); }
    // Swaps the lot in place, so vm.lot keeps pointing at the member, and rebuilds the walk map to
    // match. The new LotBuilder starts with an empty undo history, while objects already in the VM
    // live on, so a mantle made earlier can still be used.
    void useLot(Lot lot) {
        house = std::move(lot);
        vm.lot = &house;
        vm.setWalkMap(vm::buildWalkMap(house, {}, {}));
        builder = std::make_unique<LotBuilder>(vm, house, nullptr);
        // Made once, because a test may call useLot again after SetUp. At -1, -1 it is not counted
        // by objectsOnLot.
        if (!household) {
            household = &vm.allocateObjectId(0, kLotGroup, 8);
            household->x = household->y = -1;
            vm.globals[vm::global::ActiveTavi] = household->id;
        }
        setFunds(5000);
    }
    // The funds are split over two 16-bit globals in units of 10000: 5000 becomes 0 and 5000, and
    // 23456 would become 2 and 3456.
    void setFunds(int32_t amount) {
        vm.globals[vm::global::FundsHigh] = static_cast<int16_t>(amount / 10000);
        vm.globals[vm::global::FundsLow] = static_cast<int16_t>(amount % 10000);
    }
    int32_t funds() const { return vm.householdFunds(); }
    // The mantle is created off the lot, as the fireplace tool expects it: planning needs only its
    // id, and placeFireplace brings it onto the lot.
    int16_t mantle(uint16_t kind = kMantle) { return placement::createOffLot(vm, kLotGroup, kind); }
    ChimneyPlan plan(int16_t id, float x, float y, int32_t storey, int facing = 0) {
        return builder->planChimney(id, {x, y, storey}, facing);
    }
    std::vector<int32_t> kinds(const ChimneyPlan& p) {
        std::vector<int32_t> out;
        for (const ChimneyPiece& piece : p.pieces) out.push_back(piece.kind);
        return out;
    }
    std::vector<int32_t> storeys(const ChimneyPlan& p) {
        std::vector<int32_t> out;
        for (const ChimneyPiece& piece : p.pieces) out.push_back(piece.storey);
        return out;
    }
    // Counts objects with both coordinates at 0 or above. Objects kept off the lot have negative
    // ones, and empty slots are skipped.
    size_t objectsOnLot() const {
        size_t n = 0;
        for (const auto& [id, object] : vm.objects) n += object && object->x >= 0 && object->y >= 0;
        return n;
    }
    // An object that yields no link data gives a default LinkData, so a comparison fails instead
    // of reading an empty optional.
    placement::LinkData links(int16_t id) { return placement::linkData(vm, id).value_or(placement::LinkData{}); }

    Lot house;
    // Must stay above vm, which is a reference into it; members are initialised in the order they
    // are declared.
    test::LotVm l = fireplaceVm();
    vm::VM& vm = *l.vm;
    std::unique_ptr<LotBuilder> builder;
    vm::Object* household = nullptr;
};

// The answer is one bit for the triangle of the tile that holds the point: 1 toward lower x, 2
// toward higher y, 4 toward higher x and 8 toward lower y. The exact centre falls to 2.
TEST(ChimneyQuarters, OfAPoint) {
    EXPECT_EQ(LotBuilder::quarterOfPoint(5.5f, 5.5f), 2);
    EXPECT_EQ(LotBuilder::quarterOfPoint(5.1f, 5.5f), 1);
    EXPECT_EQ(LotBuilder::quarterOfPoint(5.9f, 5.5f), 4);
    EXPECT_EQ(LotBuilder::quarterOfPoint(5.5f, 5.1f), 8);
    // Left of the lot the fraction is still counted upward from the lower tile line: x = -0.5 lies
    // 0.5 into its tile, so y at 0.9 decides and the answer is 2.
    EXPECT_EQ(LotBuilder::quarterOfPoint(-0.5f, 0.9f), 2);
}

// A plan lists its pieces from the top down, with next and previous as indexes into that list or
// as special values for the mantle and for no neighbour. Following next leads from the top through
// the hearth to the mantle.
TEST_F(FireplaceTest, AOneStoreyHouseGetsATopOverTheFireplace) {
    const int16_t id = mantle();
    const ChimneyPlan p = plan(id, 5.5f, 5.5f, 1);
    ASSERT_EQ(p.status, 0) << p.message;
    EXPECT_EQ(kinds(p), (std::vector<int32_t>{ChimneyTopOverFireplace, ChimneyHearth}));
    EXPECT_EQ(storeys(p), (std::vector<int32_t>{2, 1}));
    EXPECT_FALSE(p.extendLevel);
    EXPECT_FLOAT_EQ(p.pieces[0].x, 6.5f) << "behind a mantle facing 0";
    EXPECT_FLOAT_EQ(p.pieces[0].y, 5.5f);
    EXPECT_EQ(p.pieces[0].next, 1);
    EXPECT_EQ(p.pieces[0].previous, kChainNone);
    EXPECT_EQ(p.pieces[1].next, kChainMantle);
    EXPECT_EQ(p.pieces[1].previous, 0);
    EXPECT_EQ(p.hearth, 1);
    EXPECT_EQ(p.afterMantle, kChainNone);

    // With a single level, storey 2 does not exist yet. The plan still puts the top there and sets
    // extendLevel, so that the builder adds the level before placing it.
    useLot(test::editLot(12, 12, 1, 0));
    const ChimneyPlan top = plan(id, 5.5f, 5.5f, 1, 2);
    ASSERT_EQ(top.status, 0);
    EXPECT_TRUE(top.extendLevel) << "the ground is the top level";
    EXPECT_EQ(storeys(top), (std::vector<int32_t>{2, 1}));
    EXPECT_FLOAT_EQ(top.pieces[0].y, 4.5f) << "behind a mantle facing 2";

    for (int32_t x = 0; x <= 12; ++x)
        for (int32_t y = 0; y <= 12; ++y) test::cornerOf(house, 0, x, y) = 0.1f;
    useLot(test::editLot(12, 12, 2, 0));
    // Lowering the upper level to 2.9 is enough to refuse the chimney; the same lot with its level
    // unchanged was accepted at the start of the test.
    for (int32_t x = 0; x <= 12; ++x)
        for (int32_t y = 0; y <= 12; ++y) test::cornerOf(house, 1, x, y) = 2.9f;
    const ChimneyPlan low = plan(id, 5.5f, 5.5f, 1);
    EXPECT_EQ(low.status, -1);
    EXPECT_EQ(low.message, "the story is too low for the chimney");
    // No object has this id. The lot is still the one with the low storey, so the mantle is
    // checked before the height.
    EXPECT_EQ(plan(9999, 5.5f, 5.5f, 1).message, "no mantle");
}

// The filled quarters cover tile (5, 5), the mantle's, as the end coordinates are exclusive; the
// column itself stands on (6, 5). Three pieces now stack on storey 2 at heights 0, 1 and 2, and
// only the lowest is the kind that goes over a fireplace.
TEST_F(FireplaceTest, UnderAnUpperFloorTheColumnRisesThroughIt) {
    house.roomGrids[10].assign(12 * 12 * 4 * 2, 0);
    test::fillQuarters(house, house.roomGrids[10], 0, 5, 5, 6, 6, 1);
    const ChimneyPlan p = plan(mantle(), 5.5f, 5.5f, 1);
    ASSERT_EQ(p.status, 0) << p.message;
    EXPECT_EQ(kinds(p), (std::vector<int32_t>{ChimneyTop, ChimneyTop, ChimneyTopOverFireplace, ChimneyHearth}));
    EXPECT_EQ(storeys(p), (std::vector<int32_t>{2, 2, 2, 1}));
    EXPECT_FLOAT_EQ(p.pieces[0].height, 2.0f);
    EXPECT_FLOAT_EQ(p.pieces[2].height, 0.0f);
    EXPECT_EQ(p.hearth, 3);

    // A roof over the column far above the storey: the stack keeps to 64 pieces.
    house.roofs.push_back(test::roofOver(1, 4, 3, 9, 8, 5, 400.0f, 2));
    const ChimneyPlan steep = plan(mantle(), 5.5f, 5.5f, 1);
    ASSERT_EQ(steep.status, 0);
    // 64 top pieces at heights 0 to 63 and the hearth below them make 65 entries.
    EXPECT_EQ(steep.pieces.size(), size_t(kMaxChimneyTopPieces) + 1);
    EXPECT_FLOAT_EQ(steep.pieces[0].height, float(kMaxChimneyTopPieces - 1));
}

// With the mantle on storey 2 the column also goes down to storey 1. The whole chain is then top,
// hearth, mantle, lower piece: afterMantle gives the index of the piece that follows the mantle,
// and that piece names the mantle as its previous.
TEST_F(FireplaceTest, AnUpperMantleOverAFoundationStandsOnAFoundationPiece) {
    useLot(test::editLot(12, 12, 3, 0));
    house.roomGrids[10].assign(12 * 12 * 4 * 3, 0);
    test::fillQuarters(house, house.roomGrids[10], 0, 5, 5, 6, 6, 1);
    const ChimneyPlan plain = plan(mantle(), 5.5f, 5.5f, 2);
    ASSERT_EQ(plain.status, 0) << plain.message;
    EXPECT_EQ(kinds(plain), (std::vector<int32_t>{ChimneyTopOverFireplace, ChimneyHearth, ChimneyHearth}));
    EXPECT_EQ(storeys(plain), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(plain.afterMantle, 2) << "the piece under the hearth goes on from the mantle";
    EXPECT_EQ(plain.pieces[2].previous, kChainMantle);

    // Unlike fillQuarters, setMarkers takes inclusive corners, so this marks the single tile (6,
    // 5) under the column. The lowest piece changes from a hearth to a foundation piece.
    builder->setMarkers(0, 6, 5, 6, 5, Foundation);
    const ChimneyPlan founded = plan(mantle(), 5.5f, 5.5f, 2);
    EXPECT_EQ(kinds(founded).back(), ChimneyFoundation);

    // A floor under the column's tile ends it there.
    test::fillQuarters(house, house.roomGrids[10], 0, 6, 5, 7, 6, 1);
    // The top and the hearth remain. The foundation marker is still set, so a floor on the tile
    // ends the column even where a foundation piece would otherwise go.
    EXPECT_EQ(plan(mantle(), 5.5f, 5.5f, 2).pieces.size(), 2u);
}

// This kind of mantle needs no separate hearth piece, so the column is a single top. The plan's
// hearth index then names the piece that joins the mantle, whatever its kind, here entry 0.
TEST_F(FireplaceTest, AnOwnColumnStartsAStoreyUp) {
    const ChimneyPlan p = plan(mantle(kOwnMantle), 5.5f, 5.5f, 1);
    ASSERT_EQ(p.status, 0) << p.message;
    EXPECT_EQ(kinds(p), (std::vector<int32_t>{ChimneyTopOverFireplace}));
    EXPECT_FLOAT_EQ(p.pieces[0].x, 5.5f) << "on the mantle's own tile";
    EXPECT_EQ(p.hearth, 0);
    EXPECT_EQ(p.pieces[0].next, kChainMantle);
}

// One fireplace goes through its whole life here: placed, undone, redone, sold, and the sale
// undone. The ids taken after placing are used to the end, so undo and redo must bring the objects
// back under the same ids.
TEST_F(FireplaceTest, PlacedLinkedChargedUndoneAndSold) {
    const int16_t id = mantle();
    const LotArchitecture bare = builder->snapshot();
    std::vector<int16_t> placed;
    const BuildEditResult r = builder->placeFireplace(brick(), id, {5, 5, 1}, 0, &placed);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 2);
    // The catalog price, plus 40 for the top over the fireplace and 50 for the hearth. The count
    // of 2 leaves out the mantle, while the sale below counts 3 objects.
    EXPECT_EQ(r.cost, 400 + 40 + 50);
    EXPECT_EQ(r.message, "Brick Fireplace placed with 2 chimney pieces for \xC2\xA7" "490");
    EXPECT_EQ(funds(), 5000 - 490);
    ASSERT_EQ(placed.size(), 3u);
    // The list starts with the mantle and goes on in the plan's order, from the top down.
    const int16_t top = placed[1], hearth = placed[2];
    EXPECT_EQ(placed[0], id);
    EXPECT_EQ(vm.objectById(hearth)->x, 6.5f);
    EXPECT_EQ(vm.objectById(top)->level, 2);
    // The objects' links run the other way from the plan's: the first field points toward the
    // mantle and the second toward the top, with -1 at both ends.
    EXPECT_EQ(links(id), (placement::LinkData{-1, hearth, 1}));
    EXPECT_EQ(links(hearth), (placement::LinkData{id, top, 2}));
    EXPECT_EQ(links(top), (placement::LinkData{hearth, -1, 3}));
    EXPECT_EQ(objectsOnLot(), 3u);

    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(objectsOnLot(), 0u);
    EXPECT_EQ(funds(), 5000);
    EXPECT_EQ(builder->snapshot(), bare);
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(objectsOnLot(), 3u);
    EXPECT_EQ(funds(), 5000 - 490);
    EXPECT_EQ(vm.objectById(hearth)->x, 6.5f);

    const int32_t before = funds();
    // The sale starts from the top piece, so it has to follow the links to reach the hearth and
    // the mantle. Its cost is negative, which is why subtracting it raises the funds.
    const BuildEditResult sold = builder->sellFireplace(top);
    ASSERT_TRUE(sold.ok) << sold.message;
    EXPECT_EQ(sold.count, 3);
    EXPECT_EQ(objectsOnLot(), 0u);
    EXPECT_EQ(funds(), before - sold.cost);
    EXPECT_EQ(sold.message, "a fireplace of 3 objects sold for " + formatPrice(-sold.cost));
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(objectsOnLot(), 3u);
    EXPECT_EQ(funds(), before);

    vm::Object& chair = vm.createObject(kLotGroup, kChair);
    chair.x = chair.y = 1.5f;
    chair.level = 1;
    EXPECT_EQ(builder->sellFireplace(chair.id).message, "no fireplace there");
}

// The chair stands at (6.5, 5.5), exactly where the hearth goes behind a mantle at (5.5, 5.5)
// facing 0. The object count is taken after the mantle is made, so the mantle must survive the
// failure and only the new pieces disappear.
TEST_F(FireplaceTest, AFailedPieceTakesEverythingBack) {
    vm::Object& chair = vm.createObject(kLotGroup, kChair);
    chair.x = 6.5f;
    chair.y = 5.5f;
    chair.level = 1;
    const int16_t id = mantle();
    const size_t objects = vm.objects.size();
    const LotArchitecture before = builder->snapshot();
    const BuildEditResult r = builder->placeFireplace(brick(), id, {5, 5, 1}, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 12);
    EXPECT_EQ(r.message, "cannot place the fireplace: a chimney piece: \"Chair\" is in the way");
    EXPECT_EQ(vm.objects.size(), objects) << "the pieces made are gone";
    EXPECT_LT(vm.objectById(id)->x, 0) << "the mantle is off the lot again";
    EXPECT_EQ(builder->snapshot(), before);
    // A failed placement leaves no entry in the undo history.
    EXPECT_EQ(builder->undoCount(), 0u);
}

// On a one-level lot the top needs a new level, and 100 cannot pay the 490. The refusal has to
// remove that level again along with the pieces, and leave the funds as they were.
TEST_F(FireplaceTest, MoneyRefusedRestoresALevelAddedForTheTop) {
    useLot(test::editLot(12, 12, 1, 0));
    setFunds(100);
    const int16_t id = mantle();
    const LotArchitecture before = builder->snapshot();
    const BuildEditResult r = builder->placeFireplace(brick(), id, {5, 5, 1}, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 22);
    EXPECT_EQ(r.message, "cannot place the fireplace: not enough money (\xC2\xA7" "490)");
    EXPECT_EQ(house.levelCount, 1);
    EXPECT_EQ(builder->snapshot(), before);
    EXPECT_EQ(objectsOnLot(), 0u);
    EXPECT_EQ(funds(), 100);

    // The funds are still 100, yet the answer names the piece and not the money: a piece without
    // an object is found before the price is checked.
    FireplaceEntry missing = brick();
    missing.chimneyTopFp.clear();
    EXPECT_EQ(builder->placeFireplace(missing, id, {5, 5, 1}, 0).message,
              "cannot place the fireplace: no object for a chimney piece");
}

}  // namespace
}  // namespace qvt
