// Build-catalog seeds: each script of the house scene's catalog and of a few more shapes,
// Terrain.ini, and a property set of each kind from the XML writer.
#include <string>

#include "lot/house/build_catalog.h"
#include "res/resource_writers.h"
#include "tests/support/house_scene.h"
#include "tools/seeds/build_catalog_selector.h"
#include "tools/seeds/seeds.h"

// Makes one seed for each of the eight selectors. The five text inputs start from the house
// scene's own files and get an odd tail appended, so one seed holds both ordinary and unusual
// syntax.
QVT_FUZZ_SEEDS(build_catalog) {
    using namespace qvt;
    using seeds::CatalogSelector;
    const test::CatalogFiles files = test::houseScene(true).catalog;
    // Copies just the characters, with no terminator, so a script ends exactly at its last byte.
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    seeds::Seeds out;
    const auto add = [&](CatalogSelector selector, const std::vector<uint8_t>& body) {
        out.push_back(seeds::selectedSeed(selector, body));
    };
    // The tail has a quoted name, a parenthesised pair and a quoted material.
    add(CatalogSelector::FloorPatterns, text(files.floorPatterns + "floorPattern \"Quoted\" (1, 2)\n  material \"m\"\n"));
    // Here a material line comes before its pattern, and line ends are CR LF.
    add(CatalogSelector::WallPatterns, text(files.wallPatterns + "material before\r\nwallPattern W\r\n material x\r\n"));
    // 4294967295 is the largest value 32 bits can hold.
    add(CatalogSelector::FenceArches, text(files.fenceArches + "fenceArch 4294967295\n archEastModel \"e\"\n"));
    // This fence has no name, and a # remark follows a value.
    add(CatalogSelector::Fences, text(files.fences + "fence\n railModel r # more\n default\n"));
    add(CatalogSelector::TerrainIni, text(files.terrainIni + "BeachPaintStartDepth = -0.3\n"));
    // From here on each body is a single property set, not a script.
    add(CatalogSelector::RoofPattern, writePropertySetXml(PropertySet{{"guid", "233702913"}, {"texturetop", "top"},
                                                                      {"textureedges", "edge"}, {"texturetrim", "trim"},
                                                                      {"textureunder", "under"}, {"texturetopbump", "bump"}}));
    add(CatalogSelector::Fence, writePropertySetXml(PropertySet{{"guid", "7"}, {"rail", "r"}, {"diagrail", "d"},
                                                                {"post", "p"}, {"ishalfwall", "True"}}));
    add(CatalogSelector::PatternMaterial, writePropertySetXml(PropertySet{{"guid", "255"}, {"material", "m"}}));
    return out;
}
