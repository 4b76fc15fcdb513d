/*
 * Builds packages with the writer, then checks the raw bytes or opens them again through
 * DbpfPackage to see that the resources come back. The layout fixed here is a 96-byte header, the
 * bodies in the order they were added, a generated DIR if something is compressed, and the index
 * last. add takes plain bytes and decides on compression itself, while addEntry takes bytes as
 * stored, with their uncompressed size and a flag. Both leave later entries of a repeated key raw,
 * because a DIR record holds a key and a size but no position.
 */
#include "res/dbpf_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "tests/support/error_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::loadU32At;

const ResourceKey kObjdEntry{type::OBJD, 0x7FD46CD0, 1, 0};
const ResourceKey kBhavEntry{type::BHAV, 0x7FD46CD0, 0x1001, 0};
// The non-zero high instance in the fourth field needs the wide index, so adding this key changes
// the record size of a whole package.
const ResourceKey kWide{type::TXTR, 0x1C0532FA, 0xFF123456, 5};
const ResourceKey kDirEntry{type::DIR, 0xE86B1EEF, 0x286B1F03, 0};

std::vector<uint8_t> repeated(size_t n, uint8_t value = 'a') { return std::vector<uint8_t>(n, value); }

// Bytes that compress well but not trivially.
std::vector<uint8_t> text(size_t n) {
    std::vector<uint8_t> out;
    // The phrase is 46 bytes long and repeats by position, so byte 46 is 't' again.
    const std::string words = "the quick brown tavi jumps over the lazy dog; ";
    while (out.size() < n) out.push_back(static_cast<uint8_t>(words[out.size() % words.size()]));
    return out;
}

DbpfPackage openBytes(std::vector<uint8_t> bytes) {
    auto files = std::make_shared<MemoryFiles>();
    // This name must equal the one DbpfPackage is opened with below, since it is the link between
    // the bytes and the reader.
    files->put("w.package", std::move(bytes));
    return DbpfPackage("w.package", files);
}

TEST(DbpfWriter, EmptyWriterIsBareHeader) {
    const std::vector<uint8_t> out = DbpfWriter().serialize();
    ASSERT_EQ(out.size(), 96u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "DBPF");
    // Starting from zeros makes the comparison cover the whole header: the entry count at 36 and
    // the index size at 44 must be 0, while the index offset at 40 is still 96, just past the
    // header.
    std::vector<uint8_t> expected(96, 0);
    expected[0] = 'D', expected[1] = 'B', expected[2] = 'P', expected[3] = 'F';
    test::storeU32(expected, 4, 1);
    test::storeU32(expected, 8, 1);
    test::storeU32(expected, 32, 7);
    test::storeU32(expected, 40, 96);
    test::storeU32(expected, 60, 1);
    EXPECT_EQ(out, expected);
}

