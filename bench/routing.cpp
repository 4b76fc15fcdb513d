// Route planning on a generated 64 by 64 lot of three floors (rooms, doors, stairs, 300
// objects, 8 Tavis): planRoute between random pairs, with the scene unchanged and with one
// Tavi moved between plans, beside a textbook A* (8-connected cells, binary heap, portals
// as edges, an octile heuristic that goes through the nearest stair end when the goal is
// on another floor) over the same cells and costs in the same run, with the costs of both
// paths after the planner's own smoothing compared pair by pair; then the
// cost of one object moving: an ordinary one (the next plan's refresh and quad trees,
// beside a full copy of every level with every stamp) and a stair (its portals and the
// planner rebuilt); and a tick of 16 Tavis walking with the synthetic walk animations, with
// and without the look-ahead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "bench/figures.h"
#include "lot/house/read_lot.h"
#include "tests/support/generated_lot.h"
#include "tests/support/routing_lot.h"
#include "tests/support/walking_tavi.h"
#include "vm/routing/loco_curve.h"
#include "vm/routing/loco_step_choice.h"
#include "vm/routing/look_ahead.h"
#include "vm/routing/routing.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace {

using namespace qvt;
using vm::PathPlanner;

constexpr uint32_t kSide = 64;
constexpr int kLevels = 3;
constexpr int kObjects = 300;
constexpr int kTavis = 8;
constexpr int kPairs = 200;

struct Point {
    float x, y;
    int level;
};

// The lot loaded into a VM as lot loading would: the house, its doors, the objects.
struct Scene {
    test::LotVm l;
    std::vector<int16_t> tavis;
    std::vector<int16_t> chairs;
    int16_t stair = 0;
    std::vector<std::pair<Point, Point>> pairs;
    std::mt19937 random{20240};

    vm::VM& vm() { return *l.vm; }

    Scene() {
        const test::GridHouse house = test::gridHouse(kSide, kSide, kLevels, 8);
        DbpfPackage package = test::memoryPackage(test::lotPackageResources(house.lot));
        const Lot lot = readLot(package);
        test::TestLot types = test::routingLot();
        test::addWalkAnimations(types);  // walkers start, walk and stop with clips
        l = types.open();
        vm().setWalkMap(vm::buildWalkMap(lot, {}, {}));
        for (const test::HouseDoor& door : house.doors) {
            place(test::kDoorType, float(door.x) + 0.5f, float(door.y) + 0.5f, door.level, door.facing);
            vm().walkMap->openDoorway({int32_t(door.x), int32_t(door.y), door.level}, door.facing);
        }
        // A stair object pair of its own in the last room, from the first floor up.
        vm::Object& bottom = place(test::kStairType, 60.5f, 60.5f, 1, 2);
        vm::Object& top = place(test::kStairEndType, 60.5f, 56.5f, 2, 2);
        bottom.data[80] = top.id;
        stair = bottom.id;
        for (int i = 0; i < kObjects; ++i) {
            const Point p = freePoint();
            chairs.push_back(place(test::kChairType, p.x, p.y, p.level, 2).id);
        }
        for (int i = 0; i < kTavis; ++i) {
            const Point p = freePoint();
            tavis.push_back(place(test::kTaviType, p.x, p.y, p.level, 2).id);
        }
        vm().rebuildObjectPortals();
        // Random pairs on free cells, the same for both searches.
        for (int i = 0; i < kPairs; ++i) pairs.push_back({freeCell(), freeCell()});
    }

