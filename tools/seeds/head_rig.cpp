// Pie-menu scene seeds from the scene writers: the demo's two lights under a root, lights
// whose parent links loop, and a scene without lights; and the demo's light rig text.
#include "tests/support/front_end_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(head_rig) {
    using qvt::test::headSceneResources;
    const auto scene = [](const std::vector<qvt::test::PackageResource>& resources) { return resources.front().bytes; };
    return {
        scene(headSceneResources(qvt::test::demoHeadLights())),
        scene(headSceneResources(qvt::test::demoHeadLights(), {}, {2, 0, 1})),
        scene(headSceneResources({})),
        [] {
            const std::string text = qvt::test::pieMenuRigText();
            return std::vector<uint8_t>(text.begin(), text.end());
        }(),
    };
}
