/*
 * Checks three readers of the same decoration resources, through an index over one package written
 * to a temporary folder. readDecorCatalog lists the products on show, readDecorModels maps a GUID
 * to the model to draw, and readDecorFlags maps it to its placement flags. They treat hidden
 * products, repeated GUIDs and a GUID that is no number differently, so a rule that holds for one
 * reader cannot be assumed for another.
 */
#include "modes/hood_world/decor_catalog.h"

#include <gtest/gtest.h>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

using test::DecorationSpec;

// The index is declared after the folder and so is destroyed before it, while the package it was
// made from is still in place.
struct Catalog {
    test::TempDir dir;
    std::unique_ptr<ResourceIndex> index;

    explicit Catalog(const std::vector<test::PackageResource>& resources) {
        const auto path = test::writePackage(dir / "decorations.package", resources);
        index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr);
    }
};

DecorationSpec spec(uint32_t guid, std::string sort, std::string model = "tree") {
    DecorationSpec s;
    s.guid = guid;
    s.name = "n" + std::to_string(guid);
    s.modelname = std::move(model);
    s.sort = std::move(sort);
    return s;
}

TEST(DecorCatalog, ListsShownProductsBySortThenGuidAndDrawsHiddenOnes) {
    DecorationSpec hidden = spec(5, "flora", "bush_cres");
    hidden.deprecated = true;
    DecorationSpec rock = spec(2, "stone", "rock");
    // "2" is true for the catalog but false for the flags, as the checks below show.
    rock.allowedInLot = "2";
    rock.placementSurface = 1;
    Catalog c({test::decorationResource(spec(7, "flora"), 1), test::decorationResource(rock, 2),
               test::decorationResource(spec(3, "flora"), 3), test::decorationResource(hidden, 4),
               test::decorationResource(spec(3, "flora", "second"), 5)});
    const std::vector<DecorProduct> catalog = readDecorCatalog(*c.index);
    // Five go in and four come out, for the hidden one is left out. The sort name decides before
    // the GUID: the rock has the lowest GUID listed, 2, yet comes last because "stone" follows
    // "flora".
    ASSERT_EQ(catalog.size(), 4u);
    EXPECT_EQ(catalog[0].guid, 3u);
    EXPECT_EQ(catalog[1].guid, 3u);  // same GUIDs are all kept
    EXPECT_EQ(catalog[2].guid, 7u);
    EXPECT_EQ(catalog[3].sort, "stone");
    EXPECT_TRUE(catalog[3].allowedInLot);
    EXPECT_EQ(catalog[3].placementSurface, 1u);

    const std::map<uint32_t, std::string> models = readDecorModels(*c.index);
    EXPECT_EQ(models.at(5), "bush_cres");  // hidden, yet drawn; "_cres" kept
    // A model name without the "_cres" ending gets it added.
    EXPECT_EQ(models.at(7), "tree_cres");
    EXPECT_EQ(models.at(3), "tree_cres");  // the first of a GUID wins

    const std::map<uint32_t, DecorFlags> flags = readDecorFlags(*c.index);
    EXPECT_FALSE(flags.at(2).allowedInLot);  // only "1" and "true" count here
}

TEST(DecorCatalog, FlagsTheLaterSetOverwritesAndBadGuidsArePassedOver) {
    DecorationSpec first = spec(9, "flora");
    first.allowedInLot = "true";
    DecorationSpec second = spec(9, "flora");
    second.removeOnLotPlop = "1";
    const PropertySet bad{{"guid", "tree"}, {"modelname", "x"}, {"allowedinlot", "1"}};
    Catalog c({test::decorationResource(first, 1), test::decorationResource(second, 2),
               {{kDecorationType, 0x7F000000, 3, 0}, writePropertySetXml(bad)}});
    const std::map<uint32_t, DecorFlags> flags = readDecorFlags(*c.index);
    ASSERT_EQ(flags.size(), 1u);
    // The later set replaces the earlier one whole. Merged, the flags would be true and true; here
    // the first set's allowedInLot is lost. The set with the GUID "tree" adds no entry.
    EXPECT_EQ(flags.at(9), (DecorFlags{false, true}));
    // A GUID that is no number ends the catalog's read.
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { readDecorModels(*c.index); }), "invalid stoul argument");
}

}  // namespace
}  // namespace qvt::hood
