// Hit list seeds: empty, a few entries, and a count past the end.
#include "tests/support/audio_fixtures.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(hit_list) {
    using qvt::test::hitListBytes;
    return {hitListBytes({}), hitListBytes({{1, 2}, {0xFF000001, 0x12345678}}, 3), hitListBytes({{5, 6}}, 0, 4)};
}
