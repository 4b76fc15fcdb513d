/*
 * Drives the dialogs that ask before a scene is left, and the binder that writes the lot. The
 * first tests use a fake save that counts its calls and can be told to fail; the later ones put
 * the real binder behind the same dialogs, over neighborhoods written to a temp folder. A request
 * opens a dialog in the VM, a test writes the chosen button into its result, and
 * processPendingDialog then saves, leaves or stays. The last tests change the lot from a child
 * process, so that another program's save and a save killed halfway act on real files.
 */
#include "app/lot/save_dialogs.h"

#include <gtest/gtest.h>

#include "files/neighborhood_loader.h"
#include "platform/content_stamp.h"
#include "platform/file_faults.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/child_process.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/generated_lot.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tests/vm/vm_fixture.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using vm::testing::BhavAssembler;
using vm::testing::LotVm;
using vm::testing::Operand;
using vm::testing::Target;

constexpr uint32_t kLotId = 1;

// Main only sets a temp to 1 and returns true on both exits, so the VM opens no dialog of its own
// that could mix with the scene's.
LotVm idleLot() {
    BhavAssembler main("Main");
    main.expression(Operand::temp(0), vm::testing::op::Assign, Operand::literal(1), Target::returnTrue(),
                    Target::returnTrue());
    return vm::testing::lotWithMain(main).open();
}

// A scene's dialogs over a VM, with a save that does what it is told.
class SceneDialogs : public ::testing::Test {
protected:
    // The order of these members matters: vm refers into lot, and dialogs is built from vm, so
    // each must be declared after the one it uses.
    LotVm lot = idleLot();
    vm::VM& vm = *lot.vm;
    bool running = true;
    bool saveWorks = true;
    int saves = 0;
    int toNeighborhood = 0;
    // The count goes up before the outcome is known, so a save that fails is counted as well.
    SaveDialogs dialogs{vm, nullptr, [this] {
                            ++saves;
                            return saveWorks;
                        }};

    void SetUp() override {
        dialogs.running = &running;
        dialogs.toNeighborhood = [this] { ++toNeighborhood; };
    }
    // Gives null when the scene's dialog is not open. The pointer leads into the VM's own table,
    // so look it up again after a step that may have removed the dialog.
    vm::Dialog* sceneDialog() {
        const auto found = vm.dialogs.open.find(kSceneDialogKey);
        return found == vm.dialogs.open.end() ? nullptr : &found->second;
    }
    // The assert ends this helper only, not the test that called it. The button is an index into
    // the dialog's buttons, 0 being the leftmost text.
    void answer(int button) {
        ASSERT_NE(sceneDialog(), nullptr);
        sceneDialog()->result = button;
    }
};

TEST_F(SceneDialogs, TheDialogsAskWithTheirOwnTextsAndPauseTheGame) {
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(dialogs.saveGameDialogs(LeaveKind::neighborhood));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: dialog \"Save?\" open\n");
    const vm::Dialog& open = *sceneDialog();
    EXPECT_EQ(open.message, "Do you want to save your game before exiting to the Neighborhood?");
    EXPECT_EQ(open.buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    // -1 means that no button has been pressed yet; 0 is already an answer.
    EXPECT_EQ(open.result, -1);
    EXPECT_TRUE(vm.dialogHoldsClock());
    EXPECT_EQ(dialogs.pending(), LeaveKind::neighborhood);

    // A second request while it is open changes nothing, the quit dialog neither.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(dialogs.saveGameDialogs(LeaveKind::quit));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sceneDialog()->title, "Save?");
    EXPECT_EQ(dialogs.pending(), LeaveKind::neighborhood);

    // This takes the dialog away without an answer. The pending kind is still the neighborhood,
    // and the next request opens all the same, so what blocks a request is the open dialog and not
    // the pending kind.
    vm.dialogs.open.clear();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(dialogs.saveGameDialogs(LeaveKind::quit));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sceneDialog()->title, "Quit?");
    EXPECT_EQ(sceneDialog()->message, "Do you want to save before quitting?");
    EXPECT_EQ(sceneDialog()->buttons, (std::vector<std::string>{"Save & Quit", "Quit without Saving", "Don't Quit"}));
}

