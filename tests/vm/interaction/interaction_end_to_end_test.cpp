// A Tavi that lives by itself: its main tree idles, then asks autonomy for the best
// interaction and runs it. As its hunger falls, the fridge's advertisement starts to pay;
// eating raises the motive and fulfils the Tavi's root want, whose child want then takes
// the slot. The same interaction, chosen from the menu, starts at the next idle.
#include "tests/vm/interaction_fixture.h"
#include "tests/support/want_document_builder.h"
#include "vm/interaction/autonomy.h"
#include "vm/interaction/interaction_menu.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/want_system.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kTaviType = 0x90;
constexpr uint16_t kFridgeType = 0xA0;
constexpr uint16_t kControllerType = 0xA1;
constexpr uint16_t kLife = 0x1000;  // the Tavi's main tree
constexpr uint16_t kEat = 0x1100;   // the fridge's action tree
constexpr uint32_t kHungry = 0x100; // the root want
constexpr uint32_t kFull = 0x101;   // its child
constexpr int16_t kNeighbor = 7;
constexpr int kHunger = 5;

test::OperandBytes bytes(std::initializer_list<std::pair<size_t, uint8_t>> set) {
    test::OperandBytes b{};
    for (const auto& [at, value] : set) b[at] = value;
    return b;
}

// Idle a tick, let hunger fall by 2, look for the best interaction and run it.
BhavAssembler lifeTree() {
    BhavAssembler a("Life");
    a.label("top").expression(Operand::param(0), op::Assign, Operand::literal(1));
    a.expression({14, kHunger}, op::Subtract, Operand::literal(2));
    a.instruction(17, bytes({{2, 1}}));  // Idle for Input on param 0, starting what waits
    a.instruction(3, {}, Target::next(), Target::label("top"));  // Find Best Interaction
    a.instruction(30, {}, Target::label("top"), Target::label("top"));  // Gosub Found Action
    return a;
}

// Eat: hunger is stilled, and the want to eat is fulfilled (the person is the object
// whose id is the thread object's data word 11).
BhavAssembler eatTree() {
    BhavAssembler a("Eat");
    a.expression({14, kHunger}, op::Assign, Operand::literal(100));
    a.instruction(124, bytes({{0, 3}, {1, 11}, {3, 0x00}, {4, 0x01}, {7, 7}, {10, 7}}), Target::returnTrue(),
                  Target::returnTrue());
    return a;
}

