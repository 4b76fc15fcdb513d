// End to end: leaving the demo's neighborhood lot in scripted runs. Escape asks whether to
// save first, and the game stands still while the question is open; "Sim" saves into the
// user folder and leaves for the neighborhood, a save refused (a lot of the game's own
// folder) keeps the player on the lot, and so does a save the file layer fails; a save
// killed halfway leaves a lot that loads and saves again; a save over another program's
// save of the lot is refused; a lot cut short ends the run with its reader's line. The buttons clicked are where the dialog window lays out the scene's
// question over the demo's UI.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/app.h"
#include "app/lot/save_dialogs.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "platform/file_faults.h"
#include "platform/file_lock.h"
#include "platform/process.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "scene/object_model.h"
#include "tests/app/app_runs.h"
#include "tests/support/child_process.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/points.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/state/lot_load.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct LeaveRun {
    test::TempDir dir{"qvt-leave-run"};
    fs::path root = fs::canonical(dir.path());

    fs::path demoRoot = test::writeDemo(root);

    // The centre of the button of the scene's "Salvar?" question.
    std::string buttonPoint(int button) const {
        ::testing::internal::CaptureStdout();  // the question says it is open
        const simd_float2 point = demo::ScreenPoints(demoRoot, std::nullopt).saveButton(button);
        ::testing::internal::GetCapturedStdout();
        return demo::pointText(point);
    }


    // The program's main in a forked child of the test, at the root, with the file layer's
    // fault armed at its n-th operation (0: operations only counted); the child's status.
    // What it printed is in "out.txt" and "err.txt" at the root, the operations it counted
    // in "operations.txt".
    int runArmed(const std::vector<std::string>& steps, uint64_t n, file_faults::Fault fault) const {
        return test::runInChild([&] {
            fs::current_path(root);
            if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(99);
            for (const char* name : {"QVT_VM_ONLY", "QVT_AUTONOMY_LOG", "QVT_DATA", "QVT_USER_DIR", "QVT_LOCALE", "DISPLAY"})
                unsetenv(name);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", (root / "home").c_str(), 1);
            std::vector<std::string> args = test::scriptedDemoRun(steps);
            args.insert(args.begin(), QVT_APP_BINARY);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            file_faults::arm(n, fault);
            const int status = runMain(static_cast<int>(args.size()), argv.data());
            const uint64_t operations = file_faults::operations();
            std::fflush(nullptr);
            std::ofstream(root / "operations.txt") << operations;
            ::_exit(status);
        });
    }
    std::string text(const fs::path& file) const { return test::readText(root / file); }

    platform::ProcessResult run(const std::vector<std::string>& steps, const std::string& hood = "N001") const {
        return test::runProgram(root, test::scriptedDemoRun(steps, hood));
    }
};

