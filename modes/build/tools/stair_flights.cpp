/*
 * Recognises stair pieces by name and turns complete modular flights into ramps for the walk map.
 * modularStairRamps starts from each head piece on the lot, follows the next links through
 * validStairLink down to the foot, and takes the ramp's end tiles, direction and heights from
 * those two pieces. No state is kept between calls, so the ramps describe the lot only as it stood
 * at the call.
 */
#include "modes/build/tools/stair_flights.h"

#include <cmath>
#include <string>

#include "lot/house/lot.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

bool nameIs(const vm::Object& object, std::string_view prefix, size_t longerThan, std::string_view text) {
    if (!object.definition) return false;
    const std::string name = object.name();
    return name.size() > longerThan && name.starts_with(prefix) &&
           (text.empty() || name.find(text) != std::string::npos);
}

bool onLot(const vm::Object& object) { return object.x >= 0 && object.y >= 0; }

bool tileOnLot(const Lot& lot, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && int64_t{x} < int64_t{lot.width} && int64_t{y} < int64_t{lot.height};
}

}  // namespace

bool isModularStairPiece(const vm::Object& object, std::string_view text) {
    return nameIs(object, "Stair Modular - ", 15, text);
}

bool isCatalogStairPiece(const vm::Object& object, std::string_view text) {
    return nameIs(object, "Stairs - ", 8, text);
}

const vm::Object* validStairLink(const vm::VM& vm, int16_t link) {
    if (link <= 0) return nullptr;
    const vm::Object* object = vm.objectById(link);
    return object && onLot(*object) && isModularStairPiece(*object) ? object : nullptr;
}

float stairPieceHeight(const Lot& lot, const vm::Object& piece) {
    if (piece.altitude > -1000.0f) return piece.altitude;
    // Object levels count one above house levels: a piece on level 2 without an altitude of its
    // own reads the floor of house level 1.
    const int64_t level = int64_t{piece.level} - 1;
    if (level >= lot.firstLevel && level < int64_t{lot.firstLevel} + lot.levelCount)
        return lot.heightAt(static_cast<int32_t>(level), piece.x, piece.y);
    return 0;
}

std::vector<vm::WalkMap::Ramp> modularStairRamps(const vm::VM& vm, const Lot& lot) {
    std::vector<vm::WalkMap::Ramp> ramps;
    for (const auto& [id, owned] : vm.objects) {
        const vm::Object* head = owned.get();
        if (!head || !onLot(*head) || !isModularStairPiece(*head, " - Portal - A")) continue;
        const vm::Object* foot = head;
        int count = 1;
        // The bound ends the walk when links run in a circle; a chain can thus hold at most 65
        // pieces, head included.
        for (int links = 0; links < 64; ++links) {
            const vm::Object* next = validStairLink(vm, foot->data[kStairNextWord]);
            if (!next) break;
            foot = next;
            ++count;
        }
        if (count <= 1 || !isModularStairPiece(*foot, " - End")) continue;
        const auto [dx, dy] = vm::dirOffset(head->data[vm::data::Facing]);
        if (dx != 0 && dy != 0) continue;
        if (vm::levelDifference(head->level, foot->level) != 1) continue;
        const auto fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
        // The head faces downhill, so the top lies against the facing. With 16 pieces back is 4.5:
        // a foot at x = 10.5 facing +x gives 11.0 for the bottom tile and 6.0 for the top one.
        const float back = float(count) * 0.25f + 0.5f;
        vm::WalkMap::Ramp ramp;
        ramp.bottomX = vm::tileCoordinate(foot->x + 0.5f * fdx);
        ramp.bottomY = vm::tileCoordinate(foot->y + 0.5f * fdy);
        ramp.bottomLevel = foot->level;
        ramp.topX = vm::tileCoordinate(foot->x - back * fdx);
        ramp.topY = vm::tileCoordinate(foot->y - back * fdy);
        ramp.topLevel = head->level;
        // A flight standing off the lot would mark tiles nowhere.
        if (!tileOnLot(lot, ramp.bottomX, ramp.bottomY) || !tileOnLot(lot, ramp.topX, ramp.topY)) continue;
        ramp.startX = foot->x;
        ramp.startY = foot->y;
        ramp.dirX = -fdx;
        ramp.dirY = -fdy;
        ramp.steps = count;
        ramp.bottomHeight = stairPieceHeight(lot, *foot);
        // The head is itself one step below the upper floor, so one step's rise is added to reach
        // it.
        ramp.topHeight = stairPieceHeight(lot, *head) + 0.1875f;
        ramp.facing = vm::dirOfVector(-fdx, -fdy);
        ramps.push_back(ramp);
    }
    return ramps;
}

}  // namespace qvt
