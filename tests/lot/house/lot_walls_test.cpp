// The wall layer's index against a pass over the walls, through the ways the list changes:
// walls added and removed by the edits, pushed, erased, assigned (an undo, a lot read
// again) and copied, with ends off the grid, far away or not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

int32_t cornerRule(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// What findWallSegment and the corner rules answered before the index.
const LotWall* scannedSegment(const Lot& lot, int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    for (const LotWall& w : lot.walls)
        if (house_geometry::segmentMatches(w.x1, w.y1, w.x2, w.y2, w.level1, level, x1, y1, x2, y2)) return &w;
    return nullptr;
}
std::vector<const LotWall*> scannedCorner(const Lot& lot, int32_t x, int32_t y) {
    std::vector<const LotWall*> walls;
    for (const LotWall& w : lot.walls)
        if ((cornerRule(w.x1) == x && cornerRule(w.y1) == y) || (cornerRule(w.x2) == x && cornerRule(w.y2) == y))
            walls.push_back(&w);
    return walls;
}

void expectAnswersOfAScan(const Lot& lot, const std::string& step) {
    for (int32_t level = 0; level <= 1; ++level)
        for (int32_t x = -1; x <= 5; ++x)
            for (int32_t y = -1; y <= 5; ++y)
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{1, -1}}) {
                    ASSERT_EQ(lot.findWallSegment(level, x, y, x + dx, y + dy),
                              scannedSegment(lot, level, x, y, x + dx, y + dy))
                        << step << ": " << x << "," << y << " +" << dx << "," << dy << " level " << level;
                    ASSERT_EQ(lot.findWallSegment(level, x + dx, y + dy, x, y),
                              scannedSegment(lot, level, x + dx, y + dy, x, y))
                        << step;
                }
    for (const int32_t x : {-1, 0, 1, 2, 3, 4, 5, INT32_MIN, INT32_MAX})
        for (const int32_t y : {-1, 0, 1, 2, 3, 4, 5, INT32_MIN, INT32_MAX}) {
            std::vector<const LotWall*> listed;
            for (const LotWall& w : lot.walls.atCorner(x, y)) listed.push_back(&w);
            ASSERT_EQ(listed, scannedCorner(lot, x, y)) << step << ": corner " << x << "," << y;
        }
}

TEST(LotWalls, EveryChangeOfTheListIsFollowedAndWallsComeInTheirOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ends on the grid, within and beyond a thousandth of it, half way, far and not numbers.
    const float offsets[] = {0, 0, 0, 0.0004f, -0.0009f, 0.002f, 0.5f, -0.5f, 0.3f};
    std::mt19937 random(3);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto end = [&](int corner) {
        const int odd = pick(40);
        if (odd == 0) return nan;
        if (odd == 1) return 3e9f;
        if (odd == 2) return -2.5e9f;
        return float(corner) + offsets[pick(int(std::size(offsets)))];
    };
    Lot lot = test::editLot(4, 4, 2);
    expectAnswersOfAScan(lot, "empty");
    for (int step = 0; step < 600; ++step) {
        const int x = pick(5), y = pick(5), level = pick(2);
        const int dx = pick(3) - 1, dy = dx == 0 ? 1 : pick(3) - 1;
        switch (pick(8)) {
            case 0:
            case 1: lot.addWall(level, x, y, x + dx, y + dy, pick(2) ? 1 : 300, 0); break;
            case 2: lot.removeWall(level, x, y, x + dx, y + dy); break;
            case 3: {
                // A stored wall whose floats came from a file, twins of another's segment among them.
                LotWall w;
                w.x1 = end(x), w.y1 = end(y), w.x2 = end(x + dx), w.y2 = end(y + dy);
                w.level1 = w.level2 = level;
                lot.walls.push_back(w);
                break;
            }
            case 4:
                if (!lot.walls.empty()) lot.walls.erase(lot.walls.begin() + pick(int(lot.walls.size())));
                break;
            case 5: {
                // An undo: the list it saved, taken back.
                const std::vector<LotWall> saved = lot.walls;
                lot.walls.clear();
                lot.addWall(0, 0, 0, 1, 0, 1, 0);
                lot.walls = saved;
                break;
            }
            case 6: {
                // A copy answers of its own walls, and so does what it is copied to again.
                Lot copy = lot;
                copy.walls.push_back(lot.walls.empty() ? LotWall{} : lot.walls.front());
                expectAnswersOfAScan(copy, "copy");
                lot = copy;
                break;
            }
            default:
                if (pick(8) == 0) lot.walls.clear();
                break;
        }
        expectAnswersOfAScan(lot, "step " + std::to_string(step));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(LotWalls, CopiesAndComparisonsAreOfTheWallsAlone) {
    Lot lot = test::editLot(4, 4);
    ASSERT_TRUE(lot.addWall(0, 1, 1, 2, 1, 1, 0).ok);
    ASSERT_NE(lot.findWallSegment(0, 2, 1, 1, 1), nullptr);  // indexed
    Lot copy = lot;
    EXPECT_EQ(copy, lot);
    EXPECT_EQ(copy.findWallSegment(0, 1, 1, 2, 1), &copy.walls[0]);
    Lot moved = std::move(copy);
    EXPECT_EQ(moved.findWallSegment(0, 1, 1, 2, 1), &moved.walls[0]);
    EXPECT_TRUE(copy.walls.empty());
    EXPECT_EQ(copy.findWallSegment(0, 1, 1, 2, 1), nullptr);
}

}  // namespace
}  // namespace qvt
