/*
 * Turns the lot's walls into slab meshes, light-map charts and mask images for window and door
 * holes. One WallBuilder does it in passes over a shared list of walls: each pass fills in fields
 * that later ones read, from directions and lowered ends, through corner offsets and heights, to
 * the triangles. Corners are keyed by position and level, and both the lowering and the joining of
 * walls work through those keys. Walls that are not drawn still pass through every step, but their
 * triangles go to a mesh map that is kept apart. The functions at the end also decide which walls
 * take part and how high a wall stands.
 */
#include "lot/meshes/wall_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/house/roof_mesh.h"
#include "lot/house/wall_geometry.h"
#include "lot/meshes/lot_view_options.h"
#include "lot/meshes/wall_masks.h"
#include "platform/environment.h"
#include "render/lightmap/light_map_layout.h"

namespace qvt {
namespace {

using house_geometry::saturatingFloor;
using house_geometry::saturatingRound;

// Height above the bottom at which a lowered station is cut off.
constexpr float kLoweredHeight = 0.2f;
constexpr float kTwoPi = 6.2831855f;

struct V2 {
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float length(V2 a) { return std::sqrt(dot(a, a)); }

using CornerKey = std::tuple<int32_t, int32_t, int32_t>;
// Rounding to eighths lets ends that differ by float noise share a corner: 3.02 * 8 = 24.16 and
// 3.0 * 8 = 24 both give 24. The level is part of the key, so walls of different storeys do not
// join.
CornerKey cornerKey(V2 p, int32_t level) { return {saturatingRound(p.x * 8.0), saturatingRound(p.y * 8.0), level}; }

// The angle that turns a clockwise onto b, in (0, 2 pi]: the same direction is a full turn.
float clockwise(V2 a, V2 b) {
    // atan2 of cross and dot gives the counterclockwise angle, hence the minus. For a = (1, 0) and
    // b = (0, 1) it is -pi/2, which becomes 3 pi/2. Moving 0 up to a full turn makes a wall in the
    // same direction the last choice as a neighbour, not the first.
    float angle = -std::atan2(a.x * b.y - a.y * b.x, dot(a, b));
    if (angle <= 0) angle += kTwoPi;
    return angle;
}

// One of a wall's three cross-sections: start, middle, end. fullTop is the height without
// lowering, and texture and chart coordinates go by it; drawnTop is where the geometry ends.
struct Station {
    V2 point;  // on the wall's line
    float bottom = 0, fullTop = 0, drawnTop = 0;
};

// One wall the builder draws, with what the steps work out for it.
struct Listed {
    const LotWall* wall = nullptr;
    // Needed because walls_ leaves out walls that are not drawn, so positions in the two lists
    // differ.
    size_t index = 0;  // in the lot's walls
    WallProfile profile;
    int32_t level = 0;
    // d is the unit direction from start to end and n is d turned a quarter clockwise: (1, 0)
    // gives (0, -1). Side 0 faces along n, side 1 against it.
    V2 start, end, d, n;
    float length = 0;
    // By side; an empty name means that the side gets no face.
    std::array<std::string, 2> material;
    bool drawn = true;
    bool hidden = false;
    // By station, in the order start, middle, end.
    std::array<bool, 3> lowered{};
    std::array<Station, 3> stations;
    // Side points at the ends: the offset from the end point for the right and the left of
    // the direction that leaves the corner.
    V2 startRight, startLeft, endRight, endLeft;
    // True when no other listed wall ends at that corner, so the end needs a cap.
    bool freeStart = true, freeEnd = true;
    std::array<std::array<V2, 3>, 2> footprint;  // [side][station]
    // By side, the index of the hole's image in maskImages_, or -1 without a hole.
    std::array<int, 2> mask{-1, -1};
};

bool tileInLot(const Lot& lot, V2 p) {
    // Flooring puts -0.25 in tile -1, outside, where a plain cast would give tile 0. A point
    // exactly on the far border belongs to the tile beyond and is outside too.
    const int64_t x = saturatingFloor(p.x), y = saturatingFloor(p.y);
    return x >= 0 && y >= 0 && x < int64_t{lot.width} && y < int64_t{lot.height};
}

V2 clampToLot(const Lot& lot, V2 p) {
    // Written so that a NaN, which fails v > 0, becomes 0 as negative values do.
    const auto clamp = [](float v, uint32_t bound) { return v > 0 ? std::min(v, static_cast<float>(bound)) : 0.0f; };
    return {clamp(p.x, lot.width), clamp(p.y, lot.height)};
}

bool debugWallMasks() {
    static const bool on = env::isSet("QVT_DEBUG_WALLMASK");
    return on;
}

// One vertical line of a face, in the order in which the face is walked. distance is measured
// along the wall's d from its start and can be below 0 or above the length, since mitred corners
// reach past the end points.
struct Column {
    float distance = 0;
    const Station* station = nullptr;
    V2 point;
    float u = 0;
};

float vBase(const WallProfile& profile, const Station& s) {
    // The v at the bottom; v falls by 1 for each 3 units of height. Here the texture stands on the
    // bottom of the wall.
    if (!profile.vFromFullTop) return 1;
    // Here the texture hangs from the top: a wall 3 high starts at 1 and reaches 0 at its top. Top
    // mode 4 stops 0.15 under the ceiling, so 0.15 / 3 = 0.05 is added to keep v = 0 at the
    // ceiling itself. Using fullTop means that a lowered wall shows the lowest strip of its
    // texture and not a squeezed one.
    return (s.fullTop - s.bottom) / 3 + (profile.topMode == 4 ? 0.05f : 0.0f);
}

class WallBuilder {
public:
    WallBuilder(const Lot& lot, const BuildCatalog& catalog, const RoofMesh& roofs, const LotViewOptions& options,
                bool roofsDrawn, const std::vector<WallMaskItem>& wallMasks, LotLightMapLayout& layout,
                LotMeshMap& meshes, const ResourceIndex& resources, LotSceneCache* cache,
                std::vector<MaskImage>& maskImages, std::map<std::string, int>& maskIndices)
        : lot_(lot), catalog_(catalog), roofs_(roofs), options_(options), roofsDrawn_(roofsDrawn),
          wallMasks_(wallMasks), layout_(layout), meshes_(meshes), resources_(resources), cache_(cache),
          maskImages_(maskImages), maskIndices_(maskIndices) {}