    vm::Object& place(uint16_t type, float x, float y, int level, int facing) {
        vm::Object& object = vm().createObject(test::kLotGroup, type);
        object.data[vm::data::Facing] = int16_t(facing);
        vm().placeObjectAt(object, x, y, level);
        return object;
    }
    // The centre of a random walkable tile.
    Point freePoint() {
        for (;;) {
            const Point p{float(random() % kSide) + 0.5f, float(random() % kSide) + 0.5f, 1 + int(random() % kLevels)};
            if (vm().walkMap->isWalkable({int32_t(p.x), int32_t(p.y), p.level})) return p;
        }
    }
    // A random cell free of every stamp, at its centre.
    Point freeCell() {
        PathPlanner& planner = *vm().pathPlanner();
        vm().stampDynamicObstacles(planner, *vm().objectById(tavis[0]), {});
        for (;;) {
            const Point p = freePoint();
            const float x = std::floor(p.x) + (float(random() % 8) + 0.5f) / 8;
            const float y = std::floor(p.y) + (float(random() % 8) + 0.5f) / 8;
            if (planner.cellAt(p.level, x, y) == 0) return {x, y, p.level};
        }
    }
    // Tavi 1 somewhere else.
    void moveTavi() {
        const Point p = freePoint();
        vm().placeObjectAt(*vm().objectById(tavis[1]), p.x, p.y, p.level);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

bool planPart(Scene& s, const std::pair<Point, Point>& pair) {
    vm::Object& tavi = *s.vm().objectById(s.tavis[0]);
    tavi.x = pair.first.x;
    tavi.y = pair.first.y;
    tavi.level = pair.first.level;
    vm::Route route;
    route.goalLevel = pair.second.level;
    route.goalPoints = {{pair.second.x, pair.second.y, 0}};
    vm::RouteFail fail = 0;
    return vm::routing_internal::planRoute(s.vm(), tavi, route, fail);
}

// The textbook search over the planner's current cells.
class CellAStar {
public:
    explicit CellAStar(PathPlanner& planner) : planner_(planner) {
        w_ = planner.cellsX(), h_ = planner.cellsY(), levels_ = planner.levelCount();
        const size_t n = size_t(w_) * size_t(h_) * size_t(levels_);
        g_.assign(n, 0);
        parent_.assign(n, -1);
        seen_.assign(n, 0);
        closed_.assign(n, 0);
        portalsAt_.assign(n, {});
        for (size_t k = 0; k < planner.portals().size(); ++k) {
            const vm::PlannerPortal& p = planner.portals()[k];
            const int64_t a = node(p.levelA, p.ax, p.ay), b = node(p.levelB, p.bx, p.by);
            if (a < 0 || b < 0) continue;
            portalsAt_[size_t(a)].push_back({int32_t(b), p.cost, int32_t(k)});
            if (!p.oneWay) portalsAt_[size_t(b)].push_back({int32_t(a), p.cost, int32_t(k)});
            // The ways off a floor, for the heuristic.
            if (p.levelA != p.levelB) {
                stairs_.push_back({int32_t(a), int32_t(b), p.cost});
                if (!p.oneWay) stairs_.push_back({int32_t(b), int32_t(a), p.cost});
            }
        }
    }

    // The walking cost of the cell path found (portal steps free), or -1 for none; with
    // `path`, the path as the planner's raw points: the start, every cell centre, the portal
    // ends (each marked with the portal crossed to it) and the goal.
    float search(const Point& from, const Point& to, std::vector<vm::PlanPoint>* path = nullptr) {
        planner_.refreshIfDirty();
        ++generation_;
        const int64_t start = node(from.level, from.x, from.y), goal = node(to.level, to.x, to.y);
        if (start < 0 || goal < 0 || !passable(int32_t(start)) || !passable(int32_t(goal))) return -1;
        const int goalLevel = int(goal / (int64_t(w_) * h_));
        auto octile = [&](int32_t a, int32_t b) {
            const int dx = std::abs(a / h_ % w_ - b / h_ % w_), dy = std::abs(a % h_ - b % h_);
            return 0.125f * (float(std::max(dx, dy)) + 0.41421356f * float(std::min(dx, dy)));
        };
        // Off the goal's floor: to the nearest way off this floor, through it, and on to the
        // goal when it lands there; never more than any path costs (cells cost 1 or more).
        auto heuristic = [&](int32_t n) {
            const int level = n / (w_ * h_);
            if (level == goalLevel) return octile(n, int32_t(goal));
            float best = std::numeric_limits<float>::infinity();
            for (const Stair& s : stairs_) {
                if (s.from / (w_ * h_) != level) continue;
                const float beyond = s.to / (w_ * h_) == goalLevel ? octile(s.to, int32_t(goal)) : 0.0f;
                best = std::min(best, octile(n, s.from) + std::max(s.cost, 0.0f) + beyond);
            }
            return std::isinf(best) ? 0.0f : best;
        };
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        visit(int32_t(start), 0, -1);
        open.push({heuristic(int32_t(start)), int32_t(start)});
        while (!open.empty()) {
            const int32_t n = open.top().second;
            open.pop();
            if (closed_[size_t(n)] == generation_) continue;
            closed_[size_t(n)] = generation_;
            if (n == goal) break;
            const int level = n / (w_ * h_), i = n / h_ % w_, j = n % h_;
            const float here = cost(n);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx == 0 && dy == 0) || i + dx < 0 || i + dx >= w_ || j + dy < 0 || j + dy >= h_) continue;
                    const int32_t m = n + dx * h_ + dy;
                    if (!passable(m)) continue;
                    if (dx != 0 && dy != 0 && (!passable(n + dx * h_) || !passable(n + dy))) continue;
                    const float step = (dx != 0 && dy != 0 ? 0.17677670f : 0.125f) * (here + cost(m)) * 0.5f;
                    relax(n, m, step, heuristic, open);
                }
            }
            for (const PortalEdge& e : portalsAt_[size_t(n)]) {
                if (passable(e.to)) relax(n, e.to, e.cost, heuristic, open);
            }
            (void)level;
        }
        if (closed_[size_t(goal)] != generation_) return -1;
        std::vector<int32_t> cells;
        for (int32_t n = int32_t(goal); n >= 0; n = parent_[size_t(n)]) cells.push_back(n);
        std::reverse(cells.begin(), cells.end());
        float walked = 0;
        for (size_t k = 1; k < cells.size(); ++k) {
            const int32_t a = cells[k - 1], b = cells[k];
            if (a / (w_ * h_) != b / (w_ * h_)) continue;
            const auto [ax, ay] = centre(a);
            const auto [bx, by] = centre(b);
            if (std::hypot(ax - bx, ay - by) > 0.2f) continue;  // a portal on one floor
            walked += planner_.lineCost(planner_.baseLevel() + a / (w_ * h_), ax, ay, bx, by, 0x37);
        }
        if (path) {
            path->clear();
            path->push_back({from.x, from.y, from.level, -1, 1});
            for (size_t k = 1; k < cells.size(); ++k) {
                const int32_t a = cells[k - 1], b = cells[k];
                const auto [bx, by] = centre(b);
                const int32_t portal = portalBetween(a, b);
                if (portal >= 0) {
                    // Both ends of a portal stay where they are.
                    path->back().fixed = 1;
                    path->push_back({bx, by, planner_.baseLevel() + b / (w_ * h_), portal, 1});
                } else {
                    path->push_back({bx, by, planner_.baseLevel() + b / (w_ * h_), -1, 0});
                }
            }
            path->push_back({to.x, to.y, to.level, -1, 1});
        }
        return walked;
    }

