#include "files/neighborhood_copy.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "files/neighborhood_lock.h"
#include "platform/file_lock.h"
#include "platform/file_write.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopyEnding = ".copying";

bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The copy is the player's to save into, whatever the game's own files allow: folders
// 0755 and files 0644, under the umask they were made with.
void keepModes(const fs::path& path, fs::perms modes) {
    fs::permissions(path, fs::status(path).permissions() & modes, fs::perm_options::replace);
}

// Copies the tree at `from` into the empty folder `to`, just made by this copy; `shown` is
// where the copy ends up, for the error.
void copyTree(const fs::path& from, const fs::path& to, const fs::path& shown) {
    keepModes(to, static_cast<fs::perms>(0755));
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (entry.is_directory()) {
            fs::create_directory(to / name);
            copyTree(entry.path(), to / name, shown / name);
        } else if (entry.is_regular_file()) {
            try {
                copyFile(entry.path(), to / name);
            } catch (const fs::filesystem_error& error) {
                throw fs::filesystem_error("copy", entry.path(), shown / name, error.code());
            }
            keepModes(to / name, static_cast<fs::perms>(0644));
        } else {
            throw fs::filesystem_error("copy", entry.path(), shown / name,
                                       std::make_error_code(std::errc::not_supported));
        }
    }
}

}  // namespace

bool hasNeighborhoodPackage(const fs::path& folder) {
    fs::path name = folder.filename();
    if (name.empty()) name = folder.parent_path().filename();
    return isRegularFile(folder / (name.string() + "_Neighborhood.package"));
}

fs::path neighborhoodCopyLock(const fs::path& target) {
    return target.parent_path() / (target.filename().string() + ".lock");
}

bool copyNeighborhoodOnce(const fs::path& source, const fs::path& target, const std::string& packageName,
                          std::chrono::milliseconds wait) {
    if (isRegularFile(target / packageName)) return false;
    fs::create_directories(target.parent_path());
    // Another program started at the same time copies the same neighborhood: one copies,
    // the other then finds the copy made.
    const std::optional<FileLock> lock = FileLock::acquire(neighborhoodCopyLock(target), wait);
    if (!lock) {
        throw std::runtime_error("neighborhood " + target.filename().string() + " is being copied by another process");
    }
    if (isRegularFile(target / packageName)) return false;
    // What copies killed half way left; only this lock's holder copies, so none is live.
    for (const fs::path& left : leftoverTemporaries(target, kCopyEnding)) {
        if (fs::is_directory(fs::symlink_status(left))) fs::remove_all(left);
    }
    // A copy that lost its package may still hold the user's saved lots and characters:
    // it is moved aside, never deleted.
    if (entryExists(target)) {
        const fs::path folder = target.parent_path();
        const std::string name = target.filename().string();
        fs::path aside = folder / (name + ".old");
        for (int n = 2; entryExists(aside); ++n) aside = folder / (name + ".old" + std::to_string(n));
        fs::rename(target, aside);
        std::printf("quolvet: %s has no neighborhood package; kept it as %s\n", target.c_str(), aside.c_str());
    }
    copyFolderReplacing(source, target);
    return true;
}

void removeCopyLeftovers(const fs::path& target) {
    for (const fs::path& left : leftoverTemporaries(target, kCopyEnding)) {
        if (fs::is_directory(fs::symlink_status(left))) fs::remove_all(left);
    }
}

void replaceNeighborhoodCopy(const fs::path& source, const fs::path& target) {
    removeCopyLeftovers(target);
    // No other program writes the old copy while it is replaced, and the new copy is whole
    // before it takes the old one's place: a kill leaves the one or the other (or, between
    // the two renames, none, which the next start copies anew).
    std::optional<hood::NeighborhoodLock> writers;
    const fs::file_status status = fs::symlink_status(target);
    if (fs::is_directory(status)) writers = hood::NeighborhoodLock::acquire(target);
    fs::create_directories(target.parent_path());
    const fs::path fresh = createTemporaryFolder(target, kCopyEnding);
    try {
        copyTree(source, fresh, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    if (fs::is_directory(status)) {
        // Renamed over an empty folder of its own: the old copy goes whole, later.
        const fs::path old = createTemporaryFolder(target, kCopyEnding);
        fs::rename(target, old);
        fs::rename(fresh, target);
        writers.reset();
        fs::remove_all(old);
    } else {
        // A link there is removed itself, never what it leads to.
        if (fs::exists(status)) fs::remove(target);
        fs::rename(fresh, target);
    }
}

void copyFolderReplacing(const fs::path& source, const fs::path& target) {
    fs::create_directories(target.parent_path());
    const fs::path temporary = createTemporaryFolder(target, kCopyEnding);
    try {
        copyTree(source, temporary, target);
        fs::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        throw;
    }
}

}  // namespace qvt
