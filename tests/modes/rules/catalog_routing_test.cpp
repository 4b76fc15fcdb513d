// The build catalog's script reader, its root, and the two tables routing takes from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lot/house/build_catalog.h"
#include "modes/rules/catalog_routing.h"
#include "modes/rules/catalog_script.h"
#include "modes/rules/vm_services.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace qvt {
namespace {


// Builds the bytes of a property set in its XML form. Each value goes out as AnyString, numbers
// too, so the reader under test has to parse them from text. Keys and values are inserted
// unescaped: a quote, "<" or "&" in them would break the document.
std::vector<uint8_t> propertyXml(std::initializer_list<std::pair<const char*, const char*>> items) {
    std::string text = "<cGZPropertySetString>\n";
    for (const auto& [key, value] : items) text += std::string("  <AnyString key=\"") + key + "\">" + value + "</AnyString>\n";
    text += "</cGZPropertySetString>\n";
    return test::bytesOf(text);
}

// The keyword is passed as "floorPattern" and still matches both spellings in the file. Lines
// before the first keyword belong to no block and are dropped, as are blank lines and those with
// only a comment.
TEST(CatalogScript, BlocksStartAtTheKeywordInAnyCase) {
    test::TempDir dir;
    const auto path = dir.write("s.txt",
                                "ignored before # any keyword\n"
                                "FLOORPATTERN \"wood\"  # a comment\n"
                                "\troutingCost\t1.5\r\n"
                                "\n"
                                "   # only a comment\n"
                                "floorpattern x\"y z\n"
                                "a b c\n");
    const std::vector<CatalogBlock> blocks = readCatalogScript(path, "floorPattern");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (CatalogBlock{{"FLOORPATTERN", "\"wood\""}, {"routingCost", "1.5"}}));
    // A quote does not group words: x"y z is cut at the space into two words, and the reader
    // leaves the quote marks in place. Removing them is left to the code that uses the block.
    EXPECT_EQ(blocks[1], (CatalogBlock{{"floorpattern", "x\"y", "z"}, {"a", "b", "c"}}));
    // A missing script gives an empty list, not an exception.
    EXPECT_TRUE(readCatalogScript(dir / "absent.txt", "floorPattern").empty());
    // Only ASCII letters change; the byte 0xC9 comes back as it was.
    EXPECT_EQ(lowercased("AbC-\xC9"), "abc-\xC9");
}

// Each test calls open() itself, since index_ is null until then. index_ is declared after dir_,
// so it is destroyed first, before the folder its packages lie in.
class CatalogData : public ::testing::Test {
protected:
    // A data folder "Res" with the build text package, one catalog script and a package of
    // property sets; `text` names the package folders as given.
    void open(const std::string& textFolder = "Text", const std::string& textName = "Build.package") {
        const auto textPackage = test::writePackage(dir_ / "Game" / "Res" / textFolder / textName,
                                                    {{{type::STR, 0x7FE59FD0, 139, 0},
                                                      test::StringTableBuilder().add("5").build()}});
        // One block for each case of the reader: a cost given twice, no cost, no name, a quoted
        // name with a space, a cost that is not a number, and a name that a covering's GUID also
        // gives. The nameless block's 9 must appear nowhere in the result.
        dir_.write("Game/Res/Catalog/Scripts/floorPatterns.txt",
                   "floorPattern \"Wood\"\n"
                   "  routingcost 1.5\n"
                   "  routingcost 3\n"
                   "floorPattern Carpet\n"
                   "floorPattern\n"
                   "  routingcost 9\n"
                   "floorPattern \"two words\"\n"
                   "  routingcost 4\n"
                   "floorPattern 00ff\n"
                   "  routingcost nan\n"
                   "floorPattern FF\n"
                   "  routingcost 8\n");
        // GUIDs are written in decimal: 255 is ff, 48879 is beef, 4096 is 1000 and 305419896 is
        // 0x12345678. The coverings vary the type, the cost and the GUID's form; the fences vary
        // the flag and leave out the GUID or the flag in turn.
        const auto sets = test::writePackage(
            dir_ / "Game" / "Res" / "sets.package",
            {{{kPatternMaterialType, 1, 1, 0}, propertyXml({{"type", "floor"}, {"guid", "255"}, {"routingcost", "7"}})},
             {{kPatternMaterialType, 1, 2, 0}, propertyXml({{"type", "floor"}, {"guid", "48879"}})},
             {{kPatternMaterialType, 1, 3, 0}, propertyXml({{"type", "wall"}, {"guid", "4096"}, {"routingcost", "7"}})},
             {{kPatternMaterialType, 1, 4, 0}, propertyXml({{"type", "floor"}, {"guid", "0x10"}, {"routingcost", "2.5"}})},
             {{kFenceType, 1, 1, 0}, propertyXml({{"maywalkover", "1"}, {"guid", "305419896"}})},
             {{kFenceType, 1, 2, 0}, propertyXml({{"maywalkover", "0"}, {"guid", "7"}})},
             {{kFenceType, 1, 3, 0}, propertyXml({{"maywalkover", "2"}})},
             {{kFenceType, 1, 4, 0}, propertyXml({{"guid", "9"}})}});
        index_ = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{textPackage, sets}, nullptr);
    }

    test::TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
};

