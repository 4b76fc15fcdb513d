/*
 * Runs a save or change once untouched to count its file operations and record the result, then
 * repeats it on fresh copies with a fault at each operation in turn. Each operation is tried
 * twice, once failing and once killing a child process. The first check judges files one by one,
 * so old and new may stand side by side; the second wants the whole folder to be old or new.
 * Faults are armed around the call alone, so copying and taking snapshots are not counted.
 */
#include "tests/support/fault_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "tests/support/child_process.h"
#include "tests/support/folder_snapshot.h"

namespace qvt::test {

namespace fs = std::filesystem;

namespace {

// False when the save threw.
bool runSave(const std::function<bool(const fs::path&)>& save, const fs::path& folder) {
    // An injected failure may surface as an exception or as a false result, and both count as not
    // saved.
    try {
        return save(folder);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void expectEveryFaultLeavesFilesOldOrNew(const fs::path& fixture, const fs::path& work,
                                         const std::function<bool(const fs::path&)>& save, bool cleansUpAfterKills) {
    // The copies keep the fixture's own folder name and differ in the parent, in case the save
    // depends on that name.
    const std::string name = fixture.filename().string();
    const FolderSnapshot before = snapshotFolder(fixture);
    const fs::path clean = work / "clean" / name;
    copyFolder(fixture, clean);
    // Operations are numbered from 1, so arming 0 makes none fail and the run just counts them.
    file_faults::arm(0, file_faults::Fault::fail);
    const bool saved = runSave(save, clean);
    const uint64_t steps = file_faults::operations();
    file_faults::disarm();
    // Without a successful clean run there is no new state to compare with, so the function stops
    // here.
    ASSERT_TRUE(saved);
    ASSERT_GT(steps, 3u);
    const FolderSnapshot after = snapshotFolder(clean);

    for (uint64_t n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        for (const file_faults::Fault fault : {file_faults::Fault::fail, file_faults::Fault::kill}) {
            const fs::path folder = work / ("step" + std::to_string(n)) / name;
            copyFolder(fixture, folder);
            if (fault == file_faults::Fault::fail) {
                file_faults::arm(n, fault);
                // A fault once the save's journal is in place is made good at once.
                if (runSave(save, folder)) {
                    // Passing `after` as both the old and the new state leaves the new bytes as
                    // the one accepted outcome.
                    const std::vector<std::string> notNew = tornFiles(after, after, snapshotFolder(folder), false);
                    // The message is evaluated only when the check fails, so front() is not called
                    // on an empty list.
                    EXPECT_TRUE(notNew.empty()) << "saved, but " << notNew.front();
                }
                file_faults::disarm();
            } else {
                // The kill ends the process, so it happens in a child, and arming there leaves
                // this process without a fault. The status also proves that operation n was
                // reached.
                EXPECT_EQ(runInChild([&] {
                              file_faults::arm(n, fault);
                              save(folder);
                          }),
                          file_faults::kKilledStatus);
            }
            // A failed save must tidy up after itself, but a killed one can't, so its leftover
            // temporaries are allowed here.
            const std::vector<std::string> torn =
                tornFiles(before, after, snapshotFolder(folder), fault == file_faults::Fault::kill);
            EXPECT_TRUE(torn.empty()) << torn.front();
            if (fault == file_faults::Fault::kill) {
                EXPECT_TRUE(runSave(save, folder)) << "a save after the kill";
                if (cleansUpAfterKills) {
                    // Only the temporaries: a save over a finished one need not give its bytes.
                    const FolderSnapshot now = snapshotFolder(folder);
                    const std::vector<std::string> left = tornFiles(now, now, now, false);
                    EXPECT_TRUE(left.empty()) << "after the save over the kill: " << left.front();
                }
            }
            // The kill pass uses the same path as the fail pass and must start from a clean copy
            // of the fixture.
            fs::remove_all(folder.parent_path());
        }
    }
}

namespace {

// Empty when the two are equal. The second loop is needed because the first can't see files that
// only `b` has.
std::string firstDifference(const FolderSnapshot& a, const FolderSnapshot& b) {
    for (const auto& [path, bytes] : a) {
        const auto other = b.find(path);
        if (other == b.end()) return path.string() + " only in the one";
        if (other->second != bytes) return path.string() + " differs";
    }
    for (const auto& [path, bytes] : b)
        if (!a.count(path)) return path.string() + " only in the other";
    return {};
}

}  // namespace

uint64_t expectEveryFaultLeavesChangeWhole(const fs::path& fixture, const fs::path& work,
                                           const std::function<bool(const fs::path&)>& change,
                                           const std::function<void(const fs::path&)>& next) {
    const std::string name = fixture.filename().string();
    const FolderSnapshot before = withoutLockFiles(snapshotFolder(fixture));
    const fs::path clean = work / "clean" / name;
    copyFolder(fixture, clean);
    file_faults::arm(0, file_faults::Fault::fail);
    const bool made = runSave(change, clean);
    const uint64_t steps = file_faults::operations();
    file_faults::disarm();
    // An EXPECT, since an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(made);
    const FolderSnapshot after = withoutLockFiles(snapshotFolder(clean));
    // If both states were equal, every comparison below would pass without proving anything.
    EXPECT_NE(firstDifference(before, after), "") << "the change changed nothing";

    for (uint64_t n = 1; n <= steps; ++n) {
        for (const file_faults::Fault fault : {file_faults::Fault::fail, file_faults::Fault::kill}) {
            SCOPED_TRACE("operation " + std::to_string(n) + (fault == file_faults::Fault::kill ? ", killed" : ", failed"));
            const fs::path folder = work / ("step" + std::to_string(n)) / name;
            copyFolder(fixture, folder);
            if (fault == file_faults::Fault::fail) {
                file_faults::arm(n, fault);
                // The result doesn't matter, as either outcome is fine if the folder is whole.
                runSave(change, folder);
                file_faults::disarm();
            } else {
                EXPECT_EQ(runInChild([&] {
                              file_faults::arm(n, fault);
                              change(folder);
                          }),
                          file_faults::kKilledStatus);
            }
            // The caller's next step, such as opening the folder again, comes before the snapshot,
            // so it gets its chance to finish or undo a broken change.
            next(folder);
            const FolderSnapshot now = withoutLockFiles(snapshotFolder(folder));
            // With two files changed, one new and one still old, the folder differs from both
            // states and the check fails, though each file alone would pass the check above.
            const std::string fromBefore = firstDifference(before, now), fromAfter = firstDifference(after, now);
            EXPECT_TRUE(fromBefore.empty() || fromAfter.empty())
                << "neither before (" << fromBefore << ") nor after (" << fromAfter << ")";
            fs::remove_all(folder.parent_path());
        }
    }
    // Lets the caller check that the change went through as many operations as expected.
    return steps;
}

}  // namespace qvt::test