TEST(DbpfWriter, CompressionKeepRule) {
    struct Case {
        uint32_t type;
        uint64_t raw, packed;
        bool keep;
    };
    // Packed data is kept when it is smaller than 0.8 of the raw size, the raw size is from 50 to
    // 16000000 inclusive, and the type is not DIR.
    const Case cases[] = {
        {type::OBJD, 1000, 800, false},  // exactly 0.8
        {type::OBJD, 1000, 799, true},     {type::OBJD, 49, 1, false},
        {type::OBJD, 50, 10, true},        {type::OBJD, 16000000, 10, true},
        {type::OBJD, 16000001, 10, false}, {type::DIR, 1000, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbpfWriter::shouldKeepCompressed(c.type, c.raw, c.packed), c.keep) << c.raw << " -> " << c.packed;
}

TEST(DbpfWriter, AddCompressesOnlyWhenAskedAllowedAndWorthIt) {
    struct Case {
        const char* name;
        ResourceKey key;
        std::vector<uint8_t> bytes;
        bool compress;
        bool stored;
    };
    // The 500 equal bytes would pack well and stay raw only because compress is false. The noise
    // is long enough to try, but does not shrink enough.
    const Case cases[] = {
        {"49 equal bytes", kObjdEntry, repeated(49), true, false},
        {"50 equal bytes", kObjdEntry, repeated(50), true, true},
        {"not asked", kObjdEntry, repeated(500), false, false},
        {"noise does not pay", kObjdEntry, test::noiseBytes(500, 3), true, false},
    };
    for (const Case& c : cases) {
        DbpfWriter w;
        w.add(c.key, c.bytes, c.compress);
        ASSERT_EQ(w.entries().size(), 1u);
        const DbpfWriter::Entry& e = w.entries()[0];
        EXPECT_EQ(e.compressed, c.stored) << c.name;
        EXPECT_EQ(e.uncompressedSize, c.bytes.size()) << c.name;
        EXPECT_EQ(e.bytes, c.stored ? qfsCompress(c.bytes) : c.bytes) << c.name;

        DbpfPackage p = openBytes(w.serialize());
        // A DIR is generated only if some entry was stored compressed, so its presence must follow
        // the stored flag.
        EXPECT_EQ(p.find(kDirEntry) != nullptr, c.stored) << c.name;
        EXPECT_EQ(p.read(*p.find(c.key)), c.bytes) << c.name;
    }
}

TEST(DbpfWriter, DirTypedResourcesAreDroppedForTheGeneratedOne) {
    DbpfWriter w;
    w.add(kDirEntry, test::bytesOf("junk"), false);
    // addEntry has to drop a DIR as well, since copying a package passes the old one in.
    w.addEntry(kDirEntry, test::bytesOf("junk"), 4, false);
    w.add(kObjdEntry, repeated(100));
    EXPECT_EQ(w.entries().size(), 1u);
    const std::vector<uint8_t> out = w.serialize();
    // Offset 36 holds the entry count: the object and the generated DIR, without the two junk
    // entries.
    EXPECT_EQ(loadU32At(out, 36), 2u);
    DbpfPackage p = openBytes(out);
    ASSERT_EQ(p.entries().size(), 2u);
    EXPECT_EQ(p.entries()[1].key(), kDirEntry);
    EXPECT_EQ(p.read(p.entries()[1]), test::dirBytes({{kObjdEntry, 100}}));
}

TEST(DbpfWriter, LayoutOfNarrowAndWidePackages) {
    for (const bool wide : {false, true}) {
        DbpfWriter w;
        w.add(kObjdEntry, test::bytesOf("raw"), false);
        w.add(wide ? kWide : kBhavEntry, repeated(60));
        const std::vector<uint8_t> out = w.serialize();
        // A narrow record is five 32-bit words: type, group, instance, body offset and body size.
        // A wide one puts the high instance after the instance, which makes 24 bytes.
        const uint32_t record = wide ? 24 : 20;
        const std::vector<uint8_t> packed = qfsCompress(repeated(60));
        const std::vector<uint8_t> dir = test::dirBytes({{wide ? kWide : kBhavEntry, 60}}, wide);
        const uint32_t indexOffset = static_cast<uint32_t>(96 + 3 + packed.size() + dir.size());
        EXPECT_EQ(loadU32At(out, 36), 3u);
        EXPECT_EQ(loadU32At(out, 40), indexOffset);
        // The width is one choice for the whole index. With kWide present, the records of the
        // object and the DIR grow too, so the index takes 72 bytes instead of 60.
        EXPECT_EQ(loadU32At(out, 44), 3 * record);
        EXPECT_EQ(loadU32At(out, 60), wide ? 2u : 1u);
        ASSERT_EQ(out.size(), indexOffset + 3 * record);
        // Third record: the DIR, after both bodies.
        const size_t dirRecord = indexOffset + 2 * record;
        EXPECT_EQ(loadU32At(out, dirRecord), type::DIR);
        EXPECT_EQ(loadU32At(out, dirRecord + 4), 0xE86B1EEFu);
        EXPECT_EQ(loadU32At(out, dirRecord + 8), 0x286B1F03u);
        // Only a wide record has the high instance at byte 12; in a narrow one that word is
        // already the body offset.
        if (wide) {
            EXPECT_EQ(loadU32At(out, dirRecord + 12), 0u);
        }
        // Offset and size are the last two words in both forms, so counting back from the record's
        // end finds the offset at byte 12 when narrow and 16 when wide.
        EXPECT_EQ(loadU32At(out, dirRecord + record - 8), 96 + 3 + packed.size());
        EXPECT_EQ(loadU32At(out, dirRecord + record - 4), dir.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 99 + packed.size(), out.begin() + indexOffset), dir);
    }
}

