/*
 * Opens a package file and turns its entries into bytes. Construction runs readHeader, readIndex
 * and readDirectory in that order, since the index is located by header fields and the DIR is
 * found among the index entries, which it then marks as compressed. Later reads split by handle:
 * readRaw and read use file_, while readConcurrent shares concurrentFile_. Both paths meet in
 * readFrom and decode, and both reopen by path_ through files_ when their handle is absent.
 */
#include "res/dbpf_package.h"

#include <utility>

#include "res/byte_reader.h"
#include "res/qfs.h"

namespace qvt {
namespace {

constexpr uint64_t kHeaderSize = 96;

}  // namespace

DbpfPackage::DbpfPackage(std::filesystem::path path, std::shared_ptr<const FileOpener> files)
    : path_(std::move(path)), files_(std::move(files)) {
    file_ = files_->open(path_);
    if (!file_) {
        const std::string reason = openFailureReason(path_);
        fail("cannot open " + path_.string() + (reason.empty() ? "" : ": " + reason));
    }
    fileSize_ = file_->size();
    readHeader();
    readIndex();
    readDirectory();
}

// Deleting null does nothing, so a package that never served readConcurrent needs no test here.
DbpfPackage::~DbpfPackage() { delete concurrentFile_.load(std::memory_order_acquire); }

// The second handle is exchanged for null, not copied, so the destructor of the moved-from package
// cannot free it again.
DbpfPackage::DbpfPackage(DbpfPackage&& other) noexcept
    : path_(std::move(other.path_)),
      files_(other.files_),  // shared, so a moved-from package fails to reopen cleanly
      file_(std::move(other.file_)),
      concurrentFile_(other.concurrentFile_.exchange(nullptr, std::memory_order_acq_rel)),
      fileSize_(other.fileSize_),
      header_(other.header_),
      entries_(std::move(other.entries_)),
      firstByKey_(std::move(other.firstByKey_)) {}

DbpfPackage& DbpfPackage::operator=(DbpfPackage&& other) noexcept {
    if (this == &other) return *this;
    // The inner exchange empties the source, then the outer one installs that handle and yields
    // the old one for deletion. No readConcurrent may be running on either package meanwhile, as
    // it could still be using a handle that changes hands or is freed.
    delete concurrentFile_.exchange(other.concurrentFile_.exchange(nullptr, std::memory_order_acq_rel),
                                    std::memory_order_acq_rel);
    path_ = std::move(other.path_);
    files_ = other.files_;
    file_ = std::move(other.file_);
    fileSize_ = other.fileSize_;
    header_ = other.header_;
    entries_ = std::move(other.entries_);
    firstByKey_ = std::move(other.firstByKey_);
    return *this;
}

void DbpfPackage::fail(const std::string& message) const { throw DbpfError(message); }

void DbpfPackage::readExactly(const RandomAccessFile& file, uint64_t offset, uint8_t* out, uint64_t n) const {
    if (!file.readAt(offset, out, n)) fail(path_.string() + ": short read");
}

void DbpfPackage::readHeader() {
    if (fileSize_ < kHeaderSize) fail(path_.string() + ": file too small for DBPF header");
    uint8_t h[kHeaderSize];
    readExactly(*file_, 0, h, kHeaderSize);
    if (h[0] != 'D' || h[1] != 'B' || h[2] != 'P' || h[3] != 'F') fail(path_.string() + ": bad magic");
    header_.majorVersion = loadU32(h + 4);
    header_.minorVersion = loadU32(h + 8);
    header_.created = loadU32(h + 24);
    header_.modified = loadU32(h + 28);
    header_.indexMajorVersion = loadU32(h + 32);
    header_.indexCount = loadU32(h + 36);
    header_.indexOffset = loadU32(h + 40);
    header_.indexSize = loadU32(h + 44);
    header_.holeCount = loadU32(h + 48);
    header_.holeOffset = loadU32(h + 52);
    header_.holeSize = loadU32(h + 56);
    header_.indexMinorVersion = loadU32(h + 60);
    if (header_.majorVersion != 1)
        fail(path_.string() + ": unsupported DBPF version " + std::to_string(header_.majorVersion));
    if (header_.indexMajorVersion != 7)
        fail(path_.string() + ": unsupported index version " + std::to_string(header_.indexMajorVersion));
}

// Fills entries_ in file order and firstByKey_ beside it. The entry width is derived, not stored:
// an indexSize of 72 with 3 entries gives 24, the wide form with instanceHigh, and 60 gives 20. A
// zero count must return before that division.
void DbpfPackage::readIndex() {
    const uint32_t count = header_.indexCount;
    if (count == 0) return;
    const uint32_t entrySize = header_.indexSize / count;
    if (entrySize != 20 && entrySize != 24)
        fail(path_.string() + ": unexpected index entry size " + std::to_string(entrySize));
    // Added in 64 bits, because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass. The check
    // precedes the allocation, so the file's own size bounds the buffer and the count reserved
    // below.
    if (uint64_t{header_.indexOffset} + header_.indexSize > fileSize_) fail(path_.string() + ": index outside file");

    std::vector<uint8_t> index(header_.indexSize);
    readExactly(*file_, header_.indexOffset, index.data(), index.size());

    const bool wide = entrySize == 24;
    // The key index stores positions only and looks up keys in entries_, so entries must keep
    // their order and keys once inserted.
    const auto keyOf = [this](uint32_t position) { return keyAt(position); };
    entries_.reserve(count);
    firstByKey_.reserveEmpty(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = index.data() + uint64_t{i} * entrySize;
        DbpfEntry e;
        e.type = loadU32(p);
        e.group = loadU32(p + 4);
        e.instance = loadU32(p + 8);
        if (wide) {
            e.instanceHigh = loadU32(p + 12);
            // The extra word moves offset and size to 16 and 20; advancing p lets the two loads
            // below serve both widths.
            p += 4;
        }
        e.offset = loadU32(p + 12);
        e.size = loadU32(p + 16);
        if (uint64_t{e.offset} + e.size > fileSize_) fail(path_.string() + ": resource outside file");
        entries_.push_back(e);
        // A repeated key stays in entries_ but does not replace the first position, so find never
        // returns the later entry.
        firstByKey_.insert(e.key(), mixedKeyHash(e.key()), static_cast<uint32_t>(entries_.size() - 1), keyOf);
    }
}

// Marks the entries named by the first DIR resource; without one, all stay unmarked and decode
// returns their stored bytes.
void DbpfPackage::readDirectory() {
    const DbpfEntry* dir = nullptr;
    for (const DbpfEntry& e : entries_) {
        if (e.type == type::DIR) {
            dir = &e;
            break;
        }
    }
    if (!dir) return;

    const std::vector<uint8_t> records = readRaw(*dir);
    // The record width follows the index minor version here, not the entry size that readIndex
    // measured.
    const bool wide = header_.indexMinorVersion == 2;
    const size_t recordSize = wide ? 20 : 16;
    // pos advances only past a complete record, so the subtraction cannot wrap. A partial tail is
    // ignored: 50 bytes of 16-byte records give 3 records and leave 2 bytes unread.
    for (size_t pos = 0; records.size() - pos >= recordSize; pos += recordSize) {
        const uint8_t* p = records.data() + pos;
        ResourceKey key{loadU32(p), loadU32(p + 4), loadU32(p + 8), 0};
        if (wide) key.instanceHigh = loadU32(p + 12);
        // The size is the last word of a record, at 12 in the narrow form and 16 in the wide.
        const uint32_t uncompressedSize = loadU32(p + recordSize - 4);
        const int64_t first = firstByKey_.find(key, mixedKeyHash(key), [this](uint32_t at) { return keyAt(at); });
        if (first < 0) continue;
        DbpfEntry& entry = entries_[static_cast<size_t>(first)];
        entry.uncompressedSize = uncompressedSize;
        entry.compressed = true;
    }
}

const DbpfEntry* DbpfPackage::find(const ResourceKey& key) const {
    const int64_t first = firstByKey_.find(key, mixedKeyHash(key), [this](uint32_t at) { return keyAt(at); });
    return first >= 0 ? &entries_[static_cast<size_t>(first)] : nullptr;
}

std::vector<uint8_t> DbpfPackage::readFrom(const RandomAccessFile& file, const DbpfEntry& entry) const {
    std::vector<uint8_t> bytes(entry.size);
    readExactly(file, entry.offset, bytes.data(), bytes.size());
    return bytes;
}

// Only an entry that is both marked by the DIR and recognised as a QFS stream is decompressed. A
// marked entry holding other data comes back as stored, and so does an unmarked one that happens
// to hold a stream.
std::vector<uint8_t> DbpfPackage::decode(const DbpfEntry& entry, std::vector<uint8_t> bytes) const {
    if (!entry.compressed || !qfsIsStream(bytes)) return bytes;
    std::vector<uint8_t> out = qfsDecompress(bytes);
    if (out.size() != entry.uncompressedSize) fail(path_.string() + ": decompressed size differs from DIR");
    return out;
}

// May assign file_ when reopening after closeFile, so calls must not overlap on one package. An
// empty entry returns first and leaves a closed package closed.
std::vector<uint8_t> DbpfPackage::readRaw(const DbpfEntry& entry) {
    if (entry.size == 0) return {};
    if (!file_) {
        file_ = files_->open(path_);
        if (!file_) fail("cannot reopen " + path_.string());
    }
    return readFrom(*file_, entry);
}

std::vector<uint8_t> DbpfPackage::read(const DbpfEntry& entry) { return decode(entry, readRaw(entry)); }

std::vector<uint8_t> DbpfPackage::readConcurrent(const DbpfEntry& entry) const {
    if (entry.size == 0) return decode(entry, {});
    RandomAccessFile* file = concurrentFile_.load(std::memory_order_acquire);
    if (!file) {
        std::unique_ptr<RandomAccessFile> mine = files_->open(path_);
        if (!mine) fail("cannot reopen " + path_.string());
        RandomAccessFile* expected = nullptr;
        // Threads may open handles at the same time, but one is installed. Ownership is released
        // only on success; on failure the exchange writes the winner's pointer into expected.
        if (concurrentFile_.compare_exchange_strong(expected, mine.get(), std::memory_order_acq_rel)) {
            file = mine.release();
        } else {
            file = expected;  // another thread won; ours closes here
        }
    }
    return decode(entry, readFrom(*file, entry));
}

// Closes the main handle only: concurrentFile_ stays open until destruction or move assignment,
// and the next readRaw of a non-empty entry reopens file_.
void DbpfPackage::closeFile() { file_.reset(); }

ContentStamp DbpfPackage::contentStamp() const {
    // Fails instead of reopening, since the path may name a different file by now.
    if (!file_) fail(path_.string() + ": not open");
    // The qualifier is needed because the member's name hides the free function.
    const std::optional<ContentStamp> stamp = qvt::contentStamp(*file_);
    if (!stamp) fail(path_.string() + ": short read");
    return *stamp;
}

}  // namespace qvt
