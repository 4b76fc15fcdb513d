/*
 * Covers writeFileBytes, which writes a file in place and reports through a WriteResult, and the
 * replaceFileAtomically overload that takes bytes and throws. Failures are provoked by real
 * conditions, such as a file size limit, a missing folder or an occupied name, and by file_faults
 * where a sync has to fail. After a failure the tests check the message, the target's contents and
 * the number of entries in the folder, which gives away a forgotten temporary. The steps of a
 * replacement are numbered as file_faults counts them: write, sync, second sync, rename, sync of
 * the folder.
 */
#include "platform/file_write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_faults.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so only a comparison with non-empty bytes also
// proves that the file exists.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteFileBytes, CreatesThenTruncatesAndWritesAll) {
    test::TempDir dir;
    const fs::path path = dir / "out.bin";
    // The big file has 3 << 20 = 3145728 bytes. Without truncation its tail would still follow the
    // three bytes written next.
    const std::vector<uint8_t> big = test::noiseBytes(3 << 20, 1);
    ASSERT_TRUE(writeFileBytes(path, big).ok());
    EXPECT_EQ(fileBytes(path), big);

    const std::vector<uint8_t> small = test::bytesOf("abc");
    ASSERT_TRUE(writeFileBytes(path, small).ok());
    EXPECT_EQ(fileBytes(path), small);

    // Empty input is a valid write: it succeeds and leaves a file of length zero.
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
    // The limit holds while this object lives. 4096 bytes do not fit under 1024, so the file is
    // created but its write fails with EFBIG.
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
    // O_NONBLOCK lets the read end open without waiting for a writer. With a reader present even a
    // non-blocking open for writing would succeed, so the refusal has to come from the kind of
    // file.
    const int reader = ::open(read.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(dir / "folder");
    for (const fs::path& path : {lonely, read, fs::path("/dev/null"), fs::path("/dev/full")}) {
        // A device that this system lacks is passed over, since writing to its name would try to
        // create a file.
        if (!fs::exists(path)) continue;
        const WriteResult r = writeFileBytes(path, test::bytesOf("bytes"));
        EXPECT_EQ(r.status, WriteStatus::notRegularFile) << path;
        EXPECT_EQ(r.reason(), "not a regular file") << path;
    }
    const WriteResult folder = writeFileBytes(dir / "folder", test::bytesOf("bytes"));
    // A folder counts as a failed creation with the system's own reason, not as notRegularFile.
    EXPECT_EQ(folder.status, WriteStatus::cannotCreate);
    EXPECT_EQ(folder.reason(), "Is a directory");
    // Nor is a link followed, to a file or to nothing.
    const fs::path secret = dir.write("secret", "secret");
    fs::create_symlink(secret, dir / "to-secret");
    fs::create_symlink(dir / "none", dir / "to-none");
    for (const fs::path& link : {dir / "to-secret", dir / "to-none"})
        EXPECT_EQ(writeFileBytes(link, test::bytesOf("bytes")).status, WriteStatus::cannotCreate) << link;
    EXPECT_EQ(fileBytes(secret), test::bytesOf("secret"));
    EXPECT_FALSE(fs::exists(dir / "none"));
    char byte = 0;
    // A FIFO without a writer reads as 0 and an empty one with a writer as -1; a byte that got
    // through would give 1.
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the reader
    ::close(reader);
}

TEST(ReplaceFileAtomically, ReplacesTargetAndLeavesNoTemporary) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
    replaceFileAtomically(target, test::bytesOf("new contents"));
    EXPECT_EQ(fileBytes(target), test::bytesOf("new contents"));
    // The one entry is the target itself, so the temporary was moved and not copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A target that does not exist yet is created.
    replaceFileAtomically(dir / "fresh", test::bytesOf("x"));
    EXPECT_EQ(fileBytes(dir / "fresh"), test::bytesOf("x"));
}

