#include "platform/file_lock.h"

#include <cerrno>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvt {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{20};

[[noreturn]] void fail(int error, const std::filesystem::path& file) {
    throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
}

}  // namespace

std::optional<FileLock> FileLock::acquire(const std::filesystem::path& file, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Without blocking: a FIFO of that name would hold the open until a writer came.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) fail(errno, file);
        FileLock lock(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0) fail(errno, file);
        if (!S_ISREG(st.st_mode))
            throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                    "cannot lock " + file.string() + ": not a regular file");

        for (;;) {
            // Read before the try: a process held up past its wait (stopped, or not scheduled
            // on a loaded machine) still tries once after it, and takes a lock let go meanwhile.
            const bool last = std::chrono::steady_clock::now() >= deadline;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) fail(errno, file);
            if (last) return std::nullopt;
            std::this_thread::sleep_for(kRetryEvery);
        }
        // A lock file removed or replaced while we waited (its folder made anew) locks
        // nothing that a later comer opens: the lock is taken again on the file there now.
        struct stat now {};
        if (::lstat(file.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) return lock;
    }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    // Closing the only descriptor of the open file lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace qvt
