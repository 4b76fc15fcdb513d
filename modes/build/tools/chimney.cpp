// Planning a mantle's chimney column: the storeys it rises through, the pieces of its top
// through the roof, the hearth behind the mantle and the pieces down to the ground.
#include "modes/build/tools/chimney.h"

#include <algorithm>
#include <cmath>

#include "lot/house/roof_mesh.h"
#include "lot/house/roof_model.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/links.h"
#include "vm/records/walk_map.h"
#include "vm/vm.h"

namespace qvt {

// The tile's two diagonals cut it into four triangles, each with its own bit: (0.1, 0.5) gives 1,
// (0.5, 0.9) gives 2, (0.9, 0.5) gives 4 and (0.5, 0.1) gives 8. Ties go by the comparisons, so
// the exact centre gives 2.
int LotBuilder::quarterOfPoint(float x, float y) {
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    if (fx <= fy) return fy >= 1 - fx ? 2 : 1;
    return fy >= 1 - fx ? 4 : 8;
}

// Storeys count one above lot levels, so storey 1 reads level 0. Over the top level each storey
// adds 3: with top level 2, storey 5 is level 2's height plus 6.
float LotBuilder::storeyFloorHeight(int32_t storey, float x, float y) const {
    const float cx = std::clamp(x, 0.0f, static_cast<float>(lot.width));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(lot.height));
    const int64_t index = int64_t{storey} - 1, top = int64_t{lot.firstLevel} + lot.levelCount - 1;
    if (lot.levelCount > 0 && index > top)
        return lot.heightAt(static_cast<int32_t>(top), cx, cy) + 3.0f * static_cast<float>(index - top);
    return lot.heightAt(static_cast<int32_t>(std::max<int64_t>(index, INT32_MIN)), cx, cy);
}

namespace {

// Appends pieces top down, each chained to the one before it, or to the mantle after the
// hearth.
class ChainBuilder {
public:
    explicit ChainBuilder(ChimneyPlan& plan) : plan_(plan) {}

    // Links both ways as it appends. With a top piece 0, a hearth 1 and a lower piece 2, piece 0
    // leads to 1, 1 to the mantle, afterMantle is 2, and piece 2 has the mantle as its previous.
    void add(int32_t kind, float x, float y, int32_t storey, float height) {
        const auto index = static_cast<int32_t>(plan_.pieces.size());
        ChimneyPiece piece;
        piece.kind = kind;
        piece.x = x;
        piece.y = y;
        piece.storey = storey;
        piece.height = height;
        piece.previous = previous_;
        if (previous_ == kChainMantle) plan_.afterMantle = index;
        else if (previous_ >= 0) plan_.pieces[static_cast<size_t>(previous_)].next = index;
        plan_.pieces.push_back(piece);
        previous_ = index;
    }
    // The last piece added stands behind the mantle: the chain goes on from the mantle.
    void hearthIsLast() {
        if (plan_.pieces.empty()) return;
        plan_.pieces.back().next = kChainMantle;
        plan_.hearth = static_cast<int32_t>(plan_.pieces.size()) - 1;
        previous_ = kChainMantle;
    }

private:
    // Held by reference, so the plan must outlive the builder.
    ChimneyPlan& plan_;
    int32_t previous_ = kChainNone;
};

ChimneyPlan failedPlan(std::string message) {
    ChimneyPlan plan;
    plan.status = -1;
    plan.message = std::move(message);
    return plan;
}

}  // namespace