TEST_F(CatalogData, TheRootIsTheResFolderAboveTheBuildTextPackage) {
    open();
    EXPECT_EQ(catalogRoot(*index_), dir_ / "Game" / "Res");
    // Folder and file name are each tried in the wrong case, and either one is enough to leave the
    // root empty. The first open() left its correctly named package on disk, so the answer depends
    // on the paths in the index, not on what the folder holds.
    for (const auto& [folder, name] : {std::pair{"text", "Build.package"}, std::pair{"Text", "build.package"}}) {
        // The old index is dropped before open() writes sets.package again at the path it was
        // built from.
        index_.reset();
        open(folder, name);
        EXPECT_TRUE(catalogRoot(*index_).empty()) << folder << "/" << name;
    }
}

TEST_F(CatalogData, FloorCostsComeFromTheScriptThenTheCoverings) {
    open();
    const std::map<std::string, float> costs = readFloorRoutingCosts(*index_);
    // "FF" of the script is replaced by the covering of GUID 255.
    EXPECT_EQ(costs.size(), 7u);
    // The later of the two routingcost lines wins, 3 over 1.5.
    EXPECT_EQ(costs.at("wood"), 3.0f);
    // A script block without a cost gets 1, whereas a covering without one gets 0, as "beef" shows
    // below.
    EXPECT_EQ(costs.at("carpet"), 1.0f);
    EXPECT_EQ(costs.at("two"), 4.0f);  // cut at the space, its quote removed
    // NaN equals nothing, itself included, so isnan is needed here. The key "00ff" also stays
    // apart from "ff": names are compared as text, not as numbers.
    EXPECT_TRUE(std::isnan(costs.at("00ff")));
    EXPECT_EQ(costs.at("ff"), 7.0f);
    EXPECT_EQ(costs.at("beef"), 0.0f);
    EXPECT_EQ(costs.at("0"), 2.5f);  // "0x10" reads as 0
    // GUID 4096 would be "1000", but its set is of type "wall" and is passed over although it has
    // a cost.
    EXPECT_EQ(costs.count("1000"), 0u);
}

// Flags 1 and 2 both count, 0 and an absent flag do not. The set with flag 2 has no GUID and so
// enters as 0, which is where the 0 in the expected set comes from.
TEST_F(CatalogData, WalkOverFencesAreTheFlaggedGuids) {
    open();
    EXPECT_EQ(readWalkOverFences(*index_), (std::set<uint32_t>{0, 0x12345678}));
}

TEST_F(CatalogData, LotLoadingReadsTheTablesOnceAProcessThroughTheServices) {
    open();
    vm::CodeLibrary library(index_.get());
    vm::VM machine(library);
    // The tables are kept for the whole process, so one filled by an earlier test would be
    // returned here without a read.
    vm::resetCatalogRoutingTablesForTesting();
    placement::installVmServices(machine.services);
    const vm::CatalogRoutingTables& tables = vm::catalogRoutingTables(machine);
    EXPECT_EQ(tables.floorRoutingCosts.at("wood"), 3.0f);
    EXPECT_EQ(tables.walkOverGuids.count(0x12345678), 1u);
    // With the readers gone, a second read could only give empty tables. The same address and the
    // same seven costs show that the first result is reused.
    machine.services = {};
    EXPECT_EQ(&vm::catalogRoutingTables(machine), &tables);
    EXPECT_EQ(tables.floorRoutingCosts.size(), 7u);
    // Without readers the tables are empty: every floor costs 1.
    vm::resetCatalogRoutingTablesForTesting();
    EXPECT_TRUE(vm::catalogRoutingTables(machine).floorRoutingCosts.empty());
    // Leaves no empty tables behind for a later test in the same process.
    vm::resetCatalogRoutingTablesForTesting();
}