TEST_F(SceneDialogs, EachAnswerSavesLeavesOrStays) {
    // The first three columns are the input, the last three the expected state. For neighborhood,
    // button 0 and a failing save, the save is tried once, running stays true and the way to the
    // neighborhood is not taken.
    const struct {
        LeaveKind kind;
        int button;
        bool saveWorks;
        int saves;
        bool running;
        int toNeighborhood;
    } cases[] = {
        {LeaveKind::neighborhood, 0, true, 1, false, 1},  // Yes
        {LeaveKind::neighborhood, 1, true, 0, false, 1},  // No
        {LeaveKind::neighborhood, 2, true, 0, true, 0},   // Cancel
        {LeaveKind::neighborhood, 0, false, 1, true, 0},  // Yes, the save fails
        {LeaveKind::quit, 0, true, 1, false, 0},          // Save & Quit
        {LeaveKind::quit, 0, false, 1, true, 0},          // Save & Quit, the save fails
        {LeaveKind::quit, 1, true, 0, false, 0},          // Quit without Saving
        {LeaveKind::quit, 2, true, 0, true, 0},           // Don't Quit
    };
    for (const auto& c : cases) {
        // The trace joins kind and button into one number. It leaves out saveWorks, so the two
        // rows for button 0 of one kind show the same number.
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.button);
        // All rows share one fixture, so what the last row left behind has to be reset before the
        // next request.
        running = true;
        saves = toNeighborhood = 0;
        saveWorks = c.saveWorks;
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(dialogs.saveGameDialogs(c.kind));
        ::testing::internal::GetCapturedStdout();
        dialogs.processPendingDialog();  // still open: nothing happens
        EXPECT_NE(sceneDialog(), nullptr);
        answer(c.button);
        dialogs.processPendingDialog();
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(running, c.running);
        EXPECT_EQ(toNeighborhood, c.toNeighborhood);
        // The dialog and the pending kind go away after every answer, also after Cancel and a
        // failed save; otherwise the next row could not open its dialog.
        EXPECT_EQ(sceneDialog(), nullptr);
        EXPECT_EQ(dialogs.pending(), LeaveKind::none);
    }
}

TEST_F(SceneDialogs, ADialogTheVmRemovedClearsThePendingKind) {
    ::testing::internal::CaptureStdout();
    dialogs.saveGameDialogs(LeaveKind::neighborhood);
    ::testing::internal::GetCapturedStdout();
    // Here the dialog disappears without a result, which must not be taken for an answer: no save,
    // and the scene goes on.
    vm.dialogs.open.erase(kSceneDialogKey);
    dialogs.processPendingDialog();
    EXPECT_EQ(dialogs.pending(), LeaveKind::none);
    EXPECT_TRUE(running);
    EXPECT_EQ(saves, 0);
}

// The first close asks; a close while the scene's dialog is open, a close when the dialog
// cannot open, and a signal end the scene at once.
TEST_F(SceneDialogs, TheCloseRule) {
    ::testing::internal::CaptureStdout();
    dialogs.windowClose();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: dialog \"Quit?\" open\n");
    EXPECT_TRUE(running);
    EXPECT_EQ(dialogs.pending(), LeaveKind::quit);
    // The quit dialog from the first close is still open and unanswered, so this close ends the
    // scene without a save.
    dialogs.windowClose();
    EXPECT_FALSE(running);

    // "Yes" and a close in the same frame: the frame's dialog step still saves and leaves.
    vm.dialogs.open.clear();
    running = true;
    ::testing::internal::CaptureStdout();
    dialogs.saveGameDialogs(LeaveKind::neighborhood);
    ::testing::internal::GetCapturedStdout();
    answer(0);
    dialogs.windowClose();
    EXPECT_FALSE(running);
    // running is already false here. The answer given before the close must still be carried out,
    // or the player's "Yes" would lose the save.
    dialogs.processPendingDialog();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(toNeighborhood, 1);

    // A modeless game dialog (keys from -4096 down) keeps the quit dialog from opening.
    running = true;
    // An empty dialog under this key is enough: the quit dialog is refused for being unable to
    // open, not for anything the other dialog says.
    vm.dialogs.open[-4096] = vm::Dialog{};
    dialogs.windowClose();
    EXPECT_FALSE(running);
    EXPECT_EQ(sceneDialog(), nullptr);

    running = true;
    dialogs.quitSignal();
    EXPECT_FALSE(running);
}

