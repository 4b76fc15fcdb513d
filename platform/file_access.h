// Positioned reads of whole files, behind one small interface so that nothing above
// platform/ sees the operating system. `diskFiles()` reads the real file system;
// `MemoryFiles` serves byte vectors by path, for tests and fuzz targets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvt {

// One open file. `readAt` names its absolute offset (no shared position), so several
// threads may read one handle at once.
class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset into out; false when the file ends first or a read
    // fails.
    virtual bool readAt(uint64_t offset, void* out, uint64_t n) const = 0;
};

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // The file opened for reading, or null when it cannot be opened.
    virtual std::unique_ptr<RandomAccessFile> open(const std::filesystem::path& path) const = 0;
};

// The real file system: POSIX pread in chunks of at most 1 MiB.
const std::shared_ptr<const FileOpener>& diskFiles();

// Why the path cannot be opened for reading as a regular file, for a message: the system's
// text, or "not a regular file" for a FIFO, a device and the like; empty when it opens now.
std::string openFailureReason(const std::filesystem::path& path);

enum class ReadStatus {
    ok,
    missing,         // nothing of that name
    notRegularFile,  // a FIFO, a device, a folder or the like
    tooLarge,        // more bytes than the caller takes
    readFailed,      // the open or a read failed otherwise
};

struct SmallFile {
    ReadStatus status = ReadStatus::ok;
    int error = 0;  // errno of the failing call
    std::vector<uint8_t> bytes;
    uint64_t limit = 0;

    bool ok() const { return status == ReadStatus::ok; }
    // "not a regular file", "larger than <limit> bytes", or the system's text.
    std::string reason() const;
};

// A whole small file, read only when it is a regular file of at most `limit` bytes. Opened
// without blocking, so a FIFO or a device answers at once; the bytes are counted as they
// are read, not taken from the file's size, so a file that grows is cut off too.
SmallFile readSmallFile(const std::filesystem::path& path, uint64_t limit);

// An in-memory file system. Open files keep the bytes they were opened with.
class MemoryFiles : public FileOpener {
public:
    void put(const std::filesystem::path& path, std::vector<uint8_t> bytes);
    void remove(const std::filesystem::path& path);
    std::unique_ptr<RandomAccessFile> open(const std::filesystem::path& path) const override;

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, std::shared_ptr<const std::vector<uint8_t>>> files_;
};

}  // namespace qvt
