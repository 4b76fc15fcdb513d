// An exclusive lock between processes: flock on a lock file, held while the FileLock lives
// and let go by the system when the process ends, however it ends. Two FileLocks on one
// file exclude each other within one process too.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace qvt {

class FileLock {
public:
    // Opens the lock file (made when missing, mode 0644 under the umask; never through a
    // link) and takes the lock, trying again until `wait` has passed. None when another
    // holder kept it all that time; std::system_error "cannot lock <file>" with the
    // system's reason when the file cannot be opened or locked.
    static std::optional<FileLock> acquire(const std::filesystem::path& file, std::chrono::milliseconds wait);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace qvt
