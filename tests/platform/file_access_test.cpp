#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/package_builder.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

TEST(DiskFiles, OnlyRegularFilesOpen) {
    test::TempDir dir;
    const fs::path fifo = dir / "pipe.package";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer must not block the caller.
    EXPECT_EQ(diskFiles()->open(fifo), nullptr);
    EXPECT_EQ(diskFiles()->open(dir.path()), nullptr);
    EXPECT_EQ(diskFiles()->open(dir / "absent"), nullptr);

    const std::vector<uint8_t> bytes = test::noiseBytes(5, 1);
    const fs::path file = dir.write("five", std::string(bytes.begin(), bytes.end()));
    const auto opened = diskFiles()->open(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->size(), 5u);
    uint8_t got[5];
    EXPECT_TRUE(opened->readAt(0, got, 5));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 5), bytes);
    EXPECT_FALSE(opened->readAt(1, got, 5));
}

}  // namespace
}  // namespace qvt
