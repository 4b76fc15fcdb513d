/*
 * Computes the light on each level's floors on a grid of half-tile cells and turns it into 8 by 8
 * texels per tile. A cell has two layers, so that a tile cut by a diagonal wall can hold both its
 * sides, and links in eight directions say which neighbouring layer light comes from. For each
 * level, build lays out floors, walls, rooms and links; lightFloors then fills in the ambient,
 * seeds the lights' footprints and spreads them, the brighter value winning. rasterize reads the
 * finished colours. Both need the arrays that build sizes.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "render/lightmap/light_grids.h"
#include "render/lightmap/light_map_numbers.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

// Direction 0 is y - 1, 2 is x - 1, 4 is y + 1 and 6 is x + 1. Odd numbers are the diagonals
// between them, which later code picks out with d & 1. The opposite lies four further on, so 7
// gives 3.
constexpr int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

constexpr int opposite(int d) { return (d + 4) & 7; }
constexpr uint8_t bit(int d) { return static_cast<uint8_t>(1u << d); }
uint8_t bits(std::initializer_list<int> directions) {
    uint8_t mask = 0;
    for (const int d : directions) mask |= bit(d);
    return mask;
}

bool isOpen(const LightCellLayer& layer, int d) { return (layer.openMask & bit(d)) != 0; }
void closeTowards(LightCellLayer& layer, int d) { layer.openMask &= static_cast<uint8_t>(~bit(d)); }
void setTarget(LightCellLayer& layer, int d, bool layer1) {
    if (layer1)
        layer.targetLayerMask |= bit(d);
    else
        layer.targetLayerMask &= static_cast<uint8_t>(~bit(d));
}
// The target bit names the neighbour's layer at the far end of a link. It counts only while the
// link's open bit is set, so closing a link can leave it as it is.
int targetOf(const LightCellLayer& layer, int d) { return (layer.targetLayerMask & bit(d)) != 0 ? 1 : 0; }

// Rooms are stored signed but compared unsigned: 40000 is held as -25536 and comes back as 40000.
uint16_t roomOf(const LightCellLayer& layer) { return static_cast<uint16_t>(layer.room); }

float& channel(simd_float3& c, int i) { return i == 0 ? c.x : i == 1 ? c.y : c.z; }
float channel(const simd_float3& c, int i) { return i == 0 ? c.x : i == 1 ? c.y : c.z; }

using WallKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;

}  // namespace

uint8_t lightByte(float v) { return lightmap_numbers::byteOf(v); }

// Bounds are inclusive. An empty rectangle takes the first cell as both its corners, because its
// old bounds describe no cell and must not enter the min and max.
void LevelLightGrid::Rect::widen(int cx, int cy) {
    if (empty()) {
        x0 = x1 = cx;
        y0 = y1 = cy;
        return;
    }
    x0 = std::min(x0, cx);
    x1 = std::max(x1, cx);
    y0 = std::min(y0, cy);
    y1 = std::max(y1, cy);
}

LightCell* LevelLightGrid::cellAt(int cx, int cy) {
    // The grid is two cells wide and high per tile, stored row by row. Outside it the result is
    // null; loops that stay within the bounds dereference it unchecked.
    if (cx < 0 || cy < 0 || cx >= 2 * width || cy >= 2 * height) return nullptr;
    return &cells[static_cast<size_t>(cy) * static_cast<size_t>(2 * width) + static_cast<size_t>(cx)];
}

const LightCell* LevelLightGrid::cellAt(int cx, int cy) const {
    return const_cast<LevelLightGrid*>(this)->cellAt(cx, cy);
}

// Follows one open link to the layer it leads to. The result is null when the link is closed or
// leaves the grid, but the layer found may still be absent, so callers test present themselves.
const LightCellLayer* LevelLightGrid::linked(int cx, int cy, int layer, int d) const {
    const LightCell* cell = cellAt(cx, cy);
    if (!cell || !isOpen(cell->layers[layer], d)) return nullptr;
    const LightCell* neighbour = cellAt(cx + kDx[d], cy + kDy[d]);
    if (!neighbour) return nullptr;
    return &neighbour->layers[targetOf(cell->layers[layer], d)];
}

// The order of the steps matters. Floors make cells present, edge walls close links, and diagonal
// walls copy the result into a second layer. Pairing then needs the walls of both neighbours in
// place, and the corner pass needs the paired target layers. All cells start afresh, so nothing
// remains of an earlier build.
void LevelLightGrid::build(const LotLightMapLayout& layout, int32_t gridLevel, const LightGridSettings& settings) {
    level = gridLevel;
    width = static_cast<int32_t>(layout.tileWidth);
    height = static_cast<int32_t>(layout.tileHeight);
    insideFloorAmbient = settings.insideFloorAmbient;
    outsideFloorAmbient = settings.outsideFloorAmbient;
    floorThreshold = settings.floorThreshold;
    propagationSteps = settings.propagationSteps;
    cells.assign(static_cast<size_t>(2 * width) * static_cast<size_t>(2 * height), LightCell{});
    tileHasFloor.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    tileDiagonal.assign(tileHasFloor.size(), 0);

    const int64_t levelIndex = int64_t{level} - layout.firstLevel;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // On level 0 each tile has a floor, whatever the quarters say.
            bool floor = level == 0;
            // Quarters are stored by level, then x, then y, four to a tile. With width 10, height
            // 5, level index 1, x 2 and y 3 the first is ((10 + 2) * 5 + 3) * 4 = 252. One
            // non-zero quarter gives the whole tile a floor. An index past the end reads as no
            // floor, and so does a negative one, which wraps to a huge number.
            const uint64_t entry =
                static_cast<uint64_t>((levelIndex * width + x) * int64_t{height} + y) * 4;
            for (uint64_t q = 0; q < 4 && !floor; ++q)
                floor = entry + q < layout.floorQuarters.size() && layout.floorQuarters[entry + q] != 0;
            if (!floor) continue;
            tileHasFloor[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) cellAt(2 * x + i, 2 * y + j)->layers[0].present = 1;
        }
    }

    std::set<WallKey> walls;
    for (const LightMapWallLine& line : layout.wallLines) {
        if (line.level != level) continue;
        walls.insert({line.x0, line.y0, line.x1, line.y1});
        // Lines may be given from either end, so both orders are stored and the lookups below need
        // only one.
        walls.insert({line.x1, line.y1, line.x0, line.y0});
    }
    const auto wall = [&](int x1, int y1, int x2, int y2) { return walls.count({x1, y1, x2, y2}) != 0; };

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t tile = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (!tileHasFloor[tile]) continue;
            LightCell& a = *cellAt(2 * x, 2 * y);
            LightCell& b = *cellAt(2 * x + 1, 2 * y);
            LightCell& c = *cellAt(2 * x, 2 * y + 1);
            LightCell& d = *cellAt(2 * x + 1, 2 * y + 1);
            const auto close = [](LightCell& cell, int layer, std::initializer_list<int> directions) {
                cell.layers[layer].openMask &= static_cast<uint8_t>(~bits(directions));
            };
            const auto keepOnly = [](LightCell& cell, int layer, std::initializer_list<int> directions) {
                cell.layers[layer].openMask &= bits(directions);
            };
            const auto split = [&] {
                // Runs after the edge walls have closed their links, so that layer 1 inherits
                // those closures and becomes present along with layer 0.
                for (LightCell* cell : {&a, &b, &c, &d}) cell->layers[1] = cell->layers[0];
            };
            // A wall on a tile edge closes the three directions that cross it. For this edge they
            // are 0, 1 and 7, which all have dy = -1.
            if (wall(x, y, x + 1, y)) {
                close(a, 0, {0, 1, 7});
                close(b, 0, {0, 1, 7});
            }
            if (wall(x, y, x, y + 1)) {
                close(a, 0, {1, 2, 3});
                close(c, 0, {1, 2, 3});
            }
            if (wall(x, y + 1, x + 1, y + 1)) {
                close(c, 0, {3, 4, 5});
                close(d, 0, {3, 4, 5});
            }
            if (wall(x + 1, y, x + 1, y + 1)) {
                close(b, 0, {5, 6, 7});
                close(d, 0, {5, 6, 7});
            }
            // This diagonal passes through cells b and c. Layer 0 becomes the side of corner (x,
            // y) and layer 1 the side of (x + 1, y + 1). Cell a lies wholly on the first side, so
            // its layer 1 keeps just the links to c, d and b; d mirrors this in layer 0.
            if (wall(x + 1, y, x, y + 1)) {
                split();
                keepOnly(a, 1, {4, 5, 6});
                close(b, 0, {5, 6});
                close(b, 1, {0, 1});
                close(c, 0, {4, 5});
                close(c, 1, {1, 2});
                keepOnly(d, 0, {0, 1, 2});
                tileDiagonal[tile] = 1;
            }
            // The other diagonal passes through a and d. Layer 0 is now the side of corner (x + 1,
            // y), where b lies, and layer 1 the side of c. rasterize relies on the same assignment
            // when it picks a layer for each texel.
            if (wall(x, y, x + 1, y + 1)) {
                split();
                close(a, 0, {2, 3});
                close(a, 1, {0, 7});
                keepOnly(b, 1, {2, 3, 4});
                keepOnly(c, 0, {0, 6, 7});
                close(d, 0, {3, 4});
                close(d, 1, {6, 7});
                tileDiagonal[tile] = 2;
            }

            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const auto assign = [&](int layer, float px, float py) {
                // The room is sampled once per side, at a point well inside it, and given to all
                // four cells of that layer. Room 0 counts as outside.
                const uint16_t room = layout.litRoomAt(level, px, py);
                for (LightCell* cell : {&a, &b, &c, &d}) {
                    cell->layers[layer].room = static_cast<int16_t>(room);
                    cell->layers[layer].outside = room == 0;
                }
            };
            switch (tileDiagonal[tile]) {
            case 0: assign(0, fx + 0.5f, fy + 0.5f); break;
            case 1:
                assign(0, fx + 0.25f, fy + 0.25f);
                assign(1, fx + 0.75f, fy + 0.75f);
                break;
            default:
                assign(0, fx + 0.75f, fy + 0.25f);
                assign(1, fx + 0.25f, fy + 0.75f);
                break;
            }
        }
    }

    // Pairing: each link says in which layer of the neighbour it arrives.
    for (int cy = 0; cy < 2 * height; ++cy) {
        for (int cx = 0; cx < 2 * width; ++cx) {
            LightCell& s = *cellAt(cx, cy);
            for (int dir = 0; dir < 8; ++dir) {
                LightCell* n = cellAt(cx + kDx[dir], cy + kDy[dir]);
                LightCellLayer& s0 = s.layers[0];
                LightCellLayer& s1 = s.layers[1];
                if (!n) {
                    closeTowards(s0, dir);
                    closeTowards(s1, dir);
                    continue;
                }
                const int back = opposite(dir);
                LightCellLayer& n0 = n->layers[0];
                LightCellLayer& n1 = n->layers[1];
                // An absent layer counts as closed. Each link is visited from both ends, and a
                // closure made at the first visit is seen at the second, which closes the other
                // end as well.
                const bool a0 = s0.present && isOpen(s0, dir), a1 = s1.present && isOpen(s1, dir);
                const bool b0 = n0.present && isOpen(n0, back), b1 = n1.present && isOpen(n1, back);
                // Layer 0 to layer 0 comes first; layer 1 then links only to layer 1.
                if (a0 && b0) {
                    setTarget(s0, dir, false);
                    setTarget(n0, back, false);
                    if (a1 && b1) {
                        setTarget(s1, dir, true);
                        setTarget(n1, back, true);
                    } else {
                        closeTowards(s1, dir);
                    }
                } else if (a0 && a1) {
                    // Both layers are open here, but the neighbour's layer 0 is not. Its layer 1
                    // can take one link, and this cell's layer 1 gets it.
                    closeTowards(s0, dir);
                    if (b1) {
                        setTarget(s1, dir, true);
                        setTarget(n1, back, true);
                    } else {
                        closeTowards(s1, dir);
                    }
                } else if (a0) {
                    closeTowards(s1, dir);
                    if (b1) {
                        // Crossed link: an undivided tile beside a divided one whose layer 1
                        // touches the shared edge goes from 0 to 1, and the way back goes from 1
                        // to 0.
                        setTarget(s0, dir, true);
                        setTarget(n1, back, false);
                    } else {
                        closeTowards(s0, dir);
                    }
                } else {
                    closeTowards(s0, dir);
                    if (!a1) {
                        closeTowards(s1, dir);
                    } else if (b0) {
                        // The mirror of the crossed case: here layer 1 arrives in the neighbour's
                        // layer 0.
                        setTarget(s1, dir, false);
                        setTarget(n0, back, true);
                    } else if (b1) {
                        setTarget(s1, dir, true);
                        setTarget(n1, back, true);
                    } else {
                        closeTowards(s1, dir);
                    }
                }
            }
        }
    }

    // Corners: no light passes diagonally between two walls that meet at a corner.
    for (int cy = 0; cy < 2 * height; ++cy) {
        for (int cx = 0; cx < 2 * width; ++cx) {
            // A diagonal link survives only if light could also go round by one of the two cells
            // beside it and end in the same target layer. The tests read even directions and the
            // loop closes odd ones, so the order of visits does not affect the result.
            for (const int dir : {1, 3, 5, 7}) {
                for (int l = 0; l < 2; ++l) {
                    LightCellLayer& layer = cellAt(cx, cy)->layers[l];
                    if (!layer.present || !isOpen(layer, dir)) continue;
                    // For direction 7 the sides are 6 and, by wrapping, 0.
                    const int p = dir - 1, n = (dir + 1) & 7;
                    const int t = targetOf(layer, dir);
                    const auto viaSide = [&](int first, int second) {
                        if (!isOpen(layer, first)) return false;
                        LightCell* side = cellAt(cx + kDx[first], cy + kDy[first]);
                        if (!side) return false;
                        const LightCellLayer& m = side->layers[targetOf(layer, first)];
                        return m.present && isOpen(m, second) && targetOf(m, second) == t;
                    };
                    if (viaSide(p, n) || viaSide(n, p)) continue;
                    closeTowards(layer, dir);
                    // The far end is closed too, or light would still pass the other way.
                    if (LightCell* far = cellAt(cx + kDx[dir], cy + kDy[dir]))
                        closeTowards(far->layers[t], opposite(dir));
                }
            }
        }
    }
}

// Raises the cells under a light's footprint to its colour and widens changed by those that rose.
// Only layers in the light's own room take it. Lights below this level must be left out
// beforehand, as lightFloors does; here they would count as being on the level.
bool LevelLightGrid::seed(const LotLightMapLayout& layout, const DiffusionLight& light, Rect& changed) {
    using lightmap_numbers::floorToInt;
    // Takes the cells whose centres lie in the footprint: 1.3 to 2.4 gives cells 3 and 4, with
    // centres 1.75 and 2.25. A footprint too narrow to hold a centre yields crossed bounds, 1.3 to
    // 1.4 giving 3 and 2, and the swap below makes them a range again.
    int cx0 = floorToInt(2 * light.minX + 0.5f), cy0 = floorToInt(2 * light.minY + 0.5f);
    int cx1 = floorToInt(2 * light.maxX - 0.5f), cy1 = floorToInt(2 * light.maxY - 0.5f);
    if (cx0 > cx1) std::swap(cx0, cx1);
    if (cy0 > cy1) std::swap(cy0, cy1);
    cx0 = std::max(cx0, 0);
    cy0 = std::max(cy0, 0);
    cx1 = std::min(cx1, 2 * width - 1);
    cy1 = std::min(cy1, 2 * height - 1);
    bool any = false;
    for (int cx = cx0; cx <= cx1; ++cx) {
        for (int cy = cy0; cy <= cy1; ++cy) {
            LightCell& cell = *cellAt(cx, cy);
            bool inRoom = false;
            for (const LightCellLayer& layer : cell.layers) inRoom |= layer.present && roomOf(layer) == light.room;
            if (!inRoom) continue;
            float strength = light.floorIntensityScale;
            if (light.level > level) {
                if (light.interfloorFalloff >= 1) continue;
                bool blocked = false;
                // Any floor between the light and this level stops it. Each level passed scales
                // the strength: two levels at a falloff of 0.5 leave a quarter.
                for (int32_t l = light.level; l > level && !blocked; --l) {
                    blocked = layout.hasFloorOrGround(l, static_cast<float>(cx) * 0.5f, static_cast<float>(cy) * 0.5f);
                    strength *= 1 - light.interfloorFalloff;
                }
                if (blocked) continue;
            }
            for (LightCellLayer& layer : cell.layers) {
                if (!layer.present || roomOf(layer) != light.room) continue;
                bool rose = false;
                for (int i = 0; i < 3; ++i) {
                    const float v = strength * channel(light.colour, i);
                    // The larger value wins in each channel, so overlapping lights do not add up.
                    if (channel(layer.colour, i) < v) {
                        channel(layer.colour, i) = v;
                        rose = true;
                    }
                }
                if (rose) {
                    // propagate pulls mainly from layers with this flag, so a raised colour
                    // without it would hardly spread.
                    layer.changed = 1;
                    changed.widen(cx, cy);
                    any = true;
                }
            }
        }
    }
    return any;
}

// Lets one cell take light from its neighbours in the given directions and returns how many
// channel raises that made. With onlyChanged, neighbours without the changed flag are passed over.
int LevelLightGrid::pull(int cx, int cy, const int* directions, int count, bool onlyChanged, float stepFactor) {
    const int w = 2 * width, h = 2 * height;
    LightCell& cell = cells[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)];
    int changes = 0;
    for (int l = 0; l < 2; ++l) {
        LightCellLayer& layer = cell.layers[l];
        if (!layer.present) continue;
        int layerChanges = 0;
        for (int i = 0; i < count; ++i) {
            const int d = directions[i];
            if (!isOpen(layer, d)) continue;
            const int nx = cx + kDx[d], ny = cy + kDy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const LightCellLayer& n =
                cells[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)].layers[targetOf(layer, d)];
            if (!n.present || (onlyChanged && !n.changed)) continue;
            // A diagonal step is about 1.4 times as long and so costs that much more.
            const float k = (d & 1) ? stepFactor * 1.4f : stepFactor;
            for (int c = 0; c < 3; ++c) {
                const float from = channel(n.colour, c);
                float& to = channel(layer.colour, c);
                // Light drops by the factor 1 / (1 + k) per step. From 1.0 into 0.2 with k = 0.25
                // the result is 0.8 + 0.01 = 0.81. The added 0.01 puts the cell past the
                // threshold, since 0.19 is not above 0.2025, so the same neighbour does not raise
                // it again.
                if (from - to > to * k) {
                    // Never above the neighbour: with a step near 0 the 0.01 would feed back.
                    to = std::min(std::fma(1 / (k + 1), from, 0.01f), from);
                    ++layerChanges;
                }
            }
        }
        if (layerChanges > 0) {
            // Setting changed at once lets the next cell of the same sweep pull from this one,
            // while changedThisPass records it for the following pass.
            layer.changed = 1;
            layer.changedThisPass = 1;
            changes += layerChanges;
        }
    }
    return changes;
}

// Spreads the seeded light outwards in passes of four sweeps, two along the rows and two along the
// columns. It ends when a pass changes nothing or the step limit is reached. The rectangle bounds
// the work and must contain the newly raised cells.
void LevelLightGrid::propagate(float stepFactor, Rect rect) {
    const int w = 2 * width, h = 2 * height;
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max(rect.y0, 0);
    rect.x1 = std::min(rect.x1, w - 1);
    rect.y1 = std::min(rect.y1, h - 1);
    for (LightCell& cell : cells)
        for (LightCellLayer& layer : cell.layers) layer.changedThisPass = 0;
    if (propagationSteps <= 0) return;
    static constexpr int kLeft[] = {1, 2, 3}, kRight[] = {5, 6, 7}, kAbove[] = {7, 0, 1}, kBelow[] = {3, 4, 5};
    for (int32_t pass = 0; pass < propagationSteps && !rect.empty(); ++pass) {
        int counter = 0;
        Rect next;
        const auto note = [&](int changes, int cx, int cy) {
            if (changes == 0) return false;
            counter += changes;
            next.widen(cx, cy);
            return true;
        };
        for (int cy = rect.y0; cy <= rect.y1; ++cy) {
            // Each sweep pulls from the side it comes from, so light can run along a whole row in
            // one go. It tries one cell beyond the rectangle, and if that cell changes, the
            // rectangle grows and the loop goes on.
            for (int cx = rect.x0; cx <= rect.x1 + 1 && cx < w; ++cx)
                if (note(pull(cx, cy, kLeft, 3, true, stepFactor), cx, cy) && cx > rect.x1) rect.x1 = cx;
            for (int cx = rect.x1; cx >= rect.x0 - 1 && cx >= 0; --cx)
                if (note(pull(cx, cy, kRight, 3, true, stepFactor), cx, cy) && cx < rect.x0) rect.x0 = cx;
        }
        for (int cx = rect.x0; cx <= rect.x1; ++cx) {
            // This sweep alone also reads neighbours that have not changed.
            for (int cy = rect.y0; cy <= rect.y1 + 1 && cy < h; ++cy)
                if (note(pull(cx, cy, kAbove, 3, false, stepFactor), cx, cy) && cy > rect.y1) rect.y1 = cy;
            for (int cy = rect.y1; cy >= rect.y0 - 1 && cy >= 0; --cy)
                if (note(pull(cx, cy, kBelow, 3, true, stepFactor), cx, cy) && cy < rect.y0) rect.y0 = cy;
        }
        for (int cy = rect.y0; cy <= rect.y1; ++cy) {
            for (int cx = rect.x0; cx <= rect.x1; ++cx) {
                for (LightCellLayer& layer : cellAt(cx, cy)->layers) {
                    // What rose in this pass drives the next one; older flags in the rectangle are
                    // dropped, so settled cells are not pulled from again.
                    layer.changed = layer.changedThisPass;
                    layer.changedThisPass = 0;
                }
            }
        }
        if (counter == 0) break;
        // The next pass starts from the box around the cells that changed, which lies within the
        // grown rectangle.
        rect = next;
    }
}

// Resets the floors to ambient, collects the lights that reach this level, then seeds and spreads
// them in groups of similar falloff on top of one another. Colours only rise after the reset, so
// each group starts from what earlier ones left.
void LevelLightGrid::lightFloors(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights) {
    for (LightCell& cell : cells) {
        for (LightCellLayer& layer : cell.layers) {
            if (!layer.present) continue;
            layer.colour = layer.outside ? outsideFloorAmbient : insideFloorAmbient;
            layer.changed = 0;
        }
    }

    using lightmap_numbers::floorToInt;
    std::vector<const DiffusionLight*> selected;
    for (const DiffusionLight& light : lights) {
        if (light.level < level) continue;
        int cx0 = floorToInt(2 * light.minX + 0.5f), cy0 = floorToInt(2 * light.minY + 0.5f);
        int cx1 = floorToInt(2 * light.maxX - 0.5f), cy1 = floorToInt(2 * light.maxY - 0.5f);
        if (cx0 > cx1) std::swap(cx0, cx1);
        if (cy0 > cy1) std::swap(cy0, cy1);
        // Uses the same footprint, room and floor tests as seed and stops at the first cell that
        // passes. A light that reaches no cell is left out and cannot set the falloff of a group.
        bool reaches = false;
        for (int cx = std::max(cx0, 0); cx <= std::min(cx1, 2 * width - 1) && !reaches; ++cx) {
            for (int cy = std::max(cy0, 0); cy <= std::min(cy1, 2 * height - 1) && !reaches; ++cy) {
                const LightCell& cell = *cellAt(cx, cy);
                bool inRoom = false;
                for (const LightCellLayer& layer : cell.layers) inRoom |= layer.present && roomOf(layer) == light.room;
                if (!inRoom) continue;
                bool open = true;
                for (int32_t l = light.level; l > level && open; --l)
                    open = !layout.hasFloorOrGround(l, static_cast<float>(cx) * 0.5f, static_cast<float>(cy) * 0.5f);
                reaches = open;
            }
        }
        if (reaches) selected.push_back(&light);
    }
    // Sorted downwards because lights are taken from the back: the smallest falloff, which carries
    // furthest, goes first.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const DiffusionLight* a, const DiffusionLight* b) { return a->falloff > b->falloff; });

    while (!selected.empty()) {
        const float f = selected.back()->falloff;
        Rect changed;
        bool any = false;
        // The group is measured from its first light, not from the previous one. Falloffs 0.5,
        // 0.505 and 0.52 make two groups, and the first spreads with 0.5.
        while (!selected.empty() && std::fabs(selected.back()->falloff - f) < 0.01f) {
            any |= seed(layout, *selected.back(), changed);
            selected.pop_back();
        }
        if (any) propagate(f * floorThreshold, changed);
    }
}

// Writes three colour bytes per texel, plus a mask that is 1 where a floor was drawn. For each
// side of a tile it gathers 4 by 4 samples, the four inner cells and a ring of twelve from their
// neighbours, and blends between them.
void LevelLightGrid::rasterize(std::vector<uint8_t>& rgbOut, std::vector<uint8_t>& maskOut) const {
    const size_t rowTexels = static_cast<size_t>(8 * width);
    rgbOut.assign(rowTexels * static_cast<size_t>(8 * height) * 3, 0);
    maskOut.assign(rowTexels * static_cast<size_t>(8 * height), 0);

    // Each ring sample: its row, column, the inner cell (0 A, 1 B, 2 C, 3 D) and direction.
    struct Ring {
        int row, column, inner, direction;
    };
    static constexpr Ring kRing[] = {
        {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 2, 1, 0}, {0, 3, 1, 7}, {1, 0, 0, 2}, {2, 0, 2, 2},
        {1, 3, 1, 6}, {2, 3, 3, 6}, {3, 0, 2, 3}, {3, 1, 2, 4}, {3, 2, 3, 4}, {3, 3, 3, 5},
    };
    static constexpr int kInnerRow[4] = {1, 1, 2, 2}, kInnerColumn[4] = {1, 2, 1, 2};

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t tile = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (!tileHasFloor[tile]) continue;
            const int diagonal = tileDiagonal[tile];
            const int inner[4][2] = {{2 * x, 2 * y}, {2 * x + 1, 2 * y}, {2 * x, 2 * y + 1}, {2 * x + 1, 2 * y + 1}};
            for (int g = 0; g < (diagonal ? 2 : 1); ++g) {
                simd_float3 samples[4][4]{};
                bool drawn = false;
                for (int i = 0; i < 4; ++i) {
                    const LightCellLayer& layer = cellAt(inner[i][0], inner[i][1])->layers[g];
                    drawn |= layer.present != 0;
                    simd_float3 c = layer.present ? layer.colour : layer.outside ? outsideFloorAmbient : insideFloorAmbient;
                    // Outside layers are stored without their ambient. The ring samples below do
                    // the same by their own layer's flag, so a sample from outside and one from a
                    // room can meet in one blend.
                    if (layer.outside) c = m4::sub(c, outsideFloorAmbient);
                    samples[kInnerRow[i]][kInnerColumn[i]] = c;
                }
                if (!drawn) continue;
                const auto taken = [&](const LightCellLayer* layer) {
                    return layer->outside ? m4::sub(layer->colour, outsideFloorAmbient) : layer->colour;
                };
                for (const Ring& r : kRing) {
                    const int cx = inner[r.inner][0], cy = inner[r.inner][1];
                    const LightCellLayer* link = linked(cx, cy, g, r.direction);
                    simd_float3& sample = samples[r.row][r.column];
                    if (link && link->present) {
                        sample = taken(link);
                        continue;
                    }
                    // Where no link leads out, the inner cell's own colour is repeated, so light
                    // from behind a wall does not bleed in. A corner sample then prefers its two
                    // side neighbours, averaged, or the one that can be reached.
                    sample = samples[kInnerRow[r.inner]][kInnerColumn[r.inner]];
                    if ((r.direction & 1) == 0) continue;
                    const LightCellLayer* first = linked(cx, cy, g, r.direction - 1);
                    const LightCellLayer* second = linked(cx, cy, g, (r.direction + 1) & 7);
                    const bool a = first && first->present, b = second && second->present;
                    if (a && b) {
                        const simd_float3 p = taken(first), q = taken(second);
                        sample = {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
                    } else if (a) {
                        sample = taken(first);
                    } else if (b) {
                        sample = taken(second);
                    }
                }

                for (int row = 0; row < 8; ++row) {
                    for (int column = 0; column < 8; ++column) {
                        float fx, fy;
                        // Level 0 samples at texel centres. Other levels stretch the eight texels
                        // from 0 to 1, so the border texels of adjacent tiles fall on the same
                        // line. In a divided tile on level 0, fx loses its half texel, which keeps
                        // every sample off the diagonal: fx + fy goes from 15/16 to 17/16.
                        if (level == 0) {
                            fy = (static_cast<float>(row) + 0.5f) / 8;
                            fx = diagonal ? static_cast<float>(column) / 8 : (static_cast<float>(column) + 0.5f) / 8;
                        } else {
                            fx = static_cast<float>(column) / 7;
                            fy = static_cast<float>(row) / 7;
                        }
                        // Each texel belongs to exactly one side. On the upper levels, texels
                        // right on the diagonal, with a sum of 1, go to layer 1; the 0.99 allows
                        // for rounding.
                        if (diagonal == 1 && ((0.99f > fx + fy) != (g == 0))) continue;
                        if (diagonal == 2 && ((-0.01f > fy - fx) != (g == 0))) continue;
                        // Inner cell centres lie at 0.25 and 0.75, which gives 1 and 2, their
                        // places in samples. At fx = 1, u is 2.5, so m is 2 and the blend is half
                        // inner cell and half ring. The clamp keeps m + 1 within the four samples.
                        const float u = 2 * fx + 0.5f, v = 2 * fy + 0.5f;
                        const int m = std::clamp(static_cast<int>(std::floor(u)), 0, 2);
                        const int o = std::clamp(static_cast<int>(std::floor(v)), 0, 2);
                        const float wu = u - static_cast<float>(m), wv = v - static_cast<float>(o);
                        const size_t texel = (static_cast<size_t>(8 * y + row) * rowTexels + static_cast<size_t>(8 * x + column));
                        for (int c = 0; c < 3; ++c) {
                            const float value = channel(samples[o][m], c) * (1 - wu) * (1 - wv) +
                                                channel(samples[o][m + 1], c) * wu * (1 - wv) +
                                                channel(samples[o + 1][m], c) * (1 - wu) * wv +
                                                channel(samples[o + 1][m + 1], c) * wu * wv;
                            rgbOut[texel * 3 + static_cast<size_t>(c)] = lightByte(value);
                        }
                        maskOut[texel] = 1;
                    }
                }
            }
        }
    }
}

std::vector<LevelLightGrid> buildLevelLightGrids(const LotLightMapLayout& layout,
                                                 const std::vector<DiffusionLight>& lights,
                                                 const LightGridSettings& settings) {
    // A negative level count gives no grids. Grid i belongs to level firstLevel + i, and each is
    // built before it is lit.
    std::vector<LevelLightGrid> grids(static_cast<size_t>(std::max(layout.levelCount, 0)));
    for (size_t i = 0; i < grids.size(); ++i) {
        grids[i].build(layout, layout.firstLevel + static_cast<int32_t>(i), settings);
        grids[i].lightFloors(layout, lights);
    }
    return grids;
}

}  // namespace qvt
