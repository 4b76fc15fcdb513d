// The pointer in build mode: rays onto the tool's surface, presses that apply click tools
// or start a drag, releases that apply the drag tools, the terrain stroke while the button
// is held, and the tools' sounds.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "modes/build/build_mode.h"
#include "modes/build/tools/terrain_tool.h"
#include "modes/rules/placement_rules.h"
#include "vm/object.h"
#include "vm/records/walk_map.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The tile a point lies in, for tools that work on whole tiles. Tools that work on tile corners
// use roundedCoordinate instead, so x = 3.7 means tile 3 here but corner 4 there.
int32_t floored(float v) { return vm::tileCoordinate(v); }

// A failed result without an error code.
BuildEditResult refusal(const char* message) {
    // Only the message is filled in; ok and errorCode keep their defaults. This lets a pick that
    // found nothing go through the same sound and report path as an edit the builder rejected.
    BuildEditResult result;
    result.message = message;
    return result;
}

// The room tool's four sides, in drawing order.
std::array<SnappedRun, 4> rectangleSides(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Each side starts where the one before it ends and the last returns to the first corner.
    // Corners (1,1) and (4,3) give (1,1)-(4,1), (4,1)-(4,3), (4,3)-(1,3), (1,3)-(1,1).
    return {SnappedRun{x0, y0, x1, y0}, SnappedRun{x1, y0, x1, y1}, SnappedRun{x1, y1, x0, y1},
            SnappedRun{x0, y1, x0, y0}};
}

}  // namespace

// Turns a free drag into a run along one of the eight 45 degree directions, starting at the corner
// nearest the press. Walls and fences are drawn and deleted along its result, so both edits follow
// the same line for the same drag.
SnappedRun snapRun(simd_float2 start, simd_float2 end) {
    SnappedRun run;
    run.x0 = roundedCoordinate(start.x);
    run.y0 = roundedCoordinate(start.y);
    // The differences are taken in 64 bits so that two far apart corners cannot overflow.
    const int64_t dx = int64_t{roundedCoordinate(end.x)} - run.x0, dy = int64_t{roundedCoordinate(end.y)} - run.y0;
    run.x1 = run.x0;
    run.y1 = run.y0;
    // Both ends round to the same corner: the run keeps zero length, which applyTool takes as
    // nothing to draw.
    if (dx == 0 && dy == 0) return run;
    static constexpr int kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // The angle in eighths of a turn, rounded to the nearest. A drag of (5,2) is about 22 degrees,
    // 0.48 eighths, and snaps to 0, along x; (5,3) is about 31 degrees, 0.69 eighths, and snaps to
    // 1, the diagonal.
    const float k = std::round(static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) /
                               0.7853982f);
    // atan2 gives -4 to 4, so negative eighths have to wrap into the table: -1 becomes 7, the step
    // (1,-1).
    const int index = ((static_cast<int>(k) + 8) % 8 + 8) % 8;
    // The longer axis sets the length, so a diagonal can pass the cursor on the shorter one: from
    // (2,3) to (7,6) the run ends at (7,8).
    const int64_t length = std::max(std::llabs(dx), std::llabs(dy));
    const auto clampInt = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -vm::kTileCoordinateLimit, vm::kTileCoordinateLimit));
    };
    run.x1 = clampInt(run.x0 + length * kSteps[index][0]);
    run.y1 = clampInt(run.y0 + length * kSteps[index][1]);
    return run;
}

// The level whose surface the pointer works on. Foundation, terrain and pool tools stay on level 1
// whichever level is shown; pickGround and surfaceHeight both ask here, so the hit point and its
// height belong to the same surface.
int BuildMode::toolLevel() const {
    if (currentTool == BuildTool::Foundation || currentTool == BuildTool::Terrain || currentTool == BuildTool::Pool)
        return 1;
    return level;
}

// Finds the point under the pointer on the current tool's surface. It gives nothing when the VM
// has no walk map or the ray misses, and callers must handle that before using the point.
std::optional<simd_float2> BuildMode::pickGround(simd_float3 origin, simd_float3 direction) const {
    if (!vm.walkMap) return std::nullopt;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const auto hit = rayHitFloor(lot, toolLevel(), o, d, currentTool == BuildTool::Pool);
    if (!hit) return std::nullopt;
    return simd_float2{hit->first, hit->second};
}

