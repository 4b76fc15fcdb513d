// Pie-menu scene seeds from the scene writers: the demo's two lights under a root, lights
// whose parent links loop, and a scene without lights.
#include "tests/support/front_end_package.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(head_rig) {
    using qvt::test::headSceneResources;
    const auto scene = [](const std::vector<qvt::test::PackageResource>& resources) { return resources.front().bytes; };
    return {
        scene(headSceneResources(qvt::test::demoHeadLights())),
        scene(headSceneResources(qvt::test::demoHeadLights(), {}, {2, 0, 1})),
        scene(headSceneResources({})),
    };
}
