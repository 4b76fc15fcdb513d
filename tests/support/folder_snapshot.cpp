/*
 * Reads folder trees into maps from relative path to bytes, and judges an interrupted save by
 * comparing three such maps. A check needs a snapshot from before the save, one from a completed
 * save and one of the folder in question. The comparison works on the maps alone and never goes
 * back to the disk.
 */
#include "tests/support/folder_snapshot.h"

#include <fstream>
#include <iterator>
#include <set>

namespace qvt::test {
namespace {

namespace fs = std::filesystem;

// A name must have something before the ending: "a.package.journal" is a temporary, a file called
// just ".journal" is not.
bool isTemporary(const fs::path& path) {
    const std::string name = path.filename().string();
    for (const std::string ending : {".saving", ".new", ".names", ".copying", ".journal"})
        if (name.size() > ending.size() && name.ends_with(ending)) return true;
    return false;
}

}  // namespace

FolderSnapshot snapshotFolder(const fs::path& root) {
    FolderSnapshot files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // A link is named as it stands, not by where it leads.
        const fs::path name = (fs::relative(entry.path().parent_path(), root) / entry.path().filename()).lexically_normal();
        files[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

FolderSnapshot withoutLockFiles(FolderSnapshot files) {
    std::erase_if(files, [](const auto& entry) { return entry.first.filename().string().ends_with(".lock"); });
    return files;
}

std::vector<std::string> tornFiles(const FolderSnapshot& before, const FolderSnapshot& after, const FolderSnapshot& now,
                                   bool temporariesAllowed) {
    std::vector<std::string> problems;
    std::set<fs::path> names;
    // Names come from all three snapshots, so a file that has vanished from the folder is looked
    // at too.
    for (const auto* snapshot : {&before, &after, &now})
        for (const auto& [path, bytes] : *snapshot) names.insert(path);
    for (const fs::path& path : names) {
        if (isTemporary(path)) {
            if (!temporariesAllowed && now.count(path)) problems.push_back(path.string() + ": temporary left");
            continue;
        }
        // Absence counts as a state: a file only the completed save has may be missing now, since
        // that matches `before`.
        const auto matches = [&](const FolderSnapshot& s) {
            const auto a = s.find(path), b = now.find(path);
            if (a == s.end() || b == now.end()) return a == s.end() && b == now.end();
            return a->second == b->second;
        };
        if (!matches(before) && !matches(after)) problems.push_back(path.string() + ": neither old nor new");
    }
    return problems;
}

// Files that only `to` has stay there, so an exact copy needs an empty or missing target.
void copyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace qvt::test