TEST(DbpfWriter, MixedPackageRoundTripsThroughTheReader) {
    const std::vector<std::pair<ResourceKey, std::vector<uint8_t>>> resources = {
        {kObjdEntry, text(5000)},
        {kBhavEntry, test::noiseBytes(300, 9)},
        {kWide, repeated(1000, 0x11)},
        {{type::STR, 1, 2, 0}, {}},
        {kObjdEntry, text(70)},  // duplicate of a compressed key
        {{type::GLOB, 1, 3, 0}, test::bytesOf("short")},
        {kBhavEntry, repeated(200)},  // duplicate of a raw key
    };
    DbpfWriter w;
    for (const auto& [key, bytes] : resources) w.add(key, bytes);
    test::TempDir dir;
    const fs::path path = dir / "mixed.package";
    w.writeTo(path);

    DbpfPackage p(path);
    EXPECT_EQ(p.header().indexMinorVersion, 2u);
    // The extra entry is the DIR. It comes last, so position i in the package still matches
    // position i in resources.
    ASSERT_EQ(p.entries().size(), resources.size() + 1);
    for (size_t i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(p.entries()[i].key(), resources[i].first) << i;
        EXPECT_EQ(p.read(p.entries()[i]), resources[i].second) << i;
        EXPECT_EQ(p.readConcurrent(p.entries()[i]), resources[i].second) << i;
    }
    EXPECT_EQ(p.find(kObjdEntry), &p.entries()[0]);
    EXPECT_TRUE(p.entries()[0].compressed);
    EXPECT_FALSE(p.entries()[1].compressed);
    EXPECT_TRUE(p.entries()[2].compressed);
    EXPECT_FALSE(p.entries()[4].compressed);
    // 200 equal bytes would be worth compressing, but the key already has an entry, so they stay
    // raw.
    EXPECT_FALSE(p.entries()[6].compressed);
}

TEST(DbpfWriter, OnlyTheFirstEntryOfAKeyIsCompressed) {
    // First raw, second compressible: both stay raw.
    DbpfWriter firstRaw;
    // If the second entry were compressed, the DIR would name a key that the raw first entry also
    // has, and a reader could not tell which one is meant.
    firstRaw.add(kObjdEntry, repeated(100), false);
    firstRaw.add(kObjdEntry, repeated(100, 'b'));
    // Both compressible: only the first is compressed.
    DbpfWriter both;
    both.add(kObjdEntry, repeated(100));
    both.add(kObjdEntry, repeated(120, 'b'));

    EXPECT_FALSE(firstRaw.entries()[0].compressed);
    EXPECT_FALSE(firstRaw.entries()[1].compressed);
    EXPECT_TRUE(both.entries()[0].compressed);
    EXPECT_FALSE(both.entries()[1].compressed);
    EXPECT_EQ(both.entries()[1].bytes, repeated(120, 'b'));

    DbpfPackage p = openBytes(both.serialize());
    // The DIR has one record, with the first entry's size of 100 and not the duplicate's 120.
    EXPECT_EQ(p.read(*p.find(kDirEntry)), test::dirBytes({{kObjdEntry, 100}}));
    EXPECT_EQ(p.read(p.entries()[0]), repeated(100));
    EXPECT_EQ(p.read(p.entries()[1]), repeated(120, 'b'));
    DbpfPackage q = openBytes(firstRaw.serialize());
    EXPECT_EQ(q.find(kDirEntry), nullptr);
    EXPECT_EQ(q.read(q.entries()[1]), repeated(100, 'b'));
}

