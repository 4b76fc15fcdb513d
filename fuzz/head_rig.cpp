// Reads arbitrary bytes as the pie-menu scene "UIPieMenu_cres", beside the two light
// resources its seeds link to: the rig's lights, each with a direction of unit length or
// none, come back, and parent links that loop end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "res/resource_key.h"
#include "res/warn_once.h"
#include "tests/support/front_end_package.h"
#include "tests/support/scene_fixtures.h"
#include "ui/front/head_shot.h"

namespace {

const std::vector<qvt::test::PackageResource>& lightResources() {
    static const std::vector<qvt::test::PackageResource> lights = [] {
        std::vector<qvt::test::PackageResource> all = qvt::test::headSceneResources(qvt::test::demoHeadLights());
        all.erase(all.begin());  // the scene itself comes from the input
        return all;
    }();
    return lights;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)lightResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    const std::vector<qvt::test::PackageResource>& lights = lightResources();
    std::vector<qvt::test::PackageResource> resources = lights;
    resources.push_back({qvt::test::namedKey(qvt::type::CRES, "UIPieMenu_cres"), std::vector<uint8_t>(data, data + size)});
    const qvt::test::MemoryIndex index(resources);
    try {
        for (const qvt::HeadRigLight& light : qvt::readHeadSceneLights(*index.index, {})) {
            const float length = std::sqrt(light.direction.x * light.direction.x + light.direction.y * light.direction.y +
                                           light.direction.z * light.direction.z);
            if (std::isfinite(length) && length > 2) __builtin_trap();
        }
    } catch (const std::exception&) {
        // a scene that does not parse as a container is refused whole
    }
    return 0;
}
