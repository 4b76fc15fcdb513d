/*
 * Checks that a change to several files happens completely or not at all, even when the process
 * dies midway. A transaction records its steps and moves files into place only on commit; its
 * journal lets a later start finish or undo what was interrupted. Tests inject faults or kills at
 * numbered file operations, run that recovery and compare the files. The last test covers the lock
 * file, when it is replaced under a waiting process.
 */
#include "platform/file_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "platform/file_faults.h"
#include "platform/file_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/fault_steps.h"
#include "tests/support/files.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::fileText;

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

void put(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// What a next start does: the journal finished, the leftovers of a change never made removed.
void nextStart(const fs::path& folder) {
    // The journal goes first because it may still need the temporaries; clearing them earlier
    // would take away the new contents it has to move into place.
    finishJournal(folder / "change.journal");
    constexpr std::string_view endings[] = {".saving"};
    for (const fs::path& sub : {folder, folder / "b", folder / "bin"}) removeLeftoverTemporariesIn(sub, endings);
}

// Two files replaced, one made new in a folder of its own (staged beside the journal), one
// removed.
bool changeFiles(const fs::path& folder) {
    FileTransaction change(folder / "change.journal");
    change.write(folder / "a.package", bytesOf("new a"));
    change.write(folder / "b/b.package", bytesOf("new b"));
    change.create(folder / "bin/cx_00000001.package", bytesOf("binned"), folder);
    change.remove(folder / "b/gone.package");
    change.commit();
    return true;
}

struct FileJournal : ::testing::Test {
    // Disarmed even after a failed test, so that a fault left armed cannot strike the next one.
    void TearDown() override { file_faults::disarm(); }
    test::TempDir dir{"qvt-journal"};
    fs::path fixture = dir / "fixture";

    void SetUp() override {
        put(fixture / "a.package", "old a");
        put(fixture / "b/b.package", "old b");
        put(fixture / "b/gone.package", "going");
        fs::create_directories(fixture / "bin");
    }
};

TEST_F(FileJournal, AChangeFailedOrKilledAtAnyStepIsMadeWholeOrNotAtAll) {
    // The bound makes the test fail if the sweep meets too few steps to mean anything.
    EXPECT_GT(test::expectEveryFaultLeavesChangeWhole(fixture, dir / "work", changeFiles, nextStart), 8u);
}

TEST_F(FileJournal, SeesItsOwnStepsAndGivesANewFileTheNextFreeNumber) {
    FileTransaction change(fixture / "change.journal");
    change.write(fixture / "a.package", bytesOf("first"));
    // A second write to the same path takes the place of the first: the view below sees the 6
    // bytes of "second", not the 5 of "first".
    change.write(fixture / "a.package", bytesOf("second"));
    change.remove(fixture / "b/gone.package");
    change.create(fixture / "bin/cx_00000009.package", bytesOf("binned"), fixture);
    const auto files = change.files();
    const auto a = files->open(fixture / "a.package");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 6u);
    // The transaction's view hides the file although it is removed from disk only on commit.
    EXPECT_FALSE(files->open(fixture / "b/gone.package"));
    EXPECT_TRUE(files->open(fixture / "b/b.package"));  // from the disk
    EXPECT_EQ(fileText(fixture / "a.package"), "old a");  // nothing moved yet

    // Another program took the name meanwhile: its file stays.
    put(fixture / "bin/cx_00000009.package", "another's");
    put(fixture / "bin/cx_00000010.package", "another's too");
    const std::vector<fs::path> placed = change.commit();
    // Four calls give three entries, since both writes to a.package count as one; the created file
    // comes last, at index 2.
    ASSERT_EQ(placed.size(), 3u);
    // Numbers 9 and 10 are taken by now, so the file moves on to 11 and overwrites neither.
    EXPECT_EQ(placed[2].filename(), "cx_00000011.package");
    EXPECT_EQ(fileText(fixture / "bin/cx_00000011.package"), "binned");
    EXPECT_EQ(fileText(fixture / "bin/cx_00000009.package"), "another's");
    EXPECT_EQ(fileText(fixture / "a.package"), "second");
    EXPECT_FALSE(fs::exists(fixture / "b/gone.package"));
    EXPECT_FALSE(fs::exists(fixture / "change.journal"));
}

