/*
 * Changes a Tavi while it stands on a lot: new outfit, new age, moving in. The fixture exports a
 * character file from generated parts and places it as VM object 3, and each test then compares
 * the actor, its renderer instance and the character file in use before and after a change. The
 * changes read the character file again each time, so which file the actor points to decides what
 * they build from.
 */
#include "app/lot/tavi_changes.h"

#include <gtest/gtest.h>

#include "app/lot/lot_tavis.h"
#include "app/lot/move_in.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/character_export.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "vm/interaction/want_system.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The game member is built from this list, so the reset of the once-only reports runs before each
// test, ahead of the members that follow it.
std::vector<test::PackageResource> gameResources() {
    resetReportOnceForTesting();
    std::vector<test::PackageResource> game = test::taviPartResources();
    for (test::PackageResource& r : test::faceSetResources()) game.push_back(std::move(r));
    return game;
}

// One drawn Tavi (VM object 3) of a character file exported from the test game's parts.
class TaviChangesTest : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-tavi-changes"};
    test::FaceGame game{gameResources()};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    // The declaration order carries the ownership here: LotTavis is given the game's index and the
    // renderer, and TaviChanges is given the LotTavis, so the users are built last and destroyed
    // first.
    LotTavis tavis{game.index(), *renderer, loadBodyParts(game.index()), dir / "Characters", dir / "temp"};
    TaviChanges changes{game.index(), tavis, dir / "temp"};
    fs::path file;

    void SetUp() override {
        Character tavi;
        tavi.guid = 0x0FD00042;
        tavi.firstName = "Ana";
        tavi.face.archetype = test::kFaceArchetypeFamily;
        // The keys of the inner map are part numbers, the outer 1 is the outfit category. No parts
        // are given for category 4, yet the test below changes into it without an error.
        tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
        file = dir / "Characters" / "N001_User00003.package";
        fs::create_directories(file.parent_path());
        morv::exportTavi(game.index(), game.catalog, game.builder, tavi, "N001_User00003", file, true);
        ::testing::internal::CaptureStdout();
        // The id 3 used here is the one the tests pass to each change. Output is captured just to
        // keep the placing out of the test log.
        ASSERT_NE(tavis.placeTaviActor(3, "Ana", file, {2, 3, 0}, 0, 0), nullptr);
        ::testing::internal::GetCapturedStdout();
    }
    // Looks the actor up on each call, so a test sees the present state after a change and not an
    // old reference; at() throws if the actor is gone.
    TaviActor& actor() { return *tavis.actors().at(3); }
};

TEST_F(TaviChangesTest, AnOutfitChangeBuildsTheBodyAgainWhereItStands) {
    const int model = actor().rendererModel;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    changes.changeOutfit(7, 4, 1.0);  // no actor: nothing, not a word
    changes.changeOutfit(3, 4, 1.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: Tavi 3 now wears outfit category 0x004\n");
    // The body becomes a new model, and the actor's instance has to be switched over to it, or the
    // old body would stay on screen.
    EXPECT_NE(actor().rendererModel, model);
    EXPECT_EQ(renderer->instanceModel(actor().rendererInstance), actor().rendererModel);
    EXPECT_FLOAT_EQ(actor().body.x, 2);
    EXPECT_FLOAT_EQ(actor().body.y, 3);

    // A file that went away: the error, and the actor as it was.
    fs::remove(file);
    // Taken after the first change, so the comparison below is with the outfit that was put on and
    // not with the one from the start.
    const int dressed = actor().rendererModel;
    ::testing::internal::CaptureStderr();
    changes.changeOutfit(3, 1, 2.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("quolvet: Tavi 3: outfit 0x001: ", 0), 0u);
    EXPECT_EQ(actor().rendererModel, dressed);
}

TEST_F(TaviChangesTest, AgeingTwiceReplacesTheSameFinalFile) {
    const fs::path final = dir / "temp" / "N001_User00003.package";
    // The first round reads the file in Characters, the second the one the first round wrote to
    // temp. The second therefore replaces the very file it reads from.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        changes.ageTavi(3, 0x08, 1.0 + round);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "quolvet: Tavi 3 grew into age 0x08 (N001_User00003)\n")
            << err;
        EXPECT_EQ(tavis.characterFile(3), final);
        EXPECT_TRUE(fs::exists(final));
        // A leftover under the .new name would mean that the finished file was not moved into its
        // final place.
        EXPECT_FALSE(fs::exists(dir / "temp" / "N001_User00003.new.package"));
        EXPECT_FALSE(fs::exists(dir / "temp" / "NPCs"));
    }
    EXPECT_TRUE(fs::exists(file));  // the neighborhood's file is left for the save

    // An NPC's file grows among the NPCs.
    const fs::path npc = dir / "temp" / "NPCs" / "Unique_0FD00042.package";
    fs::create_directories(npc.parent_path());
    fs::copy_file(file, npc);
    // From here on the actor's file lies in the NPCs folder, and the grown file must go back there
    // and not into temp itself.
    tavis.setCharacterFile(3, npc);
    ::testing::internal::CaptureStdout();
    changes.ageTavi(3, 0x08, 3.0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tavis.characterFile(3), npc);
}

TEST_F(TaviChangesTest, AMoveInIndexesTheFileOnceAndHandsThePortraitOn) {
    // The index starts without packages, so a count of 1 at the end is the character file alone.
    ResourceIndex index(std::vector<fs::path>{}, nullptr);
    test::LotVm lot = [] {
        vm::testing::BhavAssembler main("Main");
        main.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(1),
                        test::Target::returnTrue(), test::Target::returnTrue());
        return vm::testing::lotWithMain(main).open();
    }();
    vm::Object& person = lot.vm->createObject(test::kLotGroup, vm::testing::kObjectType, 3);
    // A created object has no person record by itself; without one, object 3 would not pass as a
    // person.
    person.person = std::make_unique<vm::PersonRecord>();
    person.person->data[vm::person::NeighborId] = 5;

    std::vector<int16_t> portraits;
    TaviMoveIn moveIn;
    moveIn.index = &index;
    moveIn.characterFile = [&](int16_t id) { return tavis.characterFile(id); };
    moveIn.portrait = [&](int16_t id, const fs::path&) { portraits.push_back(id); };
    ::testing::internal::CaptureStdout();
    moveIn.moveInTavi(*lot.vm, 3);
    // Moving in again logs and hands on the portrait a second time, but must not add the package
    // to the index twice.
    moveIn.moveInTavi(*lot.vm, 3);
    moveIn.moveInTavi(*lot.vm, 9);  // no such person
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "quolvet: Tavi 3 moves in (N001_User00003.package)\nquolvet: Tavi 3 moves in (N001_User00003.package)\n");
    EXPECT_EQ(index.packageCount(), 1u);
    EXPECT_EQ(portraits, (std::vector<int16_t>{3, 3}));
}

}  // namespace
}  // namespace qvt
