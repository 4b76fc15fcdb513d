// Walls added and removed on a lot, and the room bookkeeping that follows them.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {
namespace {

using namespace house_geometry;

// Keeps three records of a lot's walls in step: the wall list, the wall graphs and the per-quarter
// room grids. addWall puts an edge into each graph that takes the wall's type, then splits the
// room there if the new edge closes one off. removeWall takes the matching edges out again and can
// note which rooms met across them. recomputeRooms reads those notes, so it runs after the
// removals, and renumbers the grids before it refreshes the room values on edges and walls.
constexpr uint32_t kGraphKinds[] = {5, 6, 7, 8, 19, 22, 23, 24};

// Ids 1..0xFFFF, marked as they are given out.
class RoomIds {
public:
    // Ids outside 1..0xFFFF count as used, so room 0 can never be claimed for a region.
    bool used(int64_t id) const { return id < 1 || id > 0xFFFF || used_[static_cast<size_t>(id)]; }
    // Takes 0 as well, which changes nothing because the search for a free id starts at 1.
    void take(int64_t id) { used_[static_cast<size_t>(id)] = true; }
    // The smallest id not used yet, taken; 0 when every id is.
    uint16_t takeSmallestFree() {
        while (next_ <= 0xFFFF && used_[next_]) ++next_;
        // Ids are never given back, so next_ need not move backwards.
        if (next_ > 0xFFFF) return 0;
        used_[next_] = true;
        return static_cast<uint16_t>(next_);
    }

private:
    std::vector<bool> used_ = std::vector<bool>(0x10000);
    size_t next_ = 1;
};

// The tile and quarter beside a unit segment on one side.
struct SideQuarter {
    int64_t x = 0, y = 0;
    int quarter = 0;
};

}  // namespace

// Decides which graphs a new wall enters. Type 1, for example, goes into 5, 6, 7, 22 and 24; kind
// 19 falls to the default and gets no edge from here.
bool wallGraphTakesType(uint32_t kind, uint32_t type) {
    const auto oneOf = [type](std::initializer_list<uint32_t> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    switch (kind) {
        case 5: return type != 4;
        case 6: return oneOf({1, 4, 16, 23, 29});
        case 7: return oneOf({1, 3, 23});
        case 8: return type == 16;
        case 22: return oneOf({1, 23, 29});
        case 23: return type == 3;
        case 24: return true;
        default: return false;
    }
}

// Edges in these kinds carry the wall's own id, which lets recomputeRooms find a wall's edge in
// graph 5. Other kinds number their edges with their own counter.
bool sharesWallIds(uint32_t kind) { return kind == 5 || kind == 24; }

// Returns the id a name already has, or stores it under a new one. With ids 2 and 7 in use, a
// minimum of 1 gives 8 and a minimum of 100 gives 100.
uint16_t LotStringMap::idOf(const std::string& name, uint16_t minimum) {
    for (const auto& [id, entry] : *this)
        if (entry == name) return id;
    uint16_t id = minimum;
    if (!empty()) {
        const uint16_t largest = rbegin()->first;
        if (largest >= 0xFFFE) {
            // largest + 1 would be "none" or wrap onto a name in use: the smallest free id.
            for (uint32_t candidate = minimum; candidate < 0xFFFF; ++candidate) {
                if (!contains(static_cast<uint16_t>(candidate))) {
                    id = static_cast<uint16_t>(candidate);
                    break;
                }
            }
        } else {
            id = std::max<uint16_t>(minimum, static_cast<uint16_t>(largest + 1));
        }
    }
    (*this)[id] = name;
    return id;
}

const LotWall* Lot::findWallSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    return walls.findSegment(level, x1, y1, x2, y2);
}

// The const_cast is sound because this overload runs on a non-const Lot.
LotWall* Lot::findWallSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return const_cast<LotWall*>(std::as_const(*this).findWallSegment(level, x1, y1, x2, y2));
}

