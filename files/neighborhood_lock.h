// The lock every writer of a neighborhood folder holds (its edits, the lot save, character
// creation, the tutorial's copy), and what its holder does first: finish the edit that a
// killed program's journal recorded in the folder, and remove the temporaries that killed
// writes left in the folder and in its Lots, Characters and Thumbnails. A change of several
// files is then made through the folder's journal (FileTransaction), so that it is made
// whole or not at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_journal.h"
#include "platform/file_lock.h"

namespace qvt::hood {

inline constexpr const char* kSaveLockName = "quolvet-save.lock";
inline constexpr const char* kEditJournalName = "quolvet-edit.journal";
// Long enough for another program's lot save.
inline constexpr std::chrono::milliseconds kNeighborhoodLockWait{10000};

class NeighborhoodLock {
public:
    // std::runtime_error "neighborhood <name> is being saved by another process" when
    // another holder kept the lock all of `wait`; "cannot lock <file>" with the system's
    // reason; the errors of finishJournal. What was finished is printed on standard output.
    static NeighborhoodLock acquire(const std::filesystem::path& folder,
                                    std::chrono::milliseconds wait = kNeighborhoodLockWait);
    // None when another holder kept the lock all of `wait`.
    static std::optional<NeighborhoodLock> tryAcquire(const std::filesystem::path& folder,
                                                      std::chrono::milliseconds wait);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path journal() const { return folder_ / kEditJournalName; }
    // What finishing and cleaning up did, one line each.
    const std::vector<std::string>& recovered() const { return recovered_; }

private:
    NeighborhoodLock(FileLock lock, std::filesystem::path folder) : lock_(std::move(lock)), folder_(std::move(folder)) {}
    void recover();

    FileLock lock_;
    std::filesystem::path folder_;
    std::vector<std::string> recovered_;
};

// Takes the folder's lock for a moment to finish and clean up after killed writes; nothing
// when the folder does not exist, or when another holder keeps the lock longer than `wait`
// (a live holder has done it). Errors are printed, never thrown.
void recoverNeighborhoodFolder(const std::filesystem::path& folder,
                               std::chrono::milliseconds wait = kNeighborhoodLockWait);

}  // namespace qvt::hood