float BuildMode::surfaceHeight(simd_float2 point) const {
    return qvt::surfaceHeight(lot, toolLevel(), point.x, point.y, currentTool == BuildTool::Pool);
}

// Finds the wall closest to the point and the side of it the point is on, measuring to the segment
// rather than to the endless line through it.
std::optional<BuildMode::WallEdge> BuildMode::nearestWallEdge(simd_float2 p) const {
    std::optional<WallEdge> best;
    // Walls 0.6 or more away are out of reach. A candidate must be strictly nearer than the best
    // so far, so of two equally near walls the first in the lot's list wins.
    float bestDistance = 0.6f;
    for (const LotWall& wall : lot.walls) {
        // Levels count from 1 here, while a wall's level1 counts from 0.
        if (!wall.inLayer || wall.level1 != level - 1 || wall.type > 255) continue;
        const float ax = wall.x1, ay = wall.y1, bx = wall.x2, by = wall.y2;
        const float vx = bx - ax, vy = by - ay;
        const float lengthSquared = vx * vx + vy * vy;
        // Position of the closest point along the wall, 0 at the first end and 1 at the second
        // once clamped. A wall of zero length uses 0, which avoids dividing by zero.
        float t = lengthSquared > 0 ? ((p.x - ax) * vx + (p.y - ay) * vy) / lengthSquared : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        const float distance = std::hypot(p.x - (ax + t * vx), p.y - (ay + t * vy));
        if (!(distance < bestDistance)) continue;
        bestDistance = distance;
        WallEdge edge{roundedCoordinate(ax), roundedCoordinate(ay), roundedCoordinate(bx), roundedCoordinate(by), 0};
        // The sign of the cross product tells the side. For a wall from (2,3) to (6,3), the point
        // (4,2.7) gives -1.2 and side 1, while (4,3.4) gives 1.6 and side -1; a point exactly on
        // the line also gets -1.
        const double cross = (double(edge.x1) - edge.x0) * (double(p.y) - edge.y0) -
                             (double(edge.y1) - edge.y0) * (double(p.x) - edge.x0);
        edge.side = cross < 0 ? 1 : -1;
        best = edge;
    }
    return best;
}

