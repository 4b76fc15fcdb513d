#include "files/character_temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::mutex madeMutex;
fs::path madeFolder;  // set once the exit hook is registered

// The process id a folder name carries, or -1 when it carries none that fits.
int64_t processIdOf(std::string_view name) {
    if (name.substr(0, kCharacterTempPrefix.size()) != kCharacterTempPrefix) return -1;
    const std::string_view digits = name.substr(kCharacterTempPrefix.size());
    if (digits.empty()) return -1;
    int64_t id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        id = id * 10 + (c - '0');
        if (id > std::numeric_limits<int32_t>::max()) return -1;
    }
    return id;
}

}  // namespace

void removeStaleCharacterTempDirs(const fs::path& temp) {
    std::error_code error;
    fs::directory_iterator it(temp, error);
    if (error) return;
    std::vector<fs::path> stale;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) throw fs::filesystem_error("directory_iterator::operator++", temp, error);
        const int64_t id = processIdOf(it->path().filename().native());
        std::error_code statusError;
        if (id < 0 || !it->is_directory(statusError)) continue;
        if (!isProcessAlive(static_cast<int32_t>(id))) stale.push_back(it->path());
    }
    if (error) throw fs::filesystem_error("directory_iterator::operator++", temp, error);
    for (const fs::path& folder : stale) fs::remove_all(folder, error);
}

fs::path makeCharacterTempDir() {
    removeStaleCharacterTempDirs(fs::temp_directory_path());
    const fs::path folder = fs::temp_directory_path() / (std::string(kCharacterTempPrefix) +
                                                         std::to_string(currentProcessId()));
    // A folder of this name was left by an earlier process of the same id (or put there by
    // someone else): nothing in it is ours to copy into a neighborhood.
    // Only a folder this call made is ours: one that survived the removal, or came back
    // under the same name meanwhile, is refused rather than used.
    std::error_code error;
    fs::remove_all(folder, error);
    if (!fs::create_directory(folder, error) || error)
        throw std::runtime_error("cannot make the temporary characters folder " + folder.string());
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    std::lock_guard lock(madeMutex);
    if (madeFolder.empty()) std::atexit(removeCharacterTempDir);
    madeFolder = folder;
    return folder;
}

fs::path characterTempDir() {
    static const fs::path folder = makeCharacterTempDir();
    return folder;
}

void removeCharacterTempDir() {
    fs::path folder;
    {
        std::lock_guard lock(madeMutex);
        folder = madeFolder;
    }
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
}

}  // namespace qvt
