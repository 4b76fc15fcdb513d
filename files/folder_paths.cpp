#include "files/folder_paths.h"

#include <system_error>

namespace qvt {
namespace {

namespace fs = std::filesystem;

fs::path resolved(const fs::path& path) {
    std::error_code error;
    // An empty path is the current folder, as it is when paths are joined to it.
    fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, error);
    if (error) throw fs::filesystem_error("absolute", path, error);
    // The trailing separator of "folder/" would be an empty last element.
    fs::path canonical = fs::weakly_canonical(absolute);
    return canonical.has_filename() ? canonical : canonical.parent_path();
}

}  // namespace

bool isWithinFolder(const fs::path& path, const fs::path& folder) {
    const fs::path p = resolved(path);
    const fs::path f = resolved(folder);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace qvt