private:
    int64_t node(int level, float x, float y) const {
        const int64_t i = int64_t(std::floor(x * 8)), j = int64_t(std::floor(y * 8)), l = level - planner_.baseLevel();
        if (l < 0 || l >= levels_ || i < 0 || i >= w_ || j < 0 || j >= h_) return -1;
        return (l * w_ + i) * h_ + j;
    }
    std::pair<float, float> centre(int32_t n) const {
        return {(float(n / h_ % w_) + 0.5f) / 8, (float(n % h_) + 0.5f) / 8};
    }
    bool passable(int32_t n) const { return planner_.blocked(n / (w_ * h_))[size_t(n % (w_ * h_))] == 0; }
    float cost(int32_t n) const { return planner_.cost(n / (w_ * h_))[size_t(n % (w_ * h_))]; }
    template <typename H, typename Q>
    void relax(int32_t from, int32_t to, float step, H& heuristic, Q& open) {
        const float g = g_[size_t(from)] + step;
        if (seen_[size_t(to)] == generation_ && !(g < g_[size_t(to)])) return;
        visit(to, g, from);
        open.push({g + heuristic(to), to});
    }
    void visit(int32_t n, float g, int32_t parent) {
        seen_[size_t(n)] = generation_;
        g_[size_t(n)] = g;
        parent_[size_t(n)] = parent;
    }

    struct PortalEdge {
        int32_t to;
        float cost;
        int32_t portal;
    };
    struct Stair {
        int32_t from, to;
        float cost;
    };
    // The portal of a step from a to b, or -1 for a step between neighbouring cells.
    int32_t portalBetween(int32_t a, int32_t b) const {
        for (const PortalEdge& e : portalsAt_[size_t(a)]) {
            if (e.to == b) return e.portal;
        }
        return -1;
    }

    PathPlanner& planner_;
    int32_t w_ = 0, h_ = 0, levels_ = 0;
    uint32_t generation_ = 0;
    std::vector<float> g_;
    std::vector<int32_t> parent_;
    std::vector<uint32_t> seen_, closed_;
    std::vector<std::vector<PortalEdge>> portalsAt_;
    std::vector<Stair> stairs_;
};

