/*
 * Writes files so that their bytes are synced before success is reported, either in place or
 * through a temporary that takes over a name in one rename. A TemporaryFile goes through a fixed
 * order: the constructor creates it under a random name and notes its device and inode, write
 * fills and syncs it, then replaceTarget or placeAt checks that the name still holds that inode,
 * renames it and syncs the folders. fd_ and owned_ carry that state, and once either rename is
 * made the object can neither place nor delete the file. The leftover functions find temporaries
 * by name pattern alone, and the copies read the whole source into memory before anything is
 * written.
 */
#include "platform/file_write.h"

#include <algorithm>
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
    // On true, callers read errno for the reason, so nothing that may change it belongs between
    // this call and that read.
    if (file_faults::injectFault()) return true;
    return ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

// A bare name such as "a.txt" has an empty parent path, which cannot be opened as a folder; "."
// stands for it, while "d/a.txt" gives "d".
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
        // An interrupted call has written nothing, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported for it; otherwise errno is
            // saved before close can overwrite it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return {WriteStatus::writeFailed, error};
        }
        // A write may take fewer bytes than asked: with 10 left and 4 taken, the next round starts
        // 4 bytes on with 6 left.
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
    // With GRND_NONBLOCK the call fails early in boot instead of waiting for the random pool, and
    // the weaker seed below is used.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // The counter keeps two calls apart that read the same clock value in one process.
        std::seed_seq seed{static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                           static_cast<uint64_t>(::getpid()), counter.fetch_add(1)};
        std::mt19937_64 random(seed);
        value = random();
    }
    // Sixteen digits and the closing zero. The padding matters: 255 becomes "00000000000000ff",
    // and isTemporaryName accepts only exactly 16 lowercase hex digits.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string WriteResult::reason() const {
    // The stored error is then ENXIO or EINVAL, whose system text would not tell the user what is
    // wrong.
    if (status == WriteStatus::notRegularFile) return "not a regular file";
    return std::generic_category().message(error);
}

// Overwrites in place, so there is no way back once the file is emptied. cannotCreate and
// notRegularFile are returned while any old contents are still there; writeFailed means they are
// gone and the new ones may be incomplete. A symbolic link at the path fails the open and counts
// as cannotCreate.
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
    // O_NONBLOCK was wanted for the open only. The truncation comes last, so a failure of the
    // earlier steps loses no data.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return {WriteStatus::cannotCreate, error};
    }
    return writeAndClose(fd, bytes);
}

// --- TemporaryFile ----------------------------------------------------------------------

namespace {

// The one failure of a temporary that the system has no errno for.
class TemporaryCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "temporary file"; }
    std::string message(int) const override { return "not the file written for the save"; }
};

// An error_code keeps only a pointer to its category, so the category is static. The value is 1
// because 0 would read as no error.
std::error_code replacedTemporary() {
    static const TemporaryCategory category;
    return {1, category};
}

// Accepts stem, a dot, 16 hex digits and the ending. For stem "a.txt" and ending ".saving" the
// length must be 5 + 1 + 16 + 7 = 29, and the digits start at index 6. The length test comes
// first, so the indexing after it stays in range.
bool isTemporaryName(std::string_view name, std::string_view stem, std::string_view ending) {
    constexpr size_t kDigits = 16;
    if (name.size() != stem.size() + 1 + kDigits + ending.size()) return false;
    if (!name.starts_with(stem) || name[stem.size()] != '.' || !name.ends_with(ending)) return false;
    const std::string_view digits = name.substr(stem.size() + 1, kDigits);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& target, std::string_view ending,
                             const std::filesystem::path& folder)
    : target_(target) {
    // A name taken by something else (a leftover of a killed save, or anything planted) is
    // passed by: another suffix is drawn.
    constexpr int kAttempts = 16;
    for (int attempt = 0;; ++attempt) {
        // The name is rebuilt on each attempt, otherwise suffixes would pile up. A folder given
        // here has to be on the target's file system, since a rename cannot cross to another.
        path_ = folder.empty() ? target : folder / target.filename();
        path_ += "." + uniqueSuffix();
        path_ += std::string(ending);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name is worth another draw; the sixteenth one in a row is reported as
            // EEXIST.
            if (errno == EEXIST && attempt + 1 < kAttempts) continue;
            throwErrno(errno, "cannot create " + path_.string());
        }
        fd_ = fd;
        owned_ = true;
        struct stat st {};
        // The destructor does not run for an object whose constructor throws, so the new file is
        // removed and closed here.
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::unlink(path_.c_str());
            closeFile();
            owned_ = false;
            throwErrno(error, "cannot create " + path_.string());
        }
        // This pair identifies the file itself, whatever later happens to its name; nameHoldsFile
        // compares against it.
        device_ = static_cast<uint64_t>(st.st_dev);
        inode_ = static_cast<uint64_t>(st.st_ino);
        return;
    }
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      fd_(other.fd_),
      device_(other.device_),
      inode_(other.inode_),
      owned_(other.owned_),
      replaced_(other.replaced_),
      written_(other.written_) {
    // The source gives up both descriptor and ownership, so its remove does nothing and the file
    // has a single owner.
    other.fd_ = -1;
    other.owned_ = false;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        // The temporary held so far is deleted before the other is taken over. Without the self
        // check above, assigning an object to itself would delete its own file.
        remove();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        device_ = other.device_;
        inode_ = other.inode_;
        owned_ = other.owned_;
        replaced_ = other.replaced_;
        written_ = other.written_;
        other.fd_ = -1;
        other.owned_ = false;
    }
    return *this;
}

