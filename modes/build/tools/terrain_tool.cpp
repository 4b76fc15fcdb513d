// The terrain brush: strokes of raise, lower, flatten, smooth, paint, erase and water over
// the ground level, written into the lot as they go and charged by the height they move;
// closing a stroke makes its one history step.
#include "modes/build/tools/terrain_tool.h"

#include <algorithm>
#include <cmath>

#include "modes/build/tools/water.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Edits the ground through strokes held in the builder's terrainEdit. beginTerrainStroke opens one
// with a snapshot and a target height, applyTerrainBrush may then run many times, and
// endTerrainStroke turns the sum of changes into one history step. The brush writes to the lot and
// takes money at each application, while the stroke keeps the height moved, the amount charged and
// the water corners touched. Paint modes change mask points instead of heights and cost nothing.
constexpr double kGrid = 0.00625;  // ground heights move on 1/160 of a tile unit
constexpr uint32_t kTerrainCornerRules = 0x2BF7;
constexpr int kBrushSide = 32;

// Halves away from zero.
double nearest(double v) { return std::round(v); }

// NaN becomes 0, and the clamp comes before the cast because converting an out-of-range double is
// undefined. Leaving out INT32_MIN keeps the result negatable.
int32_t saturate(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN + 1), double(INT32_MAX)));
}

// A square of 32 by 32 weights centred on a point, `side` tiles wide. It only views the bytes, so
// they must outlive it.
struct Brush {
    std::span<const uint8_t> bytes;
    float x = 0, y = 0, side = 2;
    // The weight under the point, -1 outside the square.
    int weight(float px, float py) const {
        // Maps the square to 0..1 on both axes. With side 2 centred on 5, a point at 5.5 gives
        // 0.75 and column 24; 4 is inside, 6 is already outside.
        const float u = (px - x) / side + 0.5f, v = (py - y) / side + 0.5f;
        if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) return -1;
        const int row = std::min(static_cast<int>(v * kBrushSide), kBrushSide - 1);
        const int column = std::min(static_cast<int>(u * kBrushSide), kBrushSide - 1);
        return bytes[static_cast<size_t>(row) * kBrushSide + static_cast<size_t>(column)];
    }
};

}  // namespace

const char* terrainModeWord(TerrainMode mode) {
    switch (mode) {
    case TerrainMode::Raise: return "raise";
    case TerrainMode::Lower: return "lower";
    case TerrainMode::Flatten: return "flatten";
    case TerrainMode::Smooth: return "smooth";
    case TerrainMode::Paint: return "paint";
    case TerrainMode::ErasePaint: return "erase paint";
    case TerrainMode::Water: return "water";
    }
    return "";
}

// Must run before the first change, since the snapshot is the state the history step goes back to.
// The height is sampled once, so flattening keeps the same target while the ground under the
// starting point moves.
void LotBuilder::beginTerrainStroke(TerrainMode mode, float x, float y) {
    TerrainEdit edit;
    edit.mode = mode;
    edit.before = snapshot();
    // A non-finite point is off the lot: its brush refuses, and the target is any height.
    const float cx = std::isfinite(x) ? std::clamp(x, 0.0f, float(lot.width)) : 0.0f;
    const float cy = std::isfinite(y) ? std::clamp(y, 0.0f, float(lot.height)) : 0.0f;
    edit.levelHeight = lot.heightAt(0, cx, cy);
    terrainEdit = std::move(edit);
}

// A corner is exposed when none of the up to four tiles around it has a floor or foundation and no
// ground-level wall meets it. Corners run to width and height inclusive, one more than tiles.
bool LotBuilder::isExposedCorner(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || int64_t{x} > lot.width || int64_t{y} > lot.height) return false;
    for (int32_t tx = x - 1; tx <= x; ++tx)
        for (int32_t ty = y - 1; ty <= y; ++ty) {
            if (tx < 0 || ty < 0 || int64_t{tx} >= lot.width || int64_t{ty} >= lot.height) continue;
            const uint16_t* q = lot.tileQuarters(0, static_cast<uint32_t>(tx), static_cast<uint32_t>(ty));
            if (q[0] || q[1] || q[2] || q[3] || isFoundationTile(tx, ty)) return false;
        }
    for (const LotWall& wall : lot.walls.atCorner(x, y))
        if (wall.level1 == 0) return false;
    return true;
}

