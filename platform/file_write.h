// Writing whole files: a checked plain write (every write, the sync and the close are
// checked), an atomic replacement of a file by another or by bytes through a ".saving"
// temporary, so that a save is never torn, and a copy. Every write, sync and rename here
// passes the test seam of platform/file_faults.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace qvt {

enum class WriteStatus {
    ok,
    cannotCreate,  // the file could not be created or truncated
    writeFailed,   // a write, the sync or the close failed
};

struct WriteResult {
    WriteStatus status = WriteStatus::ok;
    int error = 0;  // errno of the failing call; 0 on success

    bool ok() const { return status == WriteStatus::ok; }
};

// Creates or truncates path and writes all the bytes, then syncs and closes the file.
// Anything but a regular file (a FIFO, a device, a folder) is refused as cannotCreate,
// without blocking and without being written. A failure may leave a partial file behind.
WriteResult writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes target + ".saving" completely (synced), renames it over target and syncs the
// folder. On any failure std::system_error is thrown with a message naming the file
// ("cannot create <target>.saving" when the temporary cannot be opened as a regular file)
// and a temporary this call wrote is removed; the target is then untouched unless the
// rename had already happened (only the folder sync failed).
void replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// Moves the file `from` over `to` in one step: syncs `from`, renames it (to's absolute
// form) and syncs the folder. Throws std::filesystem::filesystem_error: "absolute" (to),
// "rename" (from and to, as passed) when the sync or the rename fails, leaving both files
// as they were; "fsync" (the folder) when only the folder sync failed, the move made.
void replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes a copy of the regular file `from` to `to` (created or truncated, then synced);
// std::filesystem::filesystem_error "copy_file" with both paths.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qvt