TEST(DbpfWriter, AddEntryDecompressesACompressedDuplicate) {
    DbpfWriter w;
    w.addEntry(kObjdEntry, qfsCompress(repeated(100)), 100, true);
    // This entry shares the key above, so addEntry unpacks it to its 90 plain bytes and clears the
    // compressed flag.
    w.addEntry(kObjdEntry, qfsCompress(repeated(90, 'c')), 90, true);
    EXPECT_TRUE(w.entries()[0].compressed);
    EXPECT_EQ(w.entries()[0].bytes, qfsCompress(repeated(100)));
    EXPECT_FALSE(w.entries()[1].compressed);
    EXPECT_EQ(w.entries()[1].bytes, repeated(90, 'c'));
    DbpfPackage p = openBytes(w.serialize());
    EXPECT_EQ(p.read(p.entries()[0]), repeated(100));
    EXPECT_EQ(p.read(p.entries()[1]), repeated(90, 'c'));

    // A first entry is kept as given, even when it is no QFS stream.
    DbpfWriter first;
    first.addEntry(kBhavEntry, test::bytesOf("not qfs"), 1234, true);
    EXPECT_EQ(first.entries()[0].bytes, test::bytesOf("not qfs"));
    EXPECT_TRUE(first.entries()[0].compressed);
}

TEST(DbpfWriter, AddEntryOfAnUndecodableDuplicateNamesTheKey) {
    const std::string expected =
        "cannot decompress duplicate resource 0x4F424A44 (OBJD) group 0x7FD46CD0 instance 0x00000001 "
        "instance-high 0x00000000 to 100 bytes";
    const std::vector<uint8_t> whole = qfsCompress(text(100));
    const std::vector<uint8_t> truncated(whole.begin(), whole.end() - 5);
    // The second stream is valid but unpacks to 99 bytes where 100 are declared, so the size must
    // match exactly.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"not a stream", test::bytesOf("plain bytes, not QFS")},
        {"wrong size", qfsCompress(repeated(99))},
        {"truncated", truncated},
    };
    for (const auto& [name, bytes] : cases) {
        DbpfWriter w;
        // This entry makes the next one a duplicate, which forces decoding. Without it the bad
        // bytes would be kept as given.
        w.add(kObjdEntry, test::bytesOf("first"), false);
        const std::vector<uint8_t>& stored = bytes;
        EXPECT_EQ(test::errorText<DbpfError>([&] { w.addEntry(kObjdEntry, stored, 100, true); }), expected) << name;
        // A failed addEntry must leave the writer as it was, with just the first entry.
        EXPECT_EQ(w.entries().size(), 1u) << name;
    }
}

TEST(DbpfWriter, CopyThroughAddEntryIsFaithful) {
    DbpfWriter original;
    original.add(kObjdEntry, text(3000));
    original.add(kObjdEntry, text(2000));  // duplicate, stored raw
    original.add(kWide, repeated(500));
    original.add(kBhavEntry, test::noiseBytes(100, 1));
    original.add({type::STR, 1, 1, 0}, {});
    const std::vector<uint8_t> bytes = original.serialize();

    DbpfPackage source = openBytes(bytes);
    DbpfWriter copy;
    // The source's DIR is passed in too; addEntry drops it and serialize generates a new one.
    // readRaw hands over the stored bytes, so nothing is packed again and the result can match
    // byte for byte.
    for (const DbpfEntry& e : source.entries()) copy.addEntry(e.key(), source.readRaw(e), e.uncompressedSize, e.compressed);
    EXPECT_EQ(copy.serialize(), bytes);
}

