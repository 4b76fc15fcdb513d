#include "platform/file_write.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_access.h"
#include "platform/file_faults.h"

namespace qvt {
namespace {

// Files that cannot be synced (pipes, some devices) report EINVAL; that is not a failure.
bool syncFailed(int fd) {
    if (file_faults::injectFault()) return true;
    return ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? "." : folder;
}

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
        const ssize_t n = file_faults::injectFault() ? -1 : ::write(fd, p, left);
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
    try {
        replaceFileAtomically(temp, target);
    } catch (const std::filesystem::filesystem_error& error) {
        // Only a folder sync can fail once the temporary has become the target.
        std::error_code ignored;
        if (!std::filesystem::exists(temp, ignored))
            throw std::system_error(error.code(), "cannot sync folder " + folderOf(target).string());
        ::unlink(temp.c_str());
        throw std::system_error(error.code(), "cannot replace " + target.string());
    }
}

void replaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(to, error);
    if (error) throw std::filesystem::filesystem_error("absolute", to, error);

    // The temporary's bytes reach the disk before its name does.
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw std::filesystem::filesystem_error("rename", from, to, lastError());
    if (syncFailed(fd)) {
        error = lastError();
        ::close(fd);
        throw std::filesystem::filesystem_error("rename", from, to, error);
    }
    ::close(fd);

    if (file_faults::injectFault() || ::rename(from.c_str(), target.c_str()) != 0)
        throw std::filesystem::filesystem_error("rename", from, to, lastError());

    const std::filesystem::path folder = folderOf(target);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw std::filesystem::filesystem_error("fsync", folder, lastError());
    const bool failed = syncFailed(dir);
    error = lastError();
    ::close(dir);
    if (failed) throw std::filesystem::filesystem_error("fsync", folder, error);
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    errno = 0;
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(from);
    if (!file) {
        const std::error_code error = errno ? lastError() : std::make_error_code(std::errc::invalid_argument);
        throw std::filesystem::filesystem_error("copy_file", from, to, error);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file->size()));
    if (!file->readAt(0, bytes.data(), bytes.size()))
        throw std::filesystem::filesystem_error("copy_file", from, to, std::make_error_code(std::errc::io_error));
    const WriteResult written = writeFileBytes(to, bytes);
    if (!written.ok())
        throw std::filesystem::filesystem_error("copy_file", from, to, {written.error, std::generic_category()});
}

}  // namespace qvt
