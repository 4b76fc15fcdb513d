#include "platform/file_write.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvt {
namespace {

// Files that cannot be synced (pipes, some devices) report EINVAL; that is not a failure.
bool syncFailed(int fd) { return ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP; }

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

WriteResult writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // Opened without blocking and without truncating: a FIFO of that name would block the
    // open until a reader came, and only a regular file may be emptied and written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return {WriteStatus::cannotCreate, errno};
    struct stat st {};
    const bool statFailed = ::fstat(fd, &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
        const int error = statFailed ? errno : EINVAL;
        ::close(fd);
        return {WriteStatus::cannotCreate, error};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return {WriteStatus::cannotCreate, error};
    }

    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return {WriteStatus::writeFailed, error};
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (syncFailed(fd)) {
        const int error = errno;
        ::close(fd);
        return {WriteStatus::writeFailed, error};
    }
    // Some file systems only report a failed write-back at close.
    if (::close(fd) != 0 && errno != EINTR) return {WriteStatus::writeFailed, errno};
    return {};
}

void replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = target;
    temp += ".saving";

    const WriteResult written = writeFileBytes(temp, bytes);
    if (!written.ok()) {
        // What could not be opened as a regular file is not ours to remove.
        if (written.status == WriteStatus::writeFailed) ::unlink(temp.c_str());
        throwErrno(written.error, (written.status == WriteStatus::cannotCreate ? "cannot create " : "cannot write ") +
                                      temp.string());
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throwErrno(error, "cannot replace " + target.string());
    }

    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throwErrno(errno, "cannot sync folder " + folder.string());
    const bool failed = syncFailed(dir);
    const int error = errno;
    ::close(dir);
    if (failed) throwErrno(error, "cannot sync folder " + folder.string());
}

}  // namespace qvt