void TemporaryFile::closeFile() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// May be called again before the file is placed: the file is emptied and written from offset 0, so
// a shorter second version leaves no tail of the first. Once closed, by a rename, release or
// remove, it throws EBADF.
void TemporaryFile::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) throwErrno(EBADF, "cannot write " + path_.string());
    if (::ftruncate(fd_, 0) != 0) throwErrno(errno, "cannot write " + path_.string());
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    off_t offset = 0;
    while (left > 0) {
        // pwrite takes its offset explicitly, so the descriptor's own position, which an earlier
        // write through it may have moved, plays no part.
        const ssize_t n = file_faults::injectFault() ? -1 : ::pwrite(fd_, p, left, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throwErrno(n < 0 ? errno : EIO, "cannot write " + path_.string());
        p += n;
        offset += n;
        left -= static_cast<size_t>(n);
    }
    if (syncFailed(fd_)) throwErrno(errno, "cannot write " + path_.string());
    // Stamped from the bytes given, not read back, and only after they are synced.
    written_ = contentStamp(bytes);
}

// lstat does not follow a link, so a link pointing at the right file still counts as a different
// one. Inode numbers are unique only within one device, hence both are compared.
bool TemporaryFile::nameHoldsFile() const {
    struct stat st {};
    return ::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == device_ &&
           static_cast<uint64_t>(st.st_ino) == inode_;
}

void TemporaryFile::replaceTarget() {
    // Also stops a second call, since a successful one closes the file and gives up ownership.
    if (fd_ < 0 || !owned_) throwErrno(EBADF, "cannot replace " + target_.string());
    // The bytes reach the disk before the name does.
    if (syncFailed(fd_)) throwErrno(errno, "cannot write " + path_.string());
    if (file_faults::injectFault()) throwErrno(errno, "cannot replace " + target_.string());
    // Whatever was put at the name since (a hard link to a file elsewhere, a FIFO, a link)
    // is not moved over the target. The file is still open here, so its inode cannot have
    // been freed and handed to a file put there.
    if (!nameHoldsFile()) {
        throw std::system_error(replacedTemporary(), "cannot replace " + target_.string() + " by " + path_.string());
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) throwErrno(errno, "cannot replace " + target_.string());
    // Set before the folders are synced: if that throws, the target already has the new contents,
    // replaced_ says so, and remove must not touch the old name any more.
    owned_ = false;
    replaced_ = true;
    // Synced above: nothing is left for the close to report.
    closeFile();
    syncFolders(target_);
}

// Like replaceTarget, but at a name of the caller's choice and never over an existing file. False
// means the name is taken; the temporary is then still open and owned, so the caller can try the
// next name with the same object.
bool TemporaryFile::placeAt(const std::filesystem::path& name) {
    if (fd_ < 0 || !owned_) throwErrno(EBADF, "cannot replace " + name.string());
    if (syncFailed(fd_)) throwErrno(errno, "cannot write " + path_.string());
    if (file_faults::injectFault()) throwErrno(errno, "cannot replace " + name.string());
    if (!nameHoldsFile()) {
        throw std::system_error(replacedTemporary(), "cannot replace " + name.string() + " by " + path_.string());
    }
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        // EINVAL comes from a file system that lacks the flag, ENOSYS from a kernel that lacks the
        // call; any other error is a real failure.
        if (errno != EINVAL && errno != ENOSYS) throwErrno(errno, "cannot replace " + name.string());
        // A file system without the flag: a second name, taken only when free, then the
        // first one dropped.
        if (::link(path_.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) return false;
            throwErrno(errno, "cannot replace " + name.string());
        }
        ::unlink(path_.c_str());
    }
    owned_ = false;
    replaced_ = true;
    closeFile();
    syncFolders(name);
    return true;
}

