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
#include <vector>

#include "platform/content_stamp.h"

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

// A file of this process's own for a target's next contents: made new beside the target (or
// in `folder`, on the same file system) as "<target's name>.<16 hex digits>" + ending, with
// O_EXCL and never through a link, mode 0644 under the umask, and written only through the
// descriptor that made it, never by its name: whatever is put at that name meanwhile (a
// hard link, a FIFO, a link) is neither written nor moved over the target. Until it has
// replaced its target, dropping it removes the file, and only that file.
class TemporaryFile {
public:
    // std::system_error "cannot create <temporary>" with the system's reason.
    explicit TemporaryFile(const std::filesystem::path& target, std::string_view ending = ".saving",
                           const std::filesystem::path& folder = {});
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { remove(); }

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& target() const { return target_; }
    // The stamp of the bytes last written; that of no bytes before the first write.
    const ContentStamp& written() const { return written_; }
    // Whether the file has been moved over its target (also when the folder's sync then failed).
    bool replaced() const { return replaced_; }

    // Writes all the bytes in place of what was written before, and syncs them;
    // std::system_error "cannot write <temporary>" with the reason.
    void write(std::span<const uint8_t> bytes);
    // Moves the file over its target and syncs the folder, once the name is seen to still
    // hold the file written (its device and inode). std::system_error, the temporary kept
    // for remove(): "cannot write <temporary>" when its last sync fails;
    // "cannot replace <target> by <temporary>: not the file written for the save" when
    // something else stands at its name; "cannot replace <target>" with the rename's own
    // reason. "cannot sync folder <folder>" when only the folder sync failed, the target
    // replaced.
    void replaceTarget();
    // Moves the file to `name` unless something stands there (false, nothing moved), then
    // syncs the folders; the errors of replaceTarget otherwise.
    bool placeAt(const std::filesystem::path& name);
    // Whether the name still holds the file written (its device and inode).
    bool intact() const { return owned_ && nameHoldsFile(); }
    // Closes the file and leaves it at its name, for a journal that names it to finish.
    void release() noexcept;
    // Closes the file and removes it when its name still holds it and it has not replaced
    // its target.
    void remove() noexcept;

private:
    void closeFile() noexcept;
    bool nameHoldsFile() const;
    void syncFolders(const std::filesystem::path& target) const;

    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    bool owned_ = false;  // the file made at path_ is ours to remove
    bool replaced_ = false;
    ContentStamp written_ = contentStamp(std::span<const uint8_t>());
};

// What writes killed before their end left beside target: the entries named "<target's
// name>.<16 hex digits>" + ending, of any type, in name order.
std::vector<std::filesystem::path> leftoverTemporaries(const std::filesystem::path& target,
                                                       std::string_view ending = ".saving");
// Removes the regular files among them (a link, a FIFO or a folder of that name stays);
// how many went. Only for a caller that holds the lock of every write to target.
size_t removeLeftoverTemporaries(const std::filesystem::path& target, std::string_view ending = ".saving");
// The same for every target of the folder: the regular files named "<name>.<16 hex
// digits>" + one of the endings; how many went.
size_t removeLeftoverTemporariesIn(const std::filesystem::path& folder, std::span<const std::string_view> endings);

// A new, empty folder of this process's own beside target, "<target's name>.<16 hex
// digits>" + ending, mode 0755 under the umask; a name taken by anything else is passed
// by. std::system_error "cannot create <folder>" with the reason.
std::filesystem::path createTemporaryFolder(const std::filesystem::path& target, std::string_view ending);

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

// Writes a copy of the regular file `from` to the new file `to`, synced; anything that
// stands at `to` (a file, a link, a FIFO) is left alone and refused ("File exists").
// std::filesystem::filesystem_error "copy_file" with both paths and the reason.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// A copy of the regular file `from` into the temporary: "copy_file" when `from` cannot be
// read, else the errors of TemporaryFile::write.
void copyFile(const std::filesystem::path& from, TemporaryFile& to);

// The copy as a save: through a TemporaryFile that replaces `to` (a link there is replaced,
// not written through). std::filesystem::filesystem_error "copy_file" when `from` cannot be
// read, else the errors of replaceFileAtomically.
void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qvt
