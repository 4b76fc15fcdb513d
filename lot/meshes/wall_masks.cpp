/*
 * Works out which objects cut holes into walls, which walls a cutaway view lowers, and where fence
 * models stand. For holes, collectWallMaskItems gathers the objects that have a mask material,
 * wallMaskSuffix spells the part of a mask's name that depends on the wall, and findWallMask reads
 * the named mask, keeping it in the caller's cache. For the cutaway, selectCutawayWalls lists
 * candidate walls with the rooms beside them and decides by room and eye, using buildCutSegments
 * for the walls that sight lines cross. placeFenceModels works on its own, from the lot and the
 * catalog.
 */
#include "lot/meshes/wall_masks.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "lot/meshes/lot_mesh_map.h"
#include "lot/meshes/lot_view_options.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/texture.h"

namespace qvt {
namespace {

using house_geometry::saturatingFloor;
using house_geometry::saturatingInt;
using house_geometry::saturatingRound;

// Suffixes in the form wallMaskSuffix writes, less its "_wallmask". One hit is enough for an
// object to count as cutting walls.
constexpr const char* kMaskProbes[] = {"_0_0_0_n", "_0_1s_0_s", "_0_0_0_nw", "_0_0_0_se"};

float snapped(float v) {
    if (std::fabs(v) < 0.2f) return 0;
    if (std::fabs(v) > 0.9f) return v > 0 ? 1.0f : -1.0f;
    return v;
}

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// 3 gives "3e" and -2 gives "2w" with the letters e and w; 0 has no letter. The magnitude is
// 64-bit because INT32_MIN has no positive 32-bit counterpart.
std::string axisText(int32_t value, const char* positive, const char* negative) {
    if (value == 0) return "0";
    const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    return std::to_string(magnitude) + (value > 0 ? positive : negative);
}

// 12.202's room beside a wall side, on the views' room grid, with the wall's own ends: for
// walls along the axes it is the room of the quarter at the midpoint.
uint16_t roomBeside(const Lot& lot, const LotWall& wall, float nx, float ny) {
    return static_cast<uint16_t>(lot.roomAt(lot.viewRooms(), wall.level1, wall.x1, wall.y1, wall.x2, wall.y2, nx, ny));
}

// A wall the cutaway may lower: its index in lot.walls, its unit normal, the room on the normal's
// side (roomA) and the one on the opposite side (roomB). Room 0 is treated as no room.
struct Candidate {
    size_t wall = 0;
    simd_float2 normal{};
    uint16_t roomA = 0, roomB = 0;
};

// Tests tiles, not corners, so x = width is already outside. This also keeps indices into the
// marked tiles in range.
bool onLattice(const Lot& lot, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < lot.width && y < lot.height; }

}  // namespace

std::vector<WallMaskItem> collectWallMaskItems(const Lot& lot, const ResourceIndex& resources) {
    // Remembers the answer for each name, misses included, so many copies of one object cost a
    // single round of lookups.
    std::map<std::string, bool> hasMask;
    std::vector<WallMaskItem> items;
    for (const LotObject& object : lot.objects) {
        if (object.headerText.empty() || object.isPerson || (object.position.x == 0 && object.position.y == 0) ||
            !usableMaskObject(object))
            continue;
        const std::string& name = object.headerText;
        auto known = hasMask.find(name);
        if (known == hasMask.end()) {
            bool found = false;
            for (const char* probe : kMaskProbes) {
                if (findNamed(resources, name + probe + "_wallmask_txmt", type::TXMT)) {
                    found = true;
                    break;
                }
            }
            known = hasMask.emplace(name, found).first;
        }
        if (!known->second) continue;
        const Quat& r = object.rotation;
        // The object's x axis turned by its rotation, ground part only. A quarter turn about z (z
        // = w = 0.71) gives (0, 1).
        float dx = 1 - 2 * (r.y * r.y + r.z * r.z), dy = 2 * (r.z * r.w + r.y * r.x);
        const float length = std::sqrt(dx * dx + dy * dy);
        // An x axis that points almost straight up has hardly any ground part; dividing by it
        // would blow up noise, so it stays tiny and snaps to (0, 0).
        if (length > 1e-4f) dx /= length, dy /= length;
        items.push_back({name, object.position.x, object.position.y, object.position.z, snapped(dx), snapped(dy)});
    }
    return items;
}

// The order of the ends tells the two sides of a wall apart. From (0.5, -0.5) to (0.5, 0.5) on
// storey 0 the direction is s, g = ceil(0.5) = 1 and h = floor(0.5) = 0, giving
// "_0_1s_0_s_wallmask"; with the ends swapped it is n, g = floor(0.5) = 0 and the result is
// "_0_0_0_n_wallmask".
std::string wallMaskSuffix(float a1, float b1, float a2, float b2, int32_t storey) {
    static constexpr const char* kDirections[] = {"s", "w", "n", "e", "nw", "se", "sw", "ne"};
    int direction = 0;
    double g = 0, h = 0;
    if (a1 == a2) {
        direction = b1 > b2 ? 2 : 0;
        g = direction == 2 ? std::floor(a1) : std::ceil(a1);
        h = std::floor(std::max(b1, b2));
    } else if (b1 == b2) {
        direction = a2 > a1 ? 1 : 3;
        g = std::floor(std::max(a1, a2));
        h = std::ceil(b1);
    } else {
        // On diagonals the signs of both differences choose the letters: a rising and b falling is
        // nw, both rising sw, a falling and b rising se, both falling ne.
        direction = a2 > a1 ? (b1 > b2 ? 4 : 6) : (b2 > b1 ? 5 : 7);
        g = std::floor(std::max(a1, a2));
        h = std::floor(std::max(b1, b2));
    }
    return "_" + axisText(saturatingInt(h), "e", "w") + "_" + axisText(saturatingInt(g), "s", "n") + "_" +
           std::to_string(storey) + "_" + kDirections[direction] + "_wallmask";
}

std::optional<WallMaskTexture> findWallMask(const ResourceIndex& resources, const std::string& name,
                                            LotSceneCache* cache) {
    // A cached "no mask" is returned as well, so a name that was absent or failed to read is not
    // tried again with the same cache.
    if (cache)
        if (const auto found = cache->wallMasks.find(name); found != cache->wallMasks.end()) return found->second;
    std::optional<WallMaskTexture> result;
    try {
        if (const auto material = resources.findByName(name + "_txmt", type::TXMT)) {
            const std::vector<uint8_t> bytes = resources.readEntry(*material);
            const Rcol rcol = parseRcol(bytes);
            if (const RcolBlock* block = rcol.findBlock("cMaterialDefinition")) {
                const MaterialDefinition definition = loadMaterialDefinition(block->body);
                const std::string texture = definition.property("stdMatBaseTextureName");
                const auto image = texture.empty() ? std::nullopt : resources.findByName(texture + "_txtr", type::TXTR);
                if (image) {
                    const RgbaImage pixels = loadTextureImage(resources.readEntry(*image), &resources);
                    // The alpha loop relies on four bytes a pixel, so an image whose byte count
                    // disagrees with its size yields no mask.
                    if (pixels.width > 0 && pixels.height > 0 &&
                        pixels.pixels.size() == static_cast<size_t>(pixels.width) * pixels.height * 4) {
                        WallMaskTexture mask;
                        mask.image.width = static_cast<uint32_t>(pixels.width);
                        mask.image.height = static_cast<uint32_t>(pixels.height);
                        mask.image.texels.reserve(pixels.pixels.size() / 4);
                        // Starts at byte 3 and steps by 4, taking just the alpha of each pixel.
                        for (size_t i = 3; i < pixels.pixels.size(); i += 4) mask.image.texels.push_back(pixels.pixels[i]);
                        const std::string mirror = definition.property("dvMirrorWallMask");
                        mask.mirrored = mirror == "1" || mirror == "true";
                        result = std::move(mask);
                    }
                }
            }
        }
    } catch (const std::exception& error) {
        // A broken material or texture costs this one mask, not the build: the error is reported
        // and the result is none.
        reportOnce("wall mask", name, error.what());
        result.reset();
    }
    if (cache) cache->wallMasks[name] = result;
    return result;
}

// Walks the tile grid from each point toward the eye, marks the tiles passed, and returns the wall
// pieces, one tile long, that lie in the marked area. The result is sorted, with the smaller end
// of each piece first, because selectCutawayWalls searches it by bisection.
std::vector<CutSegment> buildCutSegments(const Lot& lot, const std::vector<simd_float3>& points,
                                         const simd_float3& eye) {
    const uint64_t width = lot.width, height = lot.height;
    std::vector<bool> marked(width * height, false);
    // Bounds the walk when the eye is far outside the lot; tiles off the lot are stepped over but
    // not marked.
    const int64_t stepLimit = 4 * int64_t{lot.width} + 4 * int64_t{lot.height} + 8;
    for (const simd_float3& p : points) {
        const double h = double{eye.z} - p.z;
        double dx = double{eye.x} - p.x, dy = double{eye.y} - p.y;
        // Follows the sight line only until it has risen 3. With the eye 12 above the point and 8
        // away in x, dx becomes 8 × 3 / 12 = 2.
        if (h > 3) dx *= 3 / h, dy *= 3 / h;
        const int sx = sign(dx), sy = sign(dy);
        // A point on a grid line belongs to the tile on the side it heads for: from x = 5 toward
        // smaller x the walk starts in tile 4.
        int64_t cx = int64_t{saturatingFloor(p.x)} - (sx < 0), cy = int64_t{saturatingFloor(p.y)} - (sy < 0);
        const int64_t targetX = h <= 3 ? saturatingFloor(eye.x) : saturatingFloor(double{p.x} + dx);
        const int64_t targetY = h <= 3 ? saturatingFloor(eye.y) : saturatingFloor(double{p.y} + dy);
        const bool alongX = std::fabs(dx) > std::fabs(dy);
        const double major = alongX ? std::fabs(dx) : std::fabs(dy), minor = alongX ? std::fabs(dy) : std::fabs(dx);
        // References to cx and cy, so that one loop serves both cases: walked follows the longer
        // axis and other the shorter.
        int64_t& walked = alongX ? cx : cy;
        int64_t& other = alongX ? cy : cx;
        const int64_t target = alongX ? targetX : targetY;
        const int stepMajor = alongX ? sx : sy, stepMinor = alongX ? sy : sx;
        // Integer-style line stepping. With major 4 and minor 2, error starts at 2, a step along
        // makes it 4, a side step brings it to 0, then come two steps along for each side step.
        double error = minor;
        for (int64_t step = 0; step < stepLimit; ++step) {
            if (!(stepMajor > 0 ? walked < target : stepMajor < 0 ? walked > target : false)) break;
            // Marks before moving, and the loop ends once walked reaches the target, so the
            // target's own row or column is not marked.
            if (onLattice(lot, cx, cy)) marked[static_cast<uint64_t>(cx) * height + static_cast<uint64_t>(cy)] = true;
            if (major > error) {
                walked += stepMajor;
                error += minor;
            } else {
                other += stepMinor;
                error -= major;
            }
        }
    }
    std::vector<CutSegment> segments;
    const auto at = [&](uint64_t i, uint64_t j) { return marked[i * height + j]; };
    for (uint64_t i = 0; i < width; ++i) {
        for (uint64_t j = 0; j < height; ++j) {
            if (!at(i, j)) continue;
            const auto x = static_cast<int32_t>(i), y = static_cast<int32_t>(j);
            // Both diagonals of a marked tile count, since a diagonal wall may run either way
            // through it.
            segments.push_back({x, y + 1, x + 1, y});
            segments.push_back({x, y, x + 1, y + 1});
            // An edge counts when the tiles on both sides are marked, or on the lot's border at 0.
            // With tiles (3, 2) and (4, 2) marked, the edge from (4, 2) to (4, 3) is returned but
            // (3, 2) to (3, 3) is not. Testing i == 0 first keeps i - 1 from wrapping around.
            if (i == 0 || at(i - 1, j)) segments.push_back({x, y, x, y + 1});
            if (j == 0 || at(i, j - 1)) segments.push_back({x, y, x + 1, y});
        }
    }
    std::sort(segments.begin(), segments.end());
    return segments;
}

// Returns one flag for each entry of lot.walls, all false unless the mode is cut away. The first
// pass cuts by rooms or around points, the second opens the focus rooms; flags are only added in
// the second pass, which skips walls already cut.
std::vector<bool> selectCutawayWalls(const Lot& lot, const LotViewOptions& options) {
    std::vector<bool> cut(lot.walls.size(), false);
    if (options.wallMode != 1) return cut;
    const simd_float3& eye = options.eyePosition;
    const int visible = options.level;

    std::vector<Candidate> candidates;
    for (size_t i = 0; i < lot.walls.size(); ++i) {
        const LotWall& w = lot.walls[i];
        if ((w.type != 1 && w.type != 3) || !options.showsLevel(w.level1) || !usableWall(w)) continue;
        const float dx = w.x2 - w.x1, dy = w.y2 - w.y1;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0)) continue;
        // The direction turned clockwise: a wall from (0, 0) to (4, 0) has the normal (0, -1), so
        // roomA lies on its smaller-y side.
        const simd_float2 n{dy / length, -dx / length};
        candidates.push_back({i, n, roomBeside(lot, w, n.x, n.y), roomBeside(lot, w, -n.x, -n.y)});
    }
    // The eye's side of a wall: (eye - first end) · n.
    const auto eyeSide = [&](const Candidate& c) {
        const LotWall& w = lot.walls[c.wall];
        return (eye.x - w.x1) * c.normal.x + (eye.y - w.y1) * c.normal.y;
    };
    const auto cutAlongSightLines = [&](const std::vector<simd_float3>& points) {
        // The segments are worked out once for all points, then tested against the standing
        // candidates of the visible level.
        const std::vector<CutSegment> segments = buildCutSegments(lot, points, eye);
        for (const Candidate& c : candidates) {
            const LotWall& w = lot.walls[c.wall];
            if (cut[c.wall] || w.level1 != visible) continue;
            int64_t x = saturatingRound(w.x1), y = saturatingRound(w.y1);
            const int64_t x2 = saturatingRound(w.x2), y2 = saturatingRound(w.y2);
            const int sx = sign(static_cast<double>(x2 - x)), sy = sign(static_cast<double>(y2 - y));
            // Checks the wall a tile at a time: (2, 5) to (4, 5) is tried as (2, 5)-(3, 5) and (3,
            // 5)-(4, 5), and one match cuts the entire wall. A wall that is neither straight nor
            // at 45 degrees may step past its end without meeting it, so the step limit is what
            // stops the loop.
            for (int step = 0; step < 64 && !(x == x2 && y == y2) && !cut[c.wall]; ++step) {
                CutSegment s{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + sx),
                             static_cast<int32_t>(y + sy)};
                // Puts the smaller end first, as buildCutSegments stores it; otherwise walls
                // running toward smaller coordinates would find no match.
                if (std::pair{s.x1, s.y1} < std::pair{s.x0, s.y0}) s = {s.x1, s.y1, s.x0, s.y0};
                if (std::binary_search(segments.begin(), segments.end(), s)) cut[c.wall] = true;
                x += sx;
                y += sy;
            }
        }
    };

    if (!options.cutAroundPoints) {
        for (const Candidate& c : candidates) {
            // Walls between rooms go down whatever the view, while those with no room on either
            // side stay up here.
            if (c.roomA != 0 && c.roomB != 0) {
                cut[c.wall] = true;
                continue;
            }
            if (c.roomA == 0 && c.roomB == 0) continue;
            // s × normal points away from the room, out of the house.
            const float s = c.roomA != 0 ? -1.0f : 1.0f;
            if (!options.hasEyePosition) {
                // The wall is cut when its outer side faces the viewer. With the outward normal
                // (0, -1) and the view along (0, 1) the product is -1, so it goes; the small
                // margin keeps walls parallel to the view standing.
                cut[c.wall] = s * (c.normal.x * options.viewDirection.x + c.normal.y * options.viewDirection.y) < -0.001f;
            } else {
                // With a known eye position the test is which side of the wall the eye is on, so
                // it can differ between parallel walls.
                cut[c.wall] = s * eyeSide(c) > 0;
            }
        }
        if (options.cutawayAnchor) cutAlongSightLines({*options.cutawayAnchor});
    } else if (options.hasEyePosition && visible != INT_MAX) {
        // Collects the grid corners near each focus point that touch no room, to cut sight lines
        // from them as well. The visible level must be a real one here, since heights and rooms
        // are looked up on it.
        std::vector<simd_float3> corners;
        for (const simd_float3& p : options.focusPoints) {
            const double fx = double{p.x} - eye.x, fy = double{p.y} - eye.y, fz = double{p.z} - eye.z;
            const double l = std::sqrt(fx * fx + fy * fy + fz * fz);
            // An eye exactly at the point gives no direction, and l is divided by below.
            if (!(l > 0)) continue;
            const int64_t px = saturatingFloor(p.x), py = saturatingFloor(p.y);
            for (int64_t x = std::clamp<int64_t>(px - 2, 0, lot.width); x <= std::clamp<int64_t>(px + 2, 0, lot.width); ++x) {
                for (int64_t y = std::clamp<int64_t>(py - 2, 0, lot.height);
                     y <= std::clamp<int64_t>(py + 2, 0, lot.height); ++y) {
                    bool roomed = false;
                    // Looks at the four tiles that meet at the corner, sampling four spots in each
                    // because a tile can be shared between rooms.
                    for (int64_t tx = x - 1; tx <= x && !roomed; ++tx)
                        for (int64_t ty = y - 1; ty <= y && !roomed; ++ty) {
                            if (!onLattice(lot, tx, ty)) continue;
                            for (const float ox : {0.25f, 0.75f})
                                for (const float oy : {0.25f, 0.75f})
                                    if (lot.roomAt(visible, static_cast<float>(tx) + ox, static_cast<float>(ty) + oy) != 0)
                                        roomed = true;
                        }
                    if (roomed) continue;
                    const simd_float3 corner{static_cast<float>(x), static_cast<float>(y),
                                             lot.elevation(visible, static_cast<int32_t>(x), static_cast<int32_t>(y))};
                    const double cx = double{corner.x} - p.x, cy = double{corner.y} - p.y, cz = double{corner.z} - p.z;
                    // How far the corner lies from the eye, measured along the line to the focus
                    // point. Corners beyond the point are dropped by along <= l, and those more
                    // than 2 away from it by the distance test.
                    const double along = ((double{corner.x} - eye.x) * fx + (double{corner.y} - eye.y) * fy +
                                          (double{corner.z} - eye.z) * fz) / l;
                    if (std::sqrt(cx * cx + cy * cy + cz * cz) <= 2 && along <= l) corners.push_back(corner);
                }
            }
        }
        cutAlongSightLines(corners);
    }

    // Opens each focus room toward the eye and gathers the ends of the walls it cuts, then cuts
    // along sight lines from those ends. Walls cut earlier are passed over and add no ends.
    for (const uint16_t room : options.focusRooms) {
        std::vector<simd_float3> ends;
        for (const Candidate& c : candidates) {
            const LotWall& w = lot.walls[c.wall];
            if (cut[c.wall] || w.level1 != visible) continue;
            bool now = false;
            if (c.roomA == room && c.roomB == room) {
                now = true;
            } else if ((c.roomA == room) != (c.roomB == room)) {
                // eyeSide is positive on roomA's side. If the room is roomB, a positive value
                // means the eye looks in through this wall; if it is roomA, the sign is reversed.
                now = eyeSide(c) * (c.roomB == room ? 1.0f : -1.0f) > 0;
            }
            if (!now) continue;
            cut[c.wall] = true;
            for (const auto& [x, y] : {std::pair{w.x1, w.y1}, std::pair{w.x2, w.y2}})
                ends.push_back({x, y, lot.elevation(w.level1, saturatingRound(x), saturatingRound(y))});
        }
        if (!ends.empty() && options.hasEyePosition && visible != INT_MAX) cutAlongSightLines(ends);
    }
    return cut;
}

