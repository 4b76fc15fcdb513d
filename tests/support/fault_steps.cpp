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
    try {
        return save(folder);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void expectEveryFaultLeavesFilesOldOrNew(const fs::path& fixture, const fs::path& work,
                                         const std::function<bool(const fs::path&)>& save, bool cleansUpAfterKills) {
    const std::string name = fixture.filename().string();
    const FolderSnapshot before = snapshotFolder(fixture);
    const fs::path clean = work / "clean" / name;
    copyFolder(fixture, clean);
    file_faults::arm(0, file_faults::Fault::fail);
    const bool saved = runSave(save, clean);
    const uint64_t steps = file_faults::operations();
    file_faults::disarm();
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
                EXPECT_FALSE(runSave(save, folder));
                file_faults::disarm();
            } else {
                EXPECT_EQ(runInChild([&] {
                              file_faults::arm(n, fault);
                              save(folder);
                          }),
                          file_faults::kKilledStatus);
            }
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
            fs::remove_all(folder.parent_path());
        }
    }
}

}  // namespace qvt::test