TEST_F(SceneDialogs, TextsComeFromTheUiTablesInTheUiLanguage) {
    test::TempDir dir{"qvt-save-dialog-texts"};
    // Seven entries counted from 0. Index 3 holds the title, and the empty strings around it let
    // the test see the fallback for each text on its own.
    std::vector<std::string> table153(7, "");
    table153[3] = "Salvar?";  // entry 4, the message, is empty: the built-in text
    test::writePackage(dir / "UI" / "ui.package", {test::uiStringsResource(0x7FA7DC7C, 153, table153)});
    // The index is given no packages, so the title can only come from the package in the folder
    // passed to uiTextLookup.
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    SaveDialogs texts(vm, uiTextLookup(index, dir.path(), "English"), nullptr);
    ::testing::internal::CaptureStdout();
    texts.saveGameDialogs(LeaveKind::neighborhood);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: dialog \"Salvar?\" open\n");
    EXPECT_EQ(sceneDialog()->message, "Do you want to save your game before exiting to the Neighborhood?");
    EXPECT_EQ(sceneDialog()->buttons[0], "Yes");  // table 142 is missing
}

// The save binder over a neighborhood of the user folder and one inside the game's folder.
class SceneSave : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-scene-save"};
    LotVm lot = idleLot();
    LotSaveBinder binder;

    // lotPath and lotAsLoaded are left to each test. gameRoot decides what counts as the game's
    // own data: a lot below it is refused.
    void SetUp() override {
        binder.vm = lot.vm.get();
        binder.gameRoot = dir / "game";
        binder.tempCharacters = dir / "chars";
    }
    // Writes neighborhood N001 with one lot below the parent folder and returns the neighborhood's
    // folder. The lot package joins the resources of a plain 8 by 8 lot with those of the
    // saved-lot fixture, so that there are object states for a save to replace and a load to read.
    fs::path writeHood(const fs::path& parent) const {
        std::vector<test::PackageResource> resources = test::lotPackageResources(test::plainLot(8, 8, 1));
        for (test::PackageResource& r : test::savedLotFixture().resources) resources.push_back(std::move(r));
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh()).lotPackage(kLotId, resources);
        return hood.write(parent);
    }
    // The name has to match the one the builder gave the package, so both use N001 and kLotId.
    static fs::path lotOf(const fs::path& hood) { return hood / "Lots" / test::lotFileName("N001", kLotId); }
};

TEST_F(SceneSave, ASaveSaysWhatItWroteAndALotOfTheGameIsNotSaved) {
    binder.lotPath = lotOf(writeHood(dir / "user"));
    int endings = 0;
    binder.endModeActions = [&] { ++endings; };
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(binder.saveGame());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(endings, 1);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the output begins with this text.
    EXPECT_EQ(out.rfind("quolvet: save: lot N001_Lot1.package: ", 0), 0u) << out;
    EXPECT_NE(out.find("\nquolvet: saved " + binder.lotPath.string() + " ("), std::string::npos) << out;

    // The game's own lot: refused, nothing written, and "Save & Quit" stays on the lot.
    const fs::path inGame = writeHood(dir / "game" / "DVData/Res/UserData/Neighborhoods");
    binder.lotPath = lotOf(inGame);
    const test::FolderSnapshot before = test::snapshotFolder(dir / "game");
    bool running = true;
    SaveDialogs dialogs(*lot.vm, nullptr, [&] { return binder.saveGame(); });
    dialogs.running = &running;
    ::testing::internal::CaptureStdout();
    dialogs.saveGameDialogs(LeaveKind::quit);
    ::testing::internal::GetCapturedStdout();
    // This stands for a press on "Save & Quit". The save runs in processPendingDialog, which is
    // why stderr is captured around that call.
    lot.vm->dialogs.open.at(kSceneDialogKey).result = 0;
    ::testing::internal::CaptureStderr();
    dialogs.processPendingDialog();
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind(
                  "quolvet: save failed: refusing to save into the game's data (" + binder.lotPath.string() + ")", 0),
              0u);
    EXPECT_TRUE(running);
    // The refusal has to come before the first write, so the whole game folder is compared and not
    // just the lot.
    EXPECT_EQ(test::snapshotFolder(dir / "game"), before);
}