void Lot::makeWallGraphs() {
    // A lot that has even one graph is left as it is; missing kinds are not filled in.
    if (!wallGraphs.empty()) return;
    for (const uint32_t kind : kGraphKinds) {
        WallGraph graph;
        graph.instance = kind;
        graph.version = 2;
        graph.header[WallGraph::kFirstLevel] = firstLevel;
        graph.header[WallGraph::kWidth] = static_cast<int32_t>(width);
        graph.header[WallGraph::kHeight] = static_cast<int32_t>(height);
        graph.header[WallGraph::kLevelCount] = levelCount;
        // The room list of a new graph starts with room 0 alone.
        graph.values = {0};
        wallGraphs.push_back(std::move(graph));
    }
}

// Returns an empty result, with the lot unchanged, when the segment has a wrong length or already
// has a wall.
AddWallResult Lot::addWall(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t type,
                           uint32_t patterns) {
    const int64_t dx = std::abs(int64_t{x2} - x1), dy = std::abs(int64_t{y2} - y1);
    // Accepts one tile edge or one tile diagonal: (2,3)-(3,3) and (2,3)-(3,4) pass, (2,3)-(4,3)
    // does not. The differences are 64-bit so that far-apart coordinates cannot overflow.
    if (dx + dy != 1 && !(dx == 1 && dy == 1)) return {};
    if (findWallSegment(level, x1, y1, x2, y2)) return {};

    // Ids a wall-layer entry without a wall carries are taken too.
    uint32_t id = 0;
    for (const LotWall& wall : walls) id = std::max(id, wall.id + 1);
    for (const auto& [entryId, entry] : extraWallLayerEntries) id = std::max(id, entryId + 1);
    // The shared counters may be ahead of the walls still present, so they count too. A negative
    // counter is read as 0 rather than as a huge unsigned id.
    for (const WallGraph& graph : wallGraphs)
        if (sharesWallIds(graph.instance))
            id = std::max(id, static_cast<uint32_t>(std::max(graph.header[WallGraph::kNextEdgeId], 0)));

    makeWallGraphs();

    const auto fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
    const auto fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
    for (WallGraph& graph : wallGraphs) {
        if (!wallGraphTakesType(graph.instance, type)) continue;
        const uint32_t a = graph.vertexAt(fx1, fy1, level);
        const uint32_t b = graph.vertexAt(fx2, fy2, level);
        uint32_t edgeId = id;
        int32_t& next = graph.header[WallGraph::kNextEdgeId];
        if (sharesWallIds(graph.instance)) {
            // Both shared graphs move to id + 1, even if one of them lagged behind the other.
            next = static_cast<int32_t>(id + 1);
        } else {
            edgeId = static_cast<uint32_t>(next);
            next = static_cast<int32_t>(edgeId + 1);
        }
        // The edge has to be in the graph before the split, which asks whether the two sides are
        // still joined and traces the face along this very segment.
        graph.items.push_back({edgeId, a, 0, b, 0});
        splitRoomAlongWall(graph, level, x1, y1, x2, y2);
    }

    LotWall wall;
    wall.id = id;
    wall.x1 = fx1;
    wall.y1 = fy1;
    wall.level1 = level;
    wall.x2 = fx2;
    wall.y2 = fy2;
    wall.level2 = level;
    wall.type = type;
    // The low half is the first pattern, the high half the second: 0x00050003 gives 3 and 5.
    wall.pattern1 = static_cast<uint16_t>(patterns & 0xFFFF);
    wall.pattern2 = static_cast<uint16_t>(patterns >> 16);
    wall.inLayer = true;
    // The room sides stay 0 until recomputeRooms copies them from graph 5.
    wall.room1 = 0;
    wall.room2 = 0;
    walls.push_back(wall);
    return {id, true};
}

