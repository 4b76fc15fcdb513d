// Effects resource seeds: the demo's, and one with every block kind and version branch in
// both layouts of the effect blocks, and the long form of the water block.
#include "lot/effects/effect_library.h"
#include "tests/support/effect_builders.h"
#include "tools/demo/demo.h"
#include "tools/seeds/seeds.h"

namespace {

// The library written with one water block of the longer form (a non-zero flag, then 20
// bytes), which the writer, keeping no water, never writes: found where the bytes of one
// water block differ from those of none.
std::vector<uint8_t> withLongWaterBlock(qvt::fx::EffectLibrary library) {
    library.waterCount = 0;
    const std::vector<uint8_t> none = qvt::fx::writeEffects(library, 3);
    library.waterCount = 1;
    std::vector<uint8_t> one = qvt::fx::writeEffects(library, 3);
    size_t count = 0;
    while (count < none.size() && none[count] == one[count]) ++count;
    const size_t flag = count + 4 + 2;  // past the count and the block's version
    one[flag] = 1;
    one.insert(one.begin() + static_cast<std::ptrdiff_t>(flag + 4), 12, 0);
    return one;
}

}  // namespace

QVT_FUZZ_SEEDS(effects) {
    const qvt::fx::EffectLibrary every = qvt::test::everyBlockKind();
    return {
        qvt::fx::writeEffects(qvt::demo::demoEffects(), qvt::demo::kEffectVersion),
        qvt::fx::writeEffects(every, 3),
        qvt::fx::writeEffects(every, 2),
        qvt::fx::writeEffects({}, 3),
        withLongWaterBlock(every),
    };
}
