/*
 * Saves, copies and process checks are tried here on real files and real processes, with
 * file_faults used to stop a save at a chosen step. A test arms a fault with a step number, runs
 * the write or replacement, then reads the folder to see whether the old or the new contents
 * survived. An armed fault outlasts the call it was meant for, so it is disarmed before unrelated
 * file work. Faults that kill are armed in a child process, since they end the process that meets
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_faults.h"
#include "platform/file_write.h"
#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::fileText;

// TearDown also runs after a test that failed or threw, so an armed fault cannot reach the next
// test.
struct FaultSeam : ::testing::Test {
    void TearDown() override { file_faults::disarm(); }
    test::TempDir dir{"qvt-replace"};
};

TEST_F(FaultSeam, ReplacesTheTargetOrCreatesIt) {
    dir.write("new", "new");
    dir.write("target", "old");
    replaceFileAtomically(dir / "new", dir / "target");
    EXPECT_EQ(fileText(dir / "target"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));

    dir.write("other", "x");
    replaceFileAtomically(dir / "other", dir / "fresh");
    EXPECT_EQ(fileText(dir / "fresh"), "x");
}

TEST_F(FaultSeam, RelativeTargetIsMadeAbsoluteAndReportedAsPassed) {
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is kept in before and put back at the
    // end.
    fs::current_path(dir.path());
    dir.write("a", "a");
    replaceFileAtomically(dir / "a", "b");
    EXPECT_EQ(fileText(dir / "b"), "a");
    try {
        replaceFileAtomically("missing", "c");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("rename"), std::string::npos);
        // Both paths come back as the caller gave them, not in the absolute form used for the
        // work.
        EXPECT_EQ(error.path1(), "missing");
        EXPECT_EQ(error.path2(), "c");
    }
    fs::current_path(before);
}

TEST_F(FaultSeam, FailedRenameKeepsBothFiles) {
    dir.write("new", "new");
    // A file cannot be renamed over a folder, so the rename fails here without an armed fault.
    fs::create_directories(dir / "target" / "child");
    EXPECT_THROW(replaceFileAtomically(dir / "new", dir / "target"), fs::filesystem_error);
    EXPECT_EQ(fileText(dir / "new"), "new");
    EXPECT_TRUE(fs::is_directory(dir / "target" / "child"));
}

TEST_F(FaultSeam, CountsAndFailsTheNthOperation) {
    // Writing one small file is one write and one sync; a replacement a sync, a rename and
    // the folder's sync.
    struct Case {
        uint64_t n;
        bool written;   // the temporary's bytes were written
        bool replaced;  // the target holds them
    };
    // With n = 3 the write and its sync pass and the replacement's own sync fails, so the target
    // stays old. With n = 5 the rename is already done when the folder's sync fails: the call
    // throws, yet the target holds the new bytes. With n = 6 nothing fails, as there are five
    // operations.
    for (const Case c : {Case{1, false, false}, {2, false, false}, {3, true, false}, {4, true, false},
                         {5, true, true}, {6, true, true}}) {
        SCOPED_TRACE(c.n);
        dir.write("target", "old");
        file_faults::arm(c.n, file_faults::Fault::fail);
        const bool wrote = writeFileBytes(dir / "temp", test::bytesOf("new")).ok();
        EXPECT_EQ(wrote, c.written);
        if (wrote) {
            EXPECT_EQ(c.n == 6, [&] {
                try {
                    replaceFileAtomically(dir / "temp", dir / "target");
                    return true;
                } catch (const fs::filesystem_error&) {
                    return false;
                }
            }());
        }
        EXPECT_EQ(fileText(dir / "target"), c.replaced ? "new" : "old");
        file_faults::disarm();
        // The temporary is still there when a step before the rename failed; once it is renamed,
        // remove finds nothing and reports no error.
        fs::remove(dir / "temp");
    }
    // Operation 0 never comes, so this run only counts.
    file_faults::arm(0, file_faults::Fault::fail);
    replaceFileAtomically(dir / "target", test::bytesOf("counted"));
    EXPECT_EQ(file_faults::operations(), 5u);
}

TEST_F(FaultSeam, KillEndsTheProcessAtTheOperation) {
    dir.write("target", "old");
    const int status = test::runInChild([&] {
        file_faults::arm(4, file_faults::Fault::kill);  // the rename
        replaceFileAtomically(dir / "target", test::bytesOf("new"));
    });
    EXPECT_EQ(status, file_faults::kKilledStatus);
    EXPECT_EQ(fileText(dir / "target"), "old");
    std::vector<std::string> left;
    // The leftover has a name that cannot be foretold, so it is found as whatever is not the
    // target. Its full contents show that the kill came after the write and before the rename.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename() != "target") left.push_back(fileText(entry.path()));
    EXPECT_EQ(left, std::vector<std::string>{"new"});
}

TEST_F(FaultSeam, CopyFileCopiesAndNamesBothPaths) {
    dir.write("a", "bytes");
    copyFile(dir / "a", dir / "b");
    EXPECT_EQ(fileText(dir / "b"), "bytes");
    // The copy is a new file: nothing that stands at its name is written, through a link
    // or a hard link either.
    const fs::path secret = dir.write("secret", "secret");
    fs::create_symlink(secret, dir / "link");
    fs::create_hard_link(secret, dir / "hard");
    for (const char* name : {"b", "link", "hard"}) {
        EXPECT_THROW(copyFile(dir / "a", dir / name), fs::filesystem_error) << name;
    }
    EXPECT_EQ(fileText(secret), "secret");
    try {
        copyFile(dir / "missing", dir / "c");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("copy_file"), std::string::npos);
        EXPECT_EQ(error.path2(), dir / "c");
    }
}

TEST(ProcessAlive, ByIdAndLiveness) {
    // To the kill call, 0 and negative numbers mean process groups, so they must not pass for the
    // id of one process.
    EXPECT_FALSE(isProcessAlive(0));
    EXPECT_FALSE(isProcessAlive(-5));
    EXPECT_TRUE(isProcessAlive(currentProcessId()));
    EXPECT_TRUE(isProcessAlive(1));  // init: alive, and for most users not ours to signal
    const pid_t child = ::fork();
    // _exit leaves out the exit hooks and the buffered output that the child inherited from the
    // test program.
    if (child == 0) ::_exit(0);
    // The child must be reaped first: until then it is a zombie that still holds its id.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(isProcessAlive(child));
}

}  // namespace
}  // namespace qvt
