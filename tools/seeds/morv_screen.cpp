// fuzz_morv_screen: the fixtures' MORV UI package, and its main script alone.
#include "tests/support/morv_fixtures.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(morv_screen) {
    using namespace qvt;
    seeds::Seeds seeds;
    const std::vector<test::PackageResource> ui = test::morvUiResources();
    seeds.push_back(test::buildPackage(ui));
    seeds.push_back(test::buildPackage({ui.front()}));
    return seeds;
}