// The set holds the corners of the whole stroke, so those from earlier applications are settled
// again each time.
void LotBuilder::settleTouchedWater(const std::set<std::pair<int32_t, int32_t>>& touched) {
    const std::vector<std::pair<int32_t, int32_t>> corners(touched.begin(), touched.end());
    settleWater(lot, corners, false, false);
}

BuildEditResult LotBuilder::applyTerrainBrush(float x, float y, int sizeIndex, std::span<const uint8_t> brushBytes,
                                              const std::string& paint) {
    BuildEditResult result;
    if (!terrainEdit) beginTerrainStroke(TerrainMode::Raise, x, y);
    TerrainEdit& edit = *terrainEdit;
    // 1024 is the 32 by 32 weights that Brush::weight indexes without a check of its own.
    if (!hasLevel(0) || lot.elevations.empty() || brushBytes.size() < 1024) {
        result.message = "no terrain";
        return result;
    }
    const int32_t tx = vm::tileCoordinate(x), ty = vm::tileCoordinate(y);
    // Checking two opposite corners covers the tile under the point and the tiles around both
    // corners. Other corners under the brush are judged one by one further down.
    if (!std::isfinite(x) || !std::isfinite(y) || !isEditable(tx, ty, 0) || !isExposedCorner(tx, ty) ||
        !isExposedCorner(tx + 1, ty + 1)) {
        result.errorCode = 139;
        result.message = "only exposed terrain can be edited";
        return result;
    }
    // Sizes 0, 1 and 2 give squares of 2, 6 and 10 tiles; other values are clamped to these.
    const Brush brush{brushBytes, x, y, float(4 * std::clamp(sizeIndex, 0, 2) + 2)};

    if (edit.mode == TerrainMode::Paint || edit.mode == TerrainMode::ErasePaint) {
        // A width or height of 1 would divide by zero below: such a size counts as none.
        if (lot.paintMaskWidth < 2 || lot.paintMaskHeight < 2) {
            // Four points a tile plus the closing one: a lot 10 tiles wide gets 41. Old cells are
            // dropped because their row length no longer fits, and the resize below refills them
            // with zeros.
            lot.paintMaskWidth = 4 * lot.width + 1;
            lot.paintMaskHeight = 4 * lot.height + 1;
            for (PaintMask& mask : lot.paintMasks) mask.cells.clear();
        }
        const size_t cells = size_t{lot.paintMaskWidth} * lot.paintMaskHeight;
        // A lot file's mask of another size is read as far as it goes, the rest as zeros.
        for (PaintMask& mask : lot.paintMasks) mask.cells.resize(cells, 0);
        int painted = -1;
        for (size_t i = 0; i < lot.paintMasks.size(); ++i)
            if (lot.paintMasks[i].name == paint) painted = static_cast<int>(i);
        // Only painting creates a mask, and only for a named paint. If nothing matches an empty
        // name, the index stays -1 and the loop below weakens every mask.
        if (edit.mode == TerrainMode::Paint && painted < 0 && !paint.empty()) {
            lot.paintMasks.push_back({paint, std::vector<uint8_t>(cells, 0)});
            painted = static_cast<int>(lot.paintMasks.size()) - 1;
        }
        const float sx = float(lot.width) / float(lot.paintMaskWidth - 1);
        const float sy = float(lot.height) / float(lot.paintMaskHeight - 1);
        int32_t count = 0;
        for (uint32_t i = 0; i < lot.paintMaskWidth; ++i)
            for (uint32_t j = 0; j < lot.paintMaskHeight; ++j) {
                const int w = brush.weight(float(i) * sx, float(j) * sy);
                // Less than 4 would round to a step of 0, and the test also drops the -1 for
                // points outside. The strongest weight, 255, gives 63, so an empty point is full
                // after five applications.
                if (w < 4) continue;
                const int step = w / 4;
                const size_t cell = size_t{j} * lot.paintMaskWidth + i;
                for (size_t m = 0; m < lot.paintMasks.size(); ++m) {
                    uint8_t& value = lot.paintMasks[m].cells[cell];
                    // The chosen paint gains what each other mask loses at that point, within 0
                    // and 255. When erasing, all of them lose.
                    const int next = edit.mode == TerrainMode::Paint && static_cast<int>(m) == painted
                                         ? std::min(value + step, 255)
                                         : std::max(value - step, 0);
                    if (next != value) {
                        value = static_cast<uint8_t>(next);
                        ++count;
                    }
                }
            }
        edit.changes += static_cast<uint32_t>(count);
        result.ok = true;
        result.count = count;
        if (count != 0) ++architectureSerial;
        result.message = std::to_string(count) + " paint mask points";
        return result;
    }

    // Moves are gathered first and written later. Smoothing therefore reads neighbours that this
    // application has not altered, and a refusal for lack of money leaves the ground as it was.
    struct Move {
        int32_t x, y;
        float height;
    };
    std::vector<Move> moves;
    double sum = 0;
    int limitCode = 0;
    const auto w = static_cast<int32_t>(lot.width), h = static_cast<int32_t>(lot.height);
    // Only corners within the brush square can carry a weight.
    const float half = brush.side / 2;
    // The range is one corner wider than the square on each side and cut to the lot; the weight
    // test settles which corners really count.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(x - half)) - 1);
    const int32_t x1 = std::min(w, static_cast<int32_t>(std::ceil(x + half)) + 1);
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(y - half)) - 1);
    const int32_t y1 = std::min(h, static_cast<int32_t>(std::ceil(y + half)) + 1);
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) {
            const int t = brush.weight(float(cx), float(cy));
            if (t <= 0) continue;
            const float o = lot.elevation(0, cx, cy);
            float next = o;
            switch (edit.mode) {
            case TerrainMode::Raise:
                // Rounds up to the grid, so even weight 1 lifts by a full step of 0.00625. Weight
                // 255 adds 0.051, or 8.16 steps, which makes 9. The 0.0001 keeps float noise from
                // adding another step.
                next = float(std::ceil((o + t * 0.0002) / kGrid - 0.0001) * kGrid);
                break;
            case TerrainMode::Lower:
                // From a height on the grid this is one step down for any weight: even 255 takes
                // off just 0.0051, less than a step.
                next = float(std::floor((o - t * 0.00002) / kGrid + 0.0001) * kGrid);
                break;
            // Goes to the target at once; beyond being above 0, the weight has no effect.
            case TerrainMode::Flatten: next = edit.levelHeight; break;
            case TerrainMode::Smooth: {
                float total = 0;
                int n = 0;
                for (const auto& [nx, ny] : {std::pair{cx - 1, cy}, std::pair{cx + 1, cy}, std::pair{cx, cy - 1},
                                             std::pair{cx, cy + 1}}) {
                    if (nx < 0 || ny < 0 || nx > w || ny > h) continue;
                    total += lot.elevation(0, nx, ny);
                    ++n;
                }
                const float m = n > 0 ? total / float(n) : o;
                // Moves the corner by weight/255 of the way to the mean of its neighbours inside
                // the lot, then snaps it. From 1 with a mean of 2, weight 51 gives 1.2.
                next = float(nearest((double(m - o) * t / 255.0 + o) / kGrid) * kGrid);
                break;
            }
            case TerrainMode::Water:
                next = float(std::floor((o - t * 0.00001) / kGrid + 0.0001) * kGrid);
                // Recorded before the checks below, so a corner that is not allowed to move still
                // has its water settled.
                edit.touched.insert({cx, cy});
                break;
            default: break;
            }
            if (std::fabs(next - o) < 0.000001f) continue;
            // A refused corner is left out and the others go on. Only the two height limits are
            // remembered, for the message when nothing moves at all.
            const int code = checkCornerMove(0, cx, cy, next, kTerrainCornerRules);
            if (code != 0) {
                if (code == 101 || code == 102) limitCode = code;
                continue;
            }
            moves.push_back({cx, cy, next});
            sum += std::fabs(double(next) - o);
        }

    // Rounds the total of the whole stroke and charges what has not been paid yet, so small moves
    // add up. Applications of 0.4 each reach 0.4, 0.8, 1.2 and 1.6, and cost 0, 1, 0 and 1.
    const int32_t total = saturate(nearest(sum + edit.movedSum));
    const int32_t cost = saturate(double(total) - edit.charged);
    result.errorCode = limitCode;
    if (!vm.canAfford(cost)) {
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    // Ground first, then water, so that the water settles against the new heights.
    for (const Move& m : moves) shiftCornerColumn(0, m.x, m.y, m.height);
    if (edit.mode == TerrainMode::Water) settleTouchedWater(edit.touched);
    edit.movedSum += static_cast<float>(sum);
    edit.charged = saturate(double(edit.charged) + cost);
    edit.changes += static_cast<uint32_t>(moves.size());
    vm.adjustFunds(-cost);

    const auto moved = static_cast<int32_t>(moves.size());
    // Fails only if a height limit left nothing to move. Moving nothing for another reason still
    // counts as success.
    result.ok = !(moved == 0 && limitCode != 0);
    result.cost = cost;
    result.count = moved;
    if (moved != 0) ++architectureSerial;
    if (moved == 0 && limitCode == 101) {
        result.message = "cannot: can't lower terrain further";
    } else if (moved == 0 && limitCode == 102) {
        result.message = "cannot: can't raise terrain further";
    } else {
        result.message = std::to_string(moved) + " terrain points moved";
        if (cost != 0) result.message += " for " + formatPrice(cost);
    }
    return result;
}