void TemporaryFile::syncFolders(const std::filesystem::path& target) const {
    // Both folders when the file came from another: the name must not come back in the
    // one it left.
    std::vector<std::filesystem::path> folders{folderOf(target)};
    // Paths are compared as written, so two spellings of one folder only cause a second, harmless
    // sync.
    if (folderOf(path_) != folders[0]) folders.push_back(folderOf(path_));
    for (const std::filesystem::path& folder : folders) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) throwErrno(errno, "cannot sync folder " + folder.string());
        const bool failed = syncFailed(dir);
        const int error = errno;
        ::close(dir);
        if (failed) throwErrno(error, "cannot sync folder " + folder.string());
    }
}

// Gives up the file without deleting it: it stays under its temporary name, and a later remove
// leaves it alone.
void TemporaryFile::release() noexcept {
    owned_ = false;
    closeFile();
}

void TemporaryFile::remove() noexcept {
    // Checked while the file is open, for the same reason as before a rename.
    if (owned_ && nameHoldsFile()) ::unlink(path_.c_str());
    owned_ = false;
    closeFile();
}

// Matches by name only, so a temporary that is still being written is listed too; callers that
// delete must know that none is in use. Only the target's own folder is searched, not another
// folder given to the constructor.
std::vector<std::filesystem::path> leftoverTemporaries(const std::filesystem::path& target, std::string_view ending) {
    std::vector<std::filesystem::path> out;
    const std::string stem = target.filename().string();
    std::error_code error;
    // A folder that is missing or unreadable gives an empty list instead of an exception, and an
    // error midway ends the list there.
    std::filesystem::directory_iterator it(folderOf(target), error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        if (isTemporaryName(it->path().filename().string(), stem, ending)) out.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

size_t removeLeftoverTemporaries(const std::filesystem::path& target, std::string_view ending) {
    size_t removed = 0;
    for (const std::filesystem::path& path : leftoverTemporaries(target, ending)) {
        struct stat st {};
        // A folder or link with a matching name is passed by, and only files really unlinked are
        // counted.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

size_t removeLeftoverTemporariesIn(const std::filesystem::path& folder, std::span<const std::string_view> endings) {
    size_t removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const std::string_view ending : endings) {
            constexpr size_t kDigits = 16;
            // At least one character must be left for the stem, which also keeps the subtraction
            // below from wrapping. With ".saving" the shortest match has 25 characters, as in
            // "a.0123456789abcdef.saving".
            if (name.size() <= 1 + kDigits + ending.size() || !name.ends_with(ending)) continue;
            const std::string_view stem = std::string_view(name).substr(0, name.size() - ending.size() - kDigits - 1);
            // The stem was cut from the name itself, so what this really tests is the dot and the
            // 16 digits.
            if (!isTemporaryName(name, stem, ending)) continue;
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(it->path().c_str()) == 0)
                ++removed;
            // One matching ending settles the entry, so a file is not tried or counted twice.
            break;
        }
    }
    return removed;
}

std::filesystem::path createTemporaryFolder(const std::filesystem::path& target, std::string_view ending) {
    constexpr int kAttempts = 16;
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path path = target;
        path += "." + uniqueSuffix();
        path += std::string(ending);
        // mkdir fails on any existing name, so the folder returned was made by this call.
        if (::mkdir(path.c_str(), 0755) == 0) return path;
        if (errno == EEXIST && attempt + 1 < kAttempts) continue;
        throwErrno(errno, "cannot create " + path.string());
    }
}

// --- Replacing and copying ---------------------------------------------------------------

void replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    // The target keeps its old contents up to the rename. An exception from the folder sync after
    // it comes when the new contents are already in place.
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
    // fsync covers the file's data whichever descriptor wrote it, so a read-only one is enough
    // here.
    if (syncFailed(fd)) {
        error = lastError();
        ::close(fd);
        throw std::filesystem::filesystem_error("rename", from, to, error);
    }
    ::close(fd);

    // The operation named in the exception tells how far it got: "rename" means the target was not
    // replaced, "fsync" means it was but the new name may not yet be on disk.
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
    // Cleared so that an open that fails without setting errno is not reported with a stale
    // reason; it becomes invalid_argument instead.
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
    // Read before the destination is created, so an unreadable source leaves no new file behind.
    const std::vector<uint8_t> bytes = readForCopy(from, to);
    // O_EXCL makes an existing destination an error (EEXIST) instead of overwriting it.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw std::filesystem::filesystem_error("copy_file", from, to, lastError());
    const WriteResult written = writeAndClose(fd, bytes);
    if (!written.ok())
        throw std::filesystem::filesystem_error("copy_file", from, to, {written.error, std::generic_category()});
}

// Only fills the temporary; the target changes when the caller places it.
void copyFile(const std::filesystem::path& from, TemporaryFile& to) { to.write(readForCopy(from, to.target())); }

void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The source is fully in memory before the target is replaced, so both paths may name the same
    // file.
    replaceFileAtomically(to, readForCopy(from, to));
}

}  // namespace qvt
