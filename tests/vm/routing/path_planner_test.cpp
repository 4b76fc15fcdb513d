// The planner's grids: stamping rules, dynamic stamps and their refresh, the quad-tree
// split in both forms and its cache, and the reachable rooms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "vm/routing/path_planner.h"

namespace qvt::vm {
namespace {

using Trees = PathPlanner::QuadTrees;

// Every cell's current bits and cost, read through the queries.
struct Snapshot {
    // Both lists are filled x first, then y, so equal positions in two snapshots mean the same
    // cell.
    std::vector<uint8_t> bits;
    std::vector<float> costs;
    // Costs are compared exactly, without a tolerance, so an incremental refresh must reproduce
    // the very same floats.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(PathPlanner& planner, int level) {
    // Brings in stamps still waiting to be applied before the bits are read.
    planner.refreshIfDirty();
    Snapshot s;
    for (int32_t i = 0; i < planner.cellsX(); ++i) {
        for (int32_t j = 0; j < planner.cellsY(); ++j) {
            s.bits.push_back(planner.cellBits(level, i, j));
            // Costs are asked for by position, bits by cell index. With 8 cells to a tile, the
            // centre of cell 15 is 15.5 / 8 = 1.9375, well away from any rounding at the cell's
            // edge.
            s.costs.push_back(planner.cellCost(level, (float(i) + 0.5f) / 8, (float(j) + 0.5f) / 8));
        }
    }
    return s;
}

// Free cells are covered once, by squares of free cells whose costs lie within 0.001 of the
// square's; blocked cells by none.
void expectValidSplit(PathPlanner& planner, const Trees& trees, int level) {
    const int l = level - planner.baseLevel();
    std::vector<int> covered(size_t(planner.cellsX()) * size_t(planner.cellsY()), 0);
    for (size_t n = 0; n < trees.squares.size(); ++n) {
        const Trees::Square& s = trees.squares[n];
        // One set can hold squares of several levels, and each call checks just one of them.
        if (s.level != level) continue;
        for (int32_t i = s.x; i < s.x + s.size; ++i) {
            for (int32_t j = s.y; j < s.y + s.size; ++j) {
                // Stops here on failure, because a cell outside the grid would index past the end
                // of the counters below.
                ASSERT_LT(i, planner.cellsX());
                ASSERT_LT(j, planner.cellsY());
                EXPECT_EQ(planner.cellBits(level, i, j), 0);
                EXPECT_NEAR(planner.cellCost(level, (float(i) + 0.5f) / 8, (float(j) + 0.5f) / 8), s.cost, 0.001);
                // The lookup from cell to square must agree with the list: it returns the square's
                // index in it.
                EXPECT_EQ(trees.squareAt(level, i, j), int32_t(n));
                ++covered[size_t(i) * size_t(planner.cellsY()) + size_t(j)];
            }
        }
    }
    for (int32_t i = 0; i < planner.cellsX(); ++i) {
        for (int32_t j = 0; j < planner.cellsY(); ++j) {
            // A gap shows up as 0 and an overlap as 2 or more on a free cell.
            EXPECT_EQ(covered[size_t(i) * size_t(planner.cellsY()) + size_t(j)], planner.cellBits(level, i, j) == 0 ? 1 : 0)
                << i << "," << j;
        }
    }
    (void)l;
}

// At 8 cells a tile, 3 tiles are 24 cells and need a side of 32. An empty grid still has side 1.
TEST(PathPlanner, GridSideIsThePowerOfTwoCoveringTheGrid) {
    EXPECT_EQ(PathPlanner(PlannerCells(1, 1, 1, 1)).gridSide(), 8);
    EXPECT_EQ(PathPlanner(PlannerCells(3, 1, 1, 1)).gridSide(), 32);
    EXPECT_EQ(PathPlanner(PlannerCells(0, 0, 1, 0)).gridSide(), 1);
}

TEST(PathPlanner, CellRoundingSendsNanAndHugeValuesToTheLowestInteger) {
    using routing_internal::cellCeil;
    using routing_internal::cellFloor;
    // 1.87501 * 8 is just over 15 and 3.12499 * 8 just under 25, so edges pulled in slightly do
    // not spill into a further cell.
    EXPECT_EQ(cellFloor(1.87501f), 15);
    EXPECT_EQ(cellCeil(3.12499f), 25);
    // Rounds down rather than towards zero, which would give cell 0 and pull outside positions
    // onto the grid.
    EXPECT_EQ(cellFloor(-0.01f), -1);
    // Converting such a float to an integer is undefined in C++, so these checks pin down one
    // result for both roundings.
    EXPECT_EQ(cellFloor(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(cellCeil(std::numeric_limits<float>::infinity()), INT32_MIN);
    EXPECT_EQ(cellCeil(1e30f), INT32_MIN);

    // So a rectangle whose far side is infinite or NaN stamps nothing, and one whose near
    // side is NaN starts at the grid's edge.
    PlannerCells cells(2, 2, 1, 1);
    cells.stampRect(0, 0, 0, std::numeric_limits<float>::infinity(), 1, cell::Blocked);
    cells.stampRect(0, 0, 0, 1, std::numeric_limits<float>::quiet_NaN(), cell::Blocked);
    for (uint8_t b : cells.bits[0]) EXPECT_EQ(b, 0);
    cells.stampRect(0, std::numeric_limits<float>::quiet_NaN(), 0, 0.25f, 0.125f, cell::Blocked);
    // Cells are stored at i * cellsY + j. The rectangle reaches 0.25 tile in x and 0.125 in y, so
    // cells (0, 0) and (1, 0) are marked and (2, 0) is not.
    EXPECT_EQ(cells.bits[0][0], cell::Blocked);
    EXPECT_EQ(cells.bits[0][size_t(cells.cellsY)], cell::Blocked);
    EXPECT_EQ(cells.bits[0][size_t(2 * cells.cellsY)], 0);
}

TEST(PathPlanner, BlockRectGrowsByJustUnderOneCellAndMarksTheCoreExactly) {
    PathPlanner planner(PlannerCells(5, 5, 1, 1));
    planner.addBlockRect(1, 2, 2, 3, 3, cell::Footprint);
    planner.refreshIfDirty();
    // The window reaches two cells beyond the grown rectangle on each side, so marks that spread
    // too far are caught as well.
    for (int32_t i = 13; i < 27; ++i) {
        for (int32_t j = 13; j < 27; ++j) {
            // Tiles 2 to 3 are cells 16 to 23, the core. Growing by 0.12499 gives 15.00008 and
            // 24.99992, which round out to cells 15 to 24.
            const bool grown = i >= 15 && i <= 24 && j >= 15 && j <= 24;
            const bool core = i >= 16 && i <= 23 && j >= 16 && j <= 23;
            const uint8_t want = (grown ? cell::Footprint : 0) | (core ? cell::FootprintCore : 0);
            EXPECT_EQ(planner.cellBits(1, i, j), want) << i << "," << j;
        }
    }
    // One call logs one stamp, although it marks both the grown area and the core.
    ASSERT_EQ(planner.stampLog().size(), 1u);
    EXPECT_EQ(planner.stampLog()[0].value, 4.0f);
}

TEST(PathPlanner, AddsForLevelsOutsideThePlannerAreIgnored) {
    // The planner holds levels 1 and 2, so 3, 0 and -1 all fall outside it.
    PathPlanner planner(PlannerCells(2, 2, 1, 2));
    planner.addBlockRect(3, 0, 0, 1, 1, cell::Footprint);
    planner.addCostRect(0, 0, 0, 1, 1, 5);
    planner.addPersonCost(-1, 1, 1, false);
    EXPECT_TRUE(planner.stampLog().empty());
    // A rectangle clipped to nothing is logged all the same.
    planner.addCostRect(1, 5, 5, 6, 6, 5);
    EXPECT_EQ(planner.stampLog().size(), 1u);
    // A cost is logged as a negative value, 5 as -6 here, while the block rectangle above logs a
    // positive one.
    EXPECT_EQ(planner.stampLog()[0].value, -6.0f);
}

TEST(PathPlanner, PersonCostsNestThreeSquaresOrCoverTheWholeTile) {
    PathPlanner planner(PlannerCells(4, 4, 1, 1));
    planner.addPersonCost(1, 1.5f, 1.5f, false);
    // Going outwards from the centre, the cost falls from 10 through 7.5 and 5 to the plain 1.
    // Where the nested squares overlap, the highest cost holds.
    EXPECT_EQ(planner.cellCost(1, 1.5f, 1.5f), 10.0f);
    EXPECT_EQ(planner.cellCost(1, 1.7f, 1.5f), 7.5f);
    EXPECT_EQ(planner.cellCost(1, 1.8f, 1.5f), 5.0f);
    EXPECT_EQ(planner.cellCost(1, 1.9f, 1.5f), 1.0f);
    // Drops the first person, so the log below counts only the stamps of the second.
    planner.clearDynamic();
    // The person stands off centre, yet the full cost fills the whole tile from 1 to 2. A ring of
    // 7.5 lies around it and has ended by x = 2.3.
    planner.addPersonCost(1, 1.2f, 1.3f, true);
    EXPECT_EQ(planner.stampLog().size(), 2u);
    EXPECT_EQ(planner.cellCost(1, 1.95f, 1.95f), 10.0f);
    EXPECT_EQ(planner.cellCost(1, 2.15f, 1.5f), 7.5f);
    EXPECT_EQ(planner.cellCost(1, 2.3f, 1.5f), 1.0f);
}

// The count is not the number of stamps: after six of them it is 2, since only the costs 20 and
// 0.25 count as irregular.
TEST(PathPlanner, IrregularCostStampsAreCounted) {
    PathPlanner planner(PlannerCells(2, 2, 1, 1));
    for (float cost : {16.0f, 0.5f, 0.0f, 10.0f}) planner.addCostRect(1, 0, 0, 1, 1, cost);
    EXPECT_EQ(planner.dynamicCount(), 0);
    planner.addCostRect(1, 0, 0, 1, 1, 20.0f);
    planner.addCostRect(1, 0, 0, 1, 1, 0.25f);
    EXPECT_EQ(planner.dynamicCount(), 2);
    planner.clearDynamic();
    EXPECT_EQ(planner.dynamicCount(), 0);
}

// Random stamp sets on a planner with walls and costs: after every refresh the current
// grids equal the base with every wanted stamp applied, and the incrementally kept
// pyramid splits the level as a fresh planner does.
TEST(PathPlanner, RefreshMatchesAFreshApplicationOfTheStamps) {
    // A fixed seed repeats the same rounds on every run with the same standard library; the float
    // distribution may give other values under another library.
    std::mt19937 random(7);
    PlannerCells cells(6, 5, 1, 2);
    for (int l = 0; l < 2; ++l) {
        // 1.12 * 8 = 8.96, so the wall is a single cell thick, at x cell 8.
        cells.stampRect(l, 1, 1, 1.12f, 4, cell::Wall);
        // Scatters a second cost over the base, so that a refresh must restore the base value
        // under a removed stamp and not simply 1.
        for (size_t i = 0; i < cells.costs[size_t(l)].size(); i += 7) cells.costs[size_t(l)][i] = 2.0f;
    }
    PathPlanner planner(cells);
    struct Spec {
        int kind, level;
        float x, y, w, h, cost;
    };
    // Coordinates run past the 6 by 5 tiles on every side, so some stamps are clipped at the edge
    // or miss the grid altogether.
    std::uniform_real_distribution<float> coordinate(-0.5f, 6.5f), size(0.05f, 1.5f);
    auto draw = [&] {
        // Braces evaluate their items from left to right, so the random draws always happen in
        // this order.
        return Spec{int(random() % 3), 1 + int(random() % 2), coordinate(random), coordinate(random),
                    size(random),      size(random),        float(1 + random() % 12)};
    };
    auto apply = [](PathPlanner& p, const std::vector<Spec>& specs) {
        // The full set is handed over anew each round, so the planner itself has to find out which
        // stamps changed.
        p.clearDynamic();
        for (const Spec& s : specs) {
            switch (s.kind) {
                case 0: p.addBlockRect(s.level, s.x, s.y, s.x + s.w, s.y + s.h, cell::Footprint); break;
                case 1: p.addCostRect(s.level, s.x, s.y, s.x + s.w, s.y + s.h, s.cost); break;
                // For a person the cost serves only as a coin toss for the whole-tile form.
                default: p.addPersonCost(s.level, s.x, s.y, s.cost > 6); break;
            }
        }
    };
    std::vector<Spec> specs;
    for (int k = 0; k < 12; ++k) specs.push_back(draw());
    for (int round = 0; round < 60; ++round) {
        // One stamp moves most rounds; now and then one is added, dropped, or all change.
        if (round % 13 == 12) {
            for (Spec& spec : specs) spec = draw();
        } else if (round % 5 == 4) {
            specs.push_back(draw());
        } else if (round % 7 == 6 && !specs.empty()) {
            specs.erase(specs.begin() + std::ptrdiff_t(random() % specs.size()));
        } else if (!specs.empty()) {
            Spec& spec = specs[random() % specs.size()];
            // The shift of 0.1 is less than a cell (0.125), so an edge may stay in its cell or
            // cross into the next one.
            spec.x += 0.1f;
            spec.cost = float(1 + random() % 12);
        }
        apply(planner, specs);
        // Built anew from the base cells, this planner has no earlier state to carry over and
        // serves as the reference.
        PathPlanner fresh(cells);
        apply(fresh, specs);
        for (int level : {1, 2}) {
            ASSERT_EQ(snapshot(planner, level), snapshot(fresh, level)) << "round " << round;
        }
        const auto kept = planner.quadTrees(true, 1);
        const auto built = fresh.quadTrees(true, 1);
        // Must stop on failure, since the loop below indexes both lists by the same number.
        ASSERT_EQ(kept->squares.size(), built->squares.size()) << "round " << round;
        for (size_t n = 0; n < kept->squares.size(); ++n) {
            EXPECT_EQ(kept->squares[n].x, built->squares[n].x);
            EXPECT_EQ(kept->squares[n].y, built->squares[n].y);
            EXPECT_EQ(kept->squares[n].size, built->squares[n].size);
        }
        // Levels split before (their stamps unchanged) are numbered as a fresh split numbers them.
        for (int level : {1, 2}) {
            for (int32_t i = 0; i < cells.cellsX; ++i) {
                for (int32_t j = 0; j < cells.cellsY; ++j) ASSERT_EQ(kept->squareAt(level, i, j), built->squareAt(level, i, j));
            }
        }
    }
}

TEST(PathPlanner, SameStampsAgainHitTheQuadTreeCache) {
    PathPlanner planner(PlannerCells(4, 4, 1, 2));
    auto stamps = [&](float x) {
        // Clearing and adding again changes the planner even when the stamps end up the same, so a
        // cache hit must depend on the stamps themselves.
        planner.clearDynamic();
        planner.addBlockRect(1, x, 1, x + 1, 2, cell::Footprint);
        planner.addPersonCost(2, 2.5f, 2.5f, false);
    };
    stamps(1);
    const auto first = planner.quadTrees(true, 1);
    const Snapshot before = snapshot(planner, 1);
    stamps(1);
    // Compares pointers: the cached set itself is returned, not one rebuilt with equal content.
    EXPECT_EQ(planner.quadTrees(true, 1), first);
    EXPECT_EQ(snapshot(planner, 1), before);
    // Another key builds its own set; the old one is found again.
    const auto oneLevel = planner.quadTrees(false, 2);
    EXPECT_NE(oneLevel, first);
    // A set for one level still has an entry for each level, but the one not asked for keeps side
    // 0. Level 2 gets 32, for 4 tiles of 8 cells.
    EXPECT_EQ(oneLevel->levels[0].side, 0);
    EXPECT_EQ(oneLevel->levels[1].side, 32);
    EXPECT_EQ(planner.quadTrees(true, 1), first);
    stamps(1.5f);
    EXPECT_NE(planner.quadTrees(true, 1), first);
    // Four sets are kept: three more push the first one out.
    for (float x : {0.25f, 0.5f, 0.75f}) {
        stamps(x);
        planner.quadTrees(true, 1);
    }
    stamps(1);
    // The test still holds the first set, so its address cannot be reused and a different pointer
    // proves that a new set was built.
    EXPECT_NE(planner.quadTrees(true, 1), first);
}

TEST(PathPlanner, SplitCoversFreeCellsWithUniformSquares) {
    PlannerCells cells(3, 2, 1, 1);
    // 0.12499 * 8 stays just under 1, so only the first row of cells is blocked.
    cells.stampRect(0, 0, 0, 3, 0.12499f, cell::Blocked);
    cells.stampRect(0, 1.5f, 0.5f, 1.75f, 2, cell::Wall);
    // A single column of cost 3 at x cell 20: no square may span it together with its neighbours
    // of cost 1.
    for (int32_t j = 0; j < cells.cellsY; ++j) cells.costs[0][size_t(20) * size_t(cells.cellsY) + size_t(j)] = 3.0f;
    PathPlanner planner(cells);
    const auto trees = planner.quadTrees(true, 1);
    expectValidSplit(planner, *trees, 1);
    // The grid is 24 by 16 cells under a side of 32: nothing reaches past the grid.
    EXPECT_EQ(trees->levels[0].side, 32);
}

TEST(PathPlanner, CostsThatOnlySumAlikeAreSplitDown) {
    // Costs 2, 1, 3, 2 sum to four times the first: still not one square.
    PlannerCells cells(1, 1, 1, 1);
    // The sum is 8, four times the first cost of 2, so a test on the sum alone would wrongly
    // accept the square.
    const float costs[4] = {2, 1, 3, 2};
    // The costs fill the 2 by 2 corner at the origin: (0, 0), (0, 1), (1, 0) and (1, 1). The other
    // cells keep their default cost.
    for (int k = 0; k < 4; ++k) cells.costs[0][size_t(k / 2) * 8 + size_t(k % 2)] = costs[k];
    PathPlanner planner(cells);
    for (auto form : {PathPlanner::SplitForm::Pyramid, PathPlanner::SplitForm::SummedArea}) {
        // Calling the split directly means preparing the set by hand: the grid size, the base
        // level and one entry for the level have to be there first.
        Trees trees;
        trees.cellsX = trees.cellsY = 8;
        trees.baseLevel = 1;
        trees.levels.resize(1);
        // Takes the index counted from the base level, 0 here, while the check below takes the
        // level number 1.
        planner.subdivideLevel(0, form, trees);
        expectValidSplit(planner, trees, 1);
        int singles = 0;
        // Each comparison adds 0 or 1, which counts the single-cell squares in the corner.
        for (const Trees::Square& s : trees.squares) singles += s.size == 1 && s.x < 2 && s.y < 2;
        EXPECT_EQ(singles, 4);
    }
}

TEST(PathPlanner, BothSplitFormsAgreeOnRandomGrids) {
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        PlannerCells cells(1 + random() % 5, 1 + random() % 5, 1, 1);
        // The repeated 1 makes larger squares likelier. 1.0004 lies within the 0.001 tolerance of
        // 1, so it tests merging of costs that are close but not equal.
        static constexpr float kCosts[] = {1.0f, 1.0f, 1.0f, 2.0f, 0.5f, 20.0f, 1.0004f};
        for (size_t i = 0; i < cells.bits[0].size(); ++i) {
            if (random() % 9 == 0) cells.bits[0][i] = cell::Blocked;
            if (random() % 6 == 0) cells.costs[0][i] = kCosts[random() % 7];
        }
        PathPlanner planner(cells);
        std::vector<Trees> split(2);
        for (int form = 0; form < 2; ++form) {
            split[size_t(form)].cellsX = cells.cellsX;
            split[size_t(form)].cellsY = cells.cellsY;
            split[size_t(form)].baseLevel = 1;
            split[size_t(form)].levels.resize(1);
            planner.subdivideLevel(0, PathPlanner::SplitForm(form), split[size_t(form)]);
            // Each split is checked on its own first, because two forms that agree could still
            // both be wrong.
            expectValidSplit(planner, split[size_t(form)], 1);
        }
        ASSERT_EQ(split[0].squares.size(), split[1].squares.size()) << "round " << round;
        for (size_t n = 0; n < split[0].squares.size(); ++n) {
            // Compared by position in the list, so the forms must also produce their squares in
            // the same order.
            EXPECT_EQ(split[0].squares[n].x, split[1].squares[n].x);
            EXPECT_EQ(split[0].squares[n].y, split[1].squares[n].y);
            EXPECT_EQ(split[0].squares[n].size, split[1].squares[n].size);
        }
    }
}

TEST(PathPlanner, ALevelWithNoFreeCellHasNoSquares) {
    PlannerCells cells(2, 2, 1, 2);
    // Grid index 1 is level 2 here, as the base level is 1. The stamp covers the whole level.
    cells.stampRect(1, 0, 0, 2, 2, cell::Blocked);
    PathPlanner planner(cells);
    const auto trees = planner.quadTrees(true, 1);
    for (const Trees::Square& s : trees->squares) EXPECT_EQ(s.level, 1);
    // A cell without a square gives -1, and the blocked level must not disturb the lookup on the
    // free one.
    EXPECT_EQ(trees->squareAt(2, 3, 3), -1);
    EXPECT_GE(trees->squareAt(1, 3, 3), 0);
}

TEST(PathPlanner, PortalsJoinTheRoomsOfTheRegionsTheyLink) {
    // Two levels of 3 by 1 tiles; walls cut the ground floor in two and the upper floor
    // is one room. A stair joins ground tile 0 to the upper floor, a door the upper floor
    // to ground tile 2; ground tile 1 stays apart.
    PlannerCells cells(3, 1, 1, 2);
    for (int l = 0; l < 2; ++l) cells.stampRect(l, -1, -1, 4, 0.12499f, cell::Blocked);
    // Covers x cells 7 and 8, one on each side of the tile border, so the wall is two cells thick
    // and cuts the floor through its full depth.
    cells.stampRect(0, 0.87501f, 0, 1.12499f, 1, cell::Wall);
    cells.stampRect(0, 1.87501f, 0, 2.12499f, 1, cell::Wall);
    const uint16_t rooms[2][3] = {{1, 2, 3}, {4, 4, 4}};
    for (int l = 0; l < 2; ++l) {
        // The grid is one tile deep, so level * 3 + x addresses a tile's room directly.
        for (int x = 0; x < 3; ++x) cells.rooms[size_t(l * 3 + x)] = rooms[l][x];
    }
    cells.portals.push_back({1, 2, 0.5f, 0.5f, 0.5f, 0.5f});
    // Leads from the upper floor down, against the direction of the first portal. The results
    // below need both portals to link rooms in either direction.
    cells.portals.push_back({2, 1, 2.5f, 0.5f, 2.5f, 0.5f});
    PathPlanner planner(cells);
    // The result is in ascending order and includes the starting room. Room 3 is reached from room
    // 1 only by way of the upper floor, room 4.
    EXPECT_EQ(planner.reachableRooms(1), (std::vector<uint16_t>{1, 3, 4}));
    EXPECT_EQ(planner.reachableRooms(4), (std::vector<uint16_t>{1, 3, 4}));
    EXPECT_EQ(planner.reachableRooms(2), (std::vector<uint16_t>{2}));
    // A room number found on no tile gives an empty list, not a list holding just itself.
    EXPECT_TRUE(planner.reachableRooms(9).empty());
}

}  // namespace
}  // namespace qvt::vm
