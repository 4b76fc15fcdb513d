/*
 * Maps a life-stage value to an age group by way of an age code, and a group to its flag bit.
 */
#include "vm/autonomy.h"

namespace qvt::vm {
namespace {

// The age code (0 elder .. 5 baby) of a life-stage value.
int ageCode(int16_t lifeStage) {
    // The tests run from high to low, so each needs only a lower bound. Negative values share code
    // 1 with 19 to 50; 0 and 1 reach code 5.
    if (lifeStage > 50) return 0;
    if (lifeStage > 18) return 1;
    if (lifeStage > 15) return 2;
    if (lifeStage > 2) return 3;
    if (lifeStage == 2) return 4;
    if (lifeStage < 0) return 1;
    return 5;
}

}  // namespace

int ageGroupOf(int16_t lifeStage) {
    switch (ageCode(lifeStage)) {
        case 0: return 4;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 5: return 5;
        default: return 0;
    }
}

uint32_t ageGroupBit(int group) {
    static constexpr uint32_t kBits[6] = {0x40, 0x10, 0x200, 0x800, 0x400, 0x1000};
    // Life stage 17 has code 2, hence group 3 and bit 0x800. A group outside 0-5 gives no bit.
    return group >= 0 && group < 6 ? kBits[group] : 0;
}

}  // namespace qvt::vm
