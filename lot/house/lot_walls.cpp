// The wall layer's index by segment and by end corner.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "platform/environment.h"

namespace qvt {
namespace {

// The variable is looked up once, on the first call, so setting it later in the run changes
// nothing.
bool indexChecks() {
    static const bool enabled = env::isSet("QVT_CHECK_INDEXES");
    return enabled;
}

// The corner a segment's end lies within 0.001 of, if any can: every int32 corner within
// 0.001 of a stored end is its nearest.
std::optional<int32_t> segmentCorner(float v) {
    const double d = v;
    // Written as a negation so that NaN is turned away too. The bounds keep the rounded value
    // inside int32.
    if (!(d > -2147483648.5 && d < 2147483647.5)) return std::nullopt;
    return static_cast<int32_t>(std::lround(d));
}

// The corner rules' rounding of a stored end.
int32_t roundedCorner(float v) {
    // NaN and sizes from 2e9 up go to the int32 extremes instead of through lround: 3e9 gives
    // INT32_MAX, while -3e9 and NaN give INT32_MIN.
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// Orders the two ends so that a segment has one key whichever way it was drawn: (3, 1) to (2, 5)
// and (2, 5) to (3, 1) both give 2, 5, 3, 1 after the level.
std::array<int32_t, 5> segmentKey(int32_t level, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (std::pair{bx, by} < std::pair{ax, ay}) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return {level, ax, ay, bx, by};
}

size_t hashOf(const std::array<int32_t, 5>& key) {
    uint64_t h = 0x9E3779B97F4A7C15u;
    for (const int32_t k : key) h = (h ^ static_cast<uint32_t>(k)) * 0xFF51AFD7ED558CCDu;
    // Slots are picked by the low bits, so the high half is folded into them.
    return static_cast<size_t>(h ^ (h >> 32));
}

// In place of the array's ==, which calls memcmp on every probe.
bool sameKey(const std::array<int32_t, 5>& a, const std::array<int32_t, 5>& b) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4])) == 0;
}

// Probes linearly from the key's hash. The mask needs a power-of-two table size, and a search for
// an absent key ends only at a free slot (first < 0); buildIndex and push_back keep both
// conditions.
template <typename Slot>
const Slot* findSlot(const std::vector<Slot>& slots, const std::array<int32_t, 5>& key) {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        if (slots[i].first < 0) return nullptr;
        if (sameKey(slots[i].key, key)) return &slots[i];
    }
}

// Appends the node to the key's list, claiming a slot for a new key.
template <typename Slot>
void append(std::vector<Slot>& slots, size_t& used, std::vector<int32_t>& next, const std::array<int32_t, 5>& key,
            int32_t node) {
    const size_t mask = slots.size() - 1;
    size_t i = hashOf(key) & mask;
    while (slots[i].first >= 0 && !sameKey(slots[i].key, key)) i = (i + 1) & mask;
    Slot& slot = slots[i];
    if (slot.first < 0) {
        slot.key = key;
        slot.first = node;
        ++used;
    } else {
        // Only the old tail is linked, so the new node's own entry in next must already be -1 to
        // end the list.
        next[static_cast<size_t>(slot.last)] = node;
    }
    slot.last = node;
}

[[noreturn]] void wallIndexWrong(const char* query, int32_t x, int32_t y) {
    std::fprintf(stderr, "quolvet: the wall index's %s at (%d, %d) differs from the walls\n", query, x, y);
    std::abort();
}

}  // namespace

void LotWalls::push_back(const LotWall& wall) {
    walls_.push_back(wall);
    // Later walls go last in their lists: the index grows while its tables have room.
    if (!indexed_) return;
    // Corner node 2 * i + 1 must fit an int32, and neither table may pass half full after one more
    // segment and two more corners. With 16 corner slots, 6 in use still admit a wall and 7 do
    // not.
    if (walls_.size() > size_t{INT32_MAX} / 2 || 2 * (segmentsUsed_ + 1) > segments_.size() ||
        2 * (cornersUsed_ + 2) > corners_.size()) {
        // The wall is already stored, so the next query rebuilds the index with it, in tables
        // sized anew.
        dropIndex();
        return;
    }
    segmentNext_.push_back(-1);
    cornerNext_.push_back(-1);
    cornerNext_.push_back(-1);
    indexWall(walls_.size() - 1);
}

