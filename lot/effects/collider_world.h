// ColliderWorld: the floors and walls that effect particles meet, as the lot answers for
// its house. The effects runtime never makes one; it is handed one that it does not own.
#pragma once

#include "lot/effects/effect_transform.h"

namespace qvt::fx {

class ColliderWorld {
public:
    virtual ~ColliderWorld() = default;
    // The level whose floor lies under the point.
    virtual int levelAt(const Float3& point) const = 0;
    // True with the floor's height when the level has a floor at (x, y).
    virtual bool floorHeightAt(int level, float x, float y, float& height) const = 0;
    // True when the move from `from` to `to` meets a wall within `radius`, with the contact
    // point and the wall's normal; the base meets none and writes nothing.
    virtual bool hitWall(const Float3& from, const Float3& to, float radius, Float3& point, Float3& normal) const {
        (void)from, (void)to, (void)radius, (void)point, (void)normal;
        return false;
    }
};

}  // namespace qvt::fx