    size_t list();
    void lower();
    void decideDrawn(std::vector<LoweredWall>* lowered);
    void mitre();
    void stations();
    void faces();
    void tops();
    void junctions();

private:
    // Undrawn walls write to scratch_, which is never handed out. Their charts and mask images are
    // still made.
    LotMeshMap& target(bool drawn) { return drawn ? meshes_ : scratch_; }
    // The mesh of the name: the last one asked for again, most walls sharing their material.
    MeshData& mesh(bool drawn, const std::string& name) {
        if (!(last_ && lastDrawn_ == drawn && lastName_ == name)) {
            last_ = &target(drawn)[name];
            lastDrawn_ = drawn;
            lastName_ = name;
        }
        return *last_;
    }
    void face(Listed& w, int side);
    int findMask(const Listed& w, int side, const Column& first, const Column& last);

    const Lot& lot_;
    const BuildCatalog& catalog_;
    const RoofMesh& roofs_;
    const LotViewOptions& options_;
    bool roofsDrawn_;
    const std::vector<WallMaskItem>& wallMasks_;
    LotLightMapLayout& layout_;
    LotMeshMap& meshes_;
    const ResourceIndex& resources_;
    LotSceneCache* cache_;
    std::vector<MaskImage>& maskImages_;
    std::map<std::string, int>& maskIndices_;
    LotMeshMap scratch_;
    // corners_ refers to these by index, so the list must be complete before mitre() runs.
    std::vector<Listed> walls_;
    // The wall ends at each corner, in list order: the wall and whether it is its start.
    std::map<CornerKey, std::vector<std::pair<size_t, bool>>> corners_;
    MeshData* last_ = nullptr;
    bool lastDrawn_ = false;
    std::string lastName_;
};

size_t WallBuilder::list() {
    const std::map<uint16_t, std::string> materials = wallMaterials(lot_, catalog_);
    size_t missingFences = 0;
    for (size_t i = 0; i < lot_.walls.size(); ++i) {
        const LotWall& w = lot_.walls[i];
        if (w.type == 4) continue;
        // Counted before the profile is asked for, so segments for which this builder makes no
        // slab are included.
        if (w.type > 255 && !catalog_.findFence(w.type)) ++missingFences;
        const std::optional<WallProfile> profile = drawnWallProfile(lot_, catalog_, materials, w);
        if (!profile) continue;
        Listed l;
        l.wall = &w;
        l.index = i;
        l.profile = *profile;
        l.level = w.level1;
        l.start = {w.x1, w.y1};
        l.end = {w.x2, w.y2};
        const V2 delta = l.end - l.start;
        l.length = length(delta);
        // The length is above 0 here, as drawnWallProfile() turns down walls without one.
        l.d = delta * (1 / l.length);
        l.n = {l.d.y, -l.d.x};
        for (int side = 0; side < 2; ++side) {
            const auto found = materials.find(side == 0 ? w.pattern1 : w.pattern2);
            if (found != materials.end()) l.material[static_cast<size_t>(side)] = found->second;
        }
        walls_.push_back(std::move(l));
    }
    return missingFences;
}

void WallBuilder::lower() {
    // Corners are marked instead of walls, so that neighbours which are not cut themselves slope
    // down to a cut one and leave no step at the shared corner.
    std::set<CornerKey> cutCorners;
    if (options_.wallMode == 1) {
        const std::vector<bool> cut = selectCutawayWalls(lot_, options_);
        // cut is indexed like the lot's walls, which also hold walls missing from walls_; these
        // mark their corners all the same.
        for (size_t i = 0; i < cut.size(); ++i) {
            if (!cut[i]) continue;
            const LotWall& w = lot_.walls[i];
            cutCorners.insert(cornerKey({w.x1, w.y1}, w.level1));
            cutCorners.insert(cornerKey({w.x2, w.y2}, w.level2));
        }
    }
    for (Listed& l : walls_) {
        if (!l.profile.lowerable || !options_.showsLevel(l.level)) continue;
        const int kind = l.profile.kind;
        if (options_.wallMode == 2) {
            // Wall mode 2 lowers whole walls. Among kind 0 only type 1 goes down; the other types
            // of that kind keep their height.
            if (kind == 2 || kind == 3 || kind == 5 || (kind == 0 && l.wall->type == 1)) l.lowered = {true, true, true};
        } else if (options_.wallMode == 1 && (kind == 0 || kind == 2)) {
            // One cut end lowers the middle too: a wall cut at its start only gets {true, true,
            // false}, so it stays low for the first half and rises to full height over the second.
            // A wall between two cut corners is low all along.
            const bool atStart = cutCorners.count(cornerKey(l.start, l.wall->level1)) != 0;
            const bool atEnd = cutCorners.count(cornerKey(l.end, l.wall->level2)) != 0;
            l.lowered = {atStart, atStart || atEnd, atEnd};
        }
    }
}

void WallBuilder::decideDrawn(std::vector<LoweredWall>* lowered) {
    const int64_t visible = options_.level;
    for (Listed& l : walls_) {
        const uint32_t type = l.wall->type;
        const V2 middle = (l.start + l.end) * 0.5f;
        // Only walls of the level in view can be hidden, and only while upperLevel lies below it.
        // Fences (types above 255) stay, and so do type 3 walls while roofs are drawn.
        if (l.level == visible && options_.upperLevel < visible && type <= 255 && (type != 3 || !roofsDrawn_)) {
            const V2 a = middle + l.n * 0.5f, b = middle - l.n * 0.5f;
            // Looks at the tiles half a unit to either side of the middle; both must have the
            // standard floor height.
            const bool standard = lot_.hasStandardFloorHeight(l.level, saturatingFloor(a.x), saturatingFloor(a.y)) &&
                                  lot_.hasStandardFloorHeight(l.level, saturatingFloor(b.x), saturatingFloor(b.y));
            // A type 3 wall is also hidden where its floor lies more than 3 above the floor of the
            // level below, whatever the tiles beside it say.
            const bool tall = type == 3 && lot_.heightAt(l.level, middle.x, middle.y) -
                                                   lot_.heightAt(l.level - 1, middle.x, middle.y) > 3.0f;
            l.hidden = standard || tall;
        }
        // With roofs drawn, type 3 walls one level above the view are drawn as well, as they close
        // the space under the roof. The 64-bit visible keeps the + 1 from overflowing.
        l.drawn = (visible >= l.level && !l.hidden) || (type == 3 && roofsDrawn_ && int64_t{l.level} == visible + 1);
        // Reads the flags that lower() set. Testing both ends is enough, since the middle is
        // lowered whenever one end is.
        if (lowered && visible >= l.level && ((l.lowered[0] && l.lowered[2]) || l.hidden))
            lowered->push_back({l.wall->x1, l.wall->y1, l.wall->x2, l.wall->y2, l.level});
    }
}

void WallBuilder::mitre() {
    for (size_t i = 0; i < walls_.size(); ++i) {
        // Each wall is entered twice, by its start and by its end. The two ends take their own
        // level, which may differ.
        corners_[cornerKey(walls_[i].start, walls_[i].wall->level1)].push_back({i, true});
        corners_[cornerKey(walls_[i].end, walls_[i].wall->level2)].push_back({i, false});
    }
    for (const auto& [key, ends] : corners_) {
        for (const auto& [i, isStart] : ends) {
            Listed& w = walls_[i];
            // The direction that leaves the corner. Right and left below are relative to it, so at
            // a wall's end they are swapped against the wall's own d.
            const V2 e = isStart ? w.d : w.d * -1.0f;
            const float half = w.profile.thickness / 2;
            const V2 p0{e.y, -e.x}, p1{-e.y, e.x};
            // The square offsets, which remain for a free end and wherever meet() finds no usable
            // point.
            V2 right = p0 * half, left = p1 * half;
            if (ends.size() > 1) {
                const Listed* rightWall = nullptr;
                const Listed* leftWall = nullptr;
                V2 rightF, leftF;
                float rightAngle = INFINITY, leftAngle = INFINITY;
                for (const auto& [j, otherStart] : ends) {
                    if (j == i && otherStart == isStart) continue;
                    const V2 f = otherStart ? walls_[j].d : walls_[j].d * -1.0f;
                    // The nearest neighbour clockwise bounds the right side, the nearest
                    // counterclockwise the left. The strict comparison keeps the first in list
                    // order when two angles are equal.
                    if (const float a = clockwise(e, f); a < rightAngle) rightAngle = a, rightWall = &walls_[j], rightF = f;
                    if (const float a = clockwise(f, e); a < leftAngle) leftAngle = a, leftWall = &walls_[j], leftF = f;
                }
                // Finds where the two side lines cross: on the bisector b of the two offsets, far
                // enough out that its part along p is half. For e = (1, 0) and a right neighbour
                // (0, -1), p = (0, -1) and q = (1, 0), so r = 0.707; with half = 0.075 the point
                // is (0.075, -0.075). The neighbour works out the same point for its left side
                // when it is as thick.
                const auto meet = [&](V2 p, V2 q, V2& point) {
                    const V2 s = p + q;
                    const float sl = length(s);
                    // Walls lying on each other have opposite offsets and no bisector.
                    if (!(sl > 1e-6f)) return;
                    const V2 b = s * (1 / sl);
                    const float r = dot(b, p);
                    // r nears 0 as two walls fold together, and the point would run off far along
                    // the bisector.
                    if (r > 1e-4f) point = b * (half / r);
                };
                if (rightWall) meet(p0, {-rightF.y, rightF.x}, right);
                if (leftWall) meet(p1, {leftF.y, -leftF.x}, left);
            }
            if (isStart) {
                w.startRight = right;
                w.startLeft = left;
                w.freeStart = ends.size() == 1;
            } else {
                w.endRight = right;
                w.endLeft = left;
                w.freeEnd = ends.size() == 1;
            }
        }
    }
}

void WallBuilder::stations() {
    for (Listed& w : walls_) {
        const V2 points[3] = {w.start, (w.start + w.end) * 0.5f, w.end};
        for (size_t k = 0; k < 3; ++k) {
            Station& s = w.stations[k];
            s.point = points[k];
            // Only the height lookups use the clamped point; the geometry keeps the wall's real
            // one.
            const V2 c = clampToLot(lot_, points[k]);
            s.bottom = lot_.heightAt(w.level, c.x, c.y);
            s.fullTop = wallFullTop(lot_, roofs_, w.profile, w.level, c.x, c.y);
            s.drawnTop = w.lowered[k] ? s.bottom + kLoweredHeight : s.fullTop;
        }
        const V2 half = w.n * (w.profile.thickness / 2);
        // Side 0 takes endLeft and side 1 endRight, because those names follow the direction
        // leaving the corner, which at the end is -d. The middle has no mitre, only half the
        // thickness.
        w.footprint[0] = {w.start + w.startRight, w.stations[1].point + half, w.end + w.endLeft};
        w.footprint[1] = {w.start + w.startLeft, w.stations[1].point - half, w.end + w.endRight};
    }
}

// Returns the image index for one face, or -1. Items are tried in order, and the first with a mask
// for this stretch of wall wins, so a face has at most one hole image.
int WallBuilder::findMask(const Listed& w, int side, const Column& first, const Column& last) {
    for (const WallMaskItem& item : wallMasks_) {
        if (item.name.empty()) continue;
        const V2 a{item.directionX, item.directionY};
        // The point in the item's own frame, v along its direction and u across. Rounding to
        // halves removes the mitre offsets, which would otherwise get into the texture name: with
        // the item at (5, 5) facing (0, 1), the point (6.075, 4.925) gives u = 1 and v = 0.
        const auto frame = [&](V2 p, float& u, float& v) {
            const V2 g = p - V2{item.x, item.y};
            u = std::round((g.x * a.y - g.y * a.x) * 2) / 2;
            v = std::round(dot(g, a) * 2) / 2;
        };
        float a1 = 0, b1 = 0, a2 = 0, b2 = 0;
        frame(first.point, a1, b1);
        frame(last.point, a2, b2);
        // Skips walls more than 6 away in either axis; the negated form also drops NaN.
        if (!(std::fabs(a1) <= 6 && std::fabs(b1) <= 6 && std::fabs(a2) <= 6 && std::fabs(b2) <= 6)) continue;
        // The wall must stand a whole number of storeys of 3, from 0 to 3, above the item, give or
        // take 0.375. A height of 6.2 is 2 storeys with 0.2 to spare; 3.5 rounds to 1 but is 0.5
        // off and is skipped.
        const double h = double{std::min(first.station->bottom, last.station->bottom)} - item.bottom;
        const double storeys = std::round(h / 3);
        if (!(storeys >= 0 && storeys <= 3 && std::fabs(h - 3 * storeys) <= 0.375)) continue;
        const std::string name = item.name + wallMaskSuffix(a1, b1, a2, b2, static_cast<int32_t>(storeys));
        std::optional<WallMaskTexture> found = findWallMask(resources_, name, cache_);
        if (!found) continue;

        MaskImage mask = std::move(found->image);
        const V2 delta = last.point - first.point;
        const float span = length(delta);
        const V2 along = span > 0 ? delta * (1 / span) : w.d;
        // rows[0] turns a position into u: the distance from the first point along the face,
        // divided by the wall's length. The mirrored row is 1 minus that.
        const float origin = dot(first.point, along);
        const float lowFirst = first.station->bottom, lowLast = last.station->bottom;
        // The slope of v along the face, 0 for a level wall. v falls by a third for each unit of
        // height, so with the bottom at 0 and zOffset -0.01 it is 1 at z = -0.01 and 0 at z =
        // 2.99.
        const float k = (lowFirst - lowLast) / (3 * w.length);
        mask.explicitProjection = true;
        if (found->mirrored)
            mask.rows[0] = {-along.x / w.length, -along.y / w.length, 0, 1 + origin / w.length};
        else
            mask.rows[0] = {along.x / w.length, along.y / w.length, 0, -origin / w.length};
        // The bottom runs from the last point's bottom at the first point to the first's at
        // the last, against the face; level walls agree either way.
        mask.rows[1] = {along.x * k, along.y * k, -1.0f / 3, -origin * k + (lowLast + w.profile.zOffset) / 3 + 1};
        // The index counts from the start of the caller's list, so images already in it keep
        // theirs.
        const int index = static_cast<int>(maskImages_.size());
        maskImages_.push_back(std::move(mask));
        if (debugWallMasks())
            std::fprintf(stderr, "wallmask: wall (%g, %g)-(%g, %g) level %d side %d hole (%g, %g) %s%s\n", w.wall->x1,
                         w.wall->y1, w.wall->x2, w.wall->y2, w.level, side, item.x, item.y, name.c_str(),
                         found->mirrored ? " mirrored" : "");
        return index;
    }
    return -1;
}

void WallBuilder::face(Listed& w, int side) {
    const std::string& material = w.material[static_cast<size_t>(side)];
    // Leaving here also skips the chart and the end cap, which are made further down.
    if (material.empty()) return;
    const V2 sideNormal = side == 0 ? w.n : w.n * -1.0f;
    const V2 middle = w.stations[1].point;
    // Type 29 gets a face only toward a tile with at least one nonzero quarter.
    if (w.wall->type == 29) {
        const V2 beside = middle + sideNormal * 0.5f;
        // Must come before the lookup, as negative coordinates would wrap when cast to unsigned.
        if (!tileInLot(lot_, beside)) return;
        const uint16_t* q = lot_.tileQuarters(w.level, static_cast<uint32_t>(saturatingFloor(beside.x)),
                                              static_cast<uint32_t>(saturatingFloor(beside.y)));
        if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0) return;
    }
    const std::array<V2, 3>& points = w.footprint[static_cast<size_t>(side)];
    std::array<Column, 3> columns;
    for (size_t j = 0; j < 3; ++j) {
        // Side 1 is walked from end to start, so both faces run the same way when seen from their
        // own side, and one vertex order serves both windings. u goes 0, 0.5, 1 by column, so one
        // texture width spans the wall whatever its length.
        const size_t station = side == 0 ? j : 2 - j;
        columns[j] = {dot(points[station] - w.start, w.d), &w.stations[station], points[station], 0.5f * static_cast<float>(j)};
    }

