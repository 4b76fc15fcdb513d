// Effects resource seeds: the demo's, and one with every block kind and version branch in
// both layouts of the effect blocks.
#include "lot/effects/effect_library.h"
#include "tests/support/effect_builders.h"
#include "tools/demo/demo.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(effects) {
    const qvt::fx::EffectLibrary every = qvt::test::everyBlockKind();
    return {
        qvt::fx::writeEffects(qvt::demo::demoEffects(), qvt::demo::kEffectVersion),
        qvt::fx::writeEffects(every, 3),
        qvt::fx::writeEffects(every, 2),
        qvt::fx::writeEffects({}, 3),
    };
}
