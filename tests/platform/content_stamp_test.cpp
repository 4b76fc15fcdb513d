#include "platform/content_stamp.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_access.h"
#include "platform/file_write.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The same bytes, however they come in pieces, through an open file or by name, and as a
// temporary wrote them, give one stamp; a byte changed anywhere, two words swapped, a zero
// byte added or a size alone each give another.
TEST(ContentStamp, TellsVersionsOfAFileApartAndNothingElse) {
    const std::vector<uint8_t> bytes = test::noiseBytes((1 << 20) + 13, 5);
    const ContentStamp whole = contentStamp(bytes);
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{4099}}) {
        ContentHasher hasher;
        for (size_t at = 0; at < bytes.size(); at += piece)
            hasher.add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(hasher.stamp(), whole) << piece;
    }

    std::vector<std::vector<uint8_t>> others;
    for (const size_t at : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
        others.push_back(bytes);
        others.back()[at] ^= 0x01;
    }
    others.push_back(bytes);
    std::swap_ranges(others.back().begin(), others.back().begin() + 8, others.back().begin() + 8);
    others.push_back(bytes);
    others.back().push_back(0);
    for (const std::vector<uint8_t>& other : others) {
        EXPECT_NE(contentStamp(other).hash, whole.hash);
        EXPECT_NE(contentStamp(other), whole);
    }
    EXPECT_NE(contentStamp(std::vector<uint8_t>(8, 0)), contentStamp(std::vector<uint8_t>(16, 0)));

    test::TempDir dir;
    const fs::path path = dir / "lot.package";
    {
        TemporaryFile temporary(path);
        temporary.write(bytes);
        EXPECT_EQ(temporary.written(), whole);
        temporary.replaceTarget();
        EXPECT_TRUE(temporary.replaced());
    }
    EXPECT_EQ(contentStampOf(path), whole);
    // An open file keeps the bytes it was opened with when another replaces its name.
    const std::unique_ptr<RandomAccessFile> open = diskFiles()->open(path);
    replaceFileAtomically(path, others.front());
    EXPECT_EQ(contentStamp(*open), whole);
    EXPECT_EQ(contentStampOf(path), contentStamp(others.front()));
    EXPECT_EQ(contentStampOf(dir / "none"), std::nullopt);
    EXPECT_EQ(contentStampOf(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace qvt
