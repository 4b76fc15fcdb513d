// The build panel's records: an item cell of the catalog grid and a clickable region of
// the panel's last layout.
#pragma once

#include <cstdint>
#include <string>

#include "media/image.h"
#include "scene/vector_types.h"

namespace qvt {

struct BuildCatalogEntry;
struct FenceArchEntry;
struct FenceCatalogEntry;
struct FireplaceEntry;
struct ModularStairsEntry;
struct ObjectCatalogEntry;
struct RoofCatalogEntry;
struct TextureCatalogEntry;

// One cell of the panel's grid: a tool no catalog holds, an entry of the build catalog or
// a build object. The pointers lend build mode's catalogs, which outlive every list.
struct BuildPanelItem {
    // 1 wall tool, 2 room tool, 3 floor covering, 4 wall covering, 5 build object, 6 fence,
    // 7 foundation or deck, 8 terrain (tool, water or paint), 9 roof (style or pattern),
    // 10 pool, 12 modular stairs, 13 dormer, 14 fence arch, 16 fireplace.
    int32_t kind = 0;
    const BuildCatalogEntry* covering = nullptr;
    const ObjectCatalogEntry* objectEntry = nullptr;
    const FenceCatalogEntry* fence = nullptr;
    const TextureCatalogEntry* terrainPaint = nullptr;
    const TextureCatalogEntry* roofPattern = nullptr;
    int32_t terrainTool = -1;
    int32_t roofStyle = 0;
    int32_t variant = 0;  // foundation 0, decks 1 and 2
    const ModularStairsEntry* stairs = nullptr;
    const RoofCatalogEntry* dormer = nullptr;
    const FenceArchEntry* fenceArch = nullptr;
    const FireplaceEntry* fireplace = nullptr;
    std::string name;
    std::string description;
    int64_t price = 0;
    const RgbaImage* image = nullptr;  // the cell's own picture

    // Another cell: another kind, catalog pointer, terrain tool, roof style or variant.
    bool sameCell(const BuildPanelItem& other) const;
};

// A clickable region of the panel's last layout, in screen pixels. Kinds: 1 category,
// 2 subsort, 3 back, 4 previous page, 5 next page, 6 item cell (value: its index in the
// list), 7 no tool, 8 undo, 9 redo, 10 design tool, 11 and 12 the owner's buttons, 13 roof
// option (value: the auto roof's style, 0 to remove every roof, -1 to keep the roofs).
struct PanelHitRegion {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t kind = 0;
    int32_t value = 0;

    bool contains(simd_float2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
};

// The mask of the subsort bits of build objects of the doors-and-windows category.
uint16_t objectSubsortMask(int32_t subsort);

}  // namespace qvt
