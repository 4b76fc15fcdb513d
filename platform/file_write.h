// Writing whole files: a checked plain write (every write, the sync and the close are
// checked), a temporary file of our own beside a target, an atomic replacement of a file by
// another or by bytes through such a temporary, so that a save is never torn, and copies.
// Every write, sync and rename here passes the test seam of platform/file_faults.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qvt {

enum class WriteStatus {
    ok,
    cannotCreate,    // the file could not be created or truncated
    notRegularFile,  // the path names a FIFO, a device or the like
    writeFailed,     // a write, the sync or the close failed
};

struct WriteResult {
    WriteStatus status = WriteStatus::ok;
    int error = 0;  // errno of the failing call; 0 on success

    bool ok() const { return status == WriteStatus::ok; }
    // The system's text for the failure ("No space left on device", "not a regular file").
    std::string reason() const;
};

// Creates or truncates path and writes all the bytes, then syncs and closes the file. A
// link at path is not followed (cannotCreate), and anything but a regular file is refused
// without blocking and without being written. A failure may leave a partial file behind.
WriteResult writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// A file of this process's own for a target's next contents: made new beside the target as
// "<target's name>.<unique>" + ending, with O_EXCL and never through a link, mode 0644
// under the umask, so nothing that stands in the folder is ever written or moved in its
// place. Until it has replaced its target, dropping it removes the file, and only that file.
class TemporaryFile {
public:
    // std::system_error "cannot create <temporary>" with the system's reason.
    explicit TemporaryFile(const std::filesystem::path& target, std::string_view ending = ".saving");
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { remove(); }

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& target() const { return target_; }

    // Writes all the bytes and syncs them; std::system_error "cannot write <temporary>"
    // with the reason.
    void write(std::span<const uint8_t> bytes);
    // Moves the file over its target and syncs the folder. std::system_error "cannot replace
    // <target>" with the reason, the temporary kept for remove(); or "cannot sync folder
    // <folder>" when only the folder sync failed, the target replaced.
    void replaceTarget();
    // Removes the file when it is still the one made here and has not replaced its target.
    void remove() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    bool owned_ = false;  // the file at path_ is ours to remove
};

// Writes the bytes to a TemporaryFile beside target and moves it over target. On any
// failure std::system_error is thrown with a message naming the file and the system's
// reason ("cannot create <temporary>", "cannot write <temporary>", "cannot replace
// <target>", "cannot sync folder <folder>"); the temporary is removed and the target is
// untouched unless the rename had already happened (only the folder sync failed).
void replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// Moves the file `from` over `to` in one step: syncs `from`, renames it (to's absolute
// form) and syncs the folder. Throws std::filesystem::filesystem_error: "absolute" (to),
// "rename" (from and to, as passed) when the sync or the rename fails, leaving both files
// as they were; "fsync" (the folder) when only the folder sync failed, the move made.
void replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes a copy of the regular file `from` to `to` (created or truncated, then synced; a
// link at `to` is not followed); std::filesystem::filesystem_error "copy_file" with both
// paths and the reason.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The copy as a save: through a TemporaryFile that replaces `to` (a link there is replaced,
// not written through). std::filesystem::filesystem_error "copy_file" when `from` cannot be
// read, else the errors of replaceFileAtomically.
void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qvt
