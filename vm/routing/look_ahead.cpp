/*
 * Answers two questions about a walker's way: which person it will touch first along its path, and
 * what blocks it at one given point. personAhead moves the walker and each nearby person along
 * their paths in small matching steps, and contactFraction finds the moment of touch inside a
 * step. blockerAt tests a single position, persons first through personNear and then objects
 * through footprintBlocker, and repeats the tests where the walker stands now. The id 0 means that
 * nothing was found.
 */
#include "vm/routing/look_ahead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/environment.h"
#include "vm/routing/loco_curve.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"
#include "vm/routing/walk_animations.h"

namespace qvt::vm::routing_internal {

namespace {

constexpr float kDefaultWalkPerTick = 0.084f;

LocoPoint operator-(LocoPoint a, LocoPoint b) { return {a.x - b.x, a.y - b.y}; }
LocoPoint operator+(LocoPoint a, LocoPoint b) { return {a.x + b.x, a.y + b.y}; }
float dot(LocoPoint a, LocoPoint b) { return a.x * b.x + a.y * b.y; }
float length(LocoPoint a) { return std::sqrt(dot(a, a)); }

bool validPosition(const Object& o) { return o.x >= 0 && o.y >= 0; }

// QVT_DEBUG_AHEAD names one walker by its id, read once.
std::optional<long long> debugAheadId() {
    static const std::optional<long long> id = env::number("QVT_DEBUG_AHEAD");
    return id;
}

// A walker holding at a point counts as standing still, even while its route is active.
bool holdsAtPoint(const Object& o) { return o.route && o.route->holding; }

}  // namespace

float contactFraction(LocoPoint p0, LocoPoint p1, LocoPoint q0, LocoPoint q1, float r) {
    const LocoPoint d = p0 - q0;
    if (dot(d, d) <= r * r) return 0;
    const LocoPoint m = (p1 - q1) - d;
    const float a = dot(m, m);
    // Without relative motion the gap stays as it is, already known to exceed r, and the division
    // below would fail.
    if (a < 1e-12f) return -1;
    const float b = 2 * dot(m, d), c = dot(d, d) - r * r;
    const float disc = b * b - 4 * a * c;
    if (disc < 0) return -1;
    // The smaller root is the moment of entry. Points that move apart have negative roots and so
    // give -1.
    const float t = (-b - std::sqrt(disc)) / (2 * a);
    return t >= 0 && t <= 1 ? t : -1;
}

float walkDistancePerTick(VM& vm, const Object& object) {
    if (object.isPerson()) {
        const float speed = walkAnimationsFor(vm, object, false).speed;
        if (speed > 0) return float(speed / vm.clock.tickRate);
    }
    // Also reached by a person whose walk set has no positive speed, so the result stays above
    // zero.
    return kDefaultWalkPerTick;
}

PersonAhead personAhead(VM& vm, const Object& walker, const Route& route) {
    PersonAhead best;
    bool found = false;
    if (route.steps.empty() || !isPlainWalkPoint(route.steps.front())) return best;
    // The floor guards the division that gives k.
    const float c = std::max(walkDistancePerTick(vm, walker), 0.0001f);
    const LocoPathView view = pathViewOf(vm, walker);
    const float b = view.remainingLength();
    const bool debug = debugAheadId() == walker.id;
    for (int16_t id : vm.persons()) {
        if (id == walker.id) continue;
        const Object* other = vm.objectById(id);
        if (!other || !validPosition(*other) || other->data[data::Container] != 0 || other->level != walker.level) {
            continue;
        }
        const bool moving = other->routeActive && other->route && !holdsAtPoint(*other);
        // How far the other person walks while the walker covers one unit. At half the walker's
        // pace k is 0.5, so at v = 0.2 the other is looked up 0.1 along its path.
        const float k = moving ? walkDistancePerTick(vm, *other) / c : 0.0f;
        const LocoPathView theirs = moving ? pathViewOf(vm, *other) : LocoPathView{};
        const float apart = std::hypot(other->x - walker.x, other->y - walker.y);
        if (debug) {
            std::fprintf(stderr, "t%llu ahead %d: %d at %.2f (walking %d, left %.2f, points %zu)\n",
                         static_cast<unsigned long long>(vm.clock.tickCount), walker.id, id, apart, moving ? 1 : 0, b,
                         route.steps.size());
        }
        // The scan covers at most 0.5 of the walker's path and k * 0.5 of the other's, so a wider
        // gap cannot close in time. The limit is 1.143 for someone standing and 1.643 at equal
        // pace.
        if (apart > (k + 1) * 0.5f + 0.633f + 0.01f) continue;
        const LocoPoint still{other->x, other->y};
        for (int i = 0;; ++i) {
            const float v = 0.05f * float(i);
            // Later samples cannot beat a nearer contact already found, nor lie beyond the path's
            // end. The first sample is tested even when no path is left.
            if ((found && best.distance <= v) || (i > 0 && b <= v)) break;
            const LocoPoint p0 = view.positionAhead(v), p1 = view.positionAhead(v + 0.05f);
            const LocoPoint q0 = moving ? theirs.positionAhead(v * k) : still;
            const LocoPoint q1 = moving ? theirs.positionAhead((v + 0.05f) * k) : still;
            const float f1 = contactFraction(p0, p1, q0, q1, kContactRadius);
            const LocoPoint step = p1 - p0;
            const float stepLength = length(step);
            // A second test point lies ahead of the walker in its direction of travel. Without
            // movement there is no direction, and it falls on the walker's own position.
            const LocoPoint front =
                stepLength > 0 ? LocoPoint{step.x / stepLength * kFrontOffset, step.y / stepLength * kFrontOffset} : LocoPoint{};
            const float f2 = contactFraction(p0 + front, p1 + front, q0, q1, kContactRadius);
            // A miss is -1, so a plain minimum would let it hide a hit by the other test.
            const float f = f1 >= 0 && f2 >= 0 ? std::min(f1, f2) : (f1 >= 0 ? f1 : f2);
            if (f >= 0) {
                // Someone already in contact at the start is passed over if the gap is growing, so
                // that two touching walkers can part.
                const bool separating = length(p0 - q0) < length(p1 - q1);
                if (i > 0 || f != 0 || !separating) {
                    // A hit halfway through the sample at 0.15 lies at 0.15 + 0.05 * 0.5 = 0.175.
                    const float at = v + 0.05f * f;
                    if (!found || at < best.distance) best = {id, at};
                    found = true;
                }
                break;
            }
            if (i == 9) break;
        }
    }
    return found ? best : PersonAhead{};
}

FootprintRect footprintAt(const Object& /*object*/, float x, float y) {
    return {x - 0.125f, y - 0.125f, x + 0.125f, y + 0.125f};
}

int16_t personNear(VM& vm, const Object& walker, float x, float y, int level) {
    for (int16_t id : vm.persons()) {
        if (id == walker.id) continue;
        const Object* other = vm.objectById(id);
        if (!other || !validPosition(*other) || other->data[data::Container] != 0 || other->level != level) continue;
        // Returns the first match in the order of persons(), not the nearest one.
        if (std::hypot(other->x - x, other->y - y) < kContactRadius && !vm.mayPass(walker, *other)) return id;
    }
    return 0;
}

int16_t footprintBlocker(VM& vm, const Object& walker, const Route& route, float x, float y, int level) {
    std::vector<int16_t> ignored;
    auto ignore = [&](int16_t id) {
        // Ids are stored as group leaders and compared the same way below, so ignoring one part of
        // a grouped object ignores all its parts.
        if (const Object* o = id ? vm.objectById(id) : nullptr) ignored.push_back(groupLeader(*o));
    };
    for (int16_t id : route.ignoreIds) ignore(id);
    ignore(route.target);
    const FootprintRect me = footprintAt(walker, x, y);
    const double fx = std::floor(double(x)), fy = std::floor(double(y));
    // Keeps the casts to int32_t in range. The negated form also rejects NaN, for which each
    // comparison is false.
    if (!(std::fabs(fx) < double(1 << 30) && std::fabs(fy) < double(1 << 30))) return 0;
    const TilePos centre{int32_t(fx), int32_t(fy), level};
    const bool wholeTiles = tileFootprints();
    const int r = wholeTiles ? 0 : 1;
    // Read before the lists are fetched, so that a change of the object table during the loops is
    // noticed and the remaining tiles are looked up afresh.
    const uint64_t changes = vm.objectTableChanges;
    const std::vector<std::vector<int16_t>> around = vm.objectsAroundTile(centre, r);
    const std::vector<WalkMap::StairLink>* links = vm.walkMap ? &vm.walkMap->stairLinks() : nullptr;
    // True for a tile that holds either end of a stair link, while object portals are on. Objects
    // on such a tile do not block.
    auto portalEnd = [&](TilePos tile) {
        if (!links || !vm.routing.objectPortals) return false;
        auto at = [&](float px, float py, int32_t l) {
            return l == tile.level && std::floor(px) == float(tile.x) && std::floor(py) == float(tile.y);
        };
        for (const WalkMap::StairLink& link : *links) {
            if (at(link.ax, link.ay, link.levelA) || at(link.bx, link.by, link.levelB)) return true;
        }
        return false;
    };
    for (int dx = -r; dx <= r; ++dx) {
        for (int dy = -r; dy <= r; ++dy) {
            const TilePos tile{centre.x + dx, centre.y + dy, level};
            // The lists run with dx outermost: for r = 1 the tile at (-1,-1) is entry 0 and the
            // centre is entry 4.
            const std::vector<int16_t> listed = vm.objectTableChanges != changes
                                                    ? vm.objectsOnTile(tile)
                                                    : around[size_t((dx + r) * (2 * r + 1) + (dy + r))];
            for (int16_t id : listed) {
                if (id == walker.id) continue;
                const Object* e = vm.objectById(id);
                if (!e || e->isPerson() || !e->plannerBlocking()) continue;
                if (std::find(ignored.begin(), ignored.end(), groupLeader(*e)) != ignored.end()) continue;
                if (vm.mayIntersect(*e, walker)) continue;
                if (portalEnd(tile)) continue;
                // In whole-tile mode a blocking object takes up its entire tile, so no rectangles
                // are compared.
                if (wholeTiles) return id;
                for (const FootprintRect& rect : vm.objectFootprint(*e)) {
                    // Strict comparisons: rectangles that merely share an edge do not overlap.
                    if (me.maxX > rect.minX && me.minX < rect.maxX && me.maxY > rect.minY && me.minY < rect.maxY) return id;
                }
            }
        }
    }
    return 0;
}

int16_t blockerAt(VM& vm, const Object& walker, const Route& route, float x, float y, int level) {
    if (walker.person && (walker.person->data[person::Flags] & 2) != 0) return 0;
    const bool valid = validPosition(walker);
    auto tileOf = [](float px, float py) { return std::pair{std::floor(px), std::floor(py)}; };
    // In whole-tile mode objects matter only when the point lies on another tile or level than the
    // walker. A walker without a valid position is tested against persons alone.
    const bool footprints =
        valid && (!tileFootprints() || tileOf(x, y) != tileOf(walker.x, walker.y) || level != walker.level);
    int16_t candidate = personNear(vm, walker, x, y, level);
    if (!candidate && footprints) candidate = footprintBlocker(vm, walker, route, x, y, level);
    if (!candidate) return 0;
    if (valid) {
        // A walker already in contact where it stands is not blocked, since otherwise it could
        // never step out. This is worked out only once a candidate exists.
        const bool caught = personNear(vm, walker, walker.x, walker.y, walker.level) != 0 ||
                            (footprints && footprintBlocker(vm, walker, route, walker.x, walker.y, walker.level) != 0);
        if (caught) return 0;
    }
    return candidate;
}

}  // namespace qvt::vm::routing_internal