    std::string name = "wall:" + material;
    const int kind = w.profile.kind;
    if (kind == 0 || kind == 2) {
        w.mask[static_cast<size_t>(side)] = findMask(w, side, columns[0], columns[2]);
        if (const int k = w.mask[static_cast<size_t>(side)]; k >= 0) {
            // The index makes the name unique to this image, so a face with a hole does not share
            // a mesh with plain faces of the same material.
            name += "#mask" + std::to_string(k);
            maskIndices_[name] = k;
        }
    }
    MeshData& mesh = this->mesh(w.drawn, name);

    const float half = w.profile.thickness / 2;
    // The chart must cover mitred ends that reach past the wall. A wall of length 1 with both
    // corners 0.075 outward runs from -0.075 to 1.075, a width of 1.15.
    const float a0 = std::min({0.0f, columns[0].distance, columns[2].distance});
    const float a1 = std::max({w.length, columns[0].distance, columns[2].distance});
    LightMapChart chart;
    const V2 origin = w.start + sideNormal * half + w.d * a0;
    chart.originX = origin.x;
    chart.originY = origin.y;
    chart.directionX = w.d.x;
    chart.directionY = w.d.y;
    chart.normalX = sideNormal.x;
    chart.normalY = sideNormal.y;
    chart.width = a1 - a0;
    chart.bottom = std::min(w.stations[0].bottom, w.stations[2].bottom);
    // Takes the full tops and not the drawn ones, so lowering a wall leaves the size of its chart
    // unchanged.
    chart.top = std::max({w.stations[0].fullTop, w.stations[1].fullTop, w.stations[2].fullTop});
    chart.level = w.level;
    // A quarter unit out from the wall's line, to land in the room that this side faces.
    const V2 probe = middle + sideNormal * 0.25f;
    chart.room = layout_.roomAt(w.level, probe.x, probe.y);
    if (w.wall->type == 3 && chart.room != 0) {
        const V2 gable = middle + sideNormal * 0.05f;
        // For a type 3 face, looks for a roof just outside it. If one lies more than 0.5 under the
        // chart's top, the face stands out above that roof and is given room 0. A result near -1e9
        // counts as no roof there.
        const float roof = roofs_.roofTopAt(gable.x, gable.y, w.level, -1e9f, 0);
        if (roof > -1e8f && roof < chart.top - 0.5f) chart.room = 0;
    }
    chart.lightSet = layout_.lightSetFor(material);
    chart.x0 = w.wall->x1;
    chart.y0 = w.wall->y1;
    chart.x1 = w.wall->x2;
    chart.y1 = w.wall->y2;
    // chartTexel() below needs this index, so the chart is added before the first vertex.
    const uint32_t c = layout_.addChart(chart);
    const auto chartDistance = [&](V2 p) { return dot(p - origin, w.d); };
    const float z = w.profile.zOffset;
    const simd_float3 normal{sideNormal.x, sideNormal.y, 0};

