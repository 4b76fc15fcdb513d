// fuzz_tavi_bin: the fixtures' Tavi bin package, and one of its entries alone.
#include "tests/support/morv_fixtures.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(tavi_bin) {
    using namespace qvt;
    seeds::Seeds seeds;
    const std::vector<test::PackageResource> bin = test::taviBinResources();
    seeds.push_back(test::buildPackage(bin));
    seeds.push_back(test::buildPackage({bin.begin(), bin.begin() + static_cast<long>(bin.size() / 2)}));
    return seeds;
}