TEST_F(FileJournal, AJournalFinishedLaterMovesOnlyTheFilesItWrote) {
    // Killed after the journal is in place, before the first rename (operation 6) and after
    // it (8); meanwhile another file is put at the name of b's temporary.
    struct Case {
        uint64_t kill;
        const char* a;
        const char* first;  // the first line
    };
    // At 6 nothing has been renamed, so the edit can be undone and a.package stays old. At 8
    // a.package is already new, and with b's temporary gone the change can be neither completed
    // nor taken back.
    for (const Case& c : {Case{6, "old a", "undid the edit"}, Case{8, "new a", "cannot finish"}}) {
        SCOPED_TRACE(c.kill);
        const fs::path folder = dir / ("kill" + std::to_string(c.kill));
        test::copyFolder(fixture, folder);
        // The kill ends the process it happens in, so the change runs in a child.
        ASSERT_EQ(test::runInChild([&] {
                      FileTransaction change(folder / "change.journal");
                      change.write(folder / "a.package", bytesOf("new a"));
                      change.write(folder / "b/b.package", bytesOf("new b"));
                      change.remove(folder / "b/gone.package");
                      // Armed only after the steps are recorded, so that the kill falls inside
                      // commit.
                      file_faults::arm(c.kill, file_faults::Fault::kill);
                      change.commit();
                  }),
                  file_faults::kKilledStatus);
        ASSERT_TRUE(fs::exists(folder / "change.journal"));
        const std::vector<fs::path> left = leftoverTemporaries(folder / "b/b.package");
        ASSERT_EQ(left.size(), 1u);
        fs::remove(left[0]);
        put(folder / "outside", "someone else's");
        // The name is now that of the temporary but the file is a different one, so recovery must
        // not go by the name alone.
        fs::create_hard_link(folder / "outside", left[0]);

        const std::vector<std::string> lines = finishJournal(folder / "change.journal");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].starts_with(c.first)) << lines[0];
        EXPECT_EQ(fileText(folder / "a.package"), c.a);
        EXPECT_EQ(fileText(folder / "b/b.package"), "old b");
        // Never lost to a change that cannot be made whole.
        EXPECT_TRUE(fs::exists(folder / "b/gone.package"));
        EXPECT_FALSE(fs::exists(folder / "change.journal"));
        // Finishing again finds no journal and reports nothing, so recovery can be repeated.
        EXPECT_TRUE(finishJournal(folder / "change.journal").empty());
    }
}

TEST_F(FileJournal, AJournalThatIsNotWholeIsRemovedWithNothingMade) {
    // The first text lacks the closing end line, the second has a wrong header, and the third is
    // closed but holds a malformed replace line.
    for (const std::string text : {"quolvet file change 1\nremove a.package\n", "garbage\nend\n",
                                   "quolvet file change 1\nreplace zz 0 x a.package\nend\n"}) {
        SCOPED_TRACE(text);
        put(fixture / "change.journal", text);
        const std::vector<std::string> lines = finishJournal(fixture / "change.journal");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not whole"), std::string::npos);
        // The first journal asks for this file to be removed, so its survival shows that no step
        // of a broken journal is carried out.
        EXPECT_TRUE(fs::exists(fixture / "a.package"));
        EXPECT_FALSE(fs::exists(fixture / "change.journal"));
    }
}

TEST(FileLockFile, ALockFileReplacedWhileWaitedForIsTakenAgainOnTheNewFile) {
    test::TempDir dir("qvt-lock");
    const fs::path file = dir / "quolvet-save.lock";
    std::optional<FileLock> first = FileLock::acquire(file, {});
    ASSERT_TRUE(first);
    auto waiter = std::async(std::launch::async, [&] { return FileLock::acquire(file, std::chrono::milliseconds(1500)); });
    // Gives the waiter time to start waiting on the old file before that is removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The folder made anew under the waiter, as a copy replacing it would: a newcomer locks
    // the new file, and the waiter must not hold the old one's lock beside it.
    fs::remove(file);
    std::optional<FileLock> newcomer = FileLock::acquire(file, {});
    ASSERT_TRUE(newcomer);
    // This frees the lock on the removed file, which the waiter could now get; it must notice the
    // new file and run out its 1500 ms, because the newcomer holds that one.
    first.reset();
    EXPECT_FALSE(waiter.get());
    newcomer.reset();
    // With the newcomer's lock released the new file can be locked, so the waiter left nothing
    // held.
    EXPECT_TRUE(FileLock::acquire(file, {}));
}

}  // namespace
}  // namespace qvt
