/*
 * Answers the particles' questions about a lot by reading its heights, floor tiles and walls anew
 * on each call; no result is kept. hitWall first asks levelAt which level the move starts on, then
 * tests that level's walls alone. levelAt and hitWall pull a starting place outside the lot back
 * to its edge, while floorHeightAt refuses it.
 */
#include "lot/view/lot_colliders.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "lot/house/lot.h"

namespace qvt {
namespace {

// A fence's type is its GUID; every wall type lies below this.
constexpr uint32_t kFirstFenceType = 256;

// std::clamp hands a NaN back unchanged, so it is turned into 0 first.
float clampTo(float v, uint32_t size) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(size)); }

bool isLevel(const Lot& lot, int64_t level) {
    return level >= lot.firstLevel && level < int64_t{lot.firstLevel} + lot.levelCount;
}

}  // namespace

int LotColliders::levelAt(const fx::Float3& point) const {
    const Lot& lot = *lot_;
    if (lot.levelCount <= 0) return 0;
    const float x = clampTo(point[0], lot.width), y = clampTo(point[1], lot.height);
    for (int64_t level = int64_t{lot.firstLevel} + lot.levelCount - 1; level > lot.firstLevel; --level) {
        const auto l = static_cast<int32_t>(level);
        // A point less than 0.01 under a floor still counts as on that level: with a floor at 3.0,
        // z 2.995 gives the upper level.
        if (point[2] + 0.01f > lot.heightAt(l, x, y)) return l;
    }
    return lot.firstLevel;
}

bool LotColliders::floorHeightAt(int level, float x, float y, float& height) const {
    const Lot& lot = *lot_;
    if (!isLevel(lot, level) || !(x >= 0) || !(y >= 0) || x > static_cast<float>(lot.width) ||
        y > static_cast<float>(lot.height))
        return false;
    height = lot.heightAt(level, x, y);
    if (level == 0) return true;
    if (lot.width == 0 || lot.height == 0) return false;
    const uint32_t tx = std::min(lot.width - 1, static_cast<uint32_t>(x));
    const uint32_t ty = std::min(lot.height - 1, static_cast<uint32_t>(y));
    // Offsets from the tile's centre pick the quarter: x 4.9, y 2.5 is tile (4, 2) with fx 0.4 and
    // fy 0, so quarter 2.
    const float fx = x - static_cast<float>(tx) - 0.5f, fy = y - static_cast<float>(ty) - 0.5f;
    const int quarter = std::fabs(fx) > std::fabs(fy) ? (fx < 0 ? 0 : 2) : (fy > 0 ? 1 : 3);
    return lot.tileQuarters(level, tx, ty)[quarter] != 0;
}

bool LotColliders::hitWall(const fx::Float3& from, const fx::Float3& to, float radius, fx::Float3& point,
                           fx::Float3& normal) const {
    const Lot& lot = *lot_;
    const int level = levelAt(from);
    const float fx = clampTo(from[0], lot.width), fy = clampTo(from[1], lot.height);
    const float floor = lot.heightAt(level, fx, fy);
    const float ceiling =
        level < INT32_MAX && isLevel(lot, int64_t{level} + 1) ? lot.heightAt(level + 1, fx, fy) : floor + 3.0f;
    if (from[2] < floor || from[2] > ceiling) return false;
    const float dx = to[0] - fx, dy = to[1] - fy;
    float best = 2.0f;
    for (const LotWall& wall : lot.walls) {
        if (wall.level1 != level || wall.type >= kFirstFenceType) continue;
        const float ex = wall.x2 - wall.x1, ey = wall.y2 - wall.y1;
        const float length = std::hypot(ex, ey);
        if (length < 0.000001f) continue;
        float nx = -ey / length, ny = ex / length;
        float s = (fx - wall.x1) * nx + (fy - wall.y1) * ny;
        if (s < 0) {
            nx = -nx;
            ny = -ny;
            s = -s;
        }
        const float approach = nx * dx + ny * dy;
        if (!(approach < -0.000001f)) continue;
        // The share of the move after which the radius touches the wall's line: s 1, radius 0.25
        // and approach -1.5 give 0.5. A start already within the radius gives a negative t; the
        // contact is then put at the start, but the raw t is what competes for best.
        const float t = (radius - s) / approach;
        if (t > 1 || !(t < best)) continue;
        const float tc = std::max(t, 0.0f);
        const float hx = fx + tc * dx, hy = fy + tc * dy;
        const float u = ((hx - wall.x1) * ex + (hy - wall.y1) * ey) / (length * length);
        if (!(u >= 0 && u <= 1)) continue;
        best = t;
        point = {hx, hy, from[2] + (to[2] - from[2]) * tc};
        normal = {nx, ny, 0};
    }
    return best <= 1.0f;
}

}  // namespace qvt
