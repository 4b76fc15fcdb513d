// What the current tool would do, shown on the lot every frame: green and red quads placed
// as renderer instances that are reused from frame to frame, never released.
#include <algorithm>
#include <cmath>

#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/build/build_mode.h"
#include "render/renderer.h"
#include "vm/records/walk_map.h"

namespace qvt {
namespace {

// Upper limit on marks for the area and stair tools, so that a huge drag costs a bounded number of
// quads per frame.
constexpr size_t kMarkCap = 400;
// Added to surface heights so that a quad does not lie in the same plane as the ground or floor
// under it.
constexpr float kLift = 0.03f;

}  // namespace

// Columns 0 and 1 carry the model's x and y axes, turned by the angle and stretched to length and
// width; column 3 is the origin. Centring moves the origin half a width to the right of the
// direction of travel: at angle 0 with width 0.18, y moves by -0.09 and the strip straddles its
// line. Otherwise the quad grows to the left.
simd_float4x4 quadTransform(float x, float y, float z, float length, float width, float angle, bool centred) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float w = centred ? -0.5f * width : 0.0f;
    simd_float4x4 m;
    m.columns[0] = {c * length, s * length, 0, 0};
    m.columns[1] = {-s * width, c * width, 0, 0};
    m.columns[2] = {0, 0, 1, 0};
    m.columns[3] = {x - w * s, y + w * c, z, 1};
    return m;
}

void BuildMode::placePreviewQuad(bool ok, const simd_float4x4& transform) {
    const int model = ok ? okQuadModel : noQuadModel;
    // A negative index means there is no model to show; returning before the increment leaves the
    // slot free for the next mark.
    if (model < 0) return;
    if (previewUsed == previewInstances.size()) {
        previewInstances.push_back(renderer.addInstance(model, transform));
    } else {
        // The slot may have held the other colour last frame, so the model is set again along with
        // the transform.
        renderer.setInstanceModel(previewInstances[previewUsed], model);
        renderer.setInstanceTransform(previewInstances[previewUsed], transform);
    }
    ++previewUsed;
}

void BuildMode::showLotBorder(bool shown) {
    // Counts the bands in use. If the border is hidden or the rectangle is empty it stays 0, and
    // the last loop then parks every instance.
    size_t used = 0;
    const EditableRect& r = builder->editableRect;
    if (shown && edgeQuadModel >= 0 && r.x1 > r.x0 && r.y1 > r.y0) {
        // Counter-clockwise, so that each band lies to the left of its side: inside the area.
        // A run of tiles whose corners stand at one height is one band.
        struct Side {
            int32_t x, y, dx, dy, tiles;
        };
        // The direction of each side matters because an uncentred quad extends to the left. A 3 by
        // 2 area gives sides of 3, 2, 3 and 2 tiles.
        const Side sides[4] = {{r.x0, r.y0, 1, 0, r.x1 - r.x0},
                               {r.x1, r.y0, 0, 1, r.y1 - r.y0},
                               {r.x1, r.y1, -1, 0, r.x1 - r.x0},
                               {r.x0, r.y1, 0, -1, r.y1 - r.y0}};
        const auto corner = [&](int32_t x, int32_t y) { return lot.elevation(0, x, y); };
        for (const Side& side : sides) {
            const float angle = std::atan2(static_cast<float>(side.dy), static_cast<float>(side.dx));
            int32_t start = 0;
            while (start < side.tiles) {
                const int32_t x = side.x + side.dx * start, y = side.y + side.dy * start;
                const float z = corner(x, y);
                int32_t end = start + 1;
                // The next tile joins only if both its corners stand at z. With corner heights
                // 0,0,0,1,1 the bands are tiles 0-1 at 0, then tile 2 alone as the slope, then
                // tile 3 at 1. The index end + 1 never passes the side's last corner.
                while (end < side.tiles && corner(side.x + side.dx * end, side.y + side.dy * end) == z &&
                       corner(side.x + side.dx * (end + 1), side.y + side.dy * (end + 1)) == z)
                    ++end;
                // Bands are level, so a sloping tile takes its higher end; at the lower one the
                // band would sink into the ground.
                const float top = std::max(z, corner(side.x + side.dx * end, side.y + side.dy * end)) + kLift;
                const simd_float4x4 t = quadTransform(static_cast<float>(x), static_cast<float>(y), top,
                                                      static_cast<float>(end - start), 0.08f, angle, false);
                // These instances are all created with the edge model, so reuse needs only a new
                // transform.
                if (used == borderInstances.size())
                    borderInstances.push_back(renderer.addInstance(edgeQuadModel, t));
                else
                    renderer.setInstanceTransform(borderInstances[used], t);
                ++used;
                start = end;
            }
        }
    }
    for (size_t i = used; i < borderInstances.size(); ++i) renderer.setInstanceTransform(borderInstances[i], parkedMatrix());
}

