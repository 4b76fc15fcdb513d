// LotColliders: the house of a lot as the effects' particles meet it: the level under a
// point, a level's floor at a place (levels above the ground have holes where their tile's
// quarter has no floor), and the first wall a short move runs into (fences let particles
// through). The lot outlives it.
#pragma once

#include "lot/effects/collider_world.h"

namespace qvt {

struct Lot;

class LotColliders : public fx::ColliderWorld {
public:
    explicit LotColliders(const Lot* lot) : lot_(lot) {}

    int levelAt(const fx::Float3& point) const override;
    bool floorHeightAt(int level, float x, float y, float& height) const override;
    bool hitWall(const fx::Float3& from, const fx::Float3& to, float radius, fx::Float3& point,
                 fx::Float3& normal) const override;

private:
    const Lot* lot_;
};

}  // namespace qvt