void runPart(benchmark::State& state, bool moving) {
    Scene& s = scene();
    uint64_t plans = 0, found = 0;
    double seconds = 0;
    size_t next = 0;
    for (auto _ : state) {
        if (moving) s.moveTavi();
        const auto start = std::chrono::steady_clock::now();
        found += planPart(s, s.pairs[next++ % s.pairs.size()]);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++plans;
    }
    state.counters["plans/s"] = benchmark::Counter(double(plans), benchmark::Counter::kIsRate);
    state.counters["found"] = double(found) / double(std::max<uint64_t>(plans, 1));
    state.counters["rate"] = double(plans) / seconds;
}

void runStar(benchmark::State& state, bool moving) {
    Scene& s = scene();
    PathPlanner& planner = *s.vm().pathPlanner();
    CellAStar star(planner);
    uint64_t plans = 0, found = 0;
    double seconds = 0;
    size_t next = 0;
    vm::Object& tavi = *s.vm().objectById(s.tavis[0]);
    for (auto _ : state) {
        if (moving) s.moveTavi();
        const auto start = std::chrono::steady_clock::now();
        // The same obstacles as a plan has.
        s.vm().stampDynamicObstacles(planner, tavi, {});
        found += star.search(s.pairs[next].first, s.pairs[next].second) >= 0;
        next = (next + 1) % s.pairs.size();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++plans;
    }
    state.counters["plans/s"] = benchmark::Counter(double(plans), benchmark::Counter::kIsRate);
    state.counters["found"] = double(found) / double(std::max<uint64_t>(plans, 1));
    state.counters["rate"] = double(plans) / seconds;
}

void BM_PlanRouteSceneUnchanged(benchmark::State& state) { runPart(state, false); }
void BM_TextbookAStarSceneUnchanged(benchmark::State& state) { runStar(state, false); }
void BM_PlanRouteOneTaviMoved(benchmark::State& state) { runPart(state, true); }
void BM_TextbookAStarOneTaviMoved(benchmark::State& state) { runStar(state, true); }
BENCHMARK(BM_PlanRouteSceneUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAStarSceneUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanRouteOneTaviMoved)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAStarOneTaviMoved)->Unit(benchmark::kMicrosecond);