// Returns whether the press was taken: not with the panel hidden, no tool chosen or no surface
// hit. Click tools act at once, terrain opens a stroke, and the others only remember where the
// drag began, leaving the edit to applyTool.
bool BuildMode::pointerDown(simd_float3 origin, simd_float3 direction, bool ctrl, bool shift) {
    if (!panelShown) return false;
    clearRefusal();
    if (currentTool == BuildTool::None) return false;
    // The modifiers are kept as they were at the press, and applyTool reads these copies. Letting
    // go of a key during the drag therefore does not change a delete into a build.
    ctrlHeld = ctrl;
    shiftHeld = shift;
    const std::optional<simd_float2> hit = pickGround(origin, direction);
    if (!hit) return false;
    cursorPoint = *hit;
    cursorValid = true;
    const float x = hit->x, y = hit->y;
    switch (currentTool) {
        case BuildTool::BuildObject:
            if (heldId != 0 && selectedObject) placeHeldObject(floored(x), floored(y), facing, true);
            break;
        case BuildTool::Fireplace:
            // Ctrl sells the fireplace under the pointer instead of placing one. An id of 0 means
            // nothing was picked, and the object change is published only after a sale that
            // succeeded.
            if (ctrl) {
                const int16_t id = pickObject ? pickObject(origin, direction) : 0;
                const BuildEditResult result = id != 0 ? builder->sellFireplace(id) : refusal("no fireplace there");
                if (playSound) playSound(result.ok ? "ui_object_sell" : "ui_error");
                reportResult(result);
                if (result.ok) publishObjectChange();
            } else if (heldId != 0 && selectedFireplace) {
                placeHeldFireplace(floored(x), floored(y), facing);
            }
            break;
        case BuildTool::Design:
            // While the design tool is open, a press reverts its preview and picks nothing; a
            // further object can be picked only once it is closed.
            if (designTool->isOpen()) {
                designTool->revertPreview();
                panelChanged = true;
            } else if (pickObject) {
                if (const int16_t id = pickObject(origin, direction); id != 0) {
                    // Without a known pointer position the design tool is anchored at the middle
                    // of the layout.
                    const simd_float2 anchor =
                        pointer ? *pointer
                                : simd_float2{static_cast<float>(layoutSize.width) / 2, static_cast<float>(layoutSize.height) / 2};
                    applyDesign(id, anchor);
                }
            }
            break;
        case BuildTool::Dormer:
            if (selectedDormer) {
                toolPressSound(BuildTool::Roof, false);
                // Limits the facing to 0 to 7 and clears the lowest bit, leaving only the even
                // directions: 5 becomes 4 and 7 becomes 6.
                const int direction8 = std::clamp(facing, 0, 7) & ~1;
                const BuildEditResult result =
                    builder->placeDormer(selectedDormer->id, level, roundedCoordinate(x), roundedCoordinate(y), direction8);
                toolReleaseSound(BuildTool::Roof, false, result);
                reportResult(result);
            }
            break;
        case BuildTool::WallCovering:
            // Needs both a wall in reach and a chosen covering, even with ctrl, which passes a
            // null pattern. Shift covers the walls round the room rather than the single edge.
            if (const std::optional<WallEdge> edge = nearestWallEdge(*hit); edge && selectedCovering) {
                const BuildCatalogEntry* pattern = ctrl ? nullptr : selectedCovering;
                const BuildEditResult result =
                    shift ? builder->coverWallsRoundRoom(level, edge->x0, edge->y0, edge->x1, edge->y1, edge->side, pattern)
                          : builder->paintWallRun(level, edge->x0, edge->y0, edge->x1, edge->y1, edge->side, pattern);
                toolReleaseSound(BuildTool::WallCovering, ctrl, result);
                reportResult(result);
            }
            break;
        case BuildTool::Terrain:
            // The stroke is begun in the builder and marked active before the first step, since
            // stepTerrainStroke returns at once when no stroke is active. That first step is
            // forced so that even a short click changes the terrain without waiting for the
            // interval.
            builder->beginTerrainStroke(static_cast<TerrainMode>(ctrl ? 5 : terrainMode), x, y);
            terrainStrokeActive = true;
            lastTerrainStepTime = 0;
            toolPressSound(BuildTool::Terrain, ctrl);
            stepTerrainStroke(true);
            break;
        default:
            // The press changes nothing on the lot yet; applyTool reads this start point and
            // clears the flag.
            dragStart = *hit;
            dragStarted = true;
            lastSectionCount = 0;
            toolPressSound(currentTool, ctrl);
            break;
    }
    return true;
}

void BuildMode::pointerDrag(simd_float3 origin, simd_float3 direction) {
    if (!panelShown) return;
    // A ray that misses keeps the last good point, so a drag that leaves the surface still ends
    // somewhere. Hovering instead marks the cursor invalid.
    if (const std::optional<simd_float2> hit = pickGround(origin, direction)) {
        cursorPoint = *hit;
        cursorValid = true;
    }
    panelChanged = true;
}

void BuildMode::pointerHover(simd_float3 origin, simd_float3 direction) {
    if (!panelShown) return;
    const std::optional<simd_float2> hit = pickGround(origin, direction);
    cursorValid = hit.has_value();
    if (hit) cursorPoint = *hit;
    // The held object's preview follows the pointer tile by tile, and stays where it was last when
    // the ray misses.
    if ((currentTool == BuildTool::BuildObject || currentTool == BuildTool::Fireplace) && heldId != 0 && hit)
        movePreview(floored(hit->x), floored(hit->y), facing, true);
    panelChanged = true;
}