// Each frame rewrites the marks from slot 0: previewUsed is reset, the branch of the current tool
// fills slots through placePreviewQuad, and the closing loop parks those left over. The branches
// leave by break rather than return, because skipping that loop would keep last frame's marks on
// the lot.
void BuildMode::updatePreview() {
    stepTerrainStroke(false);
    previewUsed = 0;
    if (panelShown && cursorValid) {
        const simd_float2 cursor = cursorPoint;
        const auto height = [&](float x, float y) { return surfaceHeight({x, y}) + kLift; };
        // Leaves a gap of 0.04 on every side, so neighbouring tiles read as separate marks: tile 3
        // covers 3.04 to 3.96. The height is taken at the tile's centre.
        const auto tileMark = [&](bool ok, int32_t x, int32_t y) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            placePreviewQuad(ok, quadTransform(fx + 0.04f, fy + 0.04f, height(fx + 0.5f, fy + 0.5f), 0.92f, 0.92f, 0, false));
        };
        switch (currentTool) {
            case BuildTool::Wall:
            case BuildTool::Room:
            case BuildTool::Fence:
            case BuildTool::Roof: {
                // Stays empty until a drag starts, so before that only the small square at the
                // cursor is shown.
                std::vector<SnappedRun> runs;
                if (dragStarted) {
                    // Room and Roof drag a closed rectangle, as does Wall with Shift; Fence
                    // ignores Shift and stays a single run. A drag from (1,1) to (4,3) gives the
                    // runs (1,1)-(4,1), (4,1)-(4,3), (4,3)-(1,3) and (1,3)-(1,1).
                    if (currentTool == BuildTool::Room || currentTool == BuildTool::Roof ||
                        (currentTool == BuildTool::Wall && shiftHeld)) {
                        const int32_t x0 = roundedCoordinate(dragStart.x), y0 = roundedCoordinate(dragStart.y);
                        const int32_t x1 = roundedCoordinate(cursor.x), y1 = roundedCoordinate(cursor.y);
                        runs = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
                    } else {
                        runs = {snapRun(dragStart, cursor)};
                    }
                }
                std::vector<RunSegment> sections;
                for (const SnappedRun& run : runs)
                    for (const RunSegment& s : splitRun(run.x0, run.y0, run.x1, run.y1, &lot)) sections.push_back(s);
                if (dragStarted) {
                    const auto count = static_cast<int32_t>(sections.size());
                    // Sounds only when the drag has grown since the last frame. The count is
                    // stored on shrinking too, so growing again is heard again.
                    if (currentTool != BuildTool::Roof && count > lastSectionCount && playSound)
                        playSound(ctrlHeld ? "ui_build_walldelete_section" : "ui_build_wall_section");
                    lastSectionCount = count;
                }
                for (const RunSegment& s : sections) {
                    // With Ctrl the drag deletes, so sections are shown green without asking the
                    // builder. Otherwise an empty answer from checkEdge means that the edge can be
                    // built.
                    const bool ok = ctrlHeld || builder->checkEdge(level, s.x0, s.y0, s.x1, s.y1, nullptr,
                                                                   currentTool == BuildTool::Fence, true)
                                                    .empty();
                    const float x0 = static_cast<float>(s.x0), y0 = static_cast<float>(s.y0);
                    const float dx = static_cast<float>(s.x1 - s.x0), dy = static_cast<float>(s.y1 - s.y0);
                    // The hypotenuse gives diagonal sections their true length, about 1.41 for one
                    // tile. The height comes from the section's start alone, so the strip is
                    // level.
                    placePreviewQuad(ok, quadTransform(x0, y0, height(x0, y0), std::hypot(dx, dy), 0.18f,
                                                       std::atan2(dy, dx), true));
                }
                const float u = static_cast<float>(roundedCoordinate(cursor.x));
                const float v = static_cast<float>(roundedCoordinate(cursor.y));
                placePreviewQuad(true, quadTransform(u - 0.12f, v - 0.12f, height(cursor.x, cursor.y), 0.24f, 0.24f, 0, false));
                break;
            }
            case BuildTool::Floor:
            case BuildTool::Foundation:
            case BuildTool::Pool: {
                // Before a drag both corners are the cursor, which marks the single tile under it.
                const simd_float2 a = dragStarted ? dragStart : cursor;
                const int32_t ax = vm::tileCoordinate(a.x), ay = vm::tileCoordinate(a.y);
                const int32_t cx = vm::tileCoordinate(cursor.x), cy = vm::tileCoordinate(cursor.y);
                const int32_t x0 = std::min(ax, cx), x1 = std::max(ax, cx), y0 = std::min(ay, cy), y1 = std::max(ay, cy);
                if (dragStarted) {
                    // Counted in 64 bits, since the product of two spans can exceed an int, then
                    // clamped for the comparison. Tiles 2 to 4 by 5 to 6 count (4-2+1)*(6-5+1) =
                    // 6.
                    const int64_t tiles = (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1);
                    const auto n = static_cast<int32_t>(std::min<int64_t>(tiles, INT32_MAX));
                    if (currentTool == BuildTool::Foundation && n > lastSectionCount && playSound)
                        playSound("ui_build_deck_section");
                    lastSectionCount = n;
                }
                // Only digging a pool is checked, and 0 means that nothing is in the way.
                const bool ok = currentTool != BuildTool::Pool || ctrlHeld || builder->checkPoolRegion(ax, ay, cx, cy) == 0;
                // Unlike the wall tools, Ctrl here turns the marks red.
                const bool green = ok && !ctrlHeld;
                size_t marks = 0;
                // The cap stops both loops: 20 by 20 tiles are marked in full, while 30 by 30 get
                // 13 whole columns and 10 marks of the next. The 64-bit counters cannot overflow
                // when a bound is the largest int.
                for (int64_t x = x0; x <= x1 && marks < kMarkCap; ++x)
                    for (int64_t y = y0; y <= y1 && marks < kMarkCap; ++y, ++marks)
                        tileMark(green, static_cast<int32_t>(x), static_cast<int32_t>(y));
                break;
            }
            case BuildTool::WallCovering:
                if (const std::optional<WallEdge> edge = nearestWallEdge(cursor)) {
                    // Plays once on reaching a new edge, not on every frame spent over it.
                    if (edge != lastCoveringEdge && selectedCovering && playSound) playSound("ui_build_wallcovering_appear");
                    lastCoveringEdge = edge;
                    const float x0 = static_cast<float>(edge->x0), y0 = static_cast<float>(edge->y0);
                    const float dx = static_cast<float>(edge->x1 - edge->x0), dy = static_cast<float>(edge->y1 - edge->y0);
                    // The band is 0.3 wide and lies on the covered side of the wall. For an edge
                    // from (2,3) to (3,3), side 1 spans y 2.7 to 3.0 and the other side 3.0 to
                    // 3.3.
                    const float angle = std::atan2(dy, dx), e = edge->side == 1 ? -0.3f : 0.0f;
                    placePreviewQuad(true, quadTransform(x0 - std::sin(angle) * e, y0 + std::cos(angle) * e, height(x0, y0),
                                                         std::hypot(dx, dy), 0.3f, angle, false));
                }
                break;
            case BuildTool::Terrain: {
                // Brush sizes 0, 1 and 2 give squares of 2, 6 and 10 tiles, centred on the cursor.
                const float side = static_cast<float>(4 * std::clamp(brushSize, 0, 2) + 2);
                placePreviewQuad(true, quadTransform(cursor.x - side / 2, cursor.y - side / 2, height(cursor.x, cursor.y),
                                                     side, side, 0, false));
                break;
            }
            case BuildTool::Stairs: {
                if (!selectedStairs || ctrlHeld) break;
                const simd_float2 start = dragStarted ? dragStart : cursor;
                const Cell cell = cellUnderPoint(start, cursor);
                const int steps = builder->previewStairs({cell.x, cell.y, cell.level}, cell.side, cell.other, false);
                const bool ok = steps > 0;
                tileMark(ok, cell.x, cell.y);
                const auto [dxi, dyi] = vm::dirOffset(cell.side);
                const float dx = static_cast<float>(dxi), dy = static_cast<float>(dyi);
                // The middle of the cell's edge on the chosen side, where the flight begins: cell
                // (4,7) with offset (1,0) gives (5.0, 7.5).
                const float ex = static_cast<float>(cell.x) + 0.5f + 0.5f * dx, ey = static_cast<float>(cell.y) + 0.5f + 0.5f * dy;
                const float top = simulation.floorHeight(cell.level, ex, ey);
                // Puts the first tread just outside the cell. Going towards +x it starts at the
                // edge, going towards -x it starts 0.25 before it, and across the flight -0.46
                // centres the 0.92 width.
                const float ox = dx < 0 ? -0.25f : dx > 0 ? 0.0f : -0.46f;
                const float oy = dy < 0 ? -0.25f : dy > 0 ? 0.0f : -0.46f;
                // Each tread lies 0.25 further out and 0.1875 lower than the one before, so 16
                // steps descend 3.0. When no flight fits, one red tread is still drawn.
                for (int k = 0; k < std::max(steps, 1) && previewUsed < kMarkCap; ++k) {
                    const float kf = static_cast<float>(k);
                    placePreviewQuad(ok, quadTransform(ex + 0.25f * dx * kf + ox, ey + 0.25f * dy * kf + oy,
                                                       top - 0.1875f * (kf + 1) + kLift, dx != 0 ? 0.25f : 0.92f,
                                                       dy != 0 ? 0.25f : 0.92f, 0, false));
                }
                // The cost is multiplied in 64 bits, so a high price cannot overflow it.
                if (ok && dragStarted)
                    statusMessage = std::to_string(steps) + " steps: " + fundsText(int64_t{steps} * selectedStairs->price);
                break;
            }
            case BuildTool::BuildObject:
            case BuildTool::Fireplace:
                // The parts share one verdict: a single blocked part turns the whole footprint
                // red.
                if (heldId != 0)
                    for (const vm::PartPlacement& part : heldPlacement.parts) tileMark(heldPlacement.ok, part.x, part.y);
                break;
            default: break;
        }
    }
    for (size_t i = previewUsed; i < previewInstances.size(); ++i)
        renderer.setInstanceTransform(previewInstances[i], parkedMatrix());
}

}  // namespace qvt