// An ordinary object moved: the next plan's refresh and quad trees, beside what a refresh
// without its change tracking would do: every level copied, every stamp applied.
void BM_ObjectMovedRefreshAndQuadTrees(benchmark::State& state) {
    Scene& s = scene();
    PathPlanner& planner = *s.vm().pathPlanner();
    vm::Object& tavi = *s.vm().objectById(s.tavis[0]);
    vm::Object& chair = *s.vm().objectById(s.chairs[0]);
    const float home = chair.x;
    int step = 0;
    double refreshSeconds = 0, treeSeconds = 0;
    uint64_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Eight places in turn, more than the quad-tree cache keeps.
        step = (step + 1) % 8;
        s.vm().placeObjectAt(chair, home + 0.125f * float(step), chair.y, chair.level);
        s.vm().stampDynamicObstacles(planner, tavi, {});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        planner.refresh();
        const auto refreshed = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(planner.quadTrees(true, 1));
        refreshSeconds += std::chrono::duration<double>(refreshed - start).count();
        treeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - refreshed).count();
        ++moves;
    }
    state.counters["refresh ms"] = 1000 * refreshSeconds / double(std::max<uint64_t>(moves, 1));
    state.counters["quadTrees ms"] = 1000 * treeSeconds / double(std::max<uint64_t>(moves, 1));
}
BENCHMARK(BM_ObjectMovedRefreshAndQuadTrees)->Unit(benchmark::kMillisecond);