    for (size_t j = 0; j < 2; ++j) {
        const Column& p = columns[j];
        const Column& q = columns[j + 1];
        // Mitres can bring two columns of a short wall together, which would leave a strip without
        // width.
        if (std::fabs(p.distance - q.distance) <= 1e-4f) continue;
        // Skipped only when both columns have no height, as where a roof comes down to the floor.
        // With one such column the strip still shows as a wedge.
        if (p.station->drawnTop - p.station->bottom < 1e-4f && q.station->drawnTop - q.station->bottom < 1e-4f) continue;
        // Only the position takes zOffset. The texture and the chart go by the unshifted height,
        // so the shift does not move the pattern or the light.
        const auto vertex = [&](const Column& col, float height) {
            const Station& s = *col.station;
            return mesh.addLitVertex({col.point.x, col.point.y, height + z}, normal, col.u,
                                     vBase(w.profile, s) - (height - s.bottom) / 3,
                                     layout_.chartTexel(c, chartDistance(col.point), height));
        };
        const uint32_t a = vertex(p, p.station->drawnTop);
        const uint32_t b = vertex(q, q.station->drawnTop);
        const uint32_t cc = vertex(q, q.station->bottom);
        const uint32_t d = vertex(p, p.station->bottom);
        mesh.addTriangle(d, cc, b);
        mesh.addTriangle(d, b, a);
    }

