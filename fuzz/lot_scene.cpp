// Reads arbitrary bytes as a lot package and builds its scene: the first bytes choose the
// view (each wall mode, levels, roofs, an eye for the cutaway with focus points, rooms or an
// anchor, the layout and the cache), over the resources and catalog of the house scene;
// then its fence models. The readers' own errors end an input; anything else escaping,
// a mesh index out of range, a channel of the wrong length or a mask index past the masks
// is a finding.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lot/house/build_catalog.h"
#include "fuzz/lot_bytes.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "platform/file_access.h"
#include "render/lightmap/light_map_layout.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"

namespace {

constexpr size_t kViewBytes = 6;
// Larger lots are read but not built: the build is linear in the tiles, the fuzzer's time
// is better spent elsewhere.
constexpr uint64_t kMostQuarters = 64 * 64 * 4 * 4;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

struct Fixture {
    qvt::test::MemoryIndex index{qvt::test::houseScene(true).gameResources};
    qvt::BuildCatalog catalog;
    Fixture() {
        const qvt::test::CatalogFiles files = qvt::test::houseScene(true).catalog;
        qvt::readPatternScript(files.floorPatterns, "floorPattern", catalog.floorPatterns);
        qvt::readPatternScript(files.wallPatterns, "wallPattern", catalog.wallPatterns);
        catalog.fenceArches = qvt::readFenceArches(files.fenceArches);
        catalog.defaultFence = qvt::readDefaultFence(files.fences);
        catalog.waterParameters = qvt::readWaterRenderParameters(files.terrainIni);
        catalog.roofPatterns[qvt::test::kHouseRoofPattern] = {"roof_demo_top", "", "roof_demo_edge", "roof_demo_trim",
                                                              "roof_demo_under"};
        catalog.fences[qvt::test::kHouseFence] = {"rail", "diag", "post", true};
    }
};

int32_t levelOf(const qvt::Lot& lot, uint8_t byte) {
    if (byte < 16) return INT_MAX;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{lot.firstLevel} + byte % 5 - 1, INT32_MIN, INT32_MAX));
}

qvt::LotViewOptions viewOf(const qvt::Lot& lot, const uint8_t* v) {
    qvt::LotViewOptions options;
    options.wallMode = v[0] % 3;
    options.hasEyePosition = v[0] & 4;
    options.cutAroundPoints = v[0] & 8;
    options.showRoofs = !(v[0] & 128);
    options.level = levelOf(lot, v[1]);
    options.upperLevel = levelOf(lot, v[2]);
    const float x = static_cast<float>(v[3] % 32) - 8, y = static_cast<float>(v[3] / 32) * 3 - 4;
    options.eyePosition = {x, y, static_cast<float>(v[4] % 16)};
    options.viewDirection = {static_cast<float>(v[4] >> 6) - 1.5f, 1};
    if (v[0] & 16) options.cutawayAnchor = qvt::simd_float3{y, x, 0};
    options.focusPoints = {{static_cast<float>(v[5] % 8), static_cast<float>(v[5] / 8 % 8), 0}};
    options.focusRooms = {static_cast<uint16_t>(v[5] >> 6)};
    return options;
}

void checkModel(const qvt::ObjectModel& model) {
    for (const qvt::MeshPart& part : model.parts) {
        const qvt::MeshData& m = part.mesh;
        expect(!part.materialName.empty());
        expect(m.indices.size() % 3 == 0);
        for (const uint32_t index : m.indices) expect(index < m.positions.size());
        expect(m.normals.size() == m.positions.size() && m.uvs.size() == m.positions.size());
        expect(m.uvs2.empty() || m.uvs2.size() == m.positions.size());
        expect(m.ints.empty() || m.ints.size() == m.positions.size());
        expect(part.maskIndex < static_cast<int>(model.masks.size()));
    }
    for (const qvt::MaskImage& mask : model.masks)
        expect(mask.texels.size() == static_cast<size_t>(mask.width) * mask.height);
}

const Fixture& sharedFixture() {
    static const Fixture fixture;
    return fixture;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)sharedFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kViewBytes) return 0;
    const Fixture& fixture = sharedFixture();
    std::optional<qvt::Lot> lot = qvt::fuzz::readLotBytes(data + kViewBytes, size - kViewBytes);
    if (!lot) return 0;
    if (uint64_t{lot->width} * lot->height * static_cast<uint64_t>(std::max(lot->levelCount, 0)) * 4 > kMostQuarters)
        return 0;

    const qvt::LotViewOptions options = viewOf(*lot, data);
    qvt::ObjectModel model;
    qvt::LotLightMapLayout layout;
    qvt::LotSceneCache cache;
    const bool withLayout = data[0] & 32, withCache = data[0] & 64;
    qvt::buildLotScene(model, *lot, *fixture.index.index, fixture.catalog, options, withLayout ? &layout : nullptr,
                       withCache ? &cache : nullptr);
    checkModel(model);
    if (withCache) {
        qvt::buildLotScene(model, *lot, *fixture.index.index, fixture.catalog, options, nullptr, &cache);
        checkModel(model);
    }
    if (withLayout) {
        expect(layout.occluderHeights.size() == uint64_t{lot->width} * lot->height * 64);
        for (const qvt::LightMapChart& chart : layout.charts)
            expect(chart.texelWidth <= layout.atlasWidth && chart.atlasY + chart.texelHeight <= layout.atlasHeight);
    }
    expect(qvt::selectCutawayWalls(*lot, options).size() == lot->walls.size());
    std::vector<std::string> warnings;
    (void)qvt::placeFenceModels(*lot, fixture.catalog, &warnings);
    return 0;
}
