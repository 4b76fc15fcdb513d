/*
 * Checks how the bin's packages are listed, how a lot template is picked by size and zone, and how
 * the bin's paths are formed. readLotCatalog goes by file name first and then by content, and
 * yields one BinLot for each package it can use. The listing and template tests write real files
 * into a temporary folder, while the path tests only compare names and need nothing on disk.
 */
#include "modes/hood_world/lot_catalog.h"

#include <gtest/gtest.h>

#include "files/family.h"
#include "res/resource_writers.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// Only the width and the name differ from the sample record, so those are the two values a test
// can use to tell the lots apart.
test::PackageResource description(uint32_t width, const std::string& name) {
    LotInfo info = test::sampleLotInfo(1);
    info.width = width;
    info.name = name;
    return {{kLotDescriptionType, 0xFFFFFFFF, 0, 0}, lotDescriptionBytes(info)};
}

TEST(LotCatalog, ListsTheBinsLotsByIdWithTheirFamilies) {
    test::TempDir dir;
    // A missing folder or an empty path is an empty bin, not an error.
    EXPECT_TRUE(readLotCatalog(dir / "missing").empty());
    EXPECT_TRUE(readLotCatalog({}).empty());

    std::vector<test::PackageResource> withFamily{description(3, "Casa"),
                                                  {{kFamiType, 0xFFFFFFFF, 9, 0}, test::sampleFamily(9).serialize()},
                                                  {{type::STR, 0xFFFFFFFF, 9, 0}, writeStringTable({"Lima"})}};
    // These resources carry the value 1000 that is expected as the price below; a package without
    // them is priced by its size.
    for (test::PackageResource& r : test::lotTemplateResources(30, 30, {1000, 0, 0, 0, true, true}))
        withFamily.push_back(std::move(r));
    test::writePackage(dir / "bin/cx_00000012.package", withFamily);
    // The packages are written as 12, 7, 3 and expected as 3, 7, 12, so the order must come from
    // the id.
    test::writePackage(dir / "bin/cx_00000007.package",
                       {description(2, "Sem nome"), {{kFamiType, 0xFFFFFFFF, 4, 0}, test::sampleFamily(4).serialize()}});
    test::writePackage(dir / "bin/cx_00000003.package", {description(1, "Vazio")});
    // Three files to be passed over: one with a fitting name but unreadable content, one with the
    // wrong extension and one with the wrong prefix.
    dir.write("bin/cx_00000004.package", "not a package");
    dir.write("bin/cx_00000005.txt", "x");
    dir.write("bin/other.package", "x");
    const std::vector<BinLot> lots = readLotCatalog(dir / "bin");
    ASSERT_EQ(lots.size(), 3u);
    EXPECT_EQ(lots[0].id, 3u);
    // No family gives id 0 and an empty name, which differs from the "?" of a family whose name is
    // missing.
    EXPECT_EQ(lots[0].familyName, "");
    EXPECT_EQ(lots[0].familyId, 0u);
    EXPECT_EQ(lots[1].id, 7u);
    EXPECT_EQ(lots[1].familyName, "?");  // a family without its name
    EXPECT_EQ(lots[1].info.width, 2u);
    EXPECT_EQ(lots[2].id, 12u);
    EXPECT_EQ(lots[2].familyName, "Lima");
    EXPECT_EQ(lots[2].familyId, 9u);
    EXPECT_EQ(lots[2].info.name, "Casa");
    EXPECT_EQ(lots[2].price, 1000);
    EXPECT_EQ(lots[2].packagePath, dir / "bin/cx_00000012.package");
    EXPECT_EQ(lots[0].price, -1000);  // by size: one cell wide, its road row on x: nothing left

    // Prefix and extension fit but no number follows, so the exception leaves readLotCatalog and
    // the whole listing fails, unlike the unreadable package above, which is skipped.
    dir.write("bin/cx_abc.package", "x");
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { readLotCatalog(dir / "bin"); }), "invalid stoul argument");
}

TEST(LotCatalog, TemplatesByTheirSizeAndZone) {
    test::TempDir dir;
    dir.write("LotTemplate30x40.package", "x");
    dir.write("CommunityLotTemplate30x40.package", "x");
    // Cells become tens in the name, so 3 by 4 cells is 30x40. The flag selects the community
    // template.
    EXPECT_EQ(lotTemplatePath(dir.path(), false, 3, 4), dir / "LotTemplate30x40.package");
    EXPECT_EQ(lotTemplatePath(dir.path(), true, 3, 4), dir / "CommunityLotTemplate30x40.package");
    // Width and depth are not swapped to find a match: 4 by 3 would need a 40x30 file. No match
    // gives an empty path, as does a size of 0.
    EXPECT_EQ(lotTemplatePath(dir.path(), false, 4, 3), fs::path());
    EXPECT_EQ(lotTemplatePath(dir.path(), false, 0, 4), fs::path());
    EXPECT_EQ(lotTemplatePath({}, false, 3, 4), fs::path());
    EXPECT_EQ(lotTemplatePath(dir / "LotTemplate30x40.package", false, 3, 4), fs::path());  // not a folder
}

TEST(LotCatalog, TheBinBesideTheNeighborhoods) {
    // Two levels up from the neighborhood, beside the Neighborhoods folder; a trailing slash makes
    // no difference.
    EXPECT_EQ(lotCatalogPath("/u/quolvet/Neighborhoods/N001"), fs::path("/u/quolvet/LotCatalog"));
    EXPECT_EQ(lotCatalogPath("rel/Neighborhoods/N001/"), fs::path("rel/LotCatalog"));
    // The parent is not called Neighborhoods, so the fallback is used.
    EXPECT_EQ(lotCatalogPath("/u/N001", "/fallback"), fs::path("/fallback"));
    // The number is decimal and padded to eight digits, the form the listing reads back.
    EXPECT_EQ(binPackagePath("/b", 7), fs::path("/b/cx_00000007.package"));
}

}  // namespace
}  // namespace qvt::hood
