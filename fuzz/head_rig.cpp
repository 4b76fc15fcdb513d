// Reads arbitrary bytes as the pie-menu scene "UIPieMenu_cres", beside the two light
// resources its seeds link to: the rig's lights, each with a direction of unit length or
// none, come back, and parent links that loop end. Then the same bytes as the data folder's
// "Lights/LightRigs/PieMenu.txt" over the demo's scene: the head shot's rig is made from
// both as the game makes it, each light named in lower case, and its light set and pose
// names follow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "fuzz/memory_temp.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "tests/support/front_end_package.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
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

// The demo's scene, and a data folder for the rig's text.
struct Rig {
    qvt::test::MemoryIndex scene{qvt::test::headSceneResources(qvt::test::demoHeadLights())};
    qvt::test::TempDir data{"qvt-fuzz-head-rig"};
    std::filesystem::path script = data / "Lights" / "LightRigs" / "PieMenu.txt";
    Rig() { std::filesystem::create_directories(script.parent_path()); }
};

Rig& rig() {
    static Rig r;
    return r;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)lightResources();
    (void)rig();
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

    Rig& r = rig();
    std::ofstream(r.script, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::vector<qvt::HeadRigLight> made = qvt::makeHeadRigLights(r.data.path(), *r.scene.index);
    for (const qvt::HeadRigLight& light : made)
        if (light.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) __builtin_trap();
    if (qvt::headLightSet(made).directionalLights.size() != made.size()) __builtin_trap();
    const uint32_t hash = qvt::fnv1a32(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char age : {'a', 'c', 'p', 'b', 'e'})
        if (qvt::headShotPoseCandidates(age, hash & 1, hash).size() != 10) __builtin_trap();
    return 0;
}
