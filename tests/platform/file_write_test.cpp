#include "platform/file_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/error_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteFileBytes, CreatesThenTruncatesAndWritesAll) {
    test::TempDir dir;
    const fs::path path = dir / "out.bin";
    const std::vector<uint8_t> big = test::noiseBytes(3 << 20, 1);
    ASSERT_TRUE(writeFileBytes(path, big).ok());
    EXPECT_EQ(fileBytes(path), big);

    const std::vector<uint8_t> small = test::bytesOf("abc");
    ASSERT_TRUE(writeFileBytes(path, small).ok());
    EXPECT_EQ(fileBytes(path), small);

    ASSERT_TRUE(writeFileBytes(path, {}).ok());
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(WriteFileBytes, MissingFolderCannotCreate) {
    test::TempDir dir;
    const WriteResult r = writeFileBytes(dir / "missing" / "out.bin", test::bytesOf("x"));
    EXPECT_EQ(r.status, WriteStatus::cannotCreate);
    EXPECT_EQ(r.error, ENOENT);
}

TEST(WriteFileBytes, AFailedWriteIsWriteFailure) {
    test::TempDir dir;
    const test::FileSizeLimit limit(1024);
    const WriteResult r = writeFileBytes(dir / "out.bin", test::noiseBytes(4096, 3));
    EXPECT_EQ(r.status, WriteStatus::writeFailed);
    EXPECT_EQ(r.error, EFBIG);
}

// Nothing but a regular file is opened for writing, and nothing blocks: a FIFO without a
// reader, one with a reader, devices and folders are all refused at once.
TEST(WriteFileBytes, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    const fs::path lonely = dir / "lonely.fifo";
    const fs::path read = dir / "read.fifo";
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(read.c_str(), 0600), 0);
    const int reader = ::open(read.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(dir / "folder");
    for (const fs::path& path : {lonely, read, fs::path("/dev/null"), fs::path("/dev/full"), dir / "folder"}) {
        if (!fs::exists(path)) continue;
        const WriteResult r = writeFileBytes(path, test::bytesOf("bytes"));
        EXPECT_EQ(r.status, WriteStatus::cannotCreate) << path;
        EXPECT_NE(r.error, 0) << path;
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the reader
    ::close(reader);
}

TEST(ReplaceFileAtomically, ReplacesTargetAndLeavesNoTemporary) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
    replaceFileAtomically(target, test::bytesOf("new contents"));
    EXPECT_EQ(fileBytes(target), test::bytesOf("new contents"));
    EXPECT_FALSE(fs::exists(dir / "save.package.saving"));

    // A target that does not exist yet is created.
    replaceFileAtomically(dir / "fresh", test::bytesOf("x"));
    EXPECT_EQ(fileBytes(dir / "fresh"), test::bytesOf("x"));
}

TEST(ReplaceFileAtomically, MissingFolderThrowsNamingTheTemporary) {
    test::TempDir dir;
    const fs::path target = dir / "missing" / "save.package";
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("x")); }).rfind(
                  "cannot create " + target.string() + ".saving", 0),
              0u);
    EXPECT_FALSE(fs::exists(target));
}

TEST(ReplaceFileAtomically, AFifoTemporaryIsRefusedAndLeftAlone) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
    const fs::path temp = dir / "save.package.saving";
    ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("new")); }).rfind(
                  "cannot create " + temp.string(), 0),
              0u);
    EXPECT_TRUE(fs::is_fifo(temp));
    EXPECT_EQ(fileBytes(target), test::bytesOf("old"));
}

TEST(ReplaceFileAtomically, AFailedWriteRemovesTemporaryAndKeepsTarget) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
    const test::FileSizeLimit limit(1024);
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::noiseBytes(4096, 4)); })
                  .rfind("cannot write " + target.string() + ".saving", 0),
              0u);
    EXPECT_FALSE(fs::exists(dir / "save.package.saving"));
    EXPECT_EQ(fileBytes(target), test::bytesOf("old"));
}

TEST(ReplaceFileAtomically, FailedRenameRemovesTemporaryAndKeepsTarget) {
    test::TempDir dir;
    // A non-empty folder as the target: the rename fails after the temporary is written.
    const fs::path target = dir / "occupied";
    fs::create_directories(target / "child");
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("x")); }).rfind(
                  "cannot replace " + target.string(), 0),
              0u);
    EXPECT_FALSE(fs::exists(dir / "occupied.saving"));
    EXPECT_TRUE(fs::is_directory(target / "child"));
}

}  // namespace
}  // namespace qvt