// Returns a copy of the removed wall, or nullopt if there is none. The room grids are left alone;
// pass merges to collect the rooms that now meet, and hand them to recomputeRooms.
std::optional<LotWall> Lot::removeWall(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       std::vector<RoomMerge>* merges) {
    const LotWall* found = walls.findSegment(level, x1, y1, x2, y2);
    if (!found) return std::nullopt;
    // Copied first, because the erase invalidates the pointer.
    const LotWall removed = *found;
    walls.erase(walls.begin() + (found - &walls[0]));

    for (WallGraph& graph : wallGraphs) {
        if (graph.instance == 19) continue;
        // Without merges the grid stays null and the edges are dropped without reading rooms.
        const std::vector<uint16_t>* grid = merges ? roomArrayForGraph(graph.instance) : nullptr;
        const auto vertices = vertexMap(graph);
        std::vector<WallGraph::Item> kept;
        kept.reserve(graph.items.size());
        for (const WallGraph::Item& item : graph.items) {
            const auto from = vertices.find(item.firstVertex);
            const auto to = vertices.find(item.secondVertex);
            // An edge with an unknown vertex cannot match, so it is kept.
            const bool matches = from != vertices.end() && to != vertices.end() &&
                                 segmentMatches(from->second->x, from->second->y, to->second->x, to->second->y,
                                                from->second->level, level, x1, y1, x2, y2);
            if (!matches) {
                kept.push_back(item);
                continue;
            }
            if (!grid) continue;
            const WallGraph::Vertex& a = *from->second;
            const WallGraph::Vertex& b = *to->second;
            // The grid still holds the old numbering, so the rooms on the +n and -n sides are
            // those the wall kept apart.
            if (const auto n = sideNormal(a.x, a.y, b.x, b.y, false)) {
                const int right = roomAt(*grid, a.level, a.x, a.y, b.x, b.y, n->x, n->y);
                const int left = roomAt(*grid, a.level, a.x, a.y, b.x, b.y, -n->x, -n->y);
                // Equal sides mean the wall stood inside one room and its removal joins nothing.
                if (right != left) merges->push_back({static_cast<int32_t>(graph.instance), right, left});
            }
        }
        // No edge matched, so the vertices need no clearing.
        if (kept.size() == graph.items.size()) continue;
        graph.items = std::move(kept);
        std::set<uint32_t> referenced;
        for (const WallGraph::Item& item : graph.items) {
            referenced.insert(item.firstVertex);
            referenced.insert(item.secondVertex);
        }
        // A vertex shared with a remaining edge stays. The vertex map is not used after this
        // point.
        std::erase_if(graph.vertices, [&](const WallGraph::Vertex& v) { return !referenced.contains(v.id); });
    }
    return removed;
}

