// The lot scene's tutorial stepper: each episode end read once, in order, the first one
// leaving for the main menu (saved when it asks), none once a next scene is chosen.
#include <gtest/gtest.h>

#include <string>

#include "app/lot/lot_tutorial.h"
#include "tests/support/temp_dir.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

struct Stepper {
    test::TempDir data{"qvt-lot-tutorial"};
    vm::CodeLibrary library;
    vm::VM vm{library};
    TutorialGuide guide{vm, nullptr, data.path()};
    LotTutorialStepper stepper;
    bool running = true, chosen = false;
    int saves = 0, menus = 0;
    Stepper() {
        stepper = LotTutorialStepper{&guide, &vm, nullptr};
        stepper.sceneChosen = [this] { return chosen; };
        stepper.toMainMenu = [this] {
            ++menus;
            chosen = true;
        };
        stepper.saveGame = [this] {
            ++saves;
            return true;
        };
        stepper.running = &running;
    }
};

TEST(LotTutorialStepper, TheFirstEpisodeEndLeavesForTheMainMenu) {
    Stepper s;
    s.vm.globals[vm::global::TutorialProgress] = 2;
    s.vm.tutorial.addEpisode({true, true});
    s.vm.tutorial.addEpisode({true, false});
    ::testing::internal::CaptureStdout();
    s.stepper.step(1.0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: tutorial: episode over (state 2), exit lot, saving\n");
    EXPECT_EQ(s.saves, 1);
    EXPECT_EQ(s.menus, 1);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.stepper.readPosition, 2u);

    // A count below the position (the ring reset) is read from its start again.
    s.vm.tutorial.resetEpisodes();
    s.chosen = false;
    s.running = true;
    s.vm.tutorial.addEpisode({true, false});
    ::testing::internal::CaptureStdout();
    s.stepper.step(2.0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: tutorial: episode over (state 2), exit lot\n");
    EXPECT_EQ(s.saves, 1);
    EXPECT_EQ(s.menus, 2);
    EXPECT_EQ(s.stepper.readPosition, 1u);
}

}  // namespace
}  // namespace qvt
