// ANIM seeds from the writer: an empty animation, and one with header values, a root
// channel, a bone channel with all seven curves and events of each type.
#include "scene/animation.h"
#include "tools/seeds/seeds.h"

using namespace qvt;

QVT_FUZZ_SEEDS(animation) {
    Animation full;
    full.name = "a-walk_anim";
    full.length = 1200;
    full.flag = 1;
    full.moveSpeed = 0.0015f;
    full.track = 3;
    full.offset = 0.5f;
    full.eventOnly = true;
    full.values = {1, 2, 3};
    full.channels = {
        {"root_trans", {{{{0, 0}, {600, 1}, {1200, 2}}}, {{{0, 0}, {1200, 0.5f}}}, {{{0, 0}}}}},
        {"root_rot", {{}, {}, {}, {{{0, 0}}}, {{{0, 0}}}, {{{0, 0}, {1200, 0.7071f}}}, {{{0, 1}, {1200, 0.7071f}}}}},
    };
    full.events = {{0, 1005, "sound"}, {300, 1014, "footstep"}, {900, 8, "effect\nparam"}};
    return {writeAnimation(Animation{}), writeAnimation(full)};
}
