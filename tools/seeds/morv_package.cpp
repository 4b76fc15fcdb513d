// morv_package seeds: a character file of the test writer's, and the fixtures' Tavi bin.
#include "tests/support/body_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(morv_package) {
    using namespace qvt;
    return {test::buildPackage(test::taviCharacterResources()), test::buildPackage(test::taviBinResources())};
}