void BM_FullCopyWithEveryStamp(benchmark::State& state) {
    Scene& s = scene();
    PathPlanner& planner = *s.vm().pathPlanner();
    s.vm().stampDynamicObstacles(planner, *s.vm().objectById(s.tavis[0]), {});
    std::vector<std::vector<uint8_t>> bits(size_t(planner.levelCount()));
    std::vector<std::vector<float>> costs(size_t(planner.levelCount()));
    const std::vector<vm::StampLogEntry> log = planner.stampLog();
    for (auto _ : state) {
        for (int l = 0; l < planner.levelCount(); ++l) {
            bits[size_t(l)] = planner.baseBlocked(l);
            costs[size_t(l)] = planner.baseCost(l);
        }
        // The stamps as the planner queues them: grown footprints, cores and costs.
        for (const vm::StampLogEntry& e : log) {
            const int l = e.level - planner.baseLevel();
            const bool cost = e.value < 0;
            const float grow = cost ? 0 : 0.12499f;
            const int32_t i0 = std::max(0, int32_t(std::floor((e.x0 - grow) * 8))), i1 = std::min(planner.cellsX(), int32_t(std::ceil((e.x1 + grow) * 8)));
            const int32_t j0 = std::max(0, int32_t(std::floor((e.y0 - grow) * 8))), j1 = std::min(planner.cellsY(), int32_t(std::ceil((e.y1 + grow) * 8)));
            for (int32_t i = i0; i < i1; ++i) {
                for (int32_t j = j0; j < j1; ++j) {
                    const size_t at = size_t(i) * size_t(planner.cellsY()) + size_t(j);
                    if (cost) {
                        costs[size_t(l)][at] = std::max(costs[size_t(l)][at], -1 - e.value);
                    } else {
                        bits[size_t(l)][at] |= uint8_t(e.value);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(bits.data());
        benchmark::DoNotOptimize(costs.data());
    }
}
BENCHMARK(BM_FullCopyWithEveryStamp)->Unit(benchmark::kMillisecond);

// A stair moved: its portals made again, then the planner of the changed map.
void BM_StairMovedPortalsAndPlanner(benchmark::State& state) {
    Scene& s = scene();
    vm::Object& stair = *s.vm().objectById(s.stair);
    bool away = false;
    for (auto _ : state) {
        away = !away;
        s.vm().placeObjectAt(stair, away ? 59.5f : 60.5f, stair.y, stair.level);
        s.vm().rebuildObjectPortals();
        benchmark::DoNotOptimize(s.vm().pathPlanner());
    }
}
BENCHMARK(BM_StairMovedPortalsAndPlanner)->Unit(benchmark::kMillisecond);

// The walking cost of a path (the start first), as the planner costs a segment.
float pathCost(PathPlanner& planner, const std::vector<vm::PlanPoint>& points) {
    float cost = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const vm::PlanPoint &a = points[k - 1], &b = points[k];
        if (b.portal >= 0 || b.level != a.level) continue;
        float c = planner.lineCost(a.level, a.x, a.y, b.x, b.y, 0x37);
        if (std::isinf(c)) c = planner.cellCost(a.level, b.x, b.y) * std::hypot(b.x - a.x, b.y - a.y);
        cost += c;
    }
    return cost;
}

// Both searches' paths between the pairs, each smoothed by the planner's own rule and
// costed alike by its segment cost.
void comparePaths() {
    Scene& s = scene();
    std::shared_ptr<PathPlanner> planner = s.vm().pathPlanner();
    vm::Object& tavi = *s.vm().objectById(s.tavis[0]);
    CellAStar star(*planner);
    int both = 0, agree = 0, partDearer = 0, partOnly = 0, starOnly = 0;
    double partSum = 0, starSum = 0, worst = 0;
    std::vector<vm::PlanPoint> cells;
    for (const auto& [from, to] : s.pairs) {
        s.vm().stampDynamicObstacles(*planner, tavi, {});
        vm::PlanResult result;
        uint16_t fail = 0;
        const bool found = planner->plan(from.x, from.y, from.level, to.level, {{to.x, to.y, 0}}, result, fail);
        const bool starFound = star.search(from, to, &cells) >= 0;
        if (!found || !starFound) {
            partOnly += found && !starFound;
            starOnly += !found && starFound;
            continue;
        }
        std::vector<vm::PlanPoint> planned{{from.x, from.y, from.level, -1, 1}};
        planned.insert(planned.end(), result.points.begin(), result.points.end());
        const float partCost = pathCost(*planner, planned);
        const float starCost = pathCost(*planner, planner->smoothPath(cells));
        ++both;
        partSum += partCost;
        starSum += starCost;
        const double off = std::fabs(partCost - starCost) / std::max(1e-6f, std::min(partCost, starCost));
        worst = std::max(worst, off);
        agree += off <= 0.01;
        partDearer += off > 0.01 && partCost > starCost;
    }
    std::printf("smoothed path costs over %d pairs found by both: planner %.2f, A* %.2f on average; within 1%% of each "
                "other: %d (%.0f%%), the planner's dearer on %d of the others, the worst %.1f%% apart; found by one "
                "only: planner %d, A* %d\n",
                both, both ? partSum / both : 0, both ? starSum / both : 0, agree, both ? 100.0 * agree / both : 0,
                partDearer, 100 * worst, partOnly, starOnly);
}

}  // namespace

// A tick of 16 Tavis walking on the same lot: for each, who is ahead, its next locomotion
// step, the blocker test at the step's root and the step applied; a walker at its goal is
// sent to another (outside the timing). Beside it the same tick with nobody seen ahead.
constexpr int kWalkers = 16;

struct Walkers {
    std::vector<int16_t> ids;
    explicit Walkers(Scene& s) {
        for (int i = 0; i < kWalkers; ++i) {
            const Point p = s.freePoint();
            ids.push_back(s.place(test::kTaviType, p.x, p.y, p.level, 2).id);
        }
        for (int16_t id : ids) sendOn(s, *s.vm().objectById(id));
    }
    // A route to a free cell on the walker's floor.
    static void sendOn(Scene& s, vm::Object& tavi) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            Point to = s.freeCell();
            vm::Route route;
            route.goalLevel = tavi.level;
            route.goalPoints = {{to.x, to.y, 0}};
            route.ignoreIds = {tavi.id};
            vm::RouteFail fail = 0;
            if (vm::routing_internal::planRoute(s.vm(), tavi, route, fail) && !route.steps.empty()) {
                tavi.route = std::move(route);
                tavi.routeActive = true;
                return;
            }
        }
        tavi.route.reset();
        tavi.routeActive = false;
    }
};

