// The portal stage of the bake: each window or door finds the wall line it sits in and the
// rooms on its two sides, passes the light of the side it comes from, is weakened by
// parallel portals between the same rooms, and becomes two diffusion lights (its own light
// and its spill) and the portal lights of the map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "render/lightmap/light_map_bake.h"
#include "render/lightmap/light_map_numbers.h"
#include "scene/matrix.h"

namespace qvt::lightmap_internal {
namespace {

using lightmap_numbers::floorToInt;

using m4::operator+;
using m4::operator*;
simd_float3 operator*(const simd_float3& a, const simd_float3& b) { return m4::times(a, b); }
// One channel above the threshold is enough. A NaN channel compares false and so does not make a
// colour visible.
bool visible(const simd_float3& c) { return c.x > 1e-4f || c.y > 1e-4f || c.z > 1e-4f; }

// The lit room at the centre of the half-tile cell that holds the point, clamped to the lot.
uint16_t roomBeside(const LotLightMapLayout& layout, int32_t level, float x, float y) {
    // Doubled in 64 bits and capped, so a large width can neither wrap nor exceed int. A lot of
    // width 0 gives -1, which the max below lifts to 0 because clamp needs an ordered range.
    const int maxX = static_cast<int>(std::min<uint64_t>(uint64_t{layout.tileWidth} * 2, INT32_MAX)) - 1;
    const int maxY = static_cast<int>(std::min<uint64_t>(uint64_t{layout.tileHeight} * 2, INT32_MAX)) - 1;
    // A tile has two cells each way: x = 5.1 falls in cell 10, whose centre is (10 + 0.5) / 2 =
    // 5.25. Points off the lot use the nearest edge cell.
    const int cx = std::clamp(floorToInt(2 * x), 0, std::max(maxX, 0));
    const int cy = std::clamp(floorToInt(2 * y), 0, std::max(maxY, 0));
    return layout.litRoomAt(level, (static_cast<float>(cx) + 0.5f) / 2, (static_cast<float>(cy) + 0.5f) / 2);
}

}  // namespace

// Works in three passes: it makes a record for each portal source that sits in a wall between two
// different rooms, then counts the tiles each object covers, then weakens neighbouring portals.
// The later passes need the complete list. The colours are indexed like layout.charts, and a chart
// without an entry counts as black.
std::vector<PortalRecord> buildPortalRecords(const Bake& bake, const std::vector<simd_float3>& chartColours) {
    const LotLightMapLayout& layout = bake.layout;
    std::vector<PortalRecord> records;
    // Runs parallel to records, so both must be appended together.
    std::vector<int32_t> objectOf;
    if (layout.levelCount <= 0) return records;
    const bool skyOn = bake.state.skyIntensity > 0;
    for (size_t s = 0; s < bake.sources.size(); ++s) {
        const LotLightSource& source = bake.sources[s];
        if (!source.isPortal) continue;
        const int32_t level = layout.firstLevel + bake.levelIndexOf(source);

        // Axis 0 is a wall line of constant x, axis 1 one of constant y, and -1 means that none
        // was found.
        int axis = -1;
        float line = 0, best = 1.25f;
        const float facingLength = std::hypot(source.facingX, source.facingY);
        for (const LightMapWallLine& l : layout.wallLines) {
            if (l.level != level) continue;
            int lineAxis;
            float at, along, from, to;
            if (l.x0 == l.x1) {
                lineAxis = 0;
                at = static_cast<float>(l.x0);
                along = source.y;
                from = static_cast<float>(std::min(l.y0, l.y1));
                to = static_cast<float>(std::max(l.y0, l.y1));
            } else if (l.y0 == l.y1) {
                lineAxis = 1;
                at = static_cast<float>(l.y0);
                along = source.x;
                from = static_cast<float>(std::min(l.x0, l.x1));
                to = static_cast<float>(std::max(l.x0, l.x1));
            } else {
                // Diagonal wall lines cannot hold a portal here.
                continue;
            }
            if (!(along >= from && along <= to)) continue;
            const float distance = std::fabs((lineAxis == 0 ? source.x : source.y) - at);
            if (!(distance < best)) continue;
            const float acrossFacing = lineAxis == 0 ? source.facingX : source.facingY;
            // The portal must face across the wall, within about 45 degrees of its normal. A
            // facing of (0.6, 0.8) is refused by a line of constant x, as 0.6 < 0.7, and accepted
            // by one of constant y. A facing shorter than 0.1 gives no direction, so distance
            // alone decides.
            if (facingLength > 0.1f && std::fabs(acrossFacing) < 0.7f * facingLength) continue;
            best = distance;
            axis = lineAxis;
            line = at;
        }
        if (bake.debug)
            std::fprintf(stderr, "portal light at (%.2f %.2f %.2f) li %d axis %d line %.1f\n", source.x, source.y,
                         source.z, level - layout.firstLevel, axis, line);
        if (axis < 0) continue;

        const float acrossFacing = axis == 0 ? source.facingX : source.facingY;
        const float across = axis == 0 ? source.x : source.y;
        const float along = axis == 0 ? source.y : source.x;
        // Sigma points to the side the light comes from, which is against the facing. For a wall
        // at x = 5 and a facing of +x it is -1: roomFrom is looked up at 4.75, roomTo at 5.25, and
        // the normal is +x, into roomTo. Without a usable facing, the side on which the source
        // stands is taken as the origin.
        const float sigma = std::fabs(acrossFacing) > 0.001f ? (acrossFacing < 0 ? 1.0f : -1.0f)
                                                             : (across >= line ? 1.0f : -1.0f);
        const auto sideRoom = [&](float offset) {
            return axis == 0 ? roomBeside(layout, level, line + offset, along) : roomBeside(layout, level, along, line + offset);
        };
        PortalRecord r;
        r.source = static_cast<int64_t>(s);
        r.level = level;
        r.roomFrom = sideRoom(sigma * 0.25f);
        r.roomTo = sideRoom(-sigma * 0.25f);
        // With the same room on both sides, outdoors included, there is nothing to pass through.
        if (r.roomFrom == r.roomTo) continue;
        r.normalX = axis == 0 ? -sigma : 0;
        r.normalY = axis == 0 ? 0 : -sigma;

        const float cellStart = std::floor(along);
        simd_float3 chartColour{};
        for (size_t c = 0; c < layout.charts.size(); ++c) {
            const LightMapChart& chart = layout.charts[c];
            // Looks for the wall face on the origin side, so the chart's normal must point against
            // the record's. The tests below ask that it lies on the wall line and covers the
            // portal's whole tile, each with a tolerance of 0.01; the first match is used.
            if (chart.level != level || chart.normalX * -r.normalX + chart.normalY * -r.normalY < 0.5f) continue;
            const float e0 = axis == 0 ? chart.x0 : chart.y0, e1 = axis == 0 ? chart.x1 : chart.y1;
            if (std::fabs(e0 - line) > 0.01f || std::fabs(e1 - line) > 0.01f) continue;
            const float a0 = axis == 0 ? chart.y0 : chart.x0, a1 = axis == 0 ? chart.y1 : chart.x1;
            if (std::min(a0, a1) > cellStart + 0.01f || std::max(a0, a1) < cellStart + 1 - 0.01f) continue;
            if (c < chartColours.size()) chartColour = chartColours[c];
            break;
        }

        // From another room, the colour of its wall face is the sole light, and the ambient half
        // is passed on just when the sky is on.
        if (r.roomFrom != 0) {
            r.directColour = chartColour * 0.5f;
            if (skyOn) {
                r.ambientColour = chartColour * 0.5f;
                r.ambientScale = 1;
            }
        } else if (skyOn && bake.sun) {
            // The cosine between the sun direction and the wall's outward side, horizontal parts
            // only: direction x of -0.6 with normal +x gives 0.6. It is cut to 0 when the sun
            // stands on the other side of the wall.
            r.directScale = std::max(0.0f, bake.sun->direction.x * -r.normalX + bake.sun->direction.y * -r.normalY);
            r.directColour = bake.sun->colour * bake.sun->intensity + chartColour;
            r.ambientColour = bake.skyAmbient + chartColour * 0.5f;
            r.ambientScale = 1;
        } else {
            r.directColour = bake.directionalLight({-r.normalX, -r.normalY, 0}, 1) + chartColour;
            r.ambientColour = chartColour * 0.5f;
            r.ambientScale = 1;
        }
        // Must come before the door factor: addPortalWallLight uses this colour undimmed, while
        // the direct light in addPortalLights includes the factor.
        r.roomColour = r.ambientColour * r.ambientScale + r.directColour * r.directScale;
        if (source.isDoor) r.directScale *= bake.config.doorOrArchDirectMultiplier;

        // Snapped to the wall line and the middle of the tile, so lights of one portal in the same
        // tile share a position. The spill point is moved from there along the normal into roomTo.
        r.x = axis == 0 ? line : cellStart + 0.5f;
        r.y = axis == 0 ? cellStart + 0.5f : line;
        r.spillX = r.x + r.normalX * bake.config.spillPlaneOffset;
        r.spillY = r.y + r.normalY * bake.config.spillPlaneOffset;
        r.cell = {level, axis, floorToInt(line), floorToInt(cellStart)};
        records.push_back(r);
        objectOf.push_back(source.objectId);
    }

    // A set, so several lights of one object in the same tile count once: lights in tiles 3, 3 and
    // 4 give a count of 2. Sources with a negative object id belong to no object and keep the
    // default count.
    std::map<int32_t, std::set<std::array<int32_t, 4>>> cellsOfObject;
    for (size_t i = 0; i < records.size(); ++i)
        if (objectOf[i] >= 0) cellsOfObject[objectOf[i]].insert(records[i].cell);
    for (size_t i = 0; i < records.size(); ++i)
        if (objectOf[i] >= 0) records[i].cellCount = std::max<int32_t>(1, static_cast<int32_t>(cellsOfObject[objectOf[i]].size()));

    const float amount = bake.config.portalSuppressionAmount;
    const float corner = bake.config.portalCornerSuppressionAmount;
    const float radius = bake.config.portalSuppressionRadius;
    if (amount > 0) {
        for (PortalRecord& q : records) {
            // Portals that lead outdoors are not weakened.
            if (q.roomTo == 0) continue;
            for (const PortalRecord& d : records) {
                if (&d == &q || d.level != q.level || d.roomFrom != q.roomFrom || d.roomTo != q.roomTo) continue;
                const float dx = d.x - q.x, dy = d.y - q.y;
                // Each portal must lie in front of or level with the other; two in the same
                // straight wall have 0 in both products and pass.
                if (q.normalX * dx + q.normalY * dy < -0.001f || d.normalX * dx + d.normalY * dy > 0.001f) continue;
                const float r = std::hypot(dx, dy);
                // Portals closer than 0.1 are taken as the same opening. A radius of 0 never
                // reaches the division below, because one of these tests always holds then.
                if (r > radius || r < 0.1f || d.cellCount < 1) continue;
                const float k = d.normalX * q.normalX + d.normalY * q.normalY;
                // The squared cosine moves from the corner amount for walls at right angles to the
                // full amount for parallel ones. With radius 4, distance 1, amount 0.4 and corner
                // 0.2, a parallel neighbour takes 0.75 * 0.4 = 0.3 and one at a corner 0.15.
                const float weaken = (1 - r / radius) * ((amount - corner) * k * k + corner);
                // Taken off once for each tile of the neighbour and stopped at 0: from 1, a
                // neighbour of two tiles at 0.3 leaves 0.4. The neighbour's own suppression is not
                // read, so a portal already weakened still counts in full.
                for (int32_t i = 0; i < d.cellCount; ++i)
                    q.suppression = q.suppression <= weaken ? 0 : q.suppression - weaken;
            }
        }
    }
    return records;
}

// Gives each record up to two diffusion lights in the bake and two portal lights in the map. The
// return value tells whether a diffusion light was added; portal lights alone leave it false.
// Suppression affects the portal lights but not the diffusion lights.
bool addPortalLights(Bake& bake, const std::vector<PortalRecord>& records, LotLightMap& result) {
    bool added = false;
    std::set<int64_t> listed;
    for (const PortalRecord& r : records) {
        const LotLightSource& s = bake.sources[static_cast<size_t>(r.source)];
        const bool inside = r.roomTo != 0;
        // Of the four factors, the first scales the portal light's colour, the second the
        // diffusion colour, the third is handed on in the entry and the fourth scales the falloff.
        const Modifier m = bake.modifier(inside ? "insideportals" : "outsideportals");
        const Modifier spill = bake.modifier(inside ? "insideportalspills" : "outsideportalspills");
        const simd_float3 colour{s.r, s.g, s.b};

        // The source's own colour tints the diffusion lights alone; the portal lights below take
        // theirs from the record.
        const DiffusionLight own =
            bake.diffusionLight(s, r.level, r.directColour * r.directScale * colour * m[1], std::max(0.0f, m[3] * s.falloff));
        if (visible(own.colour)) {
            bake.diffusion.push_back(own);
            added = true;
        }
        const DiffusionLight spilled = bake.diffusionLight(s, r.level, r.ambientColour * r.ambientScale * colour * spill[1],
                                                           std::max(0.0f, spill[3] * s.falloff));
        if (visible(spilled.colour)) {
            bake.diffusion.push_back(spilled);
            added = true;
        }

        PortalLight entry;
        entry.source = r.source;
        entry.objectId = s.objectId;
        entry.name = s.name;
        entry.level = r.level;
        entry.room = r.roomTo;
        entry.colour = r.directColour * (r.directScale * m[0] * r.suppression);
        entry.modifier = m[2];
        entry.spillX = entry.spillY = entry.normalX = entry.normalY = 0;
        // The set allows one own entry per source; spill entries are not limited by it.
        if (visible(entry.colour) && listed.insert(r.source).second) result.portalLights.push_back(entry);

        // Copied after the shared fields are filled, so only what differs is set again. The spill
        // is also multiplied by the number of tiles, which the own entry is not.
        PortalLight spillEntry = entry;
        spillEntry.spill = 1;
        spillEntry.colour =
            r.ambientColour * (r.ambientScale * spill[0] * r.suppression * static_cast<float>(r.cellCount));
        spillEntry.modifier = spill[2];
        spillEntry.spillX = r.spillX;
        spillEntry.spillY = r.spillY;
        spillEntry.normalX = r.normalX;
        spillEntry.normalY = r.normalY;
        if (visible(spillEntry.colour)) result.portalLights.push_back(spillEntry);
    }
    return added;
}

// Adds the light that portals throw into a room to that room's wall sums. It reads suppression and
// cellCount, so the records must be complete.
void addPortalWallLight(Bake& bake, const std::vector<PortalRecord>& records) {
    for (const PortalRecord& r : records) {
        if (r.roomTo == 0) continue;
        const float w = bake.config.portalSuppressionAffectsRoomLighting ? r.suppression : 1.0f;
        RoomSums& room = bake.rooms[{r.level, r.roomTo}];
        // Accumulated once per tile of the object, so a window two tiles wide counts twice.
        for (int32_t i = 0; i < r.cellCount; ++i)
            accumulateWallLight(room, r.normalX, r.normalY, r.roomColour * (w * bake.config.roomPortalStrength));
    }
}

}  // namespace qvt::lightmap_internal