    // The end cap: side 0 closes a free start, side 1 a free end.
    const bool capped = side == 0 ? w.freeStart : w.freeEnd;
    if (!capped) return;
    // Column 0 is the wall's start on side 0 and its end on side 1, so each side closes the end
    // where its own walk begins.
    const Station& s = *columns[0].station;
    const V2 second = columns[0].point;
    const V2 first = w.footprint[static_cast<size_t>(1 - side)][side == 0 ? 0 : 2];
    const V2 capNormal = side == 0 ? w.d * -1.0f : w.d;
    const float base = vBase(w.profile, s);
    const float top = base - (s.drawnTop - s.bottom) / 3;
    const float secondDistance = chartDistance(second);
    // The cap has no chart of its own. It borrows texels from the face, going inward by the
    // thickness, since outward would leave the chart.
    const float firstDistance = secondDistance + (side == 0 ? w.profile.thickness : -w.profile.thickness);
    const simd_float3 n{capNormal.x, capNormal.y, 0};
    // The cap shows the last strip of the texture at its true width: for a thickness of 0.15, u
    // goes from 0.85 to 1.
    const float u = 1 - w.profile.thickness;
    const uint32_t v0 = mesh.addLitVertex({first.x, first.y, s.bottom + z}, n, u, base, layout_.chartTexel(c, firstDistance, s.bottom));
    const uint32_t v1 = mesh.addLitVertex({second.x, second.y, s.bottom + z}, n, 1, base, layout_.chartTexel(c, secondDistance, s.bottom));
    const uint32_t v2 = mesh.addLitVertex({second.x, second.y, s.drawnTop + z}, n, 1, top, layout_.chartTexel(c, secondDistance, s.drawnTop));
    const uint32_t v3 = mesh.addLitVertex({first.x, first.y, s.drawnTop + z}, n, u, top, layout_.chartTexel(c, firstDistance, s.drawnTop));
    mesh.addTriangle(v0, v1, v2);
    mesh.addTriangle(v0, v2, v3);
}

void WallBuilder::faces() {
    for (Listed& w : walls_) {
        face(w, 0);
        face(w, 1);
    }
}

void WallBuilder::tops() {
    for (const Listed& w : walls_) {
        std::string name = std::string("walltop:") + kWallTopMaterial;
        // Only side 0's mask is used for the top, so faces() must have run before this.
        if (w.mask[0] >= 0) {
            name += "#mask" + std::to_string(w.mask[0]);
            maskIndices_[name] = w.mask[0];
        }
        MeshData& mesh = this->mesh(w.drawn, name);
        const float z = w.profile.zOffset;
        // Texture coordinates are the position itself, so the pattern runs on from one wall to the
        // next.
        const auto vertex = [&](int side, size_t station) {
            const V2 p = w.footprint[static_cast<size_t>(side)][station];
            return mesh.addVertex({p.x, p.y, w.stations[station].drawnTop + z}, {0, 0, 1}, p.x, p.y);
        };
        // The six points go round the slab, out along side 0 and back along side 1; the triangles
        // form one quad for each half, so the top can bend at the middle station.
        const uint32_t t0 = vertex(0, 0), t1 = vertex(0, 1), t2 = vertex(0, 2);
        const uint32_t t3 = vertex(1, 2), t4 = vertex(1, 1), t5 = vertex(1, 0);
        mesh.addTriangle(t0, t1, t4);
        mesh.addTriangle(t4, t5, t0);
        mesh.addTriangle(t1, t2, t3);
        mesh.addTriangle(t3, t4, t1);
    }
}

void WallBuilder::junctions() {
    for (const auto& [key, ends] : corners_) {
        // Two mitred walls meet along one line, but three or more leave a hole between their ends.
        if (ends.size() < 3) continue;
        struct Point {
            float angle;
            simd_float3 position;
        };
        std::vector<Point> points;
        bool drawn = false;
        for (const auto& [i, isStart] : ends) {
            const Listed& w = walls_[i];
            const V2 e = isStart ? w.d : w.d * -1.0f;
            // The point to the right of each leaving direction. A wall's left point is the right
            // point of its next neighbour, so one point a wall gives the whole outline.
            const V2 p = isStart ? w.footprint[0][0] : w.footprint[1][2];
            const Station& s = w.stations[isStart ? 0 : 2];
            points.push_back({std::atan2(e.y, e.x), {p.x, p.y, s.drawnTop + w.profile.zOffset}});
            // One drawn wall is enough for the cap to be drawn.
            drawn = drawn || w.drawn;
        }
        // The fan below needs the points in order round the corner; equal angles keep list order.
        std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.angle < b.angle; });
        MeshData& mesh = target(drawn)[std::string("walltop:") + kWallTopMaterial];
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (const Point& p : points) mesh.addVertex(p.position, {0, 0, 1}, p.position.x, p.position.y);
        // A fan from the first point: 4 walls give 2 triangles.
        for (uint32_t j = 1; j + 1 < points.size(); ++j) mesh.addTriangle(first, first + j, first + j + 1);
    }
}

}  // namespace