// Ends what pointerDown began and returns whether there was anything to end. A true result does
// not mean that the lot changed: a zero length wall or a missing selection also returns true.
bool BuildMode::applyTool(simd_float3 origin, simd_float3 direction) {
    if (!panelShown) return false;
    // Terrain was already edited during the stroke, so the release only stops the loop sound,
    // closes the stroke and reports its result.
    if (terrainStrokeActive) {
        terrainStrokeActive = false;
        stopToolLoop();
        const BuildEditResult result = builder->endTerrainStroke();
        toolReleaseSound(BuildTool::Terrain, ctrlHeld, result);
        reportResult(result);
        return true;
    }
    if (!dragStarted) return false;
    if (const std::optional<simd_float2> hit = pickGround(origin, direction)) {
        cursorPoint = *hit;
        cursorValid = true;
    }
    const simd_float2 start = dragStart;
    const simd_float2 end = cursorValid ? cursorPoint : start;
    // Cleared before the edit, so one press leads to at most one release action.
    dragStarted = false;
    const int tool = currentTool;
    // Every drag edit ends here, so its sound and its report come from the same result and from
    // the ctrl state of the press.
    const auto finish = [&](const BuildEditResult& result) {
        toolReleaseSound(tool, ctrlHeld, result);
        reportResult(result);
    };
    // Whole tiles, for the floor, foundation and pool tools; walls, rooms, fences and roofs round
    // the same points to tile corners instead.
    const int32_t sx = floored(start.x), sy = floored(start.y), ex = floored(end.x), ey = floored(end.y);
    switch (tool) {
        case BuildTool::Wall:
        case BuildTool::Room:
            // Shift makes the wall tool work like the room tool, with the two drag points as
            // opposite corners.
            if (tool == BuildTool::Wall && !shiftHeld) {
                const SnappedRun run = snapRun(start, end);
                if (run.x0 == run.x1 && run.y0 == run.y1) break;
                finish(ctrlHeld ? builder->deleteWalls(level, run.x0, run.y0, run.x1, run.y1)
                                : builder->drawWall(level, run.x0, run.y0, run.x1, run.y1));
            } else {
                const int32_t x0 = roundedCoordinate(start.x), y0 = roundedCoordinate(start.y);
                const int32_t x1 = roundedCoordinate(end.x), y1 = roundedCoordinate(end.y);
                if (ctrlHeld) {
                    // Each side is a deletion of its own, with its own sound and report, so one
                    // side can fail while the others succeed.
                    for (const SnappedRun& side : rectangleSides(x0, y0, x1, y1))
                        finish(builder->deleteWalls(level, side.x0, side.y0, side.x1, side.y1));
                } else {
                    finish(builder->buildRoom(level, x0, y0, x1, y1));
                }
            }
            break;
        case BuildTool::Floor: {
            // Only a press and release within one tile asks for part of a tile, chosen by the
            // release point; a drag over several tiles passes 15.
            const int quarters = sx == ex && sy == ey ? builder->halfTileQuarters(level, end.x, end.y) : 15;
            finish(builder->paintFloor(level, sx, sy, ex, ey, ctrlHeld ? nullptr : selectedCovering, quarters,
                                       floorRotation));
            break;
        }
        case BuildTool::Fence:
            if (selectedFence) {
                const SnappedRun run = snapRun(start, end);
                if (run.x0 == run.x1 && run.y0 == run.y1) break;
                finish(ctrlHeld ? builder->deleteFences(level, run.x0, run.y0, run.x1, run.y1)
                                : builder->drawFence(level, run.x0, run.y0, run.x1, run.y1, *selectedFence));
            }
            break;
        case BuildTool::Foundation:
            finish(ctrlHeld ? builder->deleteFoundation(sx, sy, ex, ey)
                            : builder->buildFoundation(sx, sy, ex, ey, foundationKind));
            break;
        case BuildTool::Roof:
            // Deleting looks only at the release point, while placing uses both ends of the drag
            // as corners.
            finish(ctrlHeld ? builder->deleteRoof(level, end.x, end.y)
                            : builder->placeRoof(level, roundedCoordinate(start.x), roundedCoordinate(start.y),
                                                 roundedCoordinate(end.x), roundedCoordinate(end.y), roofStyle));
            break;
        case BuildTool::Pool:
            finish(ctrlHeld ? builder->erasePool(sx, sy, ex, ey) : builder->digPool(sx, sy, ex, ey));
            break;
        case BuildTool::Stairs:
            if (selectedStairs) {
                if (ctrlHeld) {
                    // Picks the nearest modular stairs to the release point, strictly within 0.75,
                    // on the shown level or the one below. Object ids start the search at 0, which
                    // here stands for none found.
                    int16_t best = 0;
                    float bestDistance = 0.75f;
                    for (const vm::Object* object : vm.objectTable) {
                        if (!object || object->x < 0 || object->y < 0) continue;
                        const std::string name = object->name();
                        if (name.size() <= 15 || !name.starts_with("Stair Modular - ")) continue;
                        if (object->level != level && object->level != level - 1) continue;
                        const float distance = std::hypot(object->x - end.x, object->y - end.y);
                        if (distance < bestDistance) {
                            bestDistance = distance;
                            best = object->id;
                        }
                    }
                    finish(best != 0 ? builder->sellModularStairs(best) : refusal("no stairs there"));
                } else {
                    const Cell cell = cellUnderPoint(start, end);
                    finish(builder->placeStairs(*selectedStairs, {cell.x, cell.y, cell.level}, cell.side, cell.other,
                                                false));
                }
            }
            break;
        case BuildTool::FenceArch:
            if (selectedFenceArch) {
                // Only the release point matters: the arch goes on the closest edge of the tile
                // under it.
                const int32_t tx = ex, ty = ey;
                const float fx = end.x - static_cast<float>(tx), fy = end.y - static_cast<float>(ty);
                // The distances to the edges at low x, high x, low y and high y, in the same order
                // as the edges table below, because the index of the smallest picks the edge. At
                // (4.9,7.3) they are 0.9, 0.1, 0.3 and 0.7, so index 1 gives the edge (5,7)-(5,8).
                const float distances[4] = {fx, 1 - fx, fy, 1 - fy};
                const int nearest = static_cast<int>(std::min_element(distances, distances + 4) - distances);
                const SnappedRun edges[4] = {{tx, ty, tx, ty + 1}, {tx + 1, ty, tx + 1, ty + 1}, {tx, ty, tx + 1, ty},
                                             {tx, ty + 1, tx + 1, ty + 1}};
                const SnappedRun& e = edges[nearest];
                finish(ctrlHeld ? builder->deleteArch(level, e.x0, e.y0, e.x1, e.y1, selectedFenceArch)
                                : builder->placeArch(level, e.x0, e.y0, e.x1, e.y1, *selectedFenceArch));
            }
            break;
        case BuildTool::Railing: {
            // The same nearest search as for selling stairs, but by the type word of the
            // definition instead of the name.
            int16_t best = 0;
            float bestDistance = 0.75f;
            for (const vm::Object* object : vm.objectTable) {
                if (!object || object->x < 0 || object->y < 0) continue;
                const uint16_t type = object->definitionWord(7);
                if (type != 10 && type != 11 && type != 12) continue;
                if (object->level != level && object->level != level - 1) continue;
                const float distance = std::hypot(object->x - end.x, object->y - end.y);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = object->id;
                }
            }
            // The release point also chooses the railing's side: 1 when it lies in front of the
            // stairs, otherwise 0.
            finish(best != 0 ? builder->setRailing(best, placement::pointInFront(vm, best, end.x, end.y) ? 1 : 0, ctrlHeld)
                             : refusal("no stairs there"));
            break;
        }
        default: break;
    }
    return true;
}

