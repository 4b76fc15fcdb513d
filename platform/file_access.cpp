/*
 * Opens files for positioned reads, from the disk, from a copy held in memory or from a map of
 * byte vectors, and reads small files whole. The openers hand out two kinds of file: one that
 * reads its descriptor on each call, and one that serves shared, constant bytes. Neither keeps a
 * read position. On disk the check for a regular file is made on the open descriptor, not on the
 * name, so the file tested is the file read.
 */
#include "platform/file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/whole_file.h"

namespace qvt {
namespace {

constexpr uint64_t kChunk = 0x100000;

// Owns the descriptor and closes it. The size is the one seen at opening; readAt does not consult
// it, so a file cut short later makes the read fail, and one that grew can be read past size().
class PosixFile final : public RandomAccessFile {
public:
    PosixFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }
    uint64_t size() const override { return size_; }

    bool readAt(uint64_t offset, void* out, uint64_t n) const override {
        auto* dst = static_cast<uint8_t*>(out);
        // A short read only moves the window on: after 300 of 1000 bytes the next call asks for
        // 700 at offset + 300. A request of 0 bytes succeeds without a system call.
        while (n > 0) {
            const size_t want = static_cast<size_t>(std::min(n, kChunk));
            const ssize_t got = ::pread(fd_, dst, want, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            // Here 0 means that the file ended before n bytes were read; what came before it stays
            // in out.
            if (got <= 0) return false;
            dst += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

class DiskFiles final : public FileOpener {
public:
    std::unique_ptr<RandomAccessFile> open(const std::filesystem::path& path) const override {
        // Non-blocking, so that opening a FIFO by that name returns at once (and is refused
        // below) instead of waiting for a writer; regular files ignore the flag.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixFile>(fd, static_cast<uint64_t>(st.st_size));
    }
};

class MemoryFile final : public RandomAccessFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_->size(); }
    bool readAt(uint64_t offset, void* out, uint64_t n) const override {
        // Written as a subtraction so that offset + n cannot wrap. With 10 bytes, offset 8 and n 2
        // pass, offset 8 and n 3 fail, and offset 10 with n 0 still passes.
        if (offset > bytes_->size() || n > bytes_->size() - offset) return false;
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (n) std::memcpy(out, bytes_->data() + offset, static_cast<size_t>(n));
        return true;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// Reads the whole file at opening and lets the descriptor go, so later changes on disk do not
// reach the open file. When the read comes up short, open gives null, not a part of the file.
class WholeDiskFiles final : public FileOpener {
public:
    std::unique_ptr<RandomAccessFile> open(const std::filesystem::path& path) const override {
        const std::unique_ptr<RandomAccessFile> file = DiskFiles().open(path);
        if (!file) return nullptr;
        auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(file->size()));
        if (!file->readAt(0, bytes->data(), bytes->size())) return nullptr;
        return std::make_unique<MemoryFile>(std::move(bytes));
    }
};

}  // namespace

const std::shared_ptr<const FileOpener>& diskFiles() {
    static const std::shared_ptr<const FileOpener> disk = std::make_shared<DiskFiles>();
    return disk;
}

const std::shared_ptr<const FileOpener>& wholeDiskFiles() {
    static const std::shared_ptr<const FileOpener> whole = std::make_shared<WholeDiskFiles>();
    return whole;
}

std::string SmallFile::reason() const {
    switch (status) {
    case ReadStatus::ok: return "read";
    case ReadStatus::notRegularFile: return "not a regular file";
    case ReadStatus::tooLarge: return "larger than " + std::to_string(limit) + " bytes";
    case ReadStatus::missing:
    case ReadStatus::readFailed: break;
    }
    return std::generic_category().message(error);
}

std::string openFailureReason(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::generic_category().message(errno);
    struct stat st {};
    const int status = ::fstat(fd, &st);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (status != 0) return std::generic_category().message(error);
    if (S_ISDIR(st.st_mode)) return std::generic_category().message(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

SmallFile readSmallFile(const std::filesystem::path& path, uint64_t limit) {
    SmallFile out;
    out.limit = limit;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        out.error = errno;
        // ENXIO: a device that is not there, or a socket.
        out.status = errno == ENOENT ? ReadStatus::missing
                     : errno == ENXIO ? ReadStatus::notRegularFile
                                      : ReadStatus::readFailed;
        return out;
    }
    struct stat st {};
    const bool statFailed = ::fstat(fd, &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
        out.error = statFailed ? errno : 0;
        out.status = statFailed ? ReadStatus::readFailed : ReadStatus::notRegularFile;
        ::close(fd);
        return out;
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        out.status = ReadStatus::tooLarge;
        ::close(fd);
        return out;
    }
    out.bytes.resize(static_cast<size_t>(st.st_size));
    uint64_t have = 0;
    for (;;) {
        // One byte past the limit tells a file that grew since fstat.
        if (have == out.bytes.size()) {
            if (have > limit) break;
            // Doubles from at least 4096, capped at limit + 1. With a limit of 10000 and a file of
            // 3000 bytes the buffer goes from 3000 to 6000, and the next read gives 0 and ends the
            // loop. If the file keeps growing the buffer reaches 10001, and once that is full the
            // file counts as too large.
            out.bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit + 1, std::max<uint64_t>(have * 2, 4096))));
        }
        const ssize_t got = ::read(fd, out.bytes.data() + have, out.bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.error = errno;
            out.status = ReadStatus::readFailed;
            break;
        }
        if (got == 0) break;
        have += static_cast<uint64_t>(got);
    }
    ::close(fd);
    if (out.status == ReadStatus::ok && have > limit) out.status = ReadStatus::tooLarge;
    // Bytes come back only with ok; after a failure or an overrun the part read is dropped.
    out.bytes.resize(out.status == ReadStatus::ok ? static_cast<size_t>(have) : 0);
    return out;
}

void MemoryFiles::put(const std::filesystem::path& path, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    // Replaces the pointer, not the bytes it leads to, so files opened earlier go on reading the
    // old vector.
    files_[path] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void MemoryFiles::remove(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
}

std::unique_ptr<RandomAccessFile> MemoryFiles::open(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemoryFile>(it->second);
}

}  // namespace qvt
