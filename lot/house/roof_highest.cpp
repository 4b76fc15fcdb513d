/*
 * Takes the greatest height among the sloped roofs over a point, so negative heights count, and
 * gives 0 where none covers it.
 */
#include <algorithm>

#include "lot/house/roof_model.h"

namespace qvt {

float RoofSet::highestAt(float x, float y) const {
    float highest = 0;
    bool any = false;
    for (const Roof& roof : roofs) {
        if (!roof.contains(x, y)) continue;
        const float h = roof.heightAt(x, y, 0.0f);
        highest = any ? std::max(highest, h) : h;
        any = true;
    }
    return highest;
}

}  // namespace qvt