// The railing tool's price, which is also the wall price of doors and windows: the proxy
// 0x2C7BF690's text index in table 139 of the first build text package that parses.
TEST(CatalogText, TheRailingToolPriceComesFromItsProxysTextTriple) {
    // A report is printed once only, so one made earlier would leave the captured text below
    // empty.
    resetReportOnceForTesting();
    test::TempDir dir;
    const auto broken = test::writePackage(dir / "A" / "Res" / "Text" / "Build.package",
                                           {{{type::STR, 1, 139, 0}, {0xFD, 0xFF}}});
    // Entries go in threes, the price first: text index 1 starts at entry 3, the "0" before
    // "Railing", and text index 0 at entry 0, the "9".
    test::StringTableBuilder table;
    for (const char* text : {"9", "Other", "", "0", "Railing", "Stairs railing"}) table.add(text, uiLanguageCode());
    // Language 1's entry 3: the price where the UI language's reads 0.
    for (const char* text : {"-", "-", "-", "70"}) table.add(text, 1);
    const auto good = test::writePackage(dir / "B" / "Res" / "Text" / "Build.package",
                                         {{{type::STR, 1, 139, 0}, table.build()}});
    // The proxy's GUID is matched without its 0x and in lower case. Only text index 1 leads to 70,
    // so the last line's index 0, whose price is 9, must not take effect.
    dir.write("B/Res/Catalog/Scripts/userToolProxies.txt",
              "userToolProxy 0x12345678\n  catalogtextindex 0\n"
              "USERTOOLPROXY 2c7bf690 # the railing\n  guid x\n  catalogTextIndex 1\n  catalogtextindex 0\n");
    testing::internal::CaptureStderr();
    const ResourceIndex index(std::vector<std::filesystem::path>{broken, good}, nullptr);
    // The first package holds table 139 but its two bytes do not parse, so the loader reports it
    // and goes on to the second.
    ASSERT_TRUE(loadBuildText(index, 139));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("build text"), std::string::npos);
    EXPECT_FALSE(loadBuildText(index, 140));
    // The first folder in the index's order gives the root, but holds no script: its price
    // is 0. With the second folder alone it is 70.
    EXPECT_EQ(catalogRoot(index), dir / "A" / "Res");
    EXPECT_EQ(readRailingToolPrice(index), 0);
    const ResourceIndex game(std::vector<std::filesystem::path>{good}, nullptr);
    EXPECT_EQ(readRailingToolPrice(game), 70);
    const std::optional<StringTable> text = loadBuildText(game, 139);
    EXPECT_EQ(catalogTextPrice(*text, 0), 9);
    EXPECT_EQ(catalogTextPrice(*text, 5), 0) << "past the table";
    vm::Services services;
    placement::installVmServices(services);
    // The installed service must give the same price as the direct call.
    EXPECT_EQ(services.buildCatalogWallCost(game), 70);
    resetReportOnceForTesting();
}

// Reading is in base 10: leading spaces and a plus sign are accepted and reading stops at the
// first other character, so "0x1F" gives 0 and "+7z" gives 7. Without a digit, or with a value
// that does not fit 32 bits or is negative, the caller's default of 9 is returned.
TEST(CatalogProperties, UnsignedValuesReadAsStrtoul) {
    const PropertySet set{{"a", " 42"}, {"b", "0x1F"}, {"c", "x"}, {"d", "4294967296"}, {"e", "-1"}, {"f", "+7z"}};
    EXPECT_EQ(propertyUint(set, "a", 9), 42u);
    EXPECT_EQ(propertyUint(set, "b", 9), 0u);
    EXPECT_EQ(propertyUint(set, "c", 9), 9u);
    EXPECT_EQ(propertyUint(set, "d", 9), 9u);
    EXPECT_EQ(propertyUint(set, "e", 9), 9u);
    EXPECT_EQ(propertyUint(set, "f", 9), 7u);
    EXPECT_EQ(propertyUint(set, "absent", 9), 9u);
    EXPECT_EQ(guidText(0), "0");
    // Lower-case hex without prefix or padding, the form of the keys in the floor costs.
    EXPECT_EQ(guidText(0xABC), "abc");
}

}  // namespace
}  // namespace qvt