TEST(InteractionEndToEnd, ATaviEatsWhenHungryAndItsWantsMoveOn) {
    TestLot lot;
    lot.tree(kLotGroup, kLife, lifeTree()).tree(kLotGroup, kEat, eatTree());
    lot.tree(kLotGroup, kMainTree, BhavAssembler("Main").instruction(0, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, kTaviType, 0x5001, kLife, 0, 2);
    lot.objectType(kLotGroup, kControllerType, kWantControllerGuid, kMainTree);
    Tta eat{1, "Eat", kEat};
    std::vector<TtabMotive> ads(16);
    ads[kHunger] = {50, 0, 0};
    eat.ads = {ads};
    interactionType(lot, kFridgeType, 0x5002, {eat});
    // Hunger weighs nothing while it is above 50 and more the lower it falls; the other
    // motives weigh nothing.
    test::StringTableBuilder curves;
    for (int m = 0; m < 16; ++m) curves.add(m == kHunger ? "(-100;-400)(0;-100)(50;0)(100;0)" : "(0;0)", 1);
    lot.strings(kGlobalGroup, 651, curves);
    test::WantsData wants;
    wants.definitions = {{{"id", std::to_string(kHungry)}, {"score", "40"}}, {{"id", std::to_string(kFull)}, {"score", "20"}}};
    wants.trees = {test::WantTreeDoc{
        5, {{"id", "1"}}, test::WantNodeDoc{{{"id", "1"}, {"wantid", std::to_string(kHungry)}}, {},
                                            {test::WantNodeDoc{{{"id", "2"}, {"wantid", std::to_string(kFull)}, {"lifetime", "10"}}, {}, {}}}}}};
    test::WantTuningDoc tuning;
    tuning.ages = {{"Adult", {{"rock bottom", -1000}, {"neutral", 0}, {"gold", 4000}, {"perfect", 16000}}}};
    wants.tuning = tuning;
    for (test::PackageResource& r : test::wantsResources(wants)) lot.resource(r.key, std::move(r.bytes));

    LotVm l = lot.open();
    VM& vm = *l.vm;
    vm.registerPrimitive(124, satisfyWant);
    std::vector<AutonomyDecision> decisions;
    vm.interactions.decisionHook = [&](const AutonomyDecision& d) { decisions.push_back(d); };
    vm.createObject(kLotGroup, kControllerType);
    Object& tavi = vm.createObject(kLotGroup, kTaviType);
    Object& fridge = vm.createObject(kLotGroup, kFridgeType);
    tavi.x = tavi.y = 1;
    fridge.x = 3;
    fridge.y = 1;
    tavi.person->data[person::NeighborId] = kNeighbor;
    tavi.person->data[person::LifeStage] = 25;
    tavi.person->motives[kHunger] = 100;
    vm.neighborhood.neighbors[kNeighbor].neighborId = kNeighbor;
    buildWantSystem(vm, {});
    ASSERT_NE(vm.wantSystem(), nullptr);
    ASSERT_TRUE(vm.startMainThread(tavi.id));
    const PersonWants* record = nullptr;
    for (int i = 0; i < 6; ++i) vm.tick();
    record = vm.personWants(kNeighbor);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->wants[0]);
    EXPECT_EQ(record->wants[0]->wantId, kHungry);

    // Hunger falls 2 a tick; below 50 the fridge pays, and the Tavi goes to eat.
    const int16_t idleBefore = tavi.person->data[queue_word::InteractionId];
    int ticks = 0;
    while (tavi.person->recent.empty() && ticks < 100) {
        vm.tick();
        ++ticks;
    }
    ASSERT_LT(ticks, 100);
    ASSERT_FALSE(decisions.empty());
    const AutonomyDecision& chosen = decisions.back();
    EXPECT_EQ(chosen.success, 1);
    EXPECT_EQ(chosen.ranked.at(0).objectId, fridge.id);
    EXPECT_EQ(tavi.person->data[53], fridge.id);
    for (const AutonomyDecision& d : decisions) {
        if (&d != &chosen) {
            EXPECT_EQ(d.success, 0);
        }
    }
    EXPECT_EQ(tavi.person->motives[kHunger], 98);  // eaten, then a tick of hunger
    EXPECT_LE(100 - 2 * static_cast<int>(decisions.size()), 50);  // nothing paid above 50
    // The action ran as the active entry and is gone; the Tavi idles under a new id.
    const PersonRecord& r = *tavi.person;
    EXPECT_TRUE(r.queue.empty());
    EXPECT_EQ(r.activeIndex, -1);
    EXPECT_NE(r.data[queue_word::InteractionId], idleBefore);
    EXPECT_EQ(r.data[queue_word::InteractionId], r.idleId);
    ASSERT_EQ(r.recent.size(), 1u);
    EXPECT_EQ(r.recent[0].objectId, fridge.id);
    EXPECT_EQ(r.recent[0].ttaIndex, 1);
    EXPECT_FALSE(r.recent[0].failed);
    EXPECT_EQ(r.data[162], 4);  // 40 aspiration points, in tenths
    // The want left its slot; five steps of the recalculation later its child holds it.
    EXPECT_FALSE(record->wants[0]);
    EXPECT_EQ(record->history.at(kHungry).size(), 1u);
    for (int i = 0; i < 5; ++i) vm.tick();
    ASSERT_TRUE(record->wants[0]);
    EXPECT_EQ(record->wants[0]->wantId, kFull);
    EXPECT_EQ(record->wants[0]->parent->wantId, kHungry);

    // The same interaction from the menu starts at the next Idle for Input.
    const std::vector<InteractionName> menu = vm.menuInteractions(tavi.id, fridge.id, MenuOptions{});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "Eat");
    const std::optional<InteractionEntry> entry = vm.describeMenuInteraction(menu[0]);
    ASSERT_TRUE(entry);
    uint16_t running = 0;
    vm.instructionObserver = [&](Thread& thread, Frame& frame, const Behavior::Instruction&) {
        if (frame.treeId != kEat || frame.instructionIndex != 0 || thread.objectId != tavi.id) return;
        running = r.activeIndex >= 0 ? r.queue[static_cast<size_t>(r.activeIndex)].uniqueId : 0;
    };
    tavi.person->motives[kHunger] = 0;
    const uint16_t pushed = vm.pushInteraction(tavi.id, *entry);
    ASSERT_NE(pushed, 0);
    EXPECT_EQ(r.queue.size(), 1u);
    vm.tick();
    EXPECT_EQ(running, pushed);
    EXPECT_TRUE(r.queue.empty());
    EXPECT_EQ(tavi.person->motives[kHunger], 98);  // eaten, then a tick of hunger
    EXPECT_EQ(r.recent.size(), 1u);                // chosen by the player, not by autonomy
}

}  // namespace
}  // namespace qvt::vm::testing