// Gives one side of a newly added edge a fresh room id if the edge completes a closed outline. The
// edge must already be in the graph. The grid stays as it is if its size does not fit the lot or
// the level is out of range.
void Lot::splitRoomAlongWall(WallGraph& graph, int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::vector<uint16_t>* grid = roomArrayForGraph(graph.instance);
    const int64_t levelIndex = int64_t{level} - firstLevel;
    const uint64_t quarters = uint64_t{width} * height * 4 * static_cast<uint64_t>(std::max(levelCount, 0));
    if (!grid || grid->size() != quarters || levelIndex < 0 || levelIndex >= levelCount) return;

    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const int64_t ax = x1, ay = y1, minX = std::min(x1, x2), minY = std::min(y1, y2);
    SideQuarter left, right;
    // Left and right are as seen walking from the first point to the second, with y pointing up.
    // For (2,3) to (2,4), left is quarter 2 of tile (1,3) and right is quarter 0 of tile (2,3). On
    // a diagonal, quarter 1 always lies on the high-y side and quarter 3 on the low-y side, so
    // they stand for the two halves.
    if (dx == 0 && dy > 0) {
        left = {ax - 1, minY, 2}, right = {ax, minY, 0};
    } else if (dx == 0) {
        left = {ax, minY, 0}, right = {ax - 1, minY, 2};
    } else if (dy == 0 && dx > 0) {
        left = {minX, ay, 3}, right = {minX, ay - 1, 1};
    } else if (dy == 0) {
        left = {minX, ay - 1, 1}, right = {minX, ay, 3};
    } else if (dx > 0) {
        left = {minX, minY, 1}, right = {minX, minY, 3};
    } else {
        left = {minX, minY, 3}, right = {minX, minY, 1};
    }
    const auto onLot = [&](const SideQuarter& s) { return s.x >= 0 && s.y >= 0 && s.x < width && s.y < height; };
    const auto quarterIndex = [&](const SideQuarter& s) {
        return static_cast<size_t>(tileIndex(levelIndex, s.x, s.y) * 4 + s.quarter);
    };
    const bool leftOn = onLot(left), rightOn = onLot(right);
    // At least one side must lie on the lot; with just one there, the joined test below is
    // skipped.
    if (!leftOn && !rightOn) return;
    // Most sections close nothing off: the two sides still meet around an end.
    if (leftOn && rightOn) {
        const auto a = static_cast<uint32_t>(quarterIndex(left)), b = static_cast<uint32_t>(quarterIndex(right));
        if (quartersJoined(*this, graph, a, b)) return;
    }
    const std::vector<uint32_t> regions = quarterRegions(graph);

    bool reversed = false;
    const std::vector<WallCorner> face = graph.traceFace(level, x1, y1, x2, y2, reversed);
    if (reversed) return;

    // The room being cut, read from a side that is on the lot.
    const uint16_t room = (*grid)[quarterIndex(leftOn ? left : right)];
    // Just left of the segment's middle, by the even-odd rule.
    const double px = (static_cast<double>(x1) + x2) / 2.0 - 0.05 * static_cast<double>(dy);
    const double py = (static_cast<double>(y1) + y2) / 2.0 + 0.05 * static_cast<double>(dx);
    // For (2,3) to (2,4) the probe is (1.95, 3.5). Each crossing to its right flips the answer, so
    // an odd number means inside.
    bool inside = false;
    for (size_t i = 0; i < face.size(); ++i) {
        const WallCorner& a = face[i];
        const WallCorner& b = face[(i + 1) % face.size()];
        // Edges whose ends are on the same side of py are skipped, which also keeps horizontal
        // edges out of the division below.
        if ((a.y > py) == (b.y > py)) continue;
        const double crossX = a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
        if (crossX > px) inside = !inside;
    }
    // When a numbered room is cut, the left part gets the new id and the right keeps the old one.
    // When room 0 is cut, the new id goes to the enclosed side, so the outside remains 0.
    const SideQuarter& side = room != 0 || inside ? left : right;
    if (!onLot(side)) return;

    RoomIds ids;
    for (const uint16_t id : *grid) ids.take(id);
    const uint16_t newRoom = ids.takeSmallestFree();
    // With every id in use the room stays undivided.
    if (newRoom == 0) return;
    const uint32_t region = regions[quarterIndex(side)];
    // Both tests matter: the region limits the change to this side, and the old id spares quarters
    // in it that carry another room.
    for (size_t i = 0; i < grid->size(); ++i)
        if (regions[i] == region && (*grid)[i] == room) (*grid)[i] = newRoom;
    // The list is kept sorted and free of duplicates, which lower_bound relies on.
    const auto at = std::lower_bound(graph.values.begin(), graph.values.end(), int32_t{newRoom});
    if (at == graph.values.end() || *at != newRoom) graph.values.insert(at, newRoom);
}

