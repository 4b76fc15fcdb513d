/*
 * Checks how the build catalog is read and how names and guids are looked up in it. Text scripts
 * give floor and wall patterns, the default fence and the fence arches; property sets in packages
 * give roofs, fences and materials by guid; Terrain.ini gives the water values. The first tests
 * call the parsers on strings or fill a catalog by hand, the later ones run readBuildCatalog over
 * a temporary folder and an index. A bad property set costs only its own entry, while a script
 * that cannot be opened or split into tokens ends the reading with an exception.
 */
#include "lot/house/build_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "res/resource_index.h"
#include "res/warn_once.h"
#include "res/qfs.h"
#include "tests/support/error_text.h"
#include "tests/support/house_scene.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

TEST(BuildCatalog, PatternScriptsKeepTheLastMaterialOfAHeaderAndFindNamesWithoutCase) {
    PatternMaterials floors;
    // The header before a material line decides where it goes, and a later line replaces an
    // earlier one: Tile_A gets floorMat and then otherMat, with the extra words ignored. The
    // carriage return after Tile_A must not become part of the name.
    readPatternScript("material early  # before any header: ignored\n"
                      "floorPattern Tile_A\r\n"
                      "  material floorMat\n"
                      "  material otherMat extra words\n"
                      "floorPattern \"Quoted Name\" # a comment\n"
                      "  (1, 2) material\n"
                      "  material (3)\n"
                      "  material \"Mat With Space\"\n"
                      "wallPattern notAFloor\n"
                      "  material wallMat\n",
                      "floorPattern", floors);
    BuildCatalog catalog;
    catalog.floorPatterns = floors;
    EXPECT_EQ(floors.size(), 2u);
    EXPECT_EQ(catalog.floorMaterial("TILE_A"), "otherMat") << "keys lower-cased, later lines win";
    // List tokens are not plain tokens; another file's header keyword opens no pattern, so
    // the last material line still belongs to "Quoted Name".
    EXPECT_EQ(catalog.floorMaterial("quoted name"), "wallMat");
    // A name without an entry comes back as it was given, not lower-cased and not empty, so it can
    // itself serve as the material's name.
    EXPECT_EQ(catalog.floorMaterial("notafloor"), "notafloor");

    PatternMaterials broken;
    EXPECT_THROW(readPatternScript("floorPattern \"open\n", "floorPattern", broken), std::runtime_error);
}

TEST(BuildCatalog, APatternNameOfUpToEightHexDigitsFindsItsGuid) {
    BuildCatalog catalog;
    // The keys are numbers, so "ab" finds 0xAB without leading zeros, and the case of the digits
    // does not matter. The nine digits of "01234abcd" have the same value as the first guid and
    // still find nothing, because the length is checked as well.
    catalog.materialsByGuid = {{0x1234ABCD, "byGuid"}, {0xAB, "short"}};
    struct Case {
        const char* name;
        const char* material;
    } const cases[] = {
        {"1234abcd", "byGuid"},     {"1234ABCD", "byGuid"}, {"ab", "short"},
        {"01234abcd", "01234abcd"},  // nine digits
        {"0x1234ab", "0x1234ab"},    // the prefix is no hexadecimal digit
        {"deadbeef", "deadbeef"},    // a guid the catalog lacks
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(catalog.wallMaterial(c.name), c.material) << c.name;
}

TEST(BuildCatalog, FenceScriptsGiveOnlyTheLastDefaultAndArchesTheirNames) {
    // Two blocks hold a `default` line and the later one wins as a whole, with nothing merged from
    // the first. The word after `default` does not matter, the block without that line is passed
    // over, and a key before the first block belongs to no fence.
    const std::optional<FenceModels> fallback = readDefaultFence(
        "railModel ignored\n"
        "fence\n  railModel \"first\"\n  default yes\n"
        "fence # not a default\n  railModel other\n"
        "fence\n  railModel  \"second rail\"  \n  diagRailModel diag\n  postModel post # a comment\n  default\n");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, (FenceModels{"second rail", "diag", "post", false}));
    EXPECT_FALSE(readDefaultFence("fence\n  railModel r\n"));

    BuildCatalog catalog;
    catalog.fences[5] = {"rail", "", "", true};
    // The result is a pointer and is null when neither the guid nor a default exists, so callers
    // have to check it before use.
    EXPECT_EQ(catalog.fenceOrDefault(9), nullptr) << "no default fence";
    catalog.defaultFence = fallback;
    EXPECT_EQ(catalog.fenceOrDefault(9)->rail, "second rail");
    EXPECT_EQ(catalog.fenceOrDefault(5)->rail, "rail");
    EXPECT_TRUE(catalog.isHalfWallFence(5));
    EXPECT_FALSE(catalog.isHalfWallFence(9)) << "the default fence is never a half wall";

    // A block without a number gets guid 0, and two quoted pieces that touch are joined, so "w""x"
    // reads as wx. Lines before the first header and unknown keys are dropped.
    const std::vector<FenceArch> arches = readFenceArches(
        "archCenterModel \"before\"\n"
        "fenceArch 42 # the first\n  archCenterModel \"center model\"\n  archEastModel east\n"
        "fenceArch\n  archWestModel \"w\"\"x\"\n  archPostModel post\n  otherKey ignored\n");
    ASSERT_EQ(arches.size(), 2u);
    EXPECT_EQ(arches[0], (FenceArch{42, "center model", "east", "", ""}));
    EXPECT_EQ(arches[1], (FenceArch{0, "", "", "wx", "post"}));
    catalog.fenceArches = arches;
    EXPECT_TRUE(catalog.isFenceArch(42));
    // First means first in the script: 42 comes before 0 here, so the arches are not sorted by
    // guid.
    EXPECT_EQ(catalog.firstFenceArch()->center, "center model");
}

