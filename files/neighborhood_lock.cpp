/*
 * Takes a neighborhood's save lock and, while holding it, repairs what interrupted writes left
 * before the caller gets the lock. Both tryAcquire and acquire go through recover;
 * recoverNeighborhoodFolder takes the lock for the repair alone.
 */
#include "files/neighborhood_lock.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/character_names.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> kTemporaryEndings{".saving", ".new"};

}  // namespace

// An empty result means the lock was not had within wait; errors from the repair are thrown.
std::optional<NeighborhoodLock> NeighborhoodLock::tryAcquire(const fs::path& folder, std::chrono::milliseconds wait) {
    std::optional<FileLock> lock = FileLock::acquire(folder / kSaveLockName, wait);
    if (!lock) return std::nullopt;
    NeighborhoodLock held(std::move(*lock), folder);
    held.recover();
    return held;
}

NeighborhoodLock NeighborhoodLock::acquire(const fs::path& folder, std::chrono::milliseconds wait) {
    std::optional<NeighborhoodLock> lock = tryAcquire(folder, wait);
    if (!lock) throw std::runtime_error("neighborhood " + folderName(folder) + " is being saved by another process");
    return std::move(*lock);
}

void NeighborhoodLock::recover() {
    // The journal first: its temporaries are the edit's, not leftovers.
    recovered_ = finishJournal(journal());
    size_t removed = 0;
    // The empty path stands for the folder itself; joining it would add a trailing separator.
    for (const fs::path& sub : {fs::path(), fs::path("Lots"), fs::path("Characters"), fs::path("Thumbnails")})
        removed += removeLeftoverTemporariesIn(sub.empty() ? folder_ : folder_ / sub, kTemporaryEndings);
    if (removed) recovered_.push_back("removed " + std::to_string(removed) + " files that killed writes left in " + folder_.string());
    for (const std::string& line : recovered_) std::printf("quolvet: %s\n", line.c_str());
    // Flushed at once so the lines show even when stdout is buffered.
    if (!recovered_.empty()) std::fflush(stdout);
}

void recoverNeighborhoodFolder(const fs::path& folder, std::chrono::milliseconds wait) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    try {
        // The returned lock is a temporary, gone at the end of this statement. A lock held
        // elsewhere is passed over silently.
        NeighborhoodLock::tryAcquire(folder, wait);
    } catch (const std::exception& failure) {
        // A failed repair is only reported, so the caller goes on.
        std::fprintf(stderr, "quolvet: %s\n", failure.what());
    }
}

}  // namespace qvt::hood
