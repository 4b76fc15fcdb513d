// Reia seeds: animations of the writer over whole and partial tiles.
#include "tests/support/movie_writer.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(reia) {
    using namespace qvt;
    std::vector<RgbaImage> small, odd;
    for (int i = 0; i < 4; ++i) small.push_back(test::reiaPicture(32, 32, i, 4));
    for (int i = 0; i < 3; ++i) odd.push_back(test::reiaPicture(40, 33, i, 3));
    return {test::reiaBytes(small), test::reiaBytes(odd, 15, 1), test::reiaBytes({}, 0, 0)};
}
