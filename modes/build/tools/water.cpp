/*
 * Recomputes water levels around a set of corners without visiting the whole lot. settleWater
 * makes the grid if it may, then a Settling collects one Entry for each corner it touches, in a
 * list shared through the thread's EntryIndex. Its steps have to run in order: flood finds the
 * connected wet corners, bodies levels them and adds the dry rim, and shores slopes the corners
 * left dry. Because the index is reused, two Settlings must not be alive at once on the same
 * thread.
 */
#include "modes/build/tools/water.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace qvt {
namespace {

// All eight neighbours, diagonals included. The order matters in shores, which takes its level
// from the first wet one it finds.
constexpr int kNeighbours[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// ground and water are what the lot held when the entry was made, and settled is the level last
// given to it. done means that bodies has dealt with the corner.
struct Entry {
    int32_t x = 0, y = 0;
    float ground = 0, water = 0, settled = 0;
    bool wet = false, done = false;
};

// The corner-to-entry index of a call: one slot a corner of the largest lot seen on this
// thread, valid where its stamp is the call's, so that nothing is cleared between calls and
// every look-up is one read.
struct EntryIndex {
    std::vector<uint32_t> stamp, slot;
    uint32_t generation = 0;
    // Kept between calls, so that a run grows no vector.
    std::vector<Entry> entries;
    std::vector<std::pair<int32_t, int32_t>> frontier, next;
    std::vector<size_t> body;

    void begin(size_t corners) {
        if (stamp.size() < corners) {
            stamp.resize(corners, 0);
            slot.resize(corners, 0);
        }
        // A new number makes all old stamps invalid at once. When the counter wraps to 0 the
        // stamps are cleared, or leftovers from long ago would pass as current.
        if (++generation == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            generation = 1;
        }
        entries.clear();
    }
};

thread_local EntryIndex entryIndex;

// The grids are read through pointers taken once: nothing in a run resizes them, and the
// entries' growth would otherwise make every read fetch the vectors again.
class Settling {
public:
    explicit Settling(Lot& lot)
        : lot_(lot), stride_(int64_t{lot.width} + 1), depth_(int64_t{lot.height} + 1),
          width_(lot.width), height_(lot.height), entries_(entryIndex.entries) {
        // Must come before the pointers are taken, since it may resize the vectors they point
        // into.
        entryIndex.begin(lot.waterLevels.size());
        stamp_ = entryIndex.stamp.data();
        slot_ = entryIndex.slot.data();
        generation_ = entryIndex.generation;
        water_ = lot.waterLevels.data();
        const uint64_t corners = (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1);
        // The direct pointer is used only if the grid really contains level 0. With firstLevel -1
        // and three levels, level 0 is the second block, one corner count in.
        if (lot.holdsEveryCorner() && lot.firstLevel <= 0 && int64_t{lot.firstLevel} + lot.levelCount > 0 &&
            lot.elevations.size() >= corners * static_cast<uint64_t>(lot.levelCount))
            groundGrid_ = lot.elevations.data() + corners * static_cast<uint64_t>(-int64_t{lot.firstLevel});
    }

    // Level 0's corners, read straight from the grid when the lot holds it.
    float ground(int32_t x, int32_t y) const {
        // Ground is stored column by column and water row by row. On a lot 10 wide and 20 high,
        // corner (3, 4) is ground index 3 * 21 + 4 = 67 but water index 4 * 11 + 3 = 47.
        return groundGrid_ ? groundGrid_[static_cast<size_t>(int64_t{x} * depth_ + y)] : lot_.elevation(0, x, y);
    }
    float& water(int32_t x, int32_t y) { return water_[static_cast<size_t>(int64_t{y} * stride_ + x)]; }
    bool wetNow(int32_t x, int32_t y) { return ground(x, y) - water(x, y) <= kWetMargin; }
    bool onGrid(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x <= width_ && y <= height_; }

    size_t key(int32_t x, int32_t y) const { return static_cast<size_t>(int64_t{y} * stride_ + x); }
    // The entry of the corner, made with what the lot holds now when it has none.
    size_t entry(int32_t x, int32_t y) {
        const size_t k = key(x, y);
        if (stamp_[k] == generation_) return slot_[k];
        return addEntry(x, y, k);
    }
    bool has(int32_t x, int32_t y) const { return stamp_[key(x, y)] == generation_; }

    void setWater(Entry& e, float u) {
        e.settled = u;
        water(e.x, e.y) = u;
    }

    void run(const std::vector<std::pair<int32_t, int32_t>>& corners, bool follow, bool wasWet) {
        entries_.reserve(corners.size() * 4 + 16);
        for (const auto& [x, y] : corners) {
            if (!onGrid(x, y)) continue;
            const size_t i = entry(x, y);
            // A source counts as wet however high its ground is; bodies decides later whether it
            // stays under water.
            if (!follow) entries_[i].wet = true;
        }
        if (follow) {
            for (Entry& e : entries_) {
                if (wasWet) {
                    if (e.ground - e.settled <= kWetMargin) e.wet = true;
                } else {
                    // Moves the water under the new ground before the flood, otherwise dry ground
                    // that was lowered beneath its old level would be taken for wet.
                    setWater(e, e.ground - 1.0f);
                }
            }
        }
        flood();
        bodies();
        shores();
    }

private:
    // The corner must not have an entry yet. The push can move the list, so no reference to an
    // Entry may be held across this call.
    size_t addEntry(int32_t x, int32_t y, size_t k) {
        stamp_[k] = generation_;
        slot_[k] = static_cast<uint32_t>(entries_.size());
        const float w = water(x, y);
        entries_.push_back({x, y, ground(x, y), w, w, false, false});
        return entries_.size() - 1;
    }

    void flood() {
        std::vector<std::pair<int32_t, int32_t>>& frontier = entryIndex.frontier;
        std::vector<std::pair<int32_t, int32_t>>& next = entryIndex.next;
        frontier.clear();
        // Dry entries spread too, so water beside a moved dry corner is found and settled again.
        for (const Entry& e : entries_) frontier.emplace_back(e.x, e.y);
        while (!frontier.empty()) {
            next.clear();
            for (const auto& [x, y] : frontier)
                for (const auto& d : kNeighbours) {
                    const int64_t nx = int64_t{x} + d[0], ny = int64_t{y} + d[1];
                    if (!onGrid(nx, ny)) continue;
                    const auto cx = static_cast<int32_t>(nx), cy = static_cast<int32_t>(ny);
                    const size_t k = key(cx, cy);
                    // The stamp keeps a corner from being queued twice, which is also what ends
                    // the loop.
                    if (stamp_[k] == generation_ || !wetNow(cx, cy)) continue;
                    entries_[addEntry(cx, cy, k)].wet = true;
                    next.emplace_back(cx, cy);
                }
            std::swap(frontier, next);
        }
    }

    void bodies() {
        // Entries added below are dry rim corners, which can never start a body, so the loop keeps
        // to the old count.
        const size_t present = entries_.size();
        std::vector<size_t>& body = entryIndex.body;
        for (size_t i = 0; i < present; ++i) {
            if (entries_[i].done) continue;
            entries_[i].done = true;
            if (!entries_[i].wet) continue;
            body.assign(1, i);
            float rim = std::numeric_limits<float>::max();
            for (size_t m = 0; m < body.size(); ++m) {
                const int32_t x = entries_[body[m]].x, y = entries_[body[m]].y;
                for (const auto& d : kNeighbours) {
                    const int64_t nx = int64_t{x} + d[0], ny = int64_t{y} + d[1];
                    if (!onGrid(nx, ny)) continue;
                    const auto cx = static_cast<int32_t>(nx), cy = static_cast<int32_t>(ny);
                    const size_t k = key(cx, cy);
                    // After the flood an unknown neighbour can only be dry. Giving it an entry is
                    // what brings it to shores.
                    const size_t n = stamp_[k] == generation_ ? slot_[k] : addEntry(cx, cy, k);
                    Entry& e = entries_[n];
                    if (e.wet && !e.done) {
                        e.done = true;
                        body.push_back(n);
                    } else if (!e.wet) {
                        rim = std::min(rim, e.ground);
                    }
                }
            }
            // Water that covers every corner there is has no rim to take its level from.
            if (rim == std::numeric_limits<float>::max()) continue;
            const float level = rim - kWetMargin;
            for (size_t m : body) {
                Entry& e = entries_[m];
                // With the lowest rim at 3.0 the level is 2.75. Ground at 2.9 stays wet, while
                // ground at 3.5 would stand 0.75 above it and gets 2.5 instead.
                const float u = e.ground - level > kWetMargin ? e.ground - 1.0f : level;
                e.settled = u;
                if (u != e.water) water(e.x, e.y) = u;
            }
        }
    }

    void shores() {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.ground - water(e.x, e.y) <= kWetMargin) continue;
            float u = e.ground - 1.0f;
            for (const auto& d : kNeighbours) {
                const int64_t nx = int64_t{e.x} + d[0], ny = int64_t{e.y} + d[1];
                if (!onGrid(nx, ny)) continue;
                const auto cx = static_cast<int32_t>(nx), cy = static_cast<int32_t>(ny);
                if (wetNow(cx, cy)) {
                    // Stays dry in spite of the slope: beside water at 2.75 it gets 2.65, still
                    // 0.35 under a rim of 3.0.
                    u = water(cx, cy) - 0.1f;
                    break;
                }
            }
            if (u != e.settled) setWater(e, u);
        }
    }

    Lot& lot_;
    int64_t stride_, depth_, width_, height_;
    uint32_t* stamp_;
    uint32_t* slot_;
    uint32_t generation_;
    float* water_;
    const float* groundGrid_ = nullptr;
    std::vector<Entry>& entries_;
};

}  // namespace

void settleWater(Lot& lot, const std::vector<std::pair<int32_t, int32_t>>& corners, bool follow, bool wasWet) {
    const uint64_t count = (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1);
    if (lot.waterLevels.size() != count) {
        // A lot read with no level at all may claim any size: it gets no water grid.
        if (follow || !lot.holdsEveryCorner() || lot.levelCount <= 0) return;
        lot.waterLevels.resize(count);
        for (uint32_t y = 0; y <= lot.height; ++y)
            for (uint32_t x = 0; x <= lot.width; ++x)
                lot.waterLevels[uint64_t{y} * (uint64_t{lot.width} + 1) + x] =
                    lot.elevation(0, static_cast<int32_t>(x), static_cast<int32_t>(y)) - 1.0f;
    }
    Settling(lot).run(corners, follow, wasWet);
}

}  // namespace qvt