// Applies the brush once at the current cursor. Unforced calls less than 0.1 after the last step
// are dropped, so the strength of a stroke does not depend on how often this is called.
void BuildMode::stepTerrainStroke(bool force) {
    if (!terrainStrokeActive || !cursorValid) return;
    const double now = clock ? clock() : 0.0;
    if (!force && now - lastTerrainStepTime < 0.1) return;
    lastTerrainStepTime = now;
    // Mode 6 falls back to the second mask when the third is empty. The reference avoids copying a
    // mask at each step.
    const std::vector<uint8_t>& mask = terrainMode == 1   ? catalog.brushMask2
                                       : terrainMode == 6 ? (catalog.brushMask3.empty() ? catalog.brushMask2 : catalog.brushMask3)
                                                          : catalog.brushMask1;
    const std::string paint = selectedPaint ? selectedPaint->texture : std::string();
    const BuildEditResult result = builder->applyTerrainBrush(cursorPoint.x, cursorPoint.y, brushSize, mask, paint);
    // Failures without an error code are passed over here, as they could otherwise be reported
    // again at every step of the stroke.
    if (!result.ok && result.errorCode != 0) reportResult(result);
    // Publishing is held to once per 0.3, more rarely than the brush steps, and steps that changed
    // nothing do not publish.
    if (result.count != 0 && now - lastPublishTime > 0.3) {
        lastPublishTime = now;
        publishLotChange();
    }
}