// The catalog of a data folder: its scripts, Terrain.ini beside it and the property sets of
// two packages, the later of which wins a guid.
TEST(BuildCatalog, ReadsTheScriptsTerrainIniAndThePropertySetsOfTheIndex) {
    test::TempDir dir;
    const fs::path data = dir / "DVData/Res";
    test::writeCatalogFiles(data, {"floorPattern oak\n material oakMat\n", "wallPattern brick\n material brickMat\n",
                                   "fence\n postModel p\n default\n", "fenceArch 3\n archPostModel ap\n",
                                   "[WaterRenderParameters]\nMaxBeachWidth = 2.5\nAlphaVsDepthCurve = 0, 10, 2, 90\n"});
    using test::propertySetResource;
    // Guids are decimal text. The hexadecimal 0x64 would also be 100 and would replace the first
    // roof if it were read, and 99999999999 does not fit into 32 bits. Both entries are left out,
    // so a single roof remains.
    const fs::path first = test::writePackage(
        dir / "a.package",
        {propertySetResource(kRoofPatternType, 1, {{"guid", "100"}, {"texturetop", "top"}, {"textureunder", "under"}}),
         propertySetResource(kRoofPatternType, 2, {{"guid", "0x64"}, {"texturetop", "hex guid: skipped"}}),
         propertySetResource(kRoofPatternType, 3, {{"guid", "99999999999"}, {"texturetop", "too large: skipped"}}),
         propertySetResource(kFenceType, 4, {{"guid", "7"}, {"rail", "r7"}, {"ishalfwall", "TRUE"}}),
         propertySetResource(kFenceType, 5, {{"guid", "8"}, {"post", "p8"}, {"ishalfwall", "1"}}),
         propertySetResource(kFenceType, 6, {{"guid", "9"}, {"ishalfwall", "yes"}}),
         propertySetResource(kPatternMaterialType, 7, {{"guid", "255"}, {"material", "first"}}),
         propertySetResource(kPatternMaterialType, 8, {{"guid", "256"}})});
    const fs::path second = test::writePackage(
        dir / "b.package", {propertySetResource(kPatternMaterialType, 9, {{"guid", "255"}, {"material", "later"}})});
    // The order of the paths decides which set wins: b.package comes after a.package, so its
    // material replaces the one for guid 255.
    const ResourceIndex index(std::vector<fs::path>{first, second}, nullptr);

    const BuildCatalog catalog = readBuildCatalog(index, data);
    EXPECT_EQ(catalog.floorPatterns, (PatternMaterials{{"oak", "oakMat"}}));
    EXPECT_EQ(catalog.wallPatterns, (PatternMaterials{{"brick", "brickMat"}}));
    ASSERT_TRUE(catalog.defaultFence);
    EXPECT_EQ(catalog.defaultFence->post, "p");
    EXPECT_EQ(catalog.fenceArches, (std::vector<FenceArch>{{3, "", "", "", "ap"}}));
    EXPECT_EQ(catalog.waterParameters.maxBeachWidth, 2.5f);
    EXPECT_EQ(catalog.waterParameters.alphaVsDepth, (std::vector<std::pair<float, float>>{{0, 10}, {2, 90}}));
    EXPECT_EQ(catalog.roofPatterns, (std::map<uint32_t, RoofTextures>{{100, {"top", "", "", "", "under"}}}));
    // A fence is a half wall for "TRUE" in any case and for "1"; "yes" counts as false. The fence
    // with guid 9 is kept although it names no model.
    EXPECT_EQ(catalog.fences, (std::map<uint32_t, FenceModels>{
                                  {7, {"r7", "", "", true}}, {8, {"", "", "p8", true}}, {9, {"", "", "", false}}}));
    // The set for guid 256 names no material and makes no entry.
    EXPECT_EQ(catalog.materialsByGuid, (std::map<uint32_t, std::string>{{255, "later"}}));
    // The lookup reads the name as hexadecimal while the property set wrote decimal: ff is 255.
    EXPECT_EQ(catalog.wallMaterial("ff"), "later");
}

