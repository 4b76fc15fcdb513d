// TempDir: a fresh, uniquely named folder under the system's temporary folder, removed
// with everything in it when the object dies.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvt::test {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "qvt-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
    // Writes text to the relative path, creating its folders; returns the full path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

}  // namespace qvt::test