// Each failure names the file and says why, in the system's words.
TEST(ReplaceFileAtomically, FailuresNameTheFileAndTheReason) {
    test::TempDir dir;
    const fs::path missing = dir / "missing" / "save.package";
    // The message is checked at both ends because the temporary's name has a part in the middle
    // that differs from run to run.
    const std::string created = test::errorText<std::system_error>([&] { replaceFileAtomically(missing, test::bytesOf("x")); });
    EXPECT_TRUE(created.starts_with("cannot create " + missing.string() + ".")) << created;
    EXPECT_TRUE(created.ends_with(".saving: No such file or directory")) << created;

    // A failed sync of the temporary: its write, then its sync.
    const fs::path target = dir / "save.package";
    file_faults::arm(2, file_faults::Fault::fail);
    const std::string synced = test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("x")); });
    file_faults::disarm();
    EXPECT_TRUE(synced.starts_with("cannot write " + target.string() + ".")) << synced;
    EXPECT_TRUE(synced.ends_with(".saving: Input/output error")) << synced;

    // A folder's sync after the rename: the target is replaced all the same.
    file_faults::arm(5, file_faults::Fault::fail);
    // Operation 5 comes after the rename, so an exception from this call does not mean that the
    // old contents are still in place.
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("y")); }),
              "cannot sync folder " + dir.path().string() + ": Input/output error");
    file_faults::disarm();
    EXPECT_EQ(fileBytes(target), test::bytesOf("y"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Whatever stands at the name a temporary once had (a link to a file elsewhere, a link to
// nothing, a FIFO, a folder) is neither followed, written, moved over the target nor
// removed: the temporary is a new file of its own.
TEST(ReplaceFileAtomically, WhatStandsAtTheOldTemporaryNameIsLeftAlone) {
    test::TempDir dir;
    const fs::path outside = dir.write("elsewhere/secret", "secret");
    const fs::path target = dir / "save.package";
    const fs::path planted = dir / "save.package.saving";
    // Each case puts something else at the planted name, and type is what must still stand there
    // after the replacement.
    struct Case {
        const char* name;
        std::function<void()> plant;
        fs::file_type type;
    } const cases[] = {
        {"link to a file", [&] { fs::create_symlink(outside, planted); }, fs::file_type::symlink},
        {"link to nothing", [&] { fs::create_symlink(dir / "elsewhere/none", planted); }, fs::file_type::symlink},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"folder", [&] { fs::create_directory(planted); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link itself and not what it leads to, so the outside file lives on
        // from case to case. On the first pass there is nothing to delete, which is no error.
        fs::remove_all(planted);
        ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
        c.plant();
        EXPECT_EQ(test::errorText([&] { replaceFileAtomically(target, test::bytesOf("new")); }), "(no error)");
        // symlink_status does not follow links, so a planted link that had been moved over the
        // target would show up as a symlink.
        EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
        EXPECT_EQ(fileBytes(target), test::bytesOf("new"));
        EXPECT_EQ(fs::symlink_status(planted).type(), c.type);
        EXPECT_EQ(fileBytes(outside), test::bytesOf("secret"));
        EXPECT_FALSE(fs::exists(dir / "elsewhere/none"));
        // The three entries are the elsewhere folder, the target and the planted object; a fourth
        // would be a temporary left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
    }
}

// The temporary is "<target's name>.<unique>.saving", made anew with mode 0644 under the
// umask; one that a killed write left behind is no obstacle to the next and stays.
TEST(ReplaceFileAtomically, TheTemporaryIsANewFileOfItsOwn) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    // With the umask cleared, the file's mode shows exactly what was asked for at creation. The
    // umask belongs to the process, so the old one is kept and set again at the end.
    const mode_t umask = ::umask(0);
    EXPECT_EQ(test::runInChild([&] {
                  file_faults::arm(4, file_faults::Fault::kill);  // the rename
                  replaceFileAtomically(target, test::bytesOf("new"));
              }),
              file_faults::kKilledStatus);
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path());
    // The target did not exist before and the child died ahead of the rename, so the only entry is
    // the temporary.
    ASSERT_EQ(left.size(), 1u);
    const std::string name = left[0].filename().string();
    // The plain name save.package.saving would pass both the start and the end check, as the two
    // share a dot. Ruling it out proves that there is a unique part between them.
    EXPECT_TRUE(name.starts_with("save.package.") && name.ends_with(".saving") && name != "save.package.saving")
        << name;
    EXPECT_EQ(fileBytes(left[0]), test::bytesOf("new"));

    replaceFileAtomically(target, test::bytesOf("next"));
    EXPECT_EQ(fileBytes(target), test::bytesOf("next"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
    // The next save neither reuses nor cleans up the leftover, which still holds the killed
    // child's bytes.
    EXPECT_EQ(fileBytes(left[0]), test::bytesOf("new"));
    ::umask(077);
    // 0644 under a umask of 077 leaves 0600: the umask narrows the mode and no later step widens
    // it again.
    replaceFileAtomically(target, test::bytesOf("private"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    ::umask(umask);
}

TEST(ReplaceFileAtomically, AFailedWriteRemovesTemporaryAndKeepsTarget) {
    test::TempDir dir;
    const fs::path target = dir / "save.package";
    ASSERT_TRUE(writeFileBytes(target, test::bytesOf("old")).ok());
    // The limit starts only after the old contents are written, so it strikes the temporary alone.
    const test::FileSizeLimit limit(1024);
    const std::string error =
        test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::noiseBytes(4096, 4)); });
    EXPECT_TRUE(error.starts_with("cannot write " + target.string() + ".")) << error;
    EXPECT_TRUE(error.ends_with(".saving: File too large")) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(fileBytes(target), test::bytesOf("old"));
}

TEST(ReplaceFileAtomically, FailedRenameRemovesTemporaryAndKeepsTarget) {
    test::TempDir dir;
    // A non-empty folder as the target: the rename fails after the temporary is written.
    const fs::path target = dir / "occupied";
    fs::create_directories(target / "child");
    EXPECT_EQ(test::errorText<std::system_error>([&] { replaceFileAtomically(target, test::bytesOf("x")); }),
              "cannot replace " + target.string() + ": Is a directory");
    // The iterator does not descend, so the occupied folder counts as one entry and its child as
    // none.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(target / "child"));
}

}  // namespace
}  // namespace qvt
