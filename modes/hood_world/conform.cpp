/*
 * Fits the roads, decorations and ground of a neighborhood to a lot, in two stages: a plan made in
 * memory and a rewrite of the package. conformToLot only reads the context's terrain and
 * occupants; it levels the roads beside the lot, then eases those that lead away, and gathers the
 * new heights in the plan. applyLotToNeighborhood starts from the terrain and occupants stored in
 * the package, sets heights, moves road corners, cuts decorations and smooths, in that order, then
 * hands everything to one rewritePackage call. Road numbers passed between the stages are indices,
 * so both must see the roads in the same order.
 */
#include "modes/hood_world/conform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/neighborhood_lock.h"
#include "modes/hood_world/package_rewrite.h"
#include "res/dbpf_package.h"

namespace qvt::hood {
namespace {

// Closed comparison: sharing an edge or a corner counts.
bool touches(const TileRect& a, const TileRect& b) {
    // Tiles that meet only at an edge or corner still share vertices there, so a height set for
    // one also moves the other.
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The vertices of the tiles of rect (closed ranges), clamped to the grid.
TileRect vertexRange(const TileRect& rect, const Terrain& terrain) {
    // A closed range of tiles 3 to 5 gives vertices 3, 4 and 5. The limit is applied before the
    // cast so that a huge grid size still fits an int32_t. With no columns lastX is -1, and the
    // range comes out with x1 below x0, which forEachVertex takes as empty.
    const int32_t lastX = static_cast<int32_t>(std::min<int64_t>(terrain.columns, kTileLimit)) - 1;
    const int32_t lastY = static_cast<int32_t>(std::min<int64_t>(terrain.rows, kTileLimit)) - 1;
    return {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, lastX), std::min(rect.y1, lastY)};
}

// Both ends are included, row by row with x running fastest. A range with x0 equal to x1 is one
// column; one with an end below its start visits nothing. smoothUnderLot changes heights while it
// visits, so its result depends on this order.
template <typename Visit>
void forEachVertex(const TileRect& range, Visit&& visit) {
    for (int32_t y = range.y0; y <= range.y1; ++y)
        for (int32_t x = range.x0; x <= range.x1; ++x) visit(x, y);
}

// The largest float printed with %f takes 39 digits, a point and six decimals, so 64 characters
// are enough.
std::string formatF(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The terrain stays untouched while a plan is made, so heights set by an earlier step are found
// only in the plan and must be looked up there first.
float plannedOrTerrain(const ConformPlan& plan, const Terrain& terrain, int32_t x, int32_t y) {
    const auto it = plan.heights.find({x, y});
    return it != plan.heights.end() ? it->second : terrain.vertexHeight(x, y);
}

// The piece that continues the run beyond `from` on the side (edge number), or none.
std::optional<size_t> nextPiece(const std::vector<Road>& roads, const std::vector<bool>& taken, const TileRect& from,
                                int side) {
    // The lowest index wins when several pieces fit. The piece must meet `from` exactly on the
    // side's edge and share some length with it: beside {4,4,5,5} on side 2, {5,4,6,5} fits, but
    // {5,5,6,6} meets it only at a corner and does not.
    for (size_t j = 0; j < roads.size(); ++j) {
        if (taken[j]) continue;
        const TileRect t = roads[j].placement.tiles();
        const bool besideY = t.y0 < from.y1 && from.y0 < t.y1;
        const bool besideX = t.x0 < from.x1 && from.x0 < t.x1;
        if ((side == 0 && t.x1 == from.x0 && besideY) || (side == 2 && t.x0 == from.x1 && besideY) ||
            (side == 3 && t.y1 == from.y0 && besideX) || (side == 1 && t.y0 == from.y1 && besideX)) {
            return j;
        }
    }
    return std::nullopt;
}

// Follows each road near the lot through its straight neighbours, makes a height profile along
// that run, limits its steepness and writes it to the plan. It needs the levelled roads already in
// the plan: they are left out of the runs, and their heights hold the near end of the profile.
void easeRoadRuns(const SiteContext& context, const TileRect& rect, ConformPlan& plan) {
    const Terrain& terrain = *context.terrain;
    const std::vector<Road>& roads = context.occupants->roads;
    const TileRect round = vertexRange({rect.x0 - 1, rect.y0 - 1, rect.x1 + 1, rect.y1 + 1}, terrain);
    // A road joins one run at most, so that pieces that overlap or loop end every run.
    std::vector<bool> taken(roads.size(), false);
    for (const uint32_t changed : plan.changedRoads) taken[changed] = true;

    uint32_t runs = 0;
    for (size_t i = 0; i < roads.size(); ++i) {
        // The road's vertices meet the vertex range: the pieces one tile out, that lead away.
        if (taken[i] || !touches(roads[i].placement.tiles(), round)) continue;
        // Marked before the junction test, so a junction is passed over for good. Junctions also
        // end the walk below, so no run goes through one.
        taken[i] = true;
        if (roads[i].isJunction()) continue;
        const uint8_t connections = roads[i].flagA;
        const TileRect first = roads[i].placement.tiles();
        // Bit n of flagA stands for a connection on side n: 0 is lower x, 1 higher y, 2 higher x,
        // 3 lower y. Mask 0x5 thus picks sides 0 and 2, and 0xA sides 1 and 3. With no bit set the
        // longer extent decides, and a square piece counts as running along x.
        const bool alongX = (connections & 0x5) ? true
                            : (connections & 0xA) ? false
                                                  : first.x1 - first.x0 >= first.y1 - first.y0;
        std::vector<size_t> pieces{i};
        TileRect run = first;
        for (const int side : alongX ? std::array{0, 2} : std::array{3, 1}) {
            // Both walks start again from the first piece, one to each side. Each step needs the
            // current piece's own connection bit for that side, and `taken` keeps the walk finite
            // even where the roads form a loop.
            size_t at = i;
            while ((roads[at].flagA >> side) & 1) {
                const std::optional<size_t> next = nextPiece(roads, taken, roads[at].placement.tiles(), side);
                if (!next || roads[*next].isJunction()) break;
                taken[*next] = true;
                pieces.push_back(*next);
                const TileRect t = roads[*next].placement.tiles();
                run = {std::min(run.x0, t.x0), std::min(run.y0, t.y0), std::max(run.x1, t.x1), std::max(run.y1, t.y1)};
                at = *next;
            }
        }

        // One point per cross line of vertices along the run, as far as the grid goes.
        run = vertexRange(run, terrain);
        const int32_t n = alongX ? run.x1 - run.x0 : run.y1 - run.y0;
        // A run that lies off the grid is empty after the clamp. The check must come before the
        // sizes below, since a negative n would turn into a huge vector size.
        if (n < 0 || run.y1 < run.y0 || run.x1 < run.x0) continue;
        std::vector<float> value(static_cast<size_t>(n) + 1), low(value.size()), high(value.size());
        const auto lineAt = [&](int32_t j) {
            return alongX ? TileRect{run.x0 + j, run.y0, run.x0 + j, run.y1} : TileRect{run.x0, run.y0 + j, run.x1, run.y0 + j};
        };
        // Lines close to this lot or to any other are held at their height, planned if there is
        // one, and so are the two ends, where the run meets ground that is not eased. The others
        // may move by up to 10 either way. The line's first vertex gives the height for the whole
        // line.
        for (int32_t j = 0; j <= n; ++j) {
            const TileRect line = lineAt(j);
            const TileRect tilesRound{line.x0 - 1, line.y0 - 1, line.x1 + 1, line.y1 + 1};
            bool fixed = touches(tilesRound, rect);
            for (const Lot& lot : context.neighborhood->lots) fixed = fixed || touches(tilesRound, footprint(lot.info));
            const float h = fixed ? plannedOrTerrain(plan, terrain, line.x0, line.y0) : terrain.vertexHeight(line.x0, line.y0);
            const bool inside = !fixed && j > 0 && j < n;
            value[j] = h;
            low[j] = inside ? h - 10 : h;
            high[j] = inside ? h + 10 : h;
        }
        // Neighbouring lines may differ by 1.1. Of any excess, 0.3 is taken from the higher line
        // and given to the lower: 5.1 beside 3.0 is 1.0 too steep and becomes 4.8 and 3.3. The
        // bounds stop a held line from moving, so there only its neighbour gives way. Twenty
        // rounds spread the change along the run, without a promise that every step ends within
        // the limit.
        for (int roundNumber = 0; roundNumber < 20; ++roundNumber) {
            for (int32_t j = 0; j <= n; ++j) {
                for (const int32_t k : {j - 1, j + 1}) {
                    if (k < 0 || k > n || !(value[j] - value[k] > 1.1f)) continue;
                    const float amount = (value[j] - value[k] - 1.1f) * 0.3f;
                    value[j] = std::max(low[j], value[j] - amount);
                    value[k] = std::min(high[k], value[k] + amount);
                }
            }
        }
        // All vertices across the road get one height, which makes the road level from side to
        // side.
        for (int32_t j = 0; j <= n; ++j) {
            forEachVertex(vertexRange(lineAt(j), terrain), [&](int32_t x, int32_t y) { plan.heights[{x, y}] = value[j]; });
        }
        for (const size_t piece : pieces) plan.changedRoads.insert(static_cast<uint32_t>(piece));
        ++runs;
    }
    if (runs > 0) plan.lines.push_back(std::to_string(runs) + " road segments round the lot smoothed");
}

}  // namespace

// Handles each edge on its own: finds the roads in the strip of tiles outside it, settles on one
// height for them, and drops the edge if the nearby lots disagree. The edges are numbered like the
// road sides, 0 lower x, 1 higher y, 2 higher x, 3 lower y.
ConformPlan conformToLot(const SiteContext& context, const TileRect& rect, int frontEdge, float frontHeight) {
    ConformPlan plan;
    if (!context.terrain || !context.occupants || !context.neighborhood) return plan;
    const Terrain& terrain = *context.terrain;
    const std::vector<Road>& roads = context.occupants->roads;

    TileRect front;
    switch (frontEdge) {
        case 0: front = {rect.x0, rect.y0, rect.x0 + 1, rect.y1}; break;
        case 1: front = {rect.x0, rect.y1 - 1, rect.x1, rect.y1}; break;
        case 2: front = {rect.x1 - 1, rect.y0, rect.x1, rect.y1}; break;
        default: front = {rect.x0, rect.y0, rect.x1, rect.y0 + 1}; break;
    }
    // The strips are one tile wide and run past the lot's corners, so a corner tile lies in two of
    // them. A road there can be levelled twice, and the later edge's height stays in the plan.
    const std::array<TileRect, 4> strips{TileRect{rect.x0 - 1, rect.y0 - 1, rect.x0, rect.y1 + 1},
                                         TileRect{rect.x0 - 1, rect.y1, rect.x1 + 1, rect.y1 + 1},
                                         TileRect{rect.x1, rect.y0 - 1, rect.x1 + 1, rect.y1 + 1},
                                         TileRect{rect.x0 - 1, rect.y0 - 1, rect.x1 + 1, rect.y0}};
    const int64_t lastX = int64_t{terrain.columns} - 1, lastY = int64_t{terrain.rows} - 1;

    for (int edge = 0; edge < 4; ++edge) {
        const TileRect& strip = strips[edge];
        // A strip that is partly off the grid is skipped whole, which leaves out the outer side of
        // a lot at the map's border.
        if (strip.x0 < 0 || strip.y0 < 0 || strip.x1 > lastX || strip.y1 > lastY) continue;
        std::vector<uint32_t> abutting;
        for (size_t i = 0; i < roads.size(); ++i) {
            if (overlaps(roads[i].placement.tiles(), strip)) abutting.push_back(static_cast<uint32_t>(i));
        }
        if (abutting.empty()) continue;

        std::optional<float> range;
        // Closed comparison, so the two side strips also start from the front's height, as they
        // meet the front row at its corners. The strip opposite does not when the lot is two or
        // more tiles deep.
        if (touches(strip, front)) range = frontHeight;
        bool conflict = false;
        for (const uint32_t index : abutting) {
            const TileRect tiles = roads[index].placement.tiles();
            // The road's rectangle is grown by a tile to find a lot beside it. The vertices the
            // two share must not be pulled away from that lot, so their present heights take part
            // in the choice.
            const Lot* lot = findOverlappingLot(*context.neighborhood,
                                                {tiles.x0 - 1, tiles.y0 - 1, tiles.x1 + 1, tiles.y1 + 1}, 0);
            if (!lot) continue;
            const TileRect both = vertexRange(intersection(footprint(lot->info), tiles), terrain);
            forEachVertex(both, [&](int32_t x, int32_t y) {
                if (conflict) return;
                const float h = terrain.vertexHeight(x, y);
                // `range` holds the last height seen, so each vertex is compared with the one
                // before it. The return above ends only one visit, hence the separate break after
                // the loop.
                if (range && std::fabs(h - *range) > 0.01f) conflict = true;
                range = h;
            });
            if (conflict) break;
        }
        if (conflict) {
            plan.lines.push_back("abutting roads on edge " + std::to_string(edge) + " left as they are");
            continue;
        }
        const TileRect firstTiles = roads[abutting.front()].placement.tiles();
        // With neither the front nor a neighbouring lot to go by, the first road's low corner
        // gives the height for all of them.
        const float height = snapHeight(range ? *range : terrain.vertexHeight(firstTiles.x0, firstTiles.y0));
        for (const uint32_t index : abutting) {
            forEachVertex(vertexRange(roads[index].placement.tiles(), terrain),
                          [&](int32_t x, int32_t y) { plan.heights[{x, y}] = height; });
            plan.changedRoads.insert(index);
        }
        plan.lines.push_back(std::to_string(abutting.size()) + " abutting roads on edge " + std::to_string(edge) +
                             " flattened to " + formatF(height));
    }
    // Last, because the easing reads the heights and the changed roads that the loop above has put
    // in the plan.
    easeRoadRuns(context, rect, plan);
    return plan;
}

std::pair<std::vector<uint32_t>, std::vector<uint32_t>> decorationsRemovedBy(const SiteContext& context,
                                                                             const Occupants& occupants,
                                                                             const TileRect& rect) {
    // The tile test is coarse; the second one compares exact positions at 10 units a tile. With
    // rect.x0 at 3 the edge is at 30, so an item ending at 29.5 stays and one ending at 30 counts
    // as inside. A guid without an entry in the map is never picked.
    const auto pick = [&](const std::vector<Decoration>& items) {
        std::vector<uint32_t> picked;
        for (size_t i = 0; i < items.size(); ++i) {
            const DecorPlacement& p = items[i].placement;
            if (!overlaps(p.tiles(), rect)) continue;
            if (p.x1 < rect.x0 * 10.0 || p.x0 > rect.x1 * 10.0 || p.y1 < rect.y0 * 10.0 || p.y0 > rect.y1 * 10.0) continue;
            const auto flag = context.removeOnLotPlop.find(items[i].guid);
            if (flag != context.removeOnLotPlop.end() && flag->second) picked.push_back(static_cast<uint32_t>(i));
        }
        return picked;
    };
    return {pick(occupants.flora), pick(occupants.props)};
}

void applyLotToNeighborhood(const std::filesystem::path& neighborhoodPackage, const SiteContext& context,
                            const LotInfo& lot, uint32_t lotId, std::vector<std::string>& lines, bool dropNameStrings,
                            const LotTerrainChange& change) {
    // commit is reached only when the whole rewrite has returned; an exception passes it by.
    FileTransaction files(neighborhoodPackage.parent_path() / kEditJournalName);
    applyLotToNeighborhood(files, neighborhoodPackage, context, lot, lotId, lines, dropNameStrings, change);
    files.commit();
}

void applyLotToNeighborhood(FileTransaction& files, const std::filesystem::path& neighborhoodPackage,
                            const SiteContext& context, const LotInfo& lot, uint32_t lotId,
                            std::vector<std::string>& lines, bool dropNameStrings, const LotTerrainChange& change) {
    Replacements replacements;
    Removals removals;
    LotInfo record = lot;
    // The record's own id is set to match the key it is stored under, whatever id the caller's lot
    // carried.
    record.lotId = lotId;
    replacements[{kLotInfoType, lotId}] = record.serialize();

    // The first resource of each type is the neighborhood's; it keeps its instance.
    std::optional<std::vector<uint8_t>> occupantsBytes, terrainBytes;
    uint32_t occupantsInstance = 0, terrainInstance = 0;
    {
        // The inner scope ends the package object before rewritePackage works on the same path.
        DbpfPackage package(neighborhoodPackage, files.files());
        for (const DbpfEntry& entry : package.entries()) {
            if (entry.type == kOccupantsType && !occupantsBytes) {
                occupantsBytes = package.read(entry);
                occupantsInstance = entry.instance;
            }
            if (entry.type == kTerrainType && !terrainBytes) {
                terrainBytes = package.read(entry);
                terrainInstance = entry.instance;
            }
        }
    }
    // Without heights or smoothing the terrain is never parsed and gets no replacement. A map of
    // heights that is present but empty still counts as a change.
    const bool terrainChanges = change.heights.has_value() || change.smooth;
    std::optional<Terrain> terrain;
    if (terrainBytes && terrainChanges) terrain = readTerrain(*terrainBytes);
    // A copy of the ground before any change; the lift of each road corner is measured against it.
    std::optional<Terrain> before = terrain;

    // The planned heights first, so that the roads are laid on the ground they get.
    uint32_t conformed = 0;
    if (terrain && change.heights) {
        for (const auto& [vertex, height] : *change.heights) {
            const auto [x, y] = vertex;
            if (x < 0 || y < 0 || x >= static_cast<int64_t>(terrain->columns) || y >= static_cast<int64_t>(terrain->rows))
                continue;
            // Rows lie one after another: with 5 columns, vertex (2, 3) is at 5 * 3 + 2 = 17.
            float& h = terrain->heights[uint64_t{terrain->columns} * static_cast<uint64_t>(y) + static_cast<uint64_t>(x)];
            if (h != height) ++conformed;
            h = height;
        }
    }

    std::optional<Occupants> reduced;
    if (occupantsBytes) {
        std::vector<uint8_t> bytes = *occupantsBytes;
        Occupants occupants = readOccupants(bytes);
        bool rewritten = false;
        if (change.changedRoads && !change.changedRoads->empty()) {
            std::map<uint32_t, std::array<float, 4>> corners;
            for (const uint32_t index : *change.changedRoads) {
                // The indices were chosen against the context's occupants, while these roads come
                // from the package, so one past the end is skipped.
                if (index >= occupants.roads.size()) continue;
                std::array<float, 4>& z = corners[index];
                for (int k = 0; k < 4; ++k) {
                    const RoadCorner& corner = occupants.roads[index].corners[k];
                    // A road keeps its height above the ground it follows.
                    const float lift = terrain ? terrain->heightAt(corner.x, corner.y) - before->heightAt(corner.x, corner.y) : 0;
                    // If the ground under a corner goes from 300 to 304, a corner at 300.2 goes to
                    // 304.2. Without a terrain the lift is 0.
                    z[k] = corner.z + lift;
                }
            }
            bytes = patchRoadCorners(bytes, occupants, corners);
            // Read again so that the occupants describe the patched bytes; the erasing below is
            // given both and they must agree.
            occupants = readOccupants(bytes);
            rewritten = true;
            lines.push_back(std::to_string(corners.size()) + " roads laid on the flattened terrain");
        }
        // Picks from the package's occupants and not the context's, as the indices must fit the
        // bytes they are cut from.
        const auto [flora, props] = decorationsRemovedBy(context, occupants, change.rect);
        if (!flora.empty() || !props.empty()) {
            bytes = eraseDecorationBytes(bytes, occupants, flora, props);
            occupants = readOccupants(bytes);
            rewritten = true;
            lines.push_back(std::to_string(flora.size() + props.size()) + " trees and props removed from the lot");
        }
        if (rewritten) replacements[{kOccupantsType, occupantsInstance}] = bytes;
        // Kept for the smoothing, where a tree that has just been removed must no longer hold the
        // ground in place.
        reduced = std::move(occupants);
    }

    if (terrain) {
        if (change.heights) {
            lines.push_back(std::to_string(conformed) + " terrain vertices " +
                            (change.smooth ? "flattened under the abutting roads" : "conformed to the lot"));
        }
        if (change.smooth) {
            // The copy only redirects the occupants pointer; `reduced` is declared outside this
            // block and outlives it. Passing lotId keeps the lot from pinning its own ground.
            SiteContext smoothing = context;
            if (reduced) smoothing.occupants = &*reduced;
            const uint32_t smoothed = terrain->smoothUnderLot(smoothing, change.rect, lotId);
            lines.push_back(std::to_string(smoothed) + " terrain vertices smoothed under the lot");
        }
        replacements[{kTerrainType, terrainInstance}] = terrain->serialize();
    }
    if (dropNameStrings) removals.insert({type::STR, lotId | kLotNameBit});
    rewritePackage(files, neighborhoodPackage, replacements, removals);
}

// Lets steep ground inside rect slide towards a set slope, while vertices near other lots, roads,
// bridges or decorations hold still. Returns how many heights differ afterwards, or 0 for a
// malformed grid or a rect off the grid.
uint32_t Terrain::smoothUnderLot(const SiteContext& context, const TileRect& rect, uint32_t ignoredLotId) {
    if (!hasWellFormedGrid()) return 0;
    const TileRect range = vertexRange(rect, *this);
    if (range.x1 < range.x0 || range.y1 < range.y0) return 0;
    const std::vector<float> before = heights;
    const int64_t lastX = int64_t{columns} - 1, lastY = int64_t{rows} - 1;
    const auto at = [&](int32_t x, int32_t y) -> float& {
        return heights[uint64_t{columns} * static_cast<uint64_t>(y) + static_cast<uint64_t>(x)];
    };

    const int32_t width = range.x1 - range.x0 + 1;
    std::vector<bool> pinned(static_cast<size_t>(width) * static_cast<size_t>(range.y1 - range.y0 + 1), false);
    const auto pinIndex = [&](int32_t x, int32_t y) {
        return static_cast<size_t>(y - range.y0) * static_cast<size_t>(width) + static_cast<size_t>(x - range.x0);
    };
    forEachVertex(range, [&](int32_t x, int32_t y) {
        // One vertex further each way, so that a vertex is also held when the object stands on a
        // tile next to it.
        const TileRect round{std::max(x - 1, 0), std::max(y - 1, 0), static_cast<int32_t>(std::min<int64_t>(x + 1, lastX)),
                             static_cast<int32_t>(std::min<int64_t>(y + 1, lastY))};
        bool pin = false;
        if (context.neighborhood) {
            for (const Lot& lot : context.neighborhood->lots)
                pin = pin || (lot.id != ignoredLotId && overlaps(footprint(lot.info), round));
        }
        if (context.occupants && !pin) {
            const Occupants& o = *context.occupants;
            for (const Road& road : o.roads) pin = pin || overlaps(road.placement.tiles(), round);
            for (const Bridge& bridge : o.bridges) pin = pin || overlaps(bridge.placement.tiles(), round);
            for (const Decoration& item : o.flora) pin = pin || overlaps(item.placement.tiles(), round);
            for (const Decoration& item : o.props) pin = pin || overlaps(item.placement.tiles(), round);
        }
        pinned[pinIndex(x, y)] = pin;
    });

    const float talus = std::tan(context.smoothingTalusAngle * 3.14f / 180.0f);
    // The greatest height difference left alone over one tile of 10 units. An angle of 45 degrees
    // gives about 10 along an axis and about 14.1 on a diagonal.
    const float axisStep = talus * 10, diagonalStep = talus * 10 * 1.414f;
    // One axis and one diagonal neighbour in each of four turns.
    static constexpr int kNeighbours[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // The easing converges long before this many passes; more would only spend time.
    const int32_t passes = std::clamp(context.smoothingPasses, 0, 1024);
    for (int32_t pass = 0; pass < passes; ++pass) {
        forEachVertex(range, [&](int32_t x, int32_t y) {
            for (const auto& [dx, dy] : kNeighbours) {
                const int32_t nx = x + dx, ny = y + dy;
                // Vertices outside the range are neither moved nor allowed to pull on those
                // inside.
                if (nx < range.x0 || nx > range.x1 || ny < range.y0 || ny > range.y1) continue;
                const float allowed = dx != 0 && dy != 0 ? diagonalStep : axisStep;
                float& h = at(x, y);
                float& n = at(nx, ny);
                // Only the higher vertex acts; the reverse case comes up in the neighbour's own
                // turn. Written as a negation, it also skips a difference that is NaN.
                if (!(h - n > allowed)) continue;
                // With 20 beside 5 and 10 allowed, the excess of 5 moves each by 1, to 19 and 6.
                // If one is pinned, the other moves alone. Heights change in place, so later
                // vertices in the pass see the new values.
                const float amount = 0.2f * (h - n - allowed);
                if (!pinned[pinIndex(x, y)]) h -= amount;
                if (!pinned[pinIndex(nx, ny)]) n += amount;
            }
        });
    }
    // The snap covers the whole range, pinned vertices included.
    forEachVertex(range, [&](int32_t x, int32_t y) { at(x, y) = snapHeight(at(x, y)); });

    uint32_t changed = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        // Bits, not values: a NaN that stays a NaN is no change.
        changed += std::memcmp(&heights[i], &before[i], sizeof(float)) != 0;
    }
    return changed;
}

// Sets the ground under each lot to the lot's floatValue, except at vertices used by a road or
// within reach of another lot. Those are marked in two grids first, so no vertex is written for
// two lots and the order of the lots does not matter.
uint32_t Terrain::flattenUnderLots(const std::vector<Lot>& lots, const Occupants& occupants) {
    if (!hasWellFormedGrid()) return 0;
    const int64_t lastX = int64_t{columns} - 1, lastY = int64_t{rows} - 1;
    std::vector<bool> roadVertex(heights.size(), false);
    for (const Road& road : occupants.roads) {
        const DecorPlacement& p = road.placement;
        // The 0.01 absorbs small errors at tile borders: a start of 29.95 gives floor(3.005) = 3
        // and not 2, and an end of 40.05 gives ceil(3.995) = 4 and not 5.
        const int64_t x0 = std::max<int64_t>(saturatingTile(std::floor(p.x0 / 10.0 + 0.01)), 0);
        const int64_t y0 = std::max<int64_t>(saturatingTile(std::floor(p.y0 / 10.0 + 0.01)), 0);
        const int64_t x1 = std::min<int64_t>(saturatingTile(std::ceil(p.x1 / 10.0 - 0.01)), lastX);
        const int64_t y1 = std::min<int64_t>(saturatingTile(std::ceil(p.y1 / 10.0 - 0.01)), lastY);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) roadVertex[static_cast<uint64_t>(y * columns + x)] = true;
    }