std::map<uint16_t, std::string> wallMaterials(const Lot& lot, const BuildCatalog& catalog) {
    std::map<uint16_t, std::string> materials;
    // Patterns with an empty material name stay in the map; drawnWallProfile() and face() treat
    // them like missing ones.
    for (const auto& [id, name] : lot.wallPatternNames) materials.emplace(id, catalog.wallMaterial(name));
    return materials;
}

std::optional<WallProfile> drawnWallProfile(const Lot& lot, const BuildCatalog& catalog,
                                            const std::map<uint16_t, std::string>& materials, const LotWall& wall) {
    if (wall.type == 4 || !usableWall(wall)) return std::nullopt;
    WallProfile profile;
    // Types not named in this chain keep the default profile of kind 0. Fences without a half wall
    // get no slab.
    if (wall.type > 255) {
        if (!catalog.isHalfWallFence(wall.type)) return std::nullopt;
        // On a deck the slab is thinner and is moved up by 0.75, so its top ends 1.025 + 0.75 =
        // 1.775 above the floor.
        profile = lot.wallTouchesDeck(wall) ? WallProfile{5, 0.1f, 0.75f, 0, false, true}
                                            : WallProfile{3, 0.15f, -0.01f, 0, false, true};
    } else if (wall.type == 3) {
        profile = {2, 0.15f, -0.01f, 2, false, true};
    } else if (wall.type == 16 || wall.type == 24) {
        // Without thickness both faces lie in one plane, and the top and caps have no area.
        profile = {1, 0, 0, 4, true, false};
    }
    const float dx = wall.x2 - wall.x1, dy = wall.y2 - wall.y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return std::nullopt;
    // half reaches to the tiles on both sides of the middle, and one inside the lot is enough. A
    // wall from (0, 0) to (0, 1) on the border has (0.5, 0.5) inside and (-0.5, 0.5) outside, and
    // is kept.
    const V2 middle{(wall.x1 + wall.x2) / 2, (wall.y1 + wall.y2) / 2}, half{dy / length * 0.5f, -dx / length * 0.5f};
    if (!tileInLot(lot, middle + half) && !tileInLot(lot, middle - half)) return std::nullopt;
    const auto hasMaterial = [&](uint16_t pattern) {
        const auto found = materials.find(pattern);
        return found != materials.end() && !found->second.empty();
    };
    if (!hasMaterial(wall.pattern1) && !hasMaterial(wall.pattern2)) return std::nullopt;
    return profile;
}

