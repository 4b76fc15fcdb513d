/*
 * Tests the asset cache's memory accounting, trimming and thumbnail package. Entries are put
 * straight into its public maps, then checked through the report text and the exact byte total.
 * The last test writes a real package to a temporary folder and follows its pictures through
 * lookup, trim and clear.
 */
#include "app/asset_cache.h"

#include <gtest/gtest.h>

#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/image_builders.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

// Dimensions stay 1 by 1 whatever the count, since the tests using this measure only the length of
// the pixel data.
RgbaImage bytes(size_t count) { return RgbaImage{1, 1, std::vector<uint8_t>(count, 7)}; }

// Picks one value out of the "key=value key=value" report. The "=" is part of the search, so
// "morvPreviews" does not stop at "morvPreviewsKB". A missing key gives "?", which equals no
// expected number.
std::string value(const std::string& report, const std::string& key) {
    const size_t at = report.find(key + "=");
    if (at == std::string::npos) return "?";
    // The last pair has no space after it, so its value runs to the end of the text.
    const size_t end = report.find(' ', at);
    return report.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

// Compares the whole text, so the order of the keys and their spacing are fixed as well as the
// zeros.
TEST(AssetCache, AnEmptyCacheReportsEveryKeyAtZero) {
    const AssetCache cache;
    EXPECT_EQ(cache.memoryReport(),
              "morvPreviews=0 morvPreviewsKB=0 morvThumbs=0 morvThumbsKB=0 memoryIcons=0 memoryIconsKB=0 pickMeshes=0 "
              "pickMeshesKB=0 pickMasks=0 pickMasksKB=0 imagesKB=0 objectThumbIndex=0 morvCatalog=0 morvParts=0 "
              "morvPartsKB=0 wants=0 taviParts=0 taviPartsKB=0");
}

TEST(AssetCache, SizesRoundUpToWholeKilobytes) {
    struct Case {
        size_t bytes;
        const char* kilobytes;
    } const cases[] = {{0, "0"}, {1, "1"}, {1024, "1"}, {1025, "2"}};
    for (const Case& c : cases) {
        AssetCache cache;
        cache.previews["a"] = bytes(c.bytes);
        const std::string report = cache.memoryReport();
        EXPECT_EQ(value(report, "morvPreviewsKB"), c.kilobytes) << c.bytes;
        EXPECT_EQ(value(report, "imagesKB"), c.kilobytes) << c.bytes;
        EXPECT_EQ(value(report, "morvPreviews"), "1");
    }
    AssetCache cache;
    PickMesh mesh;
    mesh.positions.resize(64);  // 1024 bytes
    mesh.uvs.resize(1);         // 8 more
    cache.pickMeshes["chair"] = std::make_shared<const PickMesh>(mesh);
    cache.pickMasks["chair"] = PickMask{std::vector<uint8_t>(10), 5, 2};
    // An entry without a mask still counts as one of the two masks but adds no bytes.
    cache.pickMasks["none"] = std::nullopt;
    cache.icons[1] = bytes(2048);
    const std::string report = cache.memoryReport();
    // 1032 bytes is just over one kilobyte, so it reports as 2.
    EXPECT_EQ(value(report, "pickMeshesKB"), "2");
    EXPECT_EQ(value(report, "pickMasks"), "2");
    EXPECT_EQ(value(report, "pickMasksKB"), "1");
    EXPECT_EQ(value(report, "memoryIconsKB"), "2");
    // The total adds exact bytes, 3090 here, not the rounded kilobytes of the report.
    EXPECT_EQ(cache.totalBytes(), 1032u + 10 + 2048);
}

TEST(AssetCache, TrimEmptiesTheImagesOnlyOverTheBudget) {
    AssetCache cache;
    cache.previews["a"] = bytes(100);
    cache.icons[3] = bytes(50);
    cache.objectThumbIndex[1] = 2;
    EXPECT_FALSE(cache.trim(150)) << "a budget equal to the total keeps everything";
    EXPECT_EQ(cache.previews.size(), 1u);
    EXPECT_TRUE(cache.trim(149));
    EXPECT_TRUE(cache.previews.empty());
    EXPECT_TRUE(cache.icons.empty());
    EXPECT_EQ(cache.objectThumbIndex.size(), 1u) << "the index stays";
}

TEST(AssetCache, PartThumbnailsOpenOnceAndTheirPicturesOutliveATrim) {
    // Reports already made are remembered across the process, so without this reset an earlier one
    // could swallow the message expected near the end.
    resetReportOnceForTesting();
    const test::TempDir dir;
    const RgbaImage picture = test::patternImage(2, 2, true);
    // Instance 5 holds a PNG that decodes and instance 6 three bytes that do not; 7, asked for
    // below, is absent.
    test::writePackage(dir / "UserData/Thumbnails/MORVThumbnails.package",
                       {{{morv::kThumbnailType, 1, 5, 0}, encodePng(picture)},
                        {{morv::kThumbnailType, 1, 6, 0}, {1, 2, 3}}});
    // The index is built from no packages, so the thumbnails have to come from the folder passed
    // beside it.
    const ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    AssetCache cache;
    cache.morvThumbnails(index, dir.path());
    const morv::ThumbnailCache* opened = cache.thumbnails();
    ASSERT_TRUE(opened && opened->hasPackage());
    cache.morvThumbnails(index, dir.path());
    EXPECT_EQ(cache.thumbnails(), opened) << "opened once";
    EXPECT_TRUE(cache.partCatalog());

    // The accessor gives a pointer to const, while image() changes the cache by storing what it
    // finds.
    morv::ThumbnailCache& thumbnails = const_cast<morv::ThumbnailCache&>(*opened);
    const std::shared_ptr<const RgbaImage> five = thumbnails.image(5);
    ASSERT_TRUE(five);
    EXPECT_EQ(*five, picture);
    EXPECT_FALSE(thumbnails.image(6)) << "no picture in those bytes";
    EXPECT_FALSE(thumbnails.image(7));
    // Ids 5, 6 and 7 are all counted, though only 5 has a picture; its 2 by 2 pixels of 4 bytes
    // make the 16 bytes below.
    EXPECT_EQ(value(cache.memoryReport(), "morvThumbs"), "3");
    EXPECT_EQ(cache.totalBytes(), 16u);
    EXPECT_EQ(value(cache.memoryReport(), "morvCatalog"), "1");

    // Any bytes at all exceed a budget of 0. The pixels survive through the reference that five
    // holds.
    EXPECT_TRUE(cache.trim(0));
    EXPECT_EQ(thumbnails.imageCount(), 0u);
    EXPECT_EQ(*five, picture) << "a picture handed out stays valid";
    EXPECT_TRUE(thumbnails.hasPackage());

    testing::internal::CaptureStderr();
    // Both caches fail on the same path, so the second failure must stay silent.
    const morv::ThumbnailCache missing(dir / "nothing.package");
    const morv::ThumbnailCache again(dir / "nothing.package");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(missing.hasPackage());
    EXPECT_NE(errors.find("MORV thumbnails"), std::string::npos);
    // The inner search finds the first message and the outer one starts just past it, so finding
    // nothing means there was exactly one.
    EXPECT_EQ(errors.find("MORV thumbnails", errors.find("MORV thumbnails") + 1), std::string::npos) << "once";

    // Unlike trim(), which left the package open, this drops the thumbnail cache and the part
    // catalog themselves.
    cache.clear();
    EXPECT_FALSE(cache.thumbnails());
    EXPECT_FALSE(cache.partCatalog());
}

}  // namespace
}  // namespace qvt
