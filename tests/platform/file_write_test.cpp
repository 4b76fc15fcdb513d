#include "platform/file_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/support/package_builder.h"
#include "tests/support/error_text.h"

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

TEST(WriteFileBytes, FullDeviceIsWriteFailure) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const WriteResult r = writeFileBytes("/dev/full", test::bytesOf("some bytes"));
    EXPECT_EQ(r.status, WriteStatus::writeFailed);
    EXPECT_EQ(r.error, ENOSPC);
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