void BuildMode::toolPressSound(int kind, bool erase) {
    std::string sound;
    switch (kind) {
        case BuildTool::Wall:
        case BuildTool::Room:
        case BuildTool::Fence: sound = erase ? "ui_build_walldelete_mdown" : "ui_build_wall_mdown"; break;
        case BuildTool::Foundation: sound = "ui_build_deck_mdown"; break;
        case BuildTool::Terrain:
            if (!erase && !selectedPaint && terrainMode == 2) sound = "ui_build_terrain_level_mdown";
            break;
        case BuildTool::Roof: sound = "ui_build_roof_mdown"; break;
        case BuildTool::Pool: sound = "ui_build_pool_mdown"; break;
        default: break;
    }
    if (playSound && !sound.empty()) playSound(sound);
    // The old loop must stop before a new one starts, because the single handle would be
    // overwritten and the earlier sound could no longer be stopped.
    if (kind == BuildTool::Terrain) {
        stopToolLoop();
        if (startLoopSound)
            loopSoundHandle =
                startLoopSound(erase || selectedPaint ? "ui_build_terrain_paint_lp" : "ui_build_terrain_lp");
    }
}

// A failure sounds the same for every tool. On success some cases stay silent on purpose of the
// table: erased walls and fences, and floor or wall coverings whose count is 0.
void BuildMode::toolReleaseSound(int kind, bool erase, const BuildEditResult& result) {
    std::string sound;
    if (!result.ok) {
        sound = "ui_error";
    } else {
        switch (kind) {
            case BuildTool::Wall:
            case BuildTool::Room:
            case BuildTool::Fence:
                if (!erase) sound = "ui_build_wall_mup";
                break;
            case BuildTool::Floor:
                if (result.count != 0) sound = "ui_build_flooring_plop";
                break;
            case BuildTool::WallCovering:
                if (result.count != 0) sound = "ui_build_wallcovering_plop";
                break;
            case BuildTool::Foundation: sound = "ui_build_deck_mup"; break;
            case BuildTool::Terrain:
                if (!erase && !selectedPaint && terrainMode == 2) sound = "ui_build_terrain_level_mup";
                break;
            case BuildTool::Roof: sound = "ui_build_roof_mup"; break;
            case BuildTool::Pool: sound = "ui_build_pool_mup"; break;
            case BuildTool::Stairs:
                if (!erase) sound = "ui_build_stair_plop";
                break;
            default: break;
        }
    }
    if (playSound && !sound.empty()) playSound(sound);
}

// Handle 0 means no loop is playing, so calling this again does nothing.
void BuildMode::stopToolLoop() {
    if (loopSoundHandle != 0 && stopLoopSound) stopLoopSound(loopSoundHandle);
    loopSoundHandle = 0;
}

std::string BuildMode::plopSoundFor(int16_t id) const {
    const vm::Object* object = vm.objectById(id);
    // Checked first because the tests below read words of the definition. They run from the door
    // types to the stairs name to the garden flags, and the first match decides.
    if (!object || !object->definition) return "ui_object_plop";
    const uint16_t type = object->definitionWord(7);
    if (type == 8 || type == 9) return "ui_build_door_plop";
    if (object->name().starts_with("Stairs - ")) return "ui_build_stair_plop";
    // Both bits must be set, each in its own word; one alone leaves the general sound.
    if ((object->definitionWord(38) & 0x20) != 0 && (object->definitionWord(92) & 0x08) != 0) return "ui_build_garden_plop";
    return "ui_object_plop";
}

}  // namespace qvt
