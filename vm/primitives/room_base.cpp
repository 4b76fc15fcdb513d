// The environment's per-room base: the values of the lot's wall sides and floor tiles by
// environment key, from the house model and the pattern catalogues.
#include <array>
#include <span>

#include "lot/house/lot.h"
#include "lot/house/pattern_scores.h"
#include "vm/code_library.h"
#include "vm/primitives/environment.h"
#include "vm/vm.h"

namespace qvt::vm {

// The scores are rebuilt from nothing, so a second call doesn't add to earlier sums. With no
// library index an empty catalogue stands in, and floor tiles are still counted.
void VM::buildRoomBaseScores(const Lot& lot) {
    rooms.baseScores.clear();
    rooms.environmentReady = true;
    static const PatternScores kNoCatalogue;
    const PatternScores& catalogue = library.index() ? patternScoresFor(*library.index()) : kNoCatalogue;

    auto scoreOf = [](const PatternScore& score) {
        return static_cast<float>(static_cast<double>(score.cost) * static_cast<double>(score.nicenessMultiplier));
    };
    for (const LotWall& wall : lot.walls) {
        const float dx = wall.x2 - wall.x1;
        const float dy = wall.y2 - wall.y1;
        const float mx = (wall.x1 + wall.x2) / 2;
        const float my = (wall.y1 + wall.y2) / 2;
        const struct {
            int32_t room;
            uint16_t pattern;
            float sign;
        } sides[2] = {{wall.room1, wall.pattern1, 1.0f}, {wall.room2, wall.pattern2, -1.0f}};
        for (const auto& side : sides) {
            if (side.pattern == 0xFFFF) continue;
            const auto name = lot.wallPatternNames.find(side.pattern);
            if (name == lot.wallPatternNames.end()) continue;
            const PatternScore* score = catalogue.wallScore(name->second);
            if (!score) continue;
            // A point just off the wall's midpoint picks the key of each side. For a wall from (2,
            // 3) to (3, 3), dx is 1 and dy 0, so the first side is looked up at (2.5, 2.95) and
            // the second at (2.5, 3.05). The offset is 0.05 of the wall's length.
            const int32_t key = environmentKey(side.room, mx + side.sign * 0.05f * dy, my - side.sign * 0.05f * dx);
            if (key < 0) continue;
            RoomBaseScore& base = rooms.baseScores[key];
            base.wallValue += scoreOf(*score);
            base.wallPenalty += score->crapScore;
            // A side without a pattern, a name, a score or a usable key has been skipped by now
            // and isn't counted either.
            base.wallSides += 1;
        }
    }
    for (int32_t l = 0; l < lot.levelCount; ++l) {
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                // Levels come first, then x, then y, with four quarters per tile: on a lot 10 wide
                // and 8 high, level 1, x 2, y 3 gives (10 + 2) * 8 + 3 = 99, which is quarters 396
                // to 399.
                const size_t entry = (static_cast<size_t>(l) * lot.width + x) * lot.height + y;
                if (4 * entry + 3 >= lot.rooms.size()) continue;
                // The tile's rooms once each, ascending.
                std::array<int16_t, 4> ids{};
                size_t count = 0;
                // An insertion sort that drops repeats: quarters 5, 2, 5, 0 end as 2, 5 with count
                // 2. Ids of zero or less are passed over.
                for (size_t q = 0; q < 4; ++q) {
                    const auto room = static_cast<int16_t>(lot.rooms[4 * entry + q]);
                    if (room <= 0) continue;
                    size_t at = 0;
                    while (at < count && ids[at] < room) ++at;
                    if (at < count && ids[at] == room) continue;
                    for (size_t i = count; i > at; --i) ids[i] = ids[i - 1];
                    ids[at] = room;
                    ++count;
                }
                if (count == 0) continue;
                const std::span<const int16_t> tileRooms(ids.data(), count);
                const PatternScore* floor = nullptr;
                if (4 * entry + 3 < lot.floorQuarters.size()) {
                    // The first quarter whose pattern has both a name and a score sets the floor
                    // of the whole tile; quarters are not averaged.
                    for (size_t q = 0; q < 4 && !floor; ++q) {
                        const uint16_t pattern = lot.floorQuarters[4 * entry + q];
                        if (pattern == 0) continue;
                        const auto name = lot.floorPatternNames.find(pattern);
                        if (name != lot.floorPatternNames.end()) floor = catalogue.floorScore(name->second);
                    }
                }
                // A tile split between rooms counts in full for each of them. floorTiles grows
                // even when no floor score was found, so it can exceed the number of tiles that
                // added value.
                for (int16_t room : tileRooms) {
                    const int32_t key = environmentKey(room, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    RoomBaseScore& base = rooms.baseScores[key];
                    if (floor) {
                        base.floorValue += scoreOf(*floor);
                        base.floorPenalty += floor->crapScore;
                    }
                    base.floorTiles += 1;
                }
            }
        }
    }
}

}  // namespace qvt::vm
