/*
 * Builds package files byte by byte, opens them with DbpfPackage and checks the index, the bytes
 * read back and the errors. Opening reads the header, then the index, then the DIR resource, which
 * marks entries as compressed. After that read and readRaw use the main file handle, which can be
 * closed and comes back on demand, while readConcurrent uses a second handle shared by threads.
 * Files come from a FileOpener, mostly MemoryFiles, so a test can swap or remove one behind an
 * open package; a few tests use the disk.
 */
#include "res/dbpf_package.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "res/qfs.h"
#include "tests/support/package_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::RawEntry;

// The last field is the high half of the instance. It is 0 in all four, so that they fit the
// narrow 20-byte index records as well as the wide ones.
const ResourceKey kA{type::OBJD, 0x7FD46CD0, 1, 0};
const ResourceKey kB{type::BHAV, 0x7FD46CD0, 0x1001, 0};
const ResourceKey kC{type::STR, 0x7FD46CD0, 0x81, 0};
const ResourceKey kDir{type::DIR, 0xE86B1EEF, 0x286B1F03, 0};

// The package and the test share one file store under a fixed path, so a test can replace or
// remove the file after opening and see what the next read does.
struct Fixture {
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    const fs::path path = "data/test.package";

    DbpfPackage open(std::vector<uint8_t> bytes) {
        files->put(path, std::move(bytes));
        return DbpfPackage(path, files);
    }
    std::string openError(std::vector<uint8_t> bytes) {
        files->put(path, std::move(bytes));
        // The package is constructed inside the lambda because opening is what throws.
        return test::errorText<DbpfError>([&] { DbpfPackage p(path, files); });
    }
};

