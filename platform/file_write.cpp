#include "platform/file_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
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

// Writes every byte to fd, syncs and closes it (the descriptor is closed in every case).
WriteResult writeAndClose(int fd, std::span<const uint8_t> bytes) {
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

// A suffix no other process is likely to pick: 64 random bits, from the system when it
// gives them, else from the time, the process and a counter.
std::string uniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        std::seed_seq seed{static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                           static_cast<uint64_t>(::getpid()), counter.fetch_add(1)};
        std::mt19937_64 random(seed);
        value = random();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string WriteResult::reason() const {
    if (status == WriteStatus::notRegularFile) return "not a regular file";
    return std::generic_category().message(error);
}

WriteResult writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // Opened without blocking and without truncating: a FIFO of that name would block the
    // open until a reader came, and only a regular file may be emptied and written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    // ENXIO: a FIFO without a reader, or a device that is not there.
    if (fd < 0) return {errno == ENXIO ? WriteStatus::notRegularFile : WriteStatus::cannotCreate, errno};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {WriteStatus::cannotCreate, error};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {WriteStatus::notRegularFile, EINVAL};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return {WriteStatus::cannotCreate, error};
    }
    return writeAndClose(fd, bytes);
}

// --- TemporaryFile ----------------------------------------------------------------------

TemporaryFile::TemporaryFile(const std::filesystem::path& target, std::string_view ending) : target_(target) {
    // A name taken by something else (a leftover of a killed save, or anything planted) is
    // passed by: another suffix is drawn.
    constexpr int kAttempts = 16;
    for (int attempt = 0;; ++attempt) {
        path_ = target;
        path_ += "." + uniqueSuffix();
        path_ += std::string(ending);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST && attempt + 1 < kAttempts) continue;
            throwErrno(errno, "cannot create " + path_.string());
        }
        struct stat st {};
        const bool statFailed = ::fstat(fd, &st) != 0;
        const int error = errno;
        ::close(fd);
        owned_ = true;
        if (statFailed) {
            ::unlink(path_.c_str());
            owned_ = false;
            throwErrno(error, "cannot create " + path_.string());
        }
        device_ = static_cast<uint64_t>(st.st_dev);
        inode_ = static_cast<uint64_t>(st.st_ino);
        return;
    }
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      owned_(other.owned_) {
    other.owned_ = false;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        remove();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
        owned_ = other.owned_;
        other.owned_ = false;
    }
    return *this;
}

void TemporaryFile::write(std::span<const uint8_t> bytes) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throwErrno(errno, "cannot write " + path_.string());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_dev) != device_ ||
        static_cast<uint64_t>(st.st_ino) != inode_) {
        const int error = errno;
        ::close(fd);
        throw std::system_error(error != 0 ? error : ESTALE, std::generic_category(),
                                "cannot write " + path_.string() + ": no longer the file made for the save");
    }
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        throwErrno(error, "cannot write " + path_.string());
    }
    const WriteResult written = writeAndClose(fd, bytes);
    if (!written.ok()) throwErrno(written.error, "cannot write " + path_.string());
}

void TemporaryFile::replaceTarget() {
    try {
        replaceFileAtomically(path_, target_);
    } catch (const std::filesystem::filesystem_error& error) {
        // Only a folder sync can fail once the temporary has become the target.
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) {
            owned_ = false;
            throw std::system_error(error.code(), "cannot sync folder " + folderOf(target_).string());
        }
        throw std::system_error(error.code(), "cannot replace " + target_.string());
    }
    owned_ = false;
}

void TemporaryFile::remove() noexcept {
    if (!owned_) return;
    owned_ = false;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_) return;
    ::unlink(path_.c_str());
}

// --- Replacing and copying ---------------------------------------------------------------

void replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    TemporaryFile temporary(target);
    temporary.write(bytes);
    temporary.replaceTarget();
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

namespace {

std::vector<uint8_t> readForCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    errno = 0;
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(from);
    if (!file) {
        const std::error_code error = errno ? lastError() : std::make_error_code(std::errc::invalid_argument);
        throw std::filesystem::filesystem_error("copy_file", from, to, error);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file->size()));
    if (!file->readAt(0, bytes.data(), bytes.size()))
        throw std::filesystem::filesystem_error("copy_file", from, to, std::make_error_code(std::errc::io_error));
    return bytes;
}

}  // namespace

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::vector<uint8_t> bytes = readForCopy(from, to);
    const WriteResult written = writeFileBytes(to, bytes);
    if (!written.ok())
        throw std::filesystem::filesystem_error("copy_file", from, to, {written.error, std::generic_category()});
}

void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    replaceFileAtomically(to, readForCopy(from, to));
}

}  // namespace qvt