LotWalls::iterator LotWalls::erase(const_iterator at) {
    // Nodes are positions in walls_, and removing a wall shifts the ones after it, so the whole
    // index goes.
    dropIndex();
    return walls_.erase(at);
}

void LotWalls::buildIndex() const {
    const size_t n = walls_.size();
    // There are at most n distinct segments and 2n distinct corners, so both tables start no more
    // than half full: 10 walls ask for 36 and 56 slots and get 64 of each.
    segments_.assign(std::bit_ceil(2 * n + 16), Slot{});
    corners_.assign(std::bit_ceil(4 * n + 16), Slot{});
    segmentsUsed_ = cornersUsed_ = 0;
    segmentNext_.assign(n, -1);
    cornerNext_.assign(2 * n, -1);
    // Ascending order makes each list run from the earliest wall to the latest, which findSegment
    // needs to return the first match.
    for (size_t i = 0; i < n; ++i) indexWall(i);
    indexed_ = true;
}

void LotWalls::indexWall(size_t i) const {
    const LotWall& wall = walls_[i];
    const auto node = static_cast<int32_t>(i);
    const auto ax = segmentCorner(wall.x1), ay = segmentCorner(wall.y1);
    const auto bx = segmentCorner(wall.x2), by = segmentCorner(wall.y2);
    if (ax && ay && bx && by)
        append(segments_, segmentsUsed_, segmentNext_, segmentKey(wall.level1, *ax, *ay, *bx, *by), node);
    const std::array<int32_t, 5> first{roundedCorner(wall.x1), roundedCorner(wall.y1), 0, 0, 0};
    const std::array<int32_t, 5> second{roundedCorner(wall.x2), roundedCorner(wall.y2), 0, 0, 0};
    // Wall i owns corner nodes 2i and 2i + 1, one per end: wall 7 has 14 and 15. When both ends
    // round to the same corner only the first is listed, so the wall appears there once.
    append(corners_, cornersUsed_, cornerNext_, first, 2 * node);
    if (second != first) append(corners_, cornersUsed_, cornerNext_, second, 2 * node + 1);
}

const LotWall* LotWalls::findSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    if (!indexed_) buildIndex();
    const LotWall* found = nullptr;
    if (const Slot* slot = findSlot(segments_, segmentKey(level, x1, y1, x2, y2))) {
        for (int32_t node = slot->first; node >= 0 && !found; node = segmentNext_[static_cast<size_t>(node)]) {
            const LotWall& wall = walls_[static_cast<size_t>(node)];
            // Equal keys only say that the nearest corners agree. The stored ends decide here, and
            // the first wall to pass is the earliest one.
            if (house_geometry::segmentMatches(wall.x1, wall.y1, wall.x2, wall.y2, wall.level1, level, x1, y1, x2, y2))
                found = &wall;
        }
    }
    if (indexChecks()) {
        const LotWall* scanned = nullptr;
        for (const LotWall& wall : walls_)
            if (!scanned &&
                house_geometry::segmentMatches(wall.x1, wall.y1, wall.x2, wall.y2, wall.level1, level, x1, y1, x2, y2))
                scanned = &wall;
        if (scanned != found) wallIndexWrong("segment", x1, y1);
    }
    return found;
}

LotWalls::CornerWalls LotWalls::atCorner(int32_t x, int32_t y) const {
    if (!indexed_) buildIndex();
    // The unused key places must be zero as in indexWall, or the lookup would miss.
    const Slot* slot = findSlot(corners_, {x, y, 0, 0, 0});
    const CornerWalls walls(&walls_, &cornerNext_, slot ? slot->first : -1);
    if (indexChecks()) {
        std::vector<const LotWall*> listed, scanned;
        for (const LotWall& wall : walls) listed.push_back(&wall);
        for (const LotWall& wall : walls_)
            if ((roundedCorner(wall.x1) == x && roundedCorner(wall.y1) == y) ||
                (roundedCorner(wall.x2) == x && roundedCorner(wall.y2) == y))
                scanned.push_back(&wall);
        // Both lists hold addresses in wall order, so a wrong order or a repeated wall counts as a
        // difference too.
        if (listed != scanned) wallIndexWrong("corner", x, y);
    }
    return walls;
}

}  // namespace qvt
