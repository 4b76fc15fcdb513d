// Where a lot or a decoration may stand in a neighborhood: pure queries over its terrain,
// occupants and lot list. A lot's rectangle includes its road row; its road edges and
// facings follow tiles.h. Every refusal is a reason in the verdict; nothing throws.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "files/lot_info.h"
#include "files/neighborhood.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "modes/hood_world/tiles.h"

namespace qvt::hood {

inline constexpr uint8_t kBeachLotBit = 0x80;  // of the lot's kind byte

// tan(30 degrees) as the game computes it, with 3.14 for pi.
float lotSlopeTangent(float degrees);

// An open neighborhood as the rules see it: the caller's records, which must outlive the
// context, with the decorations' two flags by GUID and the plop tunables.
struct SiteContext {
    const Neighborhood* neighborhood = nullptr;
    const Terrain* terrain = nullptr;
    const Occupants* occupants = nullptr;
    std::map<uint32_t, bool> allowedInLot;
    std::map<uint32_t, bool> removeOnLotPlop;
    float maxLotSlope = lotSlopeTangent(30);  // a tangent
    float smoothingTalusAngle = 2;           // degrees
    int32_t smoothingPasses = 8;
};

// The slope, talus angle and passes of the terrain configuration.
void setSiteTunables(SiteContext& context, const TerrainConfig& config);
// The two maps from the decoration flags.
void setDecorFlags(SiteContext& context, const std::map<uint32_t, DecorFlags>& flags);

struct SiteCheck {
    bool fits = false;
    std::string reason;  // empty when it fits
    std::array<bool, 4> roadOnEdge{};
    int frontEdge = -1;
    float frontHeight = 0;  // the road-side ground
    std::array<float, 4> edgeHeight{};
};

// A vertex of the terrain grid.
using Vertex = std::pair<int32_t, int32_t>;

struct GroundCheck {
    bool ok = false;
    std::string reason;
    std::map<Vertex, float> heights;  // what the lot's ground and the roads at its border take
};

struct LotSize {
    int32_t width = 0;  // tiles, without the road row
    int32_t depth = 0;
};

// The lot's rectangle: its position, width and depth swapped when its facing and its base
// facing (orientation) differ in parity.
TileRect footprint(const LotInfo& lot);
// The first lot in list order but ignoredLotId whose footprint overlaps rect.
const Lot* findOverlappingLot(const Neighborhood& neighborhood, const TileRect& rect, uint32_t ignoredLotId);

// The rules for a rectangle with its road row, ignoring the lot being moved (0 for none);
// beachLot is the lot's record when it is a beach lot.
SiteCheck checkLotSite(const SiteContext& context, const TileRect& rect, uint32_t ignoredLotId,
                       const LotInfo* beachLot);
// A new lot of the size with its front on the facing.
SiteCheck checkNewLotSite(const SiteContext& context, LotSize size, int32_t x, int32_t y, int facing);
// An existing lot set down at (x, y) (each at least 0) with the facing, its roads on its
// road edges and its ground met by the roads round it.
SiteCheck checkLotMove(const SiteContext& context, const LotInfo& lot, uint32_t ignoredLotId, int32_t x, int32_t y,
                       int facing);
GroundCheck checkLotGround(const SiteContext& context, const LotInfo& lot, uint32_t ignoredLotId, int32_t x, int32_t y,
                           int facing, const SiteCheck& siteCheck);

struct FacingChoice {
    bool found = false;
    int facing = 0;
    SiteCheck check;
};
// The preferred facing (when 0 or more) first, then the base facing and the three after
// it; the first at which checkLotMove fits.
FacingChoice findLotFacing(const SiteContext& context, const LotInfo& lot, int32_t x, int32_t y,
                           uint32_t ignoredLotId, int preferredFacing);

TileRect lotRectWithRoad(LotSize size, int32_t x, int32_t y, int facing);
// The empty-lot sizes 2x3, 3x3, 4x3, 3x4, 4x4, 5x3, 3x5, 5x4, 4x5, 5x5; choice clamped.
LotSize emptyLotSize(int choice);
// The facing a drag of at least 16 units points to.
std::optional<int> facingFromDrag(float x0, float y0, float x1, float y1);

// 0 when the decoration may stand there; 1 in a lot, 2 on a road, 3 needs land, 4 needs
// water, 5 outside the neighborhood.
int decorationSiteCode(const SiteContext& context, const DecorProduct& product, const DecorPlacement& occupant);
std::string decorationSiteProblem(const SiteContext& context, const DecorProduct& product,
                                  const DecorPlacement& occupant);

// "<package's folder>/Thumbnails/<name>_FamilyThumbnails.package".
std::filesystem::path familyThumbnailsPath(const Neighborhood& neighborhood);

}  // namespace qvt::hood