// Another program saved the lot after this one loaded it: "Save & Quit" is refused with
// its own message and the player stays on the lot, the other save kept. A lot this program
// alone saves goes on saving.
TEST_F(SceneSave, AnotherProgramsSaveSinceTheLotWasLoadedIsNotSavedOver) {
    binder.lotPath = lotOf(writeHood(dir / "user"));
    // The stamp must be taken before the child saves. It stands for the lot as loaded, and the
    // binder compares it with the file before it writes.
    binder.lotAsLoaded = contentStampOf(binder.lotPath);
    EXPECT_EQ(test::runInChild([&] {
                  // The changed funds make the child's file differ from the stamp. They change
                  // only the child's copy of the VM; what reaches this process is the file on
                  // disk.
                  lot.vm->globals[vm::global::FundsLow] = 2222;
                  if (!binder.saveGame()) throw std::runtime_error("the other program's save failed");
              }),
              0);
    // Taken after the child's save, so the comparison at the end shows that the other program's
    // version was kept.
    const test::FolderSnapshot theirs = test::snapshotFolder(dir / "user");
    bool running = true;
    SaveDialogs dialogs(*lot.vm, nullptr, [&] { return binder.saveGame(); });
    dialogs.running = &running;
    ::testing::internal::CaptureStdout();
    dialogs.saveGameDialogs(LeaveKind::quit);
    ::testing::internal::GetCapturedStdout();
    lot.vm->dialogs.open.at(kSceneDialogKey).result = 0;
    ::testing::internal::CaptureStderr();
    dialogs.processPendingDialog();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: save failed: " + binder.lotPath.string() +
                  " changed on disk since the lot was loaded (another program saved it); nothing was written\n");
    EXPECT_TRUE(running);
    EXPECT_EQ(test::snapshotFolder(dir / "user"), theirs);

    // A new stamp accepts the other program's file as the loaded one, as loading the lot again
    // would.
    binder.lotAsLoaded = contentStampOf(binder.lotPath);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(binder.saveGame());
    // The second save only passes if the binder does not take its own first save for a change by
    // another program.
    EXPECT_TRUE(binder.saveGame());
    ::testing::internal::GetCapturedStdout();
}

// A save killed at its first, middle or last write leaves a lot that loads, and the next
// save goes through.
TEST_F(SceneSave, ASaveKilledAtItsNthWriteLeavesTheOldLotLoadable) {
    const fs::path fixture = writeHood(dir / "fixture");
    binder.lotPath = lotOf(fixture);
    // Position 0 hits no write, so this save goes through while its file operations are counted.
    // The count has to be read before disarm.
    file_faults::arm(0, file_faults::Fault::fail);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(binder.saveGame());
    ::testing::internal::GetCapturedStdout();
    const uint64_t writes = file_faults::operations();
    file_faults::disarm();
    // More than 3 keeps the three positions below apart: 4 writes give 1, 2 and 4, while 3 writes
    // would give 1, 1 and 3.
    ASSERT_GT(writes, 3u);

    for (const uint64_t n : {uint64_t{1}, writes / 2, writes}) {
        SCOPED_TRACE(n);
        // Each round starts from a fresh neighborhood in its own folder, so one killed save cannot
        // affect the next round.
        const fs::path hood = writeHood(dir / ("kill" + std::to_string(n)));
        binder.lotPath = lotOf(hood);
        binder.lotAsLoaded.reset();  // another lot: what the last save wrote is not this one
        EXPECT_EQ(test::runInChild([&] {
                      // The fault is armed inside the child, because the kill ends the process it
                      // strikes. The parent reads the exit status and goes on with nothing armed.
                      file_faults::arm(n, file_faults::Fault::kill);
                      binder.saveGame();
                  }),
                  file_faults::kKilledStatus);
        // Whatever the killed save left is opened as a later start would find it: the lot's object
        // states first, then the neighborhood's package.
        DbpfPackage package(binder.lotPath);
        EXPECT_NO_THROW(readLotObjectStates(package));
        EXPECT_NO_THROW(hood::loadNeighborhoodPackage(hood / "N001_Neighborhood.package", true));
        ::testing::internal::CaptureStdout();
        // This save meets any files the killed one left behind and must not stumble over them.
        EXPECT_TRUE(binder.saveGame());
        ::testing::internal::GetCapturedStdout();
    }
}

}  // namespace
}  // namespace qvt