// Renumbers each graph's grid in steps: resolve the merges, gather the regions the edges enclose,
// let regions keep old ids, give new ids to the rest, then rewrite the room list and edge sides.
// With no merges the first id pass is skipped. Grids whose size does not fit the lot are passed
// over.
void Lot::recomputeRooms(const std::vector<RoomMerge>& merges) {
    const int64_t w = width, h = height;
    const uint64_t perLevel = static_cast<uint64_t>(w * h * 4);
    const uint64_t quarters = perLevel * static_cast<uint64_t>(std::max(levelCount, 0));

    // A connected set of quarters and the old room ids found in it. An id of 0 means none given
    // yet; outside means that merging turned it into room 0.
    struct Region {
        uint32_t quarters = 0;
        std::vector<std::pair<uint16_t, uint32_t>> counts;  // non-zero room -> quarters
        bool hasZero = false;
        bool groundOutside = false;  // a quarter of room 0 on level 0
        bool boundary = false;       // a quarter on the lot's outer edge
        uint16_t id = 0;
        bool outside = false;
    };

    for (WallGraph& graph : wallGraphs) {
        std::vector<uint16_t>* grid = roomArrayForGraph(graph.instance);
        if (!grid || grid->size() != quarters) continue;

        std::map<int32_t, int32_t> merged;
        const auto resolve = [&](int32_t room) {
            // Follows the chain to the surviving room. It ends because links are added between two
            // different survivors, never back into a chain, and 0 is never a key.
            for (auto next = merged.find(room); next != merged.end(); next = merged.find(room)) room = next->second;
            return room;
        };
        for (const RoomMerge& merge : merges) {
            if (merge.graphKind != static_cast<int32_t>(graph.instance)) continue;
            const int32_t l = resolve(merge.roomA), m = resolve(merge.roomB);
            if (l == m) continue;
            // Merges (4,7) and (7,9) send 7 and 9 to 4. A later (4,0) sends 4 to 0, and so all
            // three, because room 0 absorbs what it meets.
            if (l != 0 && m != 0) merged[m] = l;
            else merged[l != 0 ? l : m] = 0;
        }

        const std::vector<uint32_t> regionOf = quarterRegions(graph);
        std::vector<Region> regions;
        std::vector<uint32_t> slotOf(regionOf.size());  // set at each region's id
        for (size_t i = 0; i < regionOf.size(); ++i) {
            // A region's id is the index of one of its quarters, and it must be the lowest, so
            // that the slot exists before the others look it up.
            if (regionOf[i] == i) {
                slotOf[i] = static_cast<uint32_t>(regions.size());
                regions.emplace_back();
            }
            Region& region = regions[slotOf[regionOf[i]]];
            const auto tile = static_cast<int64_t>(i / 4);
            const int quarter = static_cast<int>(i % 4);
            // Tiles run by level, then x, then y. With w = 10 and h = 5, tile 57 is x = 1, y = 2
            // on the second level.
            const int64_t x = (tile / h) % w, y = tile % h;
            const int64_t level = firstLevel + static_cast<int64_t>(i / perLevel);
            ++region.quarters;
            // Just the quarter that faces outwards counts, not the whole rim tile.
            if ((quarter == 0 && x == 0) || (quarter == 3 && y == 0) || (quarter == 2 && x == w - 1) ||
                (quarter == 1 && y == h - 1)) {
                region.boundary = true;
            }
            const uint16_t room = (*grid)[i];
            if (room == 0) {
                region.hasZero = true;
                if (level == 0) region.groundOutside = true;
                // Room 0 is flagged rather than counted, so it never competes as an id to keep.
                continue;
            }
            auto count = std::find_if(region.counts.begin(), region.counts.end(),
                                      [room](const auto& c) { return c.first == room; });
            if (count == region.counts.end()) region.counts.emplace_back(room, 1);
            else ++count->second;
        }

        std::vector<uint32_t> order(regions.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        // Larger regions choose first, so when a room has been split its bigger part keeps the id.
        // Equal sizes keep grid order.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return regions[a].quarters > regions[b].quarters; });
        RoomIds used;

        if (!merged.empty()) {
            for (const uint32_t slot : order) {
                Region& region = regions[slot];
                // A region with a single old id has nothing to merge and is left to the next pass,
                // as is the open ground around the house.
                if (region.counts.size() + region.hasZero < 2 || (region.boundary && region.groundOutside)) continue;
                std::set<int32_t> ids;
                for (const auto& [room, count] : region.counts) ids.insert(resolve(room));
                if (region.hasZero) ids.insert(0);
                // Old ids that do not all resolve to one room were not joined by the merges alone;
                // the next pass settles them by size.
                if (ids.size() != 1) continue;
                const int32_t id = *ids.begin();
                if (id == 0) {
                    region.outside = true;
                } else if (!used.used(id)) {
                    region.id = static_cast<uint16_t>(id);
                    used.take(id);
                }
            }
        }
        for (const uint32_t slot : order) {
            Region& region = regions[slot];
            if (region.id != 0 || region.outside) continue;
            if (region.boundary && region.groundOutside) {
                // Empty counts on a boundary region are the mark by which the write pass sets it
                // to room 0.
                region.counts.clear();
                continue;
            }
            // The room covering most of the region comes first, the smaller id on a tie. With room
            // 4 on 10 quarters and room 7 on 6, the region keeps 4, or 7 if a larger region
            // already took 4.
            std::sort(region.counts.begin(), region.counts.end(), [](const auto& a, const auto& b) {
                return a.second != b.second ? a.second > b.second : a.first < b.first;
            });
            for (const auto& [room, count] : region.counts) {
                if (used.used(room)) continue;
                region.id = room;
                used.take(room);
                break;
            }
        }

        for (size_t i = 0; i < grid->size(); ++i) {
            Region& region = regions[slotOf[regionOf[i]]];
            const int64_t level = firstLevel + static_cast<int64_t>(i / perLevel);
            const uint16_t floor = i < floorQuarters.size() ? floorQuarters[i] : 0;
            uint16_t& room = (*grid)[i];
            // Above or below level 0, a quarter with no room and no floor stays 0 even inside an
            // enclosed region.
            if ((room == 0 && floor == 0 && level != 0) || (region.boundary && region.counts.empty()) ||
                region.outside) {
                room = 0;
                continue;
            }
            // New ids are drawn here, after the kept ones are all taken, so they cannot clash. A
            // region whose quarters all stay 0 uses none up.
            if (region.id == 0) region.id = used.takeSmallestFree();
            room = region.id;
        }

        // Rebuilt from the finished grid, in ascending order and without duplicates, as
        // splitRoomAlongWall expects.
        std::vector<bool> present(0x10000);
        for (const uint16_t room : *grid) present[room] = true;
        graph.values.clear();
        for (uint32_t room = 0; room < present.size(); ++room)
            if (present[room]) graph.values.push_back(static_cast<int32_t>(room));

        const auto vertices = vertexMap(graph);
        for (WallGraph::Item& item : graph.items) {
            const auto from = vertices.find(item.firstVertex);
            const auto to = vertices.find(item.secondVertex);
            if (from == vertices.end() || to == vertices.end()) continue;
            const WallGraph::Vertex& a = *from->second;
            const WallGraph::Vertex& b = *to->second;
            const auto n = sideNormal(a.x, a.y, b.x, b.y, false);
            if (!n) continue;
            // The first value is the room on the +n side, the second the one opposite, the same
            // sides removeWall reads.
            item.firstValue = roomAt(*grid, a.level, a.x, a.y, b.x, b.y, n->x, n->y);
            item.secondValue = roomAt(*grid, a.level, a.x, a.y, b.x, b.y, -n->x, -n->y);
        }
    }

    // The walls' room sides follow their items in the room graph, for the environment scores.
    const auto roomGraph = std::find_if(wallGraphs.begin(), wallGraphs.end(),
                                        [](const WallGraph& g) { return g.instance == 5; });
    if (roomGraph == wallGraphs.end()) return;
    std::unordered_map<uint32_t, const WallGraph::Item*> items;
    // If an id occurs twice, the first edge counts.
    for (const WallGraph::Item& item : roomGraph->items) items.try_emplace(item.id, &item);
    for (LotWall& wall : walls) {
        const auto item = items.find(wall.id);
        // A wall with no edge in graph 5 keeps the rooms it had.
        if (item == items.end()) continue;
        wall.room1 = item->second->firstValue;
        wall.room2 = item->second->secondValue;
    }
}

}  // namespace qvt
