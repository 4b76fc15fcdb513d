#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/whole_file.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Both openers of the real file system: read in place, and read whole at open.
TEST(DiskFiles, OnlyRegularFilesOpen) {
    for (const auto& files : {diskFiles(), wholeDiskFiles()}) {
        test::TempDir dir;
        const fs::path fifo = dir / "pipe.package";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // A FIFO with no writer must not block the caller.
        EXPECT_EQ(files->open(fifo), nullptr);
        EXPECT_EQ(files->open(dir.path()), nullptr);
        EXPECT_EQ(files->open(dir / "absent"), nullptr);

        const std::vector<uint8_t> bytes = test::noiseBytes(5, 1);
        const fs::path file = dir.write("five", std::string(bytes.begin(), bytes.end()));
        const auto opened = files->open(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->size(), 5u);
        uint8_t got[5];
        EXPECT_TRUE(opened->readAt(0, got, 5));
        EXPECT_EQ(std::vector<uint8_t>(got, got + 5), bytes);
        EXPECT_TRUE(opened->readAt(3, got, 2));
        EXPECT_EQ(got[0], bytes[3]);
        EXPECT_FALSE(opened->readAt(1, got, 5));

        const auto empty = files->open(dir.write("empty", ""));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->size(), 0u);
        EXPECT_TRUE(empty->readAt(0, got, 0));
        EXPECT_FALSE(empty->readAt(0, got, 1));
    }
}

}  // namespace
}  // namespace qvt