// A FileOpener that counts the files it opens.
class CountingFiles : public FileOpener {
public:
    explicit CountingFiles(std::shared_ptr<const FileOpener> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<RandomAccessFile> open(const fs::path& path) const override {
        ++opens;
        return inner_->open(path);
    }
    // Mutable because open is const, and atomic because threads reading at the same time may open
    // files through it.
    mutable std::atomic<int> opens{0};

private:
    std::shared_ptr<const FileOpener> inner_;
};

TEST(DbpfPackage, MalformedHeadersAndIndexesFailWithPathAndReason) {
    // One five-byte resource gives a simple layout: the header in bytes 0 to 95, the resource at
    // 96, its 20-byte index record at 101, 121 bytes in all. The header fields changed below are
    // the major version at 4, the index version at 32, and the index's count, offset and size at
    // 36, 40 and 44.
    const std::vector<uint8_t> good = test::buildRawPackage({{kA, test::bytesOf("hello")}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // One byte less than the 96-byte header.
    cases.push_back({"95 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 95), ": file too small for DBPF header"});
    auto badMagic = good;
    badMagic[3] = 'X';
    cases.push_back({"DBPX", badMagic, ": bad magic"});
    auto version = good;
    test::storeU32(version, 4, 2);
    cases.push_back({"major 2", version, ": unsupported DBPF version 2"});
    auto indexVersion = good;
    test::storeU32(indexVersion, 32, 6);
    cases.push_back({"index major 6", indexVersion, ": unsupported index version 6"});
    // The header checks run in order: magic, then major version, then index version.
    auto allWrong = badMagic;
    test::storeU32(allWrong, 4, 2);
    test::storeU32(allWrong, 32, 6);
    cases.push_back({"magic checked first", allWrong, ": bad magic"});
    auto bothVersions = version;
    test::storeU32(bothVersions, 32, 6);
    cases.push_back({"major before index version", bothVersions, ": unsupported DBPF version 2"});
    auto entrySize = good;
    // The entry size is not stored but comes from index size over count: 100 / 4 = 25, which is
    // neither the narrow 20 nor the wide 24.
    test::storeU32(entrySize, 36, 4);
    test::storeU32(entrySize, 44, 100);
    cases.push_back({"entry size 25", entrySize, ": unexpected index entry size 25"});
    auto indexOutside = good;
    // Size and count change together so that the division still gives 20; otherwise the entry size
    // check would fail first and the position would not be tested.
    test::storeU32(indexOutside, 44, 40);  // count 1, entry size 40
    test::storeU32(indexOutside, 36, 2);   // entry size 20, 40 bytes past the end
    cases.push_back({"index past end", indexOutside, ": index outside file"});
    auto indexWraps = good;
    // 0xFFFFFFF0 + 20 is 4 when cut to 32 bits, which would look like an index well inside the
    // file. The sum has to be taken in a wider type.
    test::storeU32(indexWraps, 40, 0xFFFFFFF0);  // offset + size wraps in 32 bits
    test::storeU32(indexWraps, 44, 20);
    cases.push_back({"index offset wraps", indexWraps, ": index outside file"});
    auto resourceWraps = good;
    // The same wrap for a resource: 0xFFFFFFFF plus its 5 bytes would come out as 4. In an index
    // record the offset is at byte 12 and the size at 16.
    test::storeU32(resourceWraps, 96 + 5 + 12, 0xFFFFFFFF);  // resource offset of the one record
    cases.push_back({"resource offset wraps", resourceWraps, ": resource outside file"});
    auto resourceLong = good;
    // The resource would end one byte past the file (it spans the index up to the end).
    test::storeU32(resourceLong, 96 + 5 + 16, static_cast<uint32_t>(good.size() - 96 + 1));
    cases.push_back({"resource one byte long", resourceLong, ": resource outside file"});

    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.openError(c.bytes), f.path.string() + c.message) << c.name;
    }

    Fixture f;
    EXPECT_EQ(test::errorText<DbpfError>([&] { DbpfPackage p("nowhere.package", f.files); }),
              "cannot open nowhere.package: No such file or directory");
}

TEST(DbpfPackage, WhatCannotBeOpenedIsRefusedWithTheSystemsReason) {
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qvt-dbpf-open-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.package");
    // A plain blocking open of a FIFO for reading waits until something opens it for writing.
    // Nothing does here, so code that opened it that way would hang the test instead of failing
    // it.
    ASSERT_EQ(::mkfifo((dir / "fifo.package").c_str(), 0644), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"folder.package", "Is a directory"}, {"fifo.package", "not a regular file"}, {"missing.package", "No such file or directory"}};
    for (const auto& [name, reason] : cases) {
        const fs::path path = dir / name;
        // With no opener given the package reads from the disk, so the reasons are those of the
        // real file system.
        EXPECT_EQ(test::errorText<DbpfError>([&] { DbpfPackage p(path); }),
                  "cannot open " + path.string() + ": " + reason);
    }
    fs::remove_all(dir);
}

TEST(DbpfPackage, ReadsHeaderFieldsAndEntries) {
    Fixture f;
    auto bytes = test::buildRawPackage({{kA, test::bytesOf("hello")}, {kB, {}}});
    // The values all differ, so two header fields read from each other's place would show.
    test::storeU32(bytes, 8, 9);
    test::storeU32(bytes, 24, 1111);
    test::storeU32(bytes, 28, 2222);
    test::storeU32(bytes, 48, 3);
    DbpfPackage p = f.open(bytes);
    EXPECT_EQ(p.fileSize(), bytes.size());
    EXPECT_EQ(p.header().minorVersion, 9u);
    EXPECT_EQ(p.header().created, 1111u);
    EXPECT_EQ(p.header().modified, 2222u);
    EXPECT_EQ(p.header().holeCount, 3u);
    ASSERT_EQ(p.entries().size(), 2u);
    EXPECT_EQ(p.entries()[0].offset, 96u);
    EXPECT_EQ(p.entries()[0].size, 5u);
    EXPECT_EQ(p.read(*p.find(kA)), test::bytesOf("hello"));
    EXPECT_TRUE(p.read(*p.find(kB)).empty());
    EXPECT_EQ(p.find({type::OBJD, 0x7FD46CD0, 2, 0}), nullptr);
}

TEST(DbpfPackage, CountZeroOpensEmptyWhateverOffsetAndSize) {
    Fixture f;
    auto bytes = test::buildRawPackage({});
    // With a count of zero the offset and size are not checked, though this offset lies far
    // outside the file. It also leaves no division by the count.
    test::storeU32(bytes, 40, 0xFFFFFFFF);
    test::storeU32(bytes, 44, 0x12345);
    DbpfPackage p = f.open(bytes);
    EXPECT_TRUE(p.entries().empty());
}

TEST(DbpfPackage, WideIndexKeepsInstanceHigh) {
    Fixture f;
    // The wide flag gives 24-byte index records with room for the high half 0xABCD. It is part of
    // the key, so a search with 0 in its place finds nothing, while kA is found with its high half
    // of 0.
    const ResourceKey wideKey{type::TXTR, 1, 2, 0xABCD};
    DbpfPackage p = f.open(test::buildRawPackage({{wideKey, test::bytesOf("w")}, {kA, test::bytesOf("n")}}, true));
    ASSERT_NE(p.find(wideKey), nullptr);
    EXPECT_EQ(p.read(*p.find(wideKey)), test::bytesOf("w"));
    EXPECT_EQ(p.find({type::TXTR, 1, 2, 0}), nullptr);
    EXPECT_EQ(p.read(*p.find(kA)), test::bytesOf("n"));
}

TEST(DbpfPackage, DuplicateKeyFindsFirstAndListsBoth) {
    Fixture f;
    DbpfPackage p = f.open(test::buildRawPackage({{kA, test::bytesOf("first")}, {kA, test::bytesOf("second")}}));
    ASSERT_EQ(p.entries().size(), 2u);
    // find returns a pointer into entries(), to the first match. The second entry can be reached
    // only through the list.
    EXPECT_EQ(p.find(kA), &p.entries()[0]);
    EXPECT_EQ(p.read(p.entries()[1]), test::bytesOf("second"));
}

TEST(DbpfPackage, DirRecordsMarkFirstEntriesCompressed) {
    const std::vector<uint8_t> plainA(200, 'a');
    const std::vector<uint8_t> plainB = test::bytesOf("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Each narrow DIR record is 16 bytes, a three-part key and the unpacked size, so two of them
    // take 32.
    auto dir = test::dirBytes({{kA, 200}, {kB, static_cast<uint32_t>(plainB.size())}});
    dir.insert(dir.end(), {1, 2, 3, 4});  // 36 bytes: the partial last record is ignored
    ASSERT_EQ(dir.size(), 36u);
    Fixture f;
    DbpfPackage p = f.open(test::buildRawPackage({{kA, qfsCompress(plainA)},
                                                  {kB, qfsCompress(plainB)},
                                                  {kA, qfsCompress(plainA)},
                                                  {kC, test::bytesOf("raw")},
                                                  {kDir, dir}}));
    // The size comes from the DIR record, so it is known before the entry is read; read then
    // unpacks the stream because of the mark.
    const DbpfEntry& a = *p.find(kA);
    EXPECT_TRUE(a.compressed);
    EXPECT_EQ(a.uncompressedSize, 200u);
    EXPECT_EQ(p.read(a), plainA);
    EXPECT_EQ(p.read(*p.find(kB)), plainB);
    EXPECT_FALSE(p.find(kC)->compressed);
    // The reader marks the first entry of a key only: the duplicate reads as stored.
    EXPECT_FALSE(p.entries()[2].compressed);
    EXPECT_EQ(p.read(p.entries()[2]), qfsCompress(plainA));
    // The DIR itself is never decompressed.
    EXPECT_EQ(p.read(*p.find(kDir)), dir);
}

TEST(DbpfPackage, WideDirUsesTwentyByteRecords) {
    const ResourceKey wideKey{type::TXTR, 1, 2, 0xABCD};
    const std::vector<uint8_t> plain(100, 'z');
    Fixture f;
    // In a wide package the DIR records carry the instance's high half too, 16 + 4 bytes. Taken as
    // 16-byte records, 0xABCD would land where the size belongs and the key would not match.
    DbpfPackage p =
        f.open(test::buildRawPackage({{wideKey, qfsCompress(plain)}, {kDir, test::dirBytes({{wideKey, 100}}, true)}}, true));
    EXPECT_TRUE(p.find(wideKey)->compressed);
    EXPECT_EQ(p.read(*p.find(wideKey)), plain);
}

TEST(DbpfPackage, LaterDirRecordWinsAndUnknownKeysAreIgnored) {
    Fixture f;
    // The record with 20 replaces the one with 10. kC has a DIR record but no index entry, and the
    // DIR adds none.
    DbpfPackage p = f.open(test::buildRawPackage(
        {{kA, test::bytesOf("x")}, {kDir, test::dirBytes({{kA, 10}, {kC, 5}, {kA, 20}})}}));
    EXPECT_EQ(p.find(kA)->uncompressedSize, 20u);
    EXPECT_TRUE(p.find(kA)->compressed);
    EXPECT_EQ(p.find(kC), nullptr);
}

TEST(DbpfPackage, CompressedMarkWithoutQfsStreamReadsAsStored) {
    Fixture f;
    // The mark alone doesn't start decompression: the data must also be a QFS stream. If it isn't,
    // the stored bytes come back and the size of 999 is not held against them.
    DbpfPackage p = f.open(test::buildRawPackage({{kA, test::bytesOf("plain bytes")}, {kDir, test::dirBytes({{kA, 999}})}}));
    EXPECT_EQ(p.read(*p.find(kA)), test::bytesOf("plain bytes"));
    EXPECT_EQ(p.readConcurrent(*p.find(kA)), test::bytesOf("plain bytes"));
}

TEST(DbpfPackage, DecompressedSizeMustMatchDir) {
    Fixture f;
    // A real QFS stream that unpacks to 80 bytes where the DIR says 81. Unlike data that was never
    // packed, this is an error, and both ways of reading report it.
    DbpfPackage p = f.open(
        test::buildRawPackage({{kA, qfsCompress(std::vector<uint8_t>(80, 7))}, {kDir, test::dirBytes({{kA, 81}})}}));
    const std::string expected = f.path.string() + ": decompressed size differs from DIR";
    EXPECT_EQ(test::errorText<DbpfError>([&] { p.read(*p.find(kA)); }), expected);
    EXPECT_EQ(test::errorText<DbpfError>([&] { p.readConcurrent(*p.find(kA)); }), expected);
}

TEST(DbpfPackage, ClosedPackageReopensAndRemovedFileFails) {
    Fixture f;
    DbpfPackage p = f.open(test::buildRawPackage({{kA, test::bytesOf("hello")}, {kB, {}}}));
    p.closeFile();
    EXPECT_FALSE(p.isOpen());
    // The read opens the file again by itself and leaves it open; the index is still in memory
    // from the first opening.
    EXPECT_EQ(p.read(*p.find(kA)), test::bytesOf("hello"));
    EXPECT_TRUE(p.isOpen());

    // Closing first makes the next read go back to the file store, where the file is gone.
    // readConcurrent fails as well, since no earlier call has installed its second handle.
    p.closeFile();
    f.files->remove(f.path);
    EXPECT_EQ(test::errorText<DbpfError>([&] { p.readRaw(*p.find(kA)); }), "cannot reopen " + f.path.string());
    EXPECT_EQ(test::errorText<DbpfError>([&] { p.readConcurrent(*p.find(kA)); }), "cannot reopen " + f.path.string());
    // An empty entry needs no file at all.
    EXPECT_TRUE(p.read(*p.find(kB)).empty());
    // The failure leaves the package usable once the file is back.
    f.files->put(f.path, test::buildRawPackage({{kA, test::bytesOf("hello")}, {kB, {}}}));
    EXPECT_EQ(p.read(*p.find(kA)), test::bytesOf("hello"));
}

TEST(DbpfPackage, DiskFileShrunkAfterOpeningIsShortRead) {
    test::TempDir dir;
    const fs::path path = dir / "shrinks.package";
    {
        // The inner block closes the stream, so that all bytes are on disk before the package
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        const auto bytes = test::buildRawPackage({{kA, test::noiseBytes(3 << 20, 5)}});
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DbpfPackage p(path);
    EXPECT_EQ(p.read(*p.find(kA)), test::noiseBytes(3 << 20, 5));  // several 1 MiB chunks
    p.closeFile();
    // The entry starts at 96 and wants 3 MiB, but only 904 bytes are left after it. The index read
    // at opening still describes the old file, so the loss shows up only when the data runs out.
    fs::resize_file(path, 1000);
    EXPECT_EQ(test::errorText<DbpfError>([&] { p.read(*p.find(kA)); }), path.string() + ": short read");
}

TEST(DbpfPackage, ConcurrentReadsShareOneSecondHandle) {
    auto memory = std::make_shared<MemoryFiles>();
    std::vector<RawEntry> raw;
    // Size and content both follow from the instance number, so bytes taken from another entry's
    // place can't match.
    for (uint32_t i = 0; i < 64; ++i) raw.push_back({{type::BHAV, 1, i, 0}, test::noiseBytes(100 + i, i)});
    memory->put("c.package", test::buildRawPackage(raw));
    auto counting = std::make_shared<CountingFiles>(memory);
    DbpfPackage p("c.package", counting);
    // Opening the package takes one handle; the second waits for the first concurrent read.
    EXPECT_EQ(counting->opens.load(), 1);

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The threads use p and mismatches by reference, so they must be joined before either goes
        // out of scope. The failures are counted and checked on the main thread afterwards.
        threads.emplace_back([&] {
            for (const DbpfEntry& e : p.entries())
                if (p.readConcurrent(e) != test::noiseBytes(100 + e.instance, e.instance)) ++mismatches;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    const int opens = counting->opens.load();
    // Only a lower bound, as threads that arrive together at the first read may each open a file
    // before one handle is kept. The exact check is the later one: another read must open nothing
    // more.
    EXPECT_GE(opens, 2);
    p.readConcurrent(p.entries()[0]);
    EXPECT_EQ(counting->opens.load(), opens);  // installed once, kept
}

TEST(DbpfPackage, MovesCarryBothHandles) {
    Fixture f;
    f.files->put("other.package", test::buildRawPackage({{kB, test::bytesOf("other")}}));
    DbpfPackage a = f.open(test::buildRawPackage({{kA, test::bytesOf("hello")}}));
    a.readConcurrent(*a.find(kA));  // installs the second handle

    // Both handles, the path and the entries go to b. The checks on a below therefore pass it an
    // entry of b's.
    DbpfPackage b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.readConcurrent(*b.find(kA)), test::bytesOf("hello"));
    // The source has no file left; reading through it is an error, not a crash.
    EXPECT_NE(test::errorText<DbpfError>([&] { a.readRaw(*b.find(kA)); }), "(no error)");
    EXPECT_NE(test::errorText<DbpfError>([&] { a.readConcurrent(*b.find(kA)); }), "(no error)");

    DbpfPackage c("other.package", f.files);
    // Gives c a second handle of its own, so that the assignment has one to replace as well as one
    // to take over.
    c.readConcurrent(*c.find(kB));
    c = std::move(b);  // frees c's own second handle, takes b's
    EXPECT_EQ(c.path(), f.path);
    EXPECT_EQ(c.read(*c.find(kA)), test::bytesOf("hello"));
    EXPECT_EQ(c.readConcurrent(*c.find(kA)), test::bytesOf("hello"));
}

}  // namespace
}  // namespace qvt
