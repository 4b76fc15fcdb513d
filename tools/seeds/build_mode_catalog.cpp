// Build mode catalog seeds: a property set of each kind from the XML writer, the build
// text's STR#, a brush mask image and each catalog script of the demo's shape.
#include <string>

#include "res/property_set.h"
#include "res/resource_writers.h"
#include "tools/seeds/build_mode_catalog_selector.h"
#include "tools/seeds/seeds.h"

// Makes one seed for each of the twelve selectors, in enum order. Property sets, the string table
// and the mask are well formed; several scripts mix good entries with missing, misspelt or
// oversized values to reach the readers' less usual paths.
QVT_FUZZ_SEEDS(build_mode_catalog) {
    using namespace qvt;
    using S = seeds::BuildModeCatalogSelector;
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    seeds::Seeds out;
    const auto add = [&](S selector, const std::vector<uint8_t>& body) { out.push_back(seeds::selectedSeed(selector, body)); };
    // The stringsetid of 139 is the number of the string table that the BuildText seed stands for.
    add(S::Covering, writePropertySetXml(PropertySet{{"type", "wall"}, {"guid", "233704464"}, {"material", "demo_wall"},
                                                     {"subsort", "Wallpaper"}, {"cost", "6"}, {"stringsetid", "139"},
                                                     {"stringsetgroupid", "1"}}));
    add(S::Fence, writePropertySetXml(PropertySet{{"guid", "7"}, {"rail", "r"}, {"diagrail", "d"}, {"post", "p"},
                                                  {"maywalkover", "1"}, {"cost", "45"}, {"name", "Cerca"}}));
    // This guid is written in hex, while the other property sets here use decimal.
    add(S::TerrainPaint, writePropertySetXml(PropertySet{{"guid", "0x5"}, {"texturetname", "sand"}, {"name", "Areia"}}));
    add(S::RoofPattern, writePropertySetXml(PropertySet{{"guid", "41"}, {"texturetop", "top"}, {"name", "Telha"},
                                                        {"showincatalog", "0"}}));
    // Entries run in threes: a number, then two texts.
    add(S::BuildText, writeStringTable({"10", "Piso", "Um piso.", "70", "Parede", "Uma parede.", "0", "", ""}));
    std::vector<uint8_t> mask = {4, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 0, 8, 0, 'q', 'v', 't', '!'};
    // The cast wraps at 256, so the 1024 bytes added after the 22 listed ones run from 0 to 255
    // four times.
    for (int i = 0; i < 1024; ++i) mask.push_back(static_cast<uint8_t>(i));
    add(S::BrushMask, mask);
    // Covers an id without 0x, an objectId with no id, and keywords in capitals.
    add(S::ModularStairs, text("# stairs\nmodularStairs 1\n  catalogTextIndex 2\n  objectId landing 0x0DE00013\n"
                               "  objectId STEP 0DE00011\n  objectId step\nMODULARSTAIRS 2\n"));
    // The index has no value, and the second arch's id isn't a number.
    add(S::FenceArches, text("fenceArch 77\n  archCenterModel \"arch demo\"\n  catalogTextIndex\nfenceArch x\n"));
    add(S::Fireplaces, text("fireplace 1\n  catalogTextIndex 0\n  mantle \"Fireplace - Demo Mantle\"\n"
                            "  chimneyTop \"Chimney - Demo Top\"  # the top\n"));
    // 99999999999 doesn't fit in 32 bits, whose limit is 4294967295.
    add(S::Roofs, text("roof 1\n  catalogTextIndex 0\n  defaultRoofPattern \"roof_demo_top\"\nroof 7\n"
                       "  catalogTextIndex 99999999999\n  thumbnailResource 0 0x0DE00701\n"));
    // The second proxy has a bare hex id, a negative index, then the same key again in lower case.
    add(S::UserToolProxies, text("userToolProxy 0x2C7BF691\n  catalogTextIndex 0\nuserToolProxy 2c7bf690\n"
                                 "  catalogTextIndex -3\n  catalogtextindex 1\n"));
    // The routing cost appears as a fraction, with no value, and as a letter; the last pattern has
    // no name.
    add(S::FloorPatterns, text("floorPattern \"Madeira\"\n  routingCost 1.5\nFLOORPATTERN tile\n  routingcost\n"
                               "floorPattern\n  routingCost x\n"));
    return out;
}