TEST(DbpfWriter, PackageSizeLimitIsComputedIn64Bits) {
    using writer_internal::planLayout;
    constexpr uint64_t kMax = 0xFFFFFFFF;
    struct Case {
        const char* name;
        std::vector<uint64_t> sizes;
        uint64_t dir;
        bool wide;
        bool fits;
    };
    // The total is the 96-byte header, the bodies, the DIR and one index record for each of them,
    // and may reach exactly kMax. In the last case 96 + (kMax - 137) + 1 + 40 gives kMax; one more
    // body byte, as in the case before it, is too much. Two bodies of 0x80000000 would add up to 0
    // in 32 bits and seem to fit.
    const std::vector<Case> cases = {
        {"fills exactly", {kMax - 96 - 20}, 0, false, true},
        {"index one byte over", {kMax - 96 - 19}, 0, false, false},
        {"wide index over", {kMax - 96 - 20}, 0, true, false},
        {"body reaches the limit", {kMax - 96}, 0, false, false},
        {"sum wraps in 32 bits", {kMax, kMax}, 0, false, false},
        {"two halves", {0x80000000, 0x80000000}, 0, false, false},
        {"dir over", {kMax - 96 - 40}, 1, false, false},
        {"dir fits", {kMax - 96 - 41}, 1, false, true},
    };
    for (const Case& c : cases) {
        // planLayout needs only sizes, so totals near 4 GiB are tested without allocating any
        // bodies.
        const std::string error = test::errorText<DbpfError>([&] { planLayout(c.sizes, c.dir, c.wide); });
        EXPECT_EQ(error, c.fits ? "(no error)" : "package larger than 4 GiB") << c.name;
    }
    const writer_internal::Layout layout = planLayout(std::vector<uint64_t>{kMax - 96 - 20}, 0, false);
    EXPECT_EQ(layout.totalSize, kMax);
    EXPECT_EQ(layout.indexOffset, kMax - 20);
}

TEST(DbpfWriter, WriteToReportsCreateAndWriteFailures) {
    test::TempDir dir;
    DbpfWriter w;
    w.add(kObjdEntry, test::bytesOf("x"));
    // The parent folder does not exist, and writeTo is expected to report that instead of creating
    // it.
    const fs::path missing = dir / "missing" / "out.package";
    EXPECT_EQ(test::errorText<DbpfError>([&] { w.writeTo(missing); }),
              "cannot create " + missing.string() + ": No such file or directory");
    // A FIFO (which would block the save) or a device is not a package file.
    const fs::path fifo = dir / "fifo.package";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(test::errorText<DbpfError>([&] { w.writeTo(fifo); }), "cannot create " + fifo.string() + ": not a regular file");
    EXPECT_EQ(test::errorText<DbpfError>([&] { w.writeTo("/dev/null"); }), "cannot create /dev/null: not a regular file");
    fs::create_directories(dir / "folder.package");
    EXPECT_EQ(test::errorText<DbpfError>([&] { w.writeTo(dir / "folder.package"); }),
              "cannot create " + (dir / "folder.package").string() + ": Is a directory");
    {
        // The file can be created, but 4096 raw bytes run past the limit, so the error comes from
        // writing. The block ends the limit before the larger write below.
        const test::FileSizeLimit limit(64);
        DbpfWriter big;
        big.add(kBhavEntry, test::noiseBytes(4096, 1), false);
        const fs::path cut = dir / "cut.package";
        EXPECT_EQ(test::errorText<DbpfError>([&] { big.writeTo(cut); }), cut.string() + ": write failed: File too large");
    }

    // Writing replaces what was there.
    const fs::path path = dir / "out.package";
    DbpfWriter big;
    big.add(kBhavEntry, test::noiseBytes(10000, 2));
    big.writeTo(path);
    // This package is far shorter than the one before, so an equal size shows that no old tail is
    // left.
    w.writeTo(path);
    EXPECT_EQ(fs::file_size(path), w.serialize().size());
}

}  // namespace
}  // namespace qvt