// Works from the roof down and creates no objects. A failure comes back as status -1 with a
// message and no pieces.
ChimneyPlan LotBuilder::planChimney(int16_t mantle, ChimneyPoint point, int facing) const {
    if (!vm.objectById(mantle)) return failedPlan("no mantle");
    const auto link = placement::linkData(vm, mantle);
    // With a link of kind 4 the column stands on the mantle's own point and its hearth is one
    // storey up; otherwise it stands one step behind the mantle.
    const bool ownColumn = link && link->kind == 4;
    float cx = point.x, cy = point.y;
    if (!ownColumn) {
        // Adding 4 turns the facing round, and the double remainder brings negative values into 0
        // to 7: 6 gives 2, and -6 gives 6.
        const auto [dx, dy] = vm::dirOffset(((facing + 4) % 8 + 8) % 8);
        cx += static_cast<float>(dx);
        cy += static_cast<float>(dy);
    }

    const auto tx = static_cast<int32_t>(std::floor(point.x)), ty = static_cast<int32_t>(std::floor(point.y));
    const int q = quarterOfPoint(point.x, point.y);
    const int32_t t = point.storey;
    // This is the number of the highest storey, since storeys count one above levels: levels 0 to
    // 2 give 3.
    const int64_t m = int64_t{lot.firstLevel} + lot.levelCount;
    int64_t i = t;
    // Climbs until a storey has no support, wall or flat roof at the point; the last one that had
    // is the top, held between t and m.
    while (i <= m && (supportBelow(static_cast<int32_t>(i), tx, ty, q, 0) ||
                      wallSupport(static_cast<int32_t>(i), tx, ty, q) || flatRoofSupport(static_cast<int32_t>(i), tx, ty)))
        ++i;
    int32_t top = static_cast<int32_t>(std::max<int64_t>(t, std::min<int64_t>(m, i - 1)));

    ChimneyPlan plan;
    ChainBuilder chain(plan);
    const RoofMesh roofs = buildRoofMesh(lot);
    if (top > t) {
        // The stack reaches 2 past the highest roof. A roof at 9.5 over a floor at 6 gives 5.5, so
        // n is 5 and six pieces get heights 5 down to 0. The minimum of 2 still gives three
        // pieces.
        const double rise = double{roofs.roofs.highestAt(cx, cy)} - storeyFloorHeight(top, cx, cy) + 2;
        // Saturating: a steep roof of a lot file gives no more than the stack can hold.
        const double steps = std::floor(std::max(rise, 2.0));
        // Compared as a double before the cast, so a huge rise can't overflow. Counting down to 0
        // adds one piece, hence the limit less one.
        const int32_t n = steps >= kMaxChimneyTopPieces - 1 ? kMaxChimneyTopPieces - 1 : static_cast<int32_t>(steps);
        for (int32_t h = n; h >= 0; --h)
            chain.add(h == 0 ? ChimneyTopOverFireplace : ChimneyTop, cx, cy, top, static_cast<float>(h));
        // The top storey has its pieces now, so the column below starts one storey lower.
        --top;
    } else {
        // Nothing rises above the mantle's storey, so a single top piece follows, and the storey
        // must be at least 3 high.
        const float h = storeyFloorHeight(top + 1, cx, cy) - storeyFloorHeight(top, cx, cy);
        if (h < 3.0f) return failedPlan("the story is too low for the chimney");
        // The piece goes on the next storey if there is one. From storey 5 up it stays on this
        // storey, raised by h; below that, the plan asks for a new level through extendLevel but
        // doesn't add it.
        if (top < m) {
            chain.add(ChimneyTopOverFireplace, cx, cy, top + 1, 0.0f);
        } else if (top >= 5) {
            chain.add(ChimneyTop, cx, cy, top, h);
        } else {
            plan.extendLevel = true;
            chain.add(ChimneyTopOverFireplace, cx, cy, top + 1, 0.0f);
        }
    }

    int32_t lowest = 1;
    if (ownColumn) {
        lowest = t + 1;
        // The loop below has no storey left to reach the hearth on, so the last top piece takes
        // that part.
        if (top < t + 1) chain.hearthIsLast();
    }
    const int32_t hearthStorey = ownColumn ? t + 1 : t;
    const auto ctx = static_cast<int32_t>(std::floor(cx)), cty = static_cast<int32_t>(std::floor(cy));
    const auto* array10 = [&]() -> const std::vector<uint16_t>* {
        const auto it = lot.roomGrids.find(10);
        return it == lot.roomGrids.end() ? nullptr : &it->second;
    }();
    for (int64_t u = top; u >= lowest; --u) {
        const auto storey = static_cast<int32_t>(u);
        // Storeys from the mantle's up are not tested. Below it, a covering roof or a nonzero
        // quarter in grid 10 ends the column, and that storey gets no piece.
        if (storey < t) {
            bool ends = roofs.roofs.covers(cx, cy, storey - 1);
            if (!ends && array10 && ctx >= 0 && cty >= 0 && int64_t{ctx} < lot.width && int64_t{cty} < lot.height &&
                hasLevel(storey - 1)) {
                const auto entry = static_cast<uint64_t>(lot.tileIndex(int64_t{storey} - 1 - lot.firstLevel, ctx, cty));
                for (uint64_t k = 0; k < 4; ++k)
                    if (4 * entry + k < array10->size() && (*array10)[4 * entry + k] != 0) ends = true;
            }
            if (ends) break;
        }
        int32_t kind = ChimneyHearth;
        // The ground piece under a higher mantle becomes a foundation if a quarter's deck marker
        // has class 2, or if the storey is not 3 high.
        if (storey == 1 && t > 1) {
            bool foundation = false;
            for (int k = 0; k < 4; ++k) foundation |= markerClass(lot.deckMarker(0, ctx, cty, k)) == 2;
            const float storeyHeight = storeyFloorHeight(2, cx, cy) - storeyFloorHeight(1, cx, cy);
            if (foundation || !nearlyEqual(storeyHeight, 3.0f)) kind = ChimneyFoundation;
        }
        chain.add(kind, cx, cy, storey, 0.0f);
        // Must follow the add, since it marks the newest piece; pieces added later hang from the
        // mantle.
        if (storey == hearthStorey) chain.hearthIsLast();
    }
    plan.status = 0;
    return plan;
}

}  // namespace qvt