    // How many lots reach each vertex, a lot reaching one vertex past its footprint: one
    // summed-area pass over the grid, so that the work grows with the lots and the grid, not
    // with the lots squared. A lot reaches all of its own vertices; one reached by another
    // lot as well keeps its height.
    const uint64_t stride = uint64_t{columns} + 1;
    // One spare column and row, because the marks below fall one past a lot's last vertex, which
    // may be the grid's last.
    std::vector<int32_t> reach(stride * (uint64_t{rows} + 1), 0);
    for (const Lot& lot : lots) {
        const TileRect o = footprint(lot.info);
        const int64_t x0 = std::max<int64_t>(int64_t{o.x0} - 1, 0), y0 = std::max<int64_t>(int64_t{o.y0} - 1, 0);
        const int64_t x1 = std::min<int64_t>(int64_t{o.x1} + 1, lastX), y1 = std::min<int64_t>(int64_t{o.y1} + 1, lastY);
        if (x0 > x1 || y0 > y1) continue;
        const auto at = [stride](int64_t x, int64_t y) { return static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x); };
        // A lot reaching x 2 to 5 and y 1 to 3 puts +1 at (2, 1) and (6, 4), and -1 at (6, 1) and
        // (2, 4). Summed up, these give 1 inside that rectangle and 0 outside.
        ++reach[at(x0, y0)];
        --reach[at(x1 + 1, y0)];
        --reach[at(x0, y1 + 1)];
        ++reach[at(x1 + 1, y1 + 1)];
    }
    for (uint64_t y = 0; y < rows; ++y)
        for (uint64_t x = 0; x < columns; ++x) {
            // The sums are made in place, so the left and upper neighbours must be finished first.
            // The upper left part is in both and is taken off once.
            int32_t& r = reach[y * stride + x];
            if (x > 0) r += reach[y * stride + x - 1];
            if (y > 0) r += reach[(y - 1) * stride + x];
            if (x > 0 && y > 0) r -= reach[(y - 1) * stride + x - 1];
        }

    uint32_t changed = 0;
    for (const Lot& lot : lots) {
        const LotInfo& info = lot.info;
        // The far vertex must be on the grid: x 120 with width 8 needs vertex 128, so at least 129
        // columns. The sum is made in 64 bits so that it cannot overflow.
        if (int64_t{info.x} + info.width >= columns || int64_t{info.y} + info.depth >= rows) continue;
        if (info.kind & kBeachLotBit) continue;
        const TileRect range = vertexRange(footprint(info), *this);
        forEachVertex(range, [&](int32_t x, int32_t y) {
            const uint64_t index = uint64_t{columns} * static_cast<uint64_t>(y) + static_cast<uint64_t>(x);
            // The lot itself counts as 1. If one footprint ends at x 4 and the next starts there,
            // they reach to 5 and from 3, so vertices 3 to 5 keep their heights where both lots
            // reach in y.
            if (roadVertex[index] || reach[static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x)] > 1) return;
            if (std::memcmp(&heights[index], &info.floatValue, sizeof(float)) != 0) ++changed;
            heights[index] = info.floatValue;
        });
    }
    return changed;
}

}  // namespace qvt::hood
