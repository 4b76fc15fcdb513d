// Reads arbitrary bytes as the lighting script (then its tuning and a bake of a small
// fixed house in its first state), as a light-rig script, and as a lamp model's CRES whose
// links may name the one light resource beside it. The scripts' own errors (the reader's,
// the tokenizer's, "expected (x, y, z)" and the number conversions') and the CRES's
// FormatError are expected; anything else escaping, or a crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/file_access.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/light_overrides.h"
#include "render/lightmap/lighting_states.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "scene/model_lights.h"
#include "tests/support/generated_lot.h"
#include "tests/support/lighting_scripts.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// A 4 by 3 lot of two levels: room 1 walled off on the ground's tiles x < 2, its wall's
// two faces as charts, the ground's occluders and the wall's sun shadow.
const qvt::LotLightMapLayout& fixedLayout() {
    static const qvt::LotLightMapLayout layout = [] {
        qvt::LotLightMapLayout l;
        l.reset(qvt::test::plainLot(4, 3, 2));
        l.roomQuarters.assign(l.floorQuarters.size(), 0);
        for (uint32_t x = 0; x < 2; ++x)
            for (uint32_t y = 0; y < 3; ++y)
                for (uint32_t q = 0; q < 4; ++q) l.roomQuarters[(x * 3 + y) * 4 + q] = 1;
        for (int32_t y = 0; y < 3; ++y) {
            l.wallLines.push_back({0, 2, y, 2, y + 1});
            for (const float n : {-1.0f, 1.0f}) {
                qvt::LightMapChart c;
                c.originX = c.x0 = c.x1 = 2;
                c.originY = c.y0 = static_cast<float>(y);
                c.y1 = static_cast<float>(y + 1);
                c.directionY = 1;
                c.normalX = n;
                c.width = 1;
                c.top = 3;
                c.room = n < 0 ? 1 : 0;
                l.addChart(c);
            }
        }
        l.occluderHeights.assign(32 * 24, -1e9f);
        l.shadowWalls.push_back({2, 0, 2, 3, 3, 3});
        return l;
    }();
    return layout;
}

std::vector<qvt::LotLightSource> fixedSources() {
    qvt::LotLightSource lamp;
    lamp.x = 1, lamp.y = 1.5f, lamp.z = 1.5f;
    lamp.r = lamp.g = lamp.b = 1;
    lamp.falloff = 0.6f;
    qvt::LotLightSource window = lamp;
    window.x = 2;
    window.z = 1;
    window.facingX = 1;
    window.isPortal = 1;
    window.objectId = 3;
    return {lamp, window};
}

void bakeScript(const std::string& text) {
    qvt::LightingStates states;
    try {
        states = qvt::parseLightingStates(text);
    } catch (const std::runtime_error&) {
        return;
    } catch (const std::invalid_argument&) {
        return;
    } catch (const std::out_of_range&) {
        return;
    }
    const qvt::LightMapConfig config = qvt::readLightingConfig(states.values);
    expect(config.wallPropagationSteps >= 0);
    if (states.states.empty()) return;
    const qvt::LotLightMap map = qvt::computeLotLightMap(fixedLayout(), states.states[0], fixedSources(), config);
    expect(map.pixels.size() == static_cast<size_t>(map.width) * map.height * 4);
    for (size_t i = 3; i < map.pixels.size(); i += 4) expect(map.pixels[i] == 255);
}

void readOverrides(const std::string& text) {
    try {
        (void)qvt::parseLightAttributeOverrides(text, "");
    } catch (const std::runtime_error&) {
    }
}

void readLights(const uint8_t* data, size_t size) {
    std::vector<qvt::test::PackageResource> resources =
        qvt::test::lampModelResources("fuzz_lamp", {}, {qvt::test::demoLampBulb()});
    resources[0].bytes.assign(data, data + size);
    const auto files = std::make_shared<qvt::MemoryFiles>();
    qvt::test::putPackage(*files, "lamp.package", resources);
    const qvt::ResourceIndex index(std::vector<std::filesystem::path>{"lamp.package"}, nullptr, files);
    try {
        for (const qvt::ModelLight& light : qvt::readModelLights(index, "fuzz_lamp", {}))
            expect(light.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
    } catch (const qvt::FormatError&) {
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fixedLayout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bakeScript(text);
    readOverrides(text);
    readLights(data, size);
    return 0;
}