TEST(BuildCatalog, WithoutItsFilesTheCatalogIsEmptyWithTheWaterDefaults) {
    test::TempDir dir;
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    // The folder does not exist, which is no error: missing files leave their part of the catalog
    // at its default. The path ends in a slash, for which parent_path() gives the folder itself
    // and not the one above it.
    const BuildCatalog catalog = readBuildCatalog(index, dir / "DVData/Res/");
    EXPECT_EQ(catalog, BuildCatalog{});
    EXPECT_EQ(catalog.waterParameters.alphaVsDepth.size(), 2u);
}

// One property set that cannot be read costs its own entry, reported once, not the lot.
TEST(BuildCatalog, ADamagedPropertySetIsSkippedAndReportedOnce) {
    // What has been reported is remembered for the whole process, so it is cleared first;
    // otherwise an earlier test could have used up the one message expected here.
    resetReportOnceForTesting();
    const ResourceKey damaged{kRoofPatternType, 0x7F000000, 1, 0};
    const ResourceKey good{kRoofPatternType, 0x7F000000, 2, 0};
    const std::vector<uint8_t> set = test::propertySetResource(kRoofPatternType, 2, {{"guid", "5"}, {"texturetop", "t"}}).bytes;
    const std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    // The compressed data unpacks to 300 bytes, but the package's directory claims 999 for that
    // key. The good set has the same type and comes after the damaged one, so reading must go on
    // past the failure.
    files->put("mem/catalog.package",
               test::buildRawPackage({{damaged, qfsCompress(std::vector<uint8_t>(300, 'x'))},
                                      {good, set},
                                      {{0xE86B1EEF, 0xE86B1EEF, 0x286B1F03, 0}, test::dirBytes({{damaged, 999}})}}));
    const ResourceIndex index(std::vector<fs::path>{"mem/catalog.package"}, nullptr, files);
    test::TempDir dir;
    testing::internal::CaptureStderr();
    const BuildCatalog catalog = readBuildCatalog(index, dir.path());
    // The second reading meets the same damage and must stay silent.
    readBuildCatalog(index, dir.path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(catalog.roofPatterns.size(), 1u);
    EXPECT_EQ(catalog.roofPatterns.at(5).top, "t");
    EXPECT_NE(err.find("build catalog"), std::string::npos) << err;
    // The first and the last place of the text are the same, so it occurs once.
    EXPECT_EQ(err.find("build catalog"), err.rfind("build catalog")) << "once: " << err;
}

TEST(BuildCatalog, APatternScriptThatCannotBeOpenedEndsTheReading) {
    test::TempDir dir;
    // The path exists but cannot be read as a file. That is kept apart from a missing script,
    // which is allowed.
    fs::create_directories(dir / "Catalog/Scripts/floorPatterns.txt");  // a folder in its place
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    EXPECT_THROW(readBuildCatalog(index, dir.path()), std::runtime_error);
}

TEST(BuildCatalog, APatternLineTheTokenizerRefusesNamesItsScriptAndLine) {
    // Opened in binary mode so that the bytes reach the tokenizer unchanged. The check for an
    // empty text below keeps a file that was not found from passing as a harmless script.
    std::ifstream kept(test::sourceFolder("tests/lot/house/damaged/wallPatterns-nested.txt"), std::ios::binary);
    const std::string nested((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(nested.empty());
    struct Case {
        const char* file;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"floorPatterns.txt", "floorPattern a\n  material m\nfloorPattern \"open\n", "line 3: config: unterminated string"},
        // The demo's script with 10000 '(' in its third line.
        {"wallPatterns.txt", nested, "line 3: config: unterminated '('"},
    };
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    for (const Case& c : cases) {
        // Each case gets a new folder holding just one script, so the error can only come from
        // that one.
        test::TempDir dir;
        const fs::path script = dir.write(fs::path("Catalog/Scripts") / c.file, c.text);
        // The whole message is compared: the path of the script, the line where the quote or
        // bracket was opened, and the tokenizer's own text.
        EXPECT_EQ(test::errorText<std::runtime_error>([&] { readBuildCatalog(index, dir.path()); }),
                  script.string() + ": " + c.error)
            << c.file;
    }
}

}  // namespace
}  // namespace qvt