BuildEditResult LotBuilder::endTerrainStroke() {
    BuildEditResult result;
    if (!terrainEdit) {
        result.message = "no stroke";
        return result;
    }
    // Taken out and reset before the commit, so the stroke is closed whether or not there was
    // anything to record.
    TerrainEdit edit = std::move(*terrainEdit);
    terrainEdit.reset();
    result.ok = true;
    result.cost = edit.charged;
    result.count = static_cast<int32_t>(std::min<uint32_t>(edit.changes, INT32_MAX));
    // A stroke without changes leaves no history step, and its snapshot is discarded.
    if (edit.changes != 0) {
        applyPending();
        commitEdit(std::move(edit.before), edit.charged, {}, {});
        result.message = std::to_string(edit.changes) + " terrain changes for " + formatPrice(edit.charged);
    } else {
        result.message = "nothing changed";
    }
    return result;
}

// A repeat below 1 still applies the brush once. The stroke is closed after a failure too, so the
// applications that succeeded before it are kept and recorded.
BuildEditResult runTerrainStroke(LotBuilder& builder, TerrainMode mode, float x, float y, int repeat, int sizeIndex,
                                 std::span<const uint8_t> brush, const std::string& paint) {
    builder.beginTerrainStroke(mode, x, y);
    BuildEditResult last;
    const int times = std::max(repeat, 1);
    for (int i = 0; i < times; ++i) {
        last = builder.applyTerrainBrush(x, y, sizeIndex, brush, paint);
        if (!last.ok) break;
    }
    BuildEditResult closing = builder.endTerrainStroke();
    if (!last.ok && closing.count == 0) return last;
    return closing;
}

}  // namespace qvt
