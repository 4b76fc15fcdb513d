/*
 * Places two Tavi bodies in a lot and checks where CarriedTavis puts one that the VM says is held
 * by the other. Bodies and VM objects are joined by id, so both sides are set up with 3 and 4. A
 * test writes the container and slot into object 4, calls update, then reads the held map and the
 * body's placement. The slot's bone name comes from a callback that the fixture can change between
 * updates.
 */
#include "app/lot/carried_tavis.h"

#include <gtest/gtest.h>

#include "app/lot/lot_tavis.h"
#include "res/resource_index.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Compares positions only; a difference in rotation would pass unnoticed.
void expectAt(const Xform& placement, const Xform& expected) {
    EXPECT_FLOAT_EQ(placement.translation.x, expected.translation.x);
    EXPECT_FLOAT_EQ(placement.translation.y, expected.translation.y);
    EXPECT_FLOAT_EQ(placement.translation.z, expected.translation.z);
}

// Two Tavis of the lot, 3 the holder standing apart from 4.
class CarriedTavisTest : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-carried"};
    test::MemoryIndex game{test::taviPartResources()};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    LotTavis tavis{*game.index, *renderer, loadBodyParts(*game.index), dir / "Characters", dir / "temp"};
    vm::CodeLibrary library;
    vm::VM vm{library};
    CarriedTavis carried;
    std::string slotBone = "l_hand";
    // Returns slotBone as it is at the time of the call, so a test can change the name between two
    // updates. It also fails the test when it is asked about a container or slot other than the
    // pair 3 and 2.
    SlotBoneName bones = [this](int16_t container, int slot) {
        EXPECT_EQ(container, 3);
        EXPECT_EQ(slot, 2);
        return slotBone;
    };

    void SetUp() override {
        const fs::path file =
            test::writePackage(dir / "Characters" / "N001_User00001.package", test::taviCharacterResources());
        ::testing::internal::CaptureStdout();
        ASSERT_NE(tavis.placeTaviActor(3, "Ana", file, {2, 2, 0}, 0, 0), nullptr);
        ASSERT_NE(tavis.placeTaviActor(4, "Bia", file, {6, 5, 0}, 0, 0), nullptr);
        ::testing::internal::GetCapturedStdout();
        // The ids are given explicitly because they must equal those of the bodies placed above.
        // Each object gets a person record of its own.
        for (const int16_t id : {3, 4}) vm.allocateObjectId(id, 0x7F000001, 8).person = std::make_unique<vm::PersonRecord>();
    }
    // Makes container the holder of object 4. A container of 0 means that nothing holds it, which
    // is how the tests put it down.
    void holdBy(int16_t container) {
        vm::Object* held = vm.objectById(4);
        held->data[vm::data::Container] = container;
        held->data[vm::data::ContainerSlot] = 2;
    }
    TaviBody& body(int16_t id) { return tavis.actors().at(id)->body; }
};

TEST_F(CarriedTavisTest, AHeldTaviHangsFromItsHoldersSlotBoneAndStandsAgainWhenPutDown) {
    holdBy(3);
    carried.update(vm, tavis.actors(), bones, 1.0);
    ASSERT_EQ(carried.held().count(4), 1u);
    EXPECT_EQ(carried.held().at(4).holder, 3);
    EXPECT_EQ(carried.held().at(4).bone, "l_hand");
    const int hand = body(3).skeleton().boneIndex("l_hand");
    // A bone that is not found has a negative index, which the casts below would turn into a huge
    // one, so the test stops here.
    ASSERT_GE(hand, 0);
    EXPECT_TRUE(body(4).explicitPlacement);
    expectAt(body(4).placement, body(3).worldBones[static_cast<size_t>(hand)]);
    expectAt(body(4).xform(), body(3).worldBones[static_cast<size_t>(hand)]);

    // A slot without a bone name hangs from the belly target, which this skeleton lacks:
    // the holder's own placement.
    slotBone.clear();
    // The hold itself is unchanged; only the bone name differs, so the bone has to be looked up
    // again for a Tavi that is already held.
    carried.update(vm, tavis.actors(), bones, 1.1);
    EXPECT_EQ(carried.held().at(4).bone, "BellyTarget_surface");
    expectAt(body(4).placement, body(3).xform());

    // Put down: its own position again, once.
    holdBy(0);
    carried.update(vm, tavis.actors(), bones, 1.2);
    EXPECT_TRUE(carried.held().empty());
    EXPECT_FALSE(body(4).explicitPlacement);
    // These are the x and y that SetUp gave to body 4: no trace of the holder's position at (2, 2)
    // may remain.
    EXPECT_FLOAT_EQ(body(4).xform().translation.x, 6);
    EXPECT_FLOAT_EQ(body(4).xform().translation.y, 5);
}

TEST_F(CarriedTavisTest, OnlyALiveTaviOfTheLotHolds) {
    // An object that is not one of the lot's Tavis, and a holder whose object is gone.
    vm.allocateObjectId(9, 0x7F000002, 8);
    // Container 3 comes last because its object is removed for good. Its body stays among the
    // actors, so only the missing VM object can rule it out as a holder. For 9 it is the other way
    // round: the object exists but has no body.
    for (const int16_t container : {9, 3}) {
        if (container == 3) vm.removeObject(3);
        holdBy(container);
        // Cleared before each update, so a true value afterwards can only have been set by that
        // update.
        body(4).explicitPlacement = false;
        carried.update(vm, tavis.actors(), bones, 1.0);
        EXPECT_TRUE(carried.held().empty()) << container;
        EXPECT_FALSE(body(4).explicitPlacement) << container;
    }
}

}  // namespace
}  // namespace qvt