Walkers& walkers() {
    static Walkers w(scene());
    return w;
}

void runWalkTick(benchmark::State& state, bool lookAhead) {
    namespace ri = vm::routing_internal;
    Scene& s = scene();
    Walkers& w = walkers();
    double seconds = 0;
    uint64_t ticks = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int16_t id : w.ids) {
            vm::Object& tavi = *s.vm().objectById(id);
            if (!tavi.routeActive || !tavi.route || tavi.route->steps.empty()) continue;
            vm::Route& route = *tavi.route;
            const ri::PersonAhead ahead = lookAhead ? ri::personAhead(s.vm(), tavi, route) : ri::PersonAhead{};
            const vm::routing_internal::LocoStep step =
                ri::locoStep(s.vm(), tavi, route, ahead.id, ahead.distance - 0.1f);
            if (ri::blockerAt(s.vm(), tavi, route, step.rootX, step.rootY, int(step.level)) == 0) {
                s.vm().applyLocoStep(tavi, route, step);
            }
        }
        ++s.vm().clock.tickCount;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
        state.PauseTiming();
        for (int16_t id : w.ids) {
            vm::Object& tavi = *s.vm().objectById(id);
            if (!tavi.route || tavi.route->steps.empty() || !vm::isPlainWalkPoint(tavi.route->steps.front())) {
                Walkers::sendOn(s, tavi);
            }
        }
        state.ResumeTiming();
    }
    state.counters["ms_per_tick"] = seconds * 1000 / double(std::max<uint64_t>(ticks, 1));
}

void BM_WalkTick16Tavis(benchmark::State& state) { runWalkTick(state, true); }
void BM_WalkTick16TavisNobodyAhead(benchmark::State& state) { runWalkTick(state, false); }
BENCHMARK(BM_WalkTick16Tavis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkTick16TavisNobodyAhead)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const char* cases[2] = {"SceneUnchanged", "OneTaviMoved"};
    const char* labels[2] = {"scene unchanged", "one Tavi moved"};
    double partRate[2], starRate[2];
    for (int moving = 0; moving < 2; ++moving) {
        partRate[moving] = figures(std::string("BM_PlanRoute") + cases[moving], "rate");
        starRate[moving] = figures(std::string("BM_TextbookAStar") + cases[moving], "rate");
        if (partRate[moving] > 0 && starRate[moving] > 0) {
            std::printf("%s: planRoute %.0f plans/s, textbook A* %.0f plans/s, planRoute time / A* time %.2f (%s)\n",
                        labels[moving], partRate[moving], starRate[moving], starRate[moving] / partRate[moving],
                        figures.basis(std::string("BM_PlanRoute") + cases[moving]).c_str());
        }
    }
    if (partRate[0] > 0 && starRate[0] > 0) comparePaths();
    const double walkTickMs[2] = {figures("BM_WalkTick16TavisNobodyAhead", "ms_per_tick"),
                                  figures("BM_WalkTick16Tavis", "ms_per_tick")};
    if (walkTickMs[1] > 0) {
        const double share = walkTickMs[1] > walkTickMs[0] ? (walkTickMs[1] - walkTickMs[0]) / walkTickMs[1] : 0.0;
        std::printf("walking tick of %d Tavis: %.3f ms (%.2f%% of a 42 ms tick), look-ahead %.0f%% of it; "
                    "with nobody ahead %.3f ms\n",
                    kWalkers, walkTickMs[1], walkTickMs[1] / 42 * 100, share * 100, walkTickMs[0]);
    }
    return 0;
}