// Lists rails first, then posts, then arch parts, each with a matrix whose last row is its
// position. A model name that is empty in the catalog places nothing.
std::vector<PlacedModel> placeFenceModels(const Lot& lot, const BuildCatalog& catalog,
                                          std::vector<std::string>* warnings) {
    std::vector<PlacedModel> placed;
    const auto elevationAt = [&](int32_t level, double x, double y) {
        return lot.elevation(level, saturatingRound(x), saturatingRound(y));
    };
    for (const LotWall& w : lot.walls) {
        // Wall types above 255 are looked up as fences; smaller ones are not placed here.
        if (w.type <= 255 || !usableWall(w)) continue;
        const FenceModels* models = catalog.fenceOrDefault(w.type);
        if (!models) continue;
        const float dx = w.x2 - w.x1, dy = w.y2 - w.y1;
        // A run that spans more than half a tile both ways is a diagonal and takes the diagonal
        // rail.
        const std::string& name = std::fabs(dx) > 0.5f && std::fabs(dy) > 0.5f ? models->diagRail : models->rail;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0) || name.empty()) continue;
        const float z1 = elevationAt(w.level1, w.x1, w.y1), z2 = elevationAt(w.level2, w.x2, w.y2);
        PlacedModel m;
        m.modelName = name;
        // The first row has unit length on the ground plus the rise for each unit walked, so a
        // sloping rail is sheared and its uprights stay vertical. From (2, 3) to (2, 4) rising 1
        // it is (0, 1, 1, 0).
        m.rows = {{{dx / length, dy / length, (z2 - z1) / length, 0},
                   {-dy / length, dx / length, 0, 0},
                   {0, 0, 1, 0},
                   {w.x1, w.y1, lot.wallTouchesDeck(w) ? z1 + 0.75f : z1, 1}}};
        m.level = w.level1;
        m.halfWall = catalog.isHalfWallFence(w.type);
        placed.push_back(std::move(m));
    }

    size_t unknown = 0;
    for (const FencePost& post : lot.fencePosts) {
        // Arch posts are placed with their spans further down, so they are left out here.
        if (catalog.isFenceArch(post.fenceGuid) || !usablePost(post)) continue;
        if (!catalog.findFence(post.fenceGuid)) ++unknown;
        const FenceModels* models = catalog.fenceOrDefault(post.fenceGuid);
        if (!models || models->post.empty()) continue;
        const bool halfWall = catalog.isHalfWallFence(post.fenceGuid);
        float lift = 0;
        if (lot.cornerTouchesDeck(post.level, saturatingRound(post.x), saturatingRound(post.y))) {
            lift = 0.75f;
            if (halfWall) {
                // A half-wall post at a deck corner is raised only if a run of the same fence on
                // that level ends exactly at the post; other posts there are raised regardless.
                const bool walled = std::any_of(lot.walls.begin(), lot.walls.end(), [&](const LotWall& w) {
                    return w.type == post.fenceGuid && w.level1 == post.level &&
                           ((w.x1 == post.x && w.y1 == post.y) || (w.x2 == post.x && w.y2 == post.y));
                });
                lift = walled ? 0.75f : 0.0f;
            }
        }
        PlacedModel m;
        m.modelName = models->post;
        m.rows = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {post.x, post.y, elevationAt(post.level, post.x, post.y) + lift, 1}}};
        m.level = post.level;
        m.halfWall = halfWall;
        placed.push_back(std::move(m));
    }
    if (unknown > 0 && warnings)
        warnings->push_back(std::to_string(unknown) + " fence posts of unknown fences (drawn as the default fence)");

    // One arch model set, the catalog's first, serves every span; without one the list ends with
    // the posts.
    const FenceArch* arch = catalog.firstFenceArch();
    if (!arch) return placed;
    const std::vector<ArchSegment> spans = lot.archSegments();
    // Another span of the level joining (ax, ay) and (bx, by), either way round.
    const auto joined = [&](int32_t level, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
        return std::any_of(spans.begin(), spans.end(), [&](const ArchSegment& s) {
            return s.level == level && ((s.x1 == ax && s.y1 == ay && s.x2 == bx && s.y2 == by) ||
                                        (s.x1 == bx && s.y1 == by && s.x2 == ax && s.y2 == ay));
        });
    };
    for (const ArchSegment& s : spans) {
        const int64_t dx = int64_t{s.x2} - s.x1, dy = int64_t{s.y2} - s.y1;
        if (dx == 0 && dy == 0) continue;
        const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        const auto ex = static_cast<float>(static_cast<double>(dx) / length);
        const auto ey = static_cast<float>(static_cast<double>(dy) / length);
        const float z1 = lot.elevation(s.level, s.x1, s.y1), z2 = lot.elevation(s.level, s.x2, s.y2);
        const auto x1 = static_cast<float>(s.x1), y1 = static_cast<float>(s.y1);
        const auto x2 = static_cast<float>(s.x2), y2 = static_cast<float>(s.y2);
        // Turned parts follow the span's direction on the ground, while posts keep the model's own
        // axes. Neither is sloped: each part stands level at the height passed in.
        const auto add = [&](const std::string& name, bool turned, float x, float y, float z) {
            if (name.empty()) return;
            PlacedModel m;
            m.modelName = name;
            m.rows = turned ? std::array<std::array<float, 4>, 4>{{{ex, ey, 0, 0}, {-ey, ex, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}}
                            : std::array<std::array<float, 4>, 4>{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
            m.level = s.level;
            placed.push_back(std::move(m));
        };
        add(arch->center, true, x1, y1, z1);
        add(arch->post, false, x1, y1, z1);
        add(arch->post, false, x2, y2, z2);
        // End pieces go where no span of equal length continues straight on. For spans (0, 0)-(1,
        // 0) and (1, 0)-(2, 0), the first gets the west piece at (0, 0), the second the east piece
        // at (2, 0), and the shared end gets neither.
        if (!joined(s.level, s.x1, s.y1, s.x1 - dx, s.y1 - dy)) add(arch->west, true, x1, y1, z1);
        if (!joined(s.level, s.x2, s.y2, s.x2 + dx, s.y2 + dy)) add(arch->east, true, x2, y2, z2);
    }
    return placed;
}

}  // namespace qvt
