// morv_studio seeds: the fixtures' studio, its lot and models in one package, after the
// demo's lighting with the "MORV" state and the studio's light definitions; the same
// without the state, and without the light definitions.
#include <string>

#include "tests/support/lighting_scripts.h"
#include "tests/support/morv_studio_fixtures.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

namespace {

std::vector<uint8_t> seed(const std::string& lighting, const std::string& lights, const std::vector<uint8_t>& package) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(lighting.size()), static_cast<uint8_t>(lighting.size() >> 8),
                                static_cast<uint8_t>(lights.size()), static_cast<uint8_t>(lights.size() >> 8)};
    out.insert(out.end(), lighting.begin(), lighting.end());
    out.insert(out.end(), lights.begin(), lights.end());
    out.insert(out.end(), package.begin(), package.end());
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(morv_studio) {
    using namespace qvt;
    std::vector<test::PackageResource> resources = test::morvStudioLotResources();
    for (test::PackageResource& r : test::morvStudioModelResources()) resources.push_back(std::move(r));
    const std::vector<uint8_t> package = test::buildPackage(resources);
    const std::string lighting = std::string(test::kDemoLighting) + std::string(test::kMorvLightingState);
    const std::string lights(test::kMorvStudioLights);
    return {seed(lighting, lights, package), seed(std::string(test::kDemoLighting), lights, package),
            seed(lighting, "", package)};
}