std::vector<std::string> waitedTicks(const std::string& out) {
    std::vector<std::string> ticks;
    const std::regex line("quolvet: waited to VM tick ([0-9]+)\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        ticks.push_back((*it)[1]);
    return ticks;
}

TEST(LeaveLotRun, EscapeAsksWhetherToSaveAndTheGameWaits) {
    const LeaveRun leave;
    const platform::ProcessResult result =
        leave.run({"--wait", "5", "--key", "escape", "--wait", "30", "--key", "escape", "--wait", "5"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    const size_t asked = out.find("quolvet: dialog \"Salvar?\" open\n");
    ASSERT_NE(asked, std::string::npos) << out;
    // The second Escape answers it with its last button, and the lot goes on.
    EXPECT_NE(out.find("quolvet: dialog \"Salvar?\": Cancelar\n", asked), std::string::npos) << out;
    const std::vector<std::string> ticks = waitedTicks(out);
    ASSERT_EQ(ticks.size(), 3u) << out;
    EXPECT_EQ(ticks[1], ticks[0]) << "no tick while the question is open";
    EXPECT_GT(std::stoi(ticks[2]), std::stoi(ticks[1]));
    EXPECT_NE(out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << out;
}

TEST(LeaveLotRun, YesSavesIntoTheUserFolderAndLeavesForTheNeighborhood) {
    const LeaveRun leave;
    const test::FolderSnapshot game = test::snapshotFolder(leave.root / "build/demo");
    const platform::ProcessResult result =
        leave.run({"--wait", "5", "--key", "escape", "--click", leave.buttonPoint(0), "--wait", "5"});
    const std::string& out = result.out;
    EXPECT_NE(out.find("quolvet: dialog \"Salvar?\": Sim\n"), std::string::npos) << out;
    const std::string saved = "quolvet: saved build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package (";
    const size_t at = out.find(saved);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t back = out.find("quolvet: scene neighborhood\n", at);
    EXPECT_NE(back, std::string::npos) << out;
    // The lot's run ends there, with no more waiting; the neighborhood draws the screenshot.
    EXPECT_EQ(waitedTicks(out).size(), 1u) << out;
    EXPECT_NE(out.find("quolvet: wrote build/demo-out/frame.png\n", back), std::string::npos) << out;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::snapshotFolder(leave.root / "build/demo"), game) << "the game's folder is never written";
    const fs::path lot = leave.root / "build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package";
    ASSERT_TRUE(fs::exists(lot));
    // The neighborhood's picture of the lot is made anew from the house saved.
    const ResourceIndex written(std::vector<fs::path>{lot}, nullptr);
    std::vector<std::string> parts;
    for (const ObjectModel::Part& part : loadObjectModel(written, "#0xFFFFFFFF!imposter_cres").parts)
        parts.push_back(part.partName + " " + part.materialName);
    EXPECT_EQ(parts, (std::vector<std::string>{"walls qvt_imposter_walls", "roofs qvt_imposter_roofs",
                                               "ground qvt_imposter_ground"}));
}

TEST(LeaveLotRun, ALotOfTheGamesFolderIsNotSavedAndPlayGoesOn) {
    const LeaveRun leave;
    const test::FolderSnapshot game = test::snapshotFolder(leave.root / "build/demo");
    const platform::ProcessResult result =
        leave.run({"--key", "escape", "--click", leave.buttonPoint(0), "--wait", "5"},
                  "build/demo/DVData/Res/UserData/Neighborhoods/N001");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("quolvet: save failed: refusing to save into the game's data ("), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("quolvet: saved "), std::string::npos) << result.out;
    EXPECT_EQ(waitedTicks(result.out).size(), 1u) << result.out;
    EXPECT_NE(result.out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << result.out;
    EXPECT_EQ(test::snapshotFolder(leave.root / "build/demo"), game);
}

// A lot cut short: the reader's line, exit 1, and nothing saved or drawn.
TEST(LeaveLotRun, ATruncatedLotEndsTheRunWithItsReadersLine) {
    const LeaveRun leave;
    const fs::path lot = leave.root / "build/demo/DVData/Res/UserData/Neighborhoods/N001/Lots/N001_Lot1.package";
    fs::resize_file(lot, fs::file_size(lot) / 2);
    const test::FolderSnapshot game = test::snapshotFolder(leave.root / "build/demo");
    const platform::ProcessResult result = leave.run({"--wait", "5", "--key", "escape"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quolvet: " + lot.string() + ": index outside file\n");
    EXPECT_EQ(result.out.find("quolvet: lot "), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(leave.root / "build/demo-out"));
    EXPECT_EQ(test::snapshotFolder(leave.root / "build/demo"), game);
    // The neighborhood's copy in the user folder is the lot as it was, not a save of it.
    EXPECT_EQ(leave.text("build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package"),
              leave.text("build/demo/DVData/Res/UserData/Neighborhoods/N001/Lots/N001_Lot1.package"));
}

// Two programs on lot 1 of one user folder. A loads the lot and answers "Yes"; its save is
// held at the neighborhood's save lock, and stopped there, while B buys a chair and saves.
// A's save then finds the lot changed on disk: it is refused with its own message, A plays
// on, and the chair stays.
TEST(LeaveLotRun, ASaveOverAnotherProgramsSaveOfTheLotIsRefused) {
    const LeaveRun leave;
    // The user's copy of the neighborhood first, for the lock to stand in it.
    ASSERT_EQ(leave.run({"--wait", "1"}).exitCode, 0);
    const fs::path hood = leave.root / "build/demo-user/Neighborhoods/N001";
    const fs::path lot = hood / "Lots/N001_Lot1.package";

    const std::string yes = leave.buttonPoint(0);
    // A starts once the lock is held here, so that it does not share this process's hold.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::fflush(nullptr);
    const pid_t a = ::fork();
    if (a == 0) {
        ::close(gate[1]);
        char byte = 0;
        (void)!::read(gate[0], &byte, 1);
        ::close(gate[0]);
        fs::current_path(leave.root);
        if (!std::freopen("a-out.txt", "w", stdout) || !std::freopen("a-err.txt", "w", stderr)) ::_exit(99);
        for (const char* name : {"QVT_VM_ONLY", "QVT_AUTONOMY_LOG", "QVT_DATA", "QVT_USER_DIR", "QVT_LOCALE", "DISPLAY"})
            unsetenv(name);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", (leave.root / "home").c_str(), 1);
        std::vector<std::string> args = test::scriptedDemoRun({"--wait", "5", "--key", "escape", "--click", yes, "--wait", "5"});
        args.insert(args.begin(), QVT_APP_BINARY);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int status = runMain(static_cast<int>(args.size()), argv.data());
        std::fflush(nullptr);
        ::_exit(status);
    }
    ASSERT_GT(a, 0);
    // A stopped program is not left behind by a failed assertion.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{a};
    ::close(gate[0]);
    std::optional<FileLock> lock = FileLock::acquire(hood / "quolvet-save.lock", std::chrono::milliseconds(0));
    (void)!::write(gate[1], "a", 1);
    ::close(gate[1]);
    ASSERT_TRUE(lock);
    // The answer is printed just before the save starts.
    bool answered = false;
    for (int i = 0; i < 6000 && !answered; ++i) {
        answered = leave.text("a-out.txt").find("quolvet: dialog \"Salvar?\": Sim\n") != std::string::npos;
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(a, SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(a, &status, WUNTRACED), a);
    ASSERT_TRUE(answered && WIFSTOPPED(status)) << leave.text("a-out.txt") << leave.text("a-err.txt");
    lock.reset();

    ::testing::internal::CaptureStdout();
    const demo::ScreenPoints points(leave.demoRoot, "4,1.5,0.9");
    ::testing::internal::GetCapturedStdout();
    const std::optional<simd_float2> spot = points.world(demo::kBuySpot);
    ASSERT_TRUE(spot);
    const platform::ProcessResult b = leave.run(
        {"--pivot", "4,1.5,0.9", "--wait", "3", "--click", demo::pointText(points.modeButton(1)), "--click",
         demo::pointText(points.buyCategory(0)), "--click", demo::pointText(points.buyItem(0)), "--click",
         demo::pointText(*spot), "--click", demo::pointText(points.modeButton(0)), "--key", "escape", "--click", yes,
         "--wait", "2"});
    ASSERT_NE(b.out.find("quolvet: buy mode: bought "), std::string::npos) << b.out << b.err;
    ASSERT_NE(b.out.find("quolvet: saved build/demo-user/"), std::string::npos) << b.out << b.err;
    const test::FolderSnapshot theirs = test::snapshotFolder(hood);

    ::kill(a, SIGCONT);
    ASSERT_EQ(::waitpid(a, &status, 0), a);
    reaper.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string out = leave.text("a-out.txt");
    EXPECT_NE(leave.text("a-err.txt").find("quolvet: save failed: build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package "
                                           "changed on disk since the lot was loaded (another program saved it); "
                                           "nothing was written\n"),
              std::string::npos)
        << leave.text("a-err.txt");
    EXPECT_EQ(out.find("quolvet: saved "), std::string::npos) << out;
    EXPECT_EQ(out.find("quolvet: scene neighborhood"), std::string::npos) << out;
    EXPECT_EQ(waitedTicks(out).size(), 2u) << out;
    EXPECT_TRUE(test::snapshotFolder(hood) == theirs);
    DbpfPackage package(lot);
    EXPECT_EQ(readLotObjectStates(package).objects.size(), 9u);
}

// Saves of the user's lot that the file layer stops. A first save puts the lot into the
// user folder; a second, counted, gives the operations of one save.
class FaultedSave : public ::testing::Test {
protected:
    LeaveRun leave;
    std::vector<std::string> yes = {"--wait", "5", "--key", "escape", "--click", leave.buttonPoint(0)};
    fs::path lot = leave.root / "build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package";
    uint64_t operations = 0;

    void SetUp() override {
        // (The run's status is the neighborhood scene's, which follows.)
        for (int i = 0; i < 2; ++i) {
            leave.runArmed(yes, 0, file_faults::Fault::fail);
            ASSERT_NE(leave.text("out.txt").find("quolvet: saved build/demo-user/"), std::string::npos)
                << leave.text("out.txt");
        }
        operations = std::stoull(leave.text("operations.txt"));
        // The neighborhood scene that follows writes its screenshot: leaving without the
        // save counts what is not the save's.
        leave.runArmed({"--wait", "5", "--key", "escape", "--click", leave.buttonPoint(1)}, 0, file_faults::Fault::fail);
        ASSERT_EQ(leave.text("out.txt").find("quolvet: saved "), std::string::npos);
        operations -= std::stoull(leave.text("operations.txt"));
        ASSERT_GT(operations, 3u);
    }
    void expectLoadable() const {
        DbpfPackage package(lot);
        EXPECT_NO_THROW(readLotObjectStates(package));
    }
    // A failed save cleans up after itself; only a killed one leaves its temporary.
    void expectNoTemporary() const {
        std::vector<std::string> temporaries;
        for (const auto& entry : fs::directory_iterator(lot.parent_path()))
            if (entry.path().extension() != ".package") temporaries.push_back(entry.path().filename().string());
        EXPECT_TRUE(temporaries.empty()) << temporaries.front();
    }
};

TEST_F(FaultedSave, YesWithAFailingSaveStaysOnTheLot) {
    // Faults before the save's journal is in place; one after it is made good at once.
    for (const uint64_t n : {uint64_t{1}, operations / 2}) {
        SCOPED_TRACE(n);
        std::vector<std::string> steps = yes;
        steps.insert(steps.end(), {"--wait", "5"});
        EXPECT_EQ(leave.runArmed(steps, n, file_faults::Fault::fail), 0);
        const std::string out = leave.text("out.txt");
        EXPECT_NE(leave.text("err.txt").find("quolvet: save failed: "), std::string::npos) << leave.text("err.txt");
        EXPECT_EQ(out.find("quolvet: saved "), std::string::npos) << out;
        EXPECT_EQ(out.find("quolvet: scene neighborhood"), std::string::npos) << out;
        // Play goes on: the next wait and the final frame.
        EXPECT_EQ(waitedTicks(out).size(), 2u) << out;
        EXPECT_NE(out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << out;
        expectLoadable();
        expectNoTemporary();
    }
    EXPECT_EQ(leave.runArmed(yes, operations, file_faults::Fault::fail), 0);
    EXPECT_NE(leave.text("out.txt").find("quolvet: saved "), std::string::npos) << leave.text("err.txt");
    expectLoadable();
    expectNoTemporary();
}

TEST_F(FaultedSave, ASaveKilledAtItsNthWriteLeavesTheOldLotLoadable) {
    for (const uint64_t n : {uint64_t{1}, operations / 2, operations - 1, operations}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(leave.runArmed(yes, n, file_faults::Fault::kill), file_faults::kKilledStatus);
        EXPECT_EQ(leave.text("out.txt").find("quolvet: saved "), std::string::npos);
        expectLoadable();
        // The lot plays and saves again over what the killed save left.
        leave.runArmed(yes, 0, file_faults::Fault::fail);
        EXPECT_NE(leave.text("out.txt").find("quolvet: saved build/demo-user/"), std::string::npos)
            << leave.text("out.txt") << leave.text("err.txt");
        expectLoadable();
    }
}

}  // namespace
}  // namespace qvt