float wallFullTop(const Lot& lot, const RoofMesh& roofs, const WallProfile& profile, int32_t level, float x, float y) {
    const V2 c = clampToLot(lot, {x, y});
    const float floor = lot.heightAt(level, c.x, c.y);
    // The lot's highest level has no floor above it to measure, so its ceiling is taken as 3 over
    // its own floor. The 64-bit sums keep extreme levels from overflowing.
    const bool above = int64_t{level} + 1 < int64_t{lot.firstLevel} + lot.levelCount && int64_t{level} + 1 >= lot.firstLevel;
    const float ceiling = above ? lot.heightAt(level + 1, c.x, c.y) : floor + 3.0f;
    switch (profile.topMode) {
        case 0: return floor + 1.025f;
        // Stays 0.25 under the roof but never goes below the floor. With the floor at 3, a roof at
        // 5 gives 4.75, while one at 3.1 gives 3, a wall of no height.
        case 2: return std::max(floor, roofs.roofTopAt(c.x, c.y, level, ceiling, 0) - 0.25f);
        case 4: return ceiling - 0.15f;
        default: return ceiling;
    }
}

void buildWallMeshes(const Lot& lot, const BuildCatalog& catalog, const RoofMesh& roofs, const LotViewOptions& options,
                     bool roofsDrawn, const std::vector<WallMaskItem>& wallMasks, LotLightMapLayout& layout,
                     LotMeshMap& meshes, std::vector<std::string>& warnings, std::vector<LoweredWall>* lowered,
                     const ResourceIndex& resources, LotSceneCache* maskCache, std::vector<MaskImage>& maskImages,
                     std::map<std::string, int>& maskIndices) {
    WallBuilder builder(lot, catalog, roofs, options, roofsDrawn, wallMasks, layout, meshes, resources, maskCache,
                        maskImages, maskIndices);
    const size_t missingFences = builder.list();
    // The order matters: decideDrawn() reads the lowered flags, stations() needs them and the
    // mitred offsets, faces() needs the footprints, and tops() the masks that faces() found.
    builder.lower();
    builder.decideDrawn(lowered);
    builder.mitre();
    builder.stations();
    builder.faces();
    builder.tops();
    builder.junctions();
    if (missingFences > 0)
        warnings.push_back(std::to_string(missingFences) + " fence segments of unknown fences (drawn as the default fence)");
}

}  // namespace qvt
