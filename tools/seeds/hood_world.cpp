// Neighborhood world seeds from the demo's N001 and the support's builders: its terrain,
// occupants and camera, a version-3 terrain without paint, occupants with every kind and
// an old bridge, the demo's Sys texts, and the rules over the demo's world with lots.
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "res/byte_writer.h"
#include "tests/support/hood_world_builder.h"
#include "tools/demo/hood_world.h"
#include "tools/seeds/hood_world_selector.h"
#include "tools/seeds/seeds.h"

namespace {

using qvt::seeds::HoodWorldSelector;
using qvt::seeds::selectedSeed;

std::vector<uint8_t> lengthPrefixed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                    std::vector<uint8_t> rest) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>* part : {&a, &b}) {
        qvt::appendU32(out, static_cast<uint32_t>(part->size()));
        out.insert(out.end(), part->begin(), part->end());
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(hood_world) {
    using namespace qvt;
    seeds::Seeds out;
    std::vector<uint8_t> terrain, occupants;
    for (const test::PackageResource& r : demo::neighborhoodWorldResources()) {
        if (r.key.type == hood::kTerrainType) terrain = r.bytes;
        if (r.key.type == hood::kOccupantsType) occupants = r.bytes;
        if (r.key.type == hood::kSavedCameraType) out.push_back(selectedSeed(HoodWorldSelector::SavedCamera, r.bytes));
    }
    out.push_back(selectedSeed(HoodWorldSelector::Terrain, terrain));
    out.push_back(selectedSeed(HoodWorldSelector::Occupants, occupants));

    hood::Terrain old = test::flatTerrain(3, 2, 1.5f, 0.5f, "Desert");
    old.version = 3;
    old.paint.clear();
    out.push_back(selectedSeed(HoodWorldSelector::Terrain, old.serialize()));

    test::OccupantsBuilder every;
    hood::Road road = test::roadPiece(1, 1, 0x5, 2);
    road.addons = {{1, 2, 3, 4, 5, 6}};
    hood::Bridge bridge;
    static_cast<hood::Road&>(bridge) = test::roadPiece(2, 1, 0x5, 3);
    bridge.offset = {8, 4, 2};
    every.flora(test::placementAt(5, 5, 1, 2), 3).road(road).bridge(bridge, 1).prop(test::placementAt(15, 5, 1, 1), 4);
    out.push_back(selectedSeed(HoodWorldSelector::Occupants, every.bytes()));
    out.push_back(selectedSeed(HoodWorldSelector::SavedCamera, test::savedCameraBytes(0, 0, 0, {1, 2, 3})));

    std::vector<uint8_t> texts;
    for (const std::string_view text : {demo::neighborhoodTerrainText(), demo::neighborhoodText(),
                                        std::string_view("[WaterRenderParameters]\nAlphaVsDepthCurve = 0, 1, 5, 0.2\n")}) {
        texts.insert(texts.end(), text.begin(), text.end());
        texts.push_back(0);
    }
    out.push_back(selectedSeed(HoodWorldSelector::TerrainConfig, texts));

    // The demo's lots: a new one east of lot 2 (over the tree), lots 1 and 2 where they stand
    // (x and y two above the corner).
    out.push_back(selectedSeed(HoodWorldSelector::SiteRules,
                               lengthPrefixed(terrain, occupants, {15, 10, 3, 3, 3, 4, 10, 3, 2, 3, 11, 10, 3, 3, 3})));
    out.push_back(selectedSeed(HoodWorldSelector::SiteRules,
                               lengthPrefixed(terrain, occupants, {4, 6, 3, 3, 1, 4, 10, 3, 3, 3, 7, 8, 2, 2, 0})));
    out.push_back(selectedSeed(HoodWorldSelector::SiteRules, lengthPrefixed(old.serialize(), every.bytes(), {2, 2, 1, 1, 3})));
    return out;
}
