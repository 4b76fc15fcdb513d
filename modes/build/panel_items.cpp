// The build panel's cells: the tools no catalog holds, the build catalog's entries and the
// build objects of the open category and subsort, with their pictures, each read once into
// build mode's thumbnail cache.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "modes/build/build_mode.h"
#include "media/ui_text.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/model_name.h"
#include "res/warn_once.h"
#include "scene/material_block.h"
#include "scene/object_model.h"
#include "scene/rcol.h"
#include "scene/texture.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The two fixed parts of the key toolPicture looks up; a cell supplies just the instance.
constexpr uint32_t kPictureType = 0x856DDBAC, kPictureGroup = 0x499DB772;
// XORed with a catalog id to make a cache key. Stairs and dormers have small ids of their own, and
// without separate masks stairs 6 and dormer 6 would share one slot of thumbnailCache.
constexpr uint32_t kStairsKey = 0x5157A125, kDormerKey = 0xD0E3E700;
// Cache keys for cells that have no catalog guid to use. They share one map with the guids, so
// each has to stay distinct.
constexpr uint32_t kFoundationKeys[3] = {0xF0F0F0F0, 0xF0F0F0F1, 0xF0F0F0F2};
constexpr uint32_t kWaterKey = 0xF0F0F0F3;
// The pool's picture, apart from every other key.
constexpr uint32_t kPoolKey = 0xF0F0F0F4;

// Where one cell's text lives: the table, then the entry numbers of its price, name and
// description inside it.
struct CellText {
    uint32_t table;
    uint32_t price, name, description;
};

}  // namespace

// Compares what a cell stands for, not its name, price or picture, so cells from two separate
// builds of the list still match. Catalog entries are compared by address. A new field that tells
// cells apart must be added here.
bool BuildPanelItem::sameCell(const BuildPanelItem& o) const {
    return kind == o.kind && covering == o.covering && objectEntry == o.objectEntry && fence == o.fence &&
           terrainPaint == o.terrainPaint && roofPattern == o.roofPattern && stairs == o.stairs &&
           dormer == o.dormer && fenceArch == o.fenceArch && fireplace == o.fireplace &&
           terrainTool == o.terrainTool && roofStyle == o.roofStyle && variant == o.variant;
}

// Each subsort picks one bit of an entry's word72. Other values, 0 among them, take all four bits:
// 1 + 2 + 4 + 16 = 23. Bit 8 is left out, and category 10 asks for it by itself.
uint16_t objectSubsortMask(int32_t subsort) {
    switch (subsort) {
        case 2: return 1;
        case 3: return 2;
        case 4: return 4;
        case 5: return 16;
        default: return 23;
    }
}

// The cell's price, name and description from the panel's text tables: a missing table,
// a price of 0 or an empty name keeps the defaults.
void BuildMode::applyCellText(BuildPanelItem& item, uint32_t table, uint32_t priceEntry, uint32_t nameEntry,
                              uint32_t descriptionEntry) const {
    if (!ui) return;
    const uint32_t group = uiResourceId("Build");
    // Cells whose table has no price entry pass kNoEntry and keep the price set by the caller. The
    // price is read in language 1 whatever the current language, while name and description follow
    // the player's.
    if (priceEntry != kNoEntry)
        if (const std::optional<std::string> price = ui->string({table, group, priceEntry}, 1)) {
            // atoi's reading, with a number past int's range kept to it instead of undefined.
            const long long read = std::strtoll(price->c_str(), nullptr, 10);
            // Reading stops at the first character that is not part of the number, and text
            // without a number reads as 0. A text of 5000000000 becomes 2147483647.
            const int64_t value = std::clamp<long long>(read, INT32_MIN, INT32_MAX);
            if (value != 0) item.price = value;
        }
    const uint8_t language = uiLanguageCode();
    if (const std::optional<std::string> name = ui->string({table, group, nameEntry}, language); name && !name->empty())
        item.name = *name;
    // Unlike the name, a description that is present but empty does replace the default.
    if (const std::optional<std::string> text = ui->string({table, group, descriptionEntry}, language))
        item.description = *text;
}

// Gives null when there is no ui, and the cell is then drawn without this picture. These pictures
// don't go through thumbnailCache.
const RgbaImage* BuildMode::toolPicture(uint32_t instance) const {
    return ui ? ui->image(kPictureType, kPictureGroup, instance) : nullptr;
}

// Builds the open category's cells in the order they are listed. Cells keep pointers into the
// catalogs, so the list is valid only as long as those entries stay in place. Covering, fence and
// object cells leave image unset, and cellPicture finds their picture when it is asked for.
std::vector<BuildPanelItem> BuildMode::catalogItems() {
    std::vector<BuildPanelItem> items;
    const auto objectsOf = [&](uint16_t buildType, uint16_t mask) {
        for (const ObjectCatalogEntry& entry : objects.entries()) {
            // The build type must match exactly, but one shared bit of word72 is enough: an entry
            // with 20 (16 + 4) shows under subsort 4 as well as subsort 5.
            if (entry.buildType != buildType || (entry.word72 & mask) == 0) continue;
            BuildPanelItem item;
            item.kind = BuildTool::BuildObject;
            item.objectEntry = &entry;
            item.name = entry.catalogName.empty() ? entry.name : entry.catalogName;
            item.description = entry.description;
            item.price = entry.price;
            items.push_back(std::move(item));
        }
    };
    const auto coverings = [&](bool floors, const char* const names[8]) {
        // Subsorts 2 to 9 map to slots 0 to 7, so category 4 with subsort 3 lists "brick" floors.
        // The range check keeps other subsorts from reading outside the array.
        const std::string name = subsort >= 2 && subsort <= 9 ? names[subsort - 2] : "";
        for (const BuildCatalogEntry* entry : catalog.patternsOfSubsort(floors, name)) {
            BuildPanelItem item;
            item.kind = floors ? BuildTool::Floor : BuildTool::WallCovering;
            item.covering = entry;
            item.name = entry->name;
            item.description = entry->description;
            item.price = entry->cost;
            items.push_back(std::move(item));
        }
    };
    // In categories 6, 7 and 9, subsort 0 shows every group together. Category 10 does not use
    // this flag and shows cells only for a specific subsort.
    const bool any = subsort == 0;
    switch (category) {
        case 1:
            for (const bool room : {false, true}) {
                BuildPanelItem item;
                item.kind = room ? BuildTool::Room : BuildTool::Wall;
                item.price = 70;
                item.name = room ? "Room Tool" : "Wall Tool";
                // Called after the defaults are set, because it overwrites only what the tables
                // supply. Table 129 holds the wall's price, name and description at 0 to 2 and the
                // room's at 3 to 5.
                applyCellText(item, 129, room ? 3 : 0, room ? 4 : 1, room ? 5 : 2);
                item.image = toolPicture(room ? 0xE9261347 : 0xE9261348);
                items.push_back(std::move(item));
            }
            break;
        case 2: {
            // The three cells start 6 entries apart in table 138, and the pool cell further down
            // continues the pattern at 18.
            static const CellText texts[3] = {{138, 0, 1, 2}, {138, 6, 7, 8}, {138, 12, 13, 14}};
            static const char* const names[3] = {"Foundation", "Deck", "Deck"};
            static const int prices[3] = {4, 3, 2};
            static const char* const materials[3] = {"floor_plywoodFoundation", "wall_deckRedwoodAlpha_base",
                                                     "floor_deckDarkRedwood"};
            for (int v = 0; v < 3; ++v) {
                BuildPanelItem item;
                item.kind = BuildTool::Foundation;
                // The variant is what tells the two "Deck" cells apart in sameCell, and it also
                // picks the cell's cache key and material.
                item.variant = v;
                item.name = names[v];
                item.price = prices[v];
                applyCellText(item, texts[v].table, texts[v].price, texts[v].name, texts[v].description);
                item.image = materialThumbnail(kFoundationKeys[v], materials[v]);
                items.push_back(std::move(item));
            }
            break;
        }
        case 3: objectsOf(8, objectSubsortMask(subsort)); break;
        case 4: {
            static const char* const names[8] = {"stone", "brick", "wood", "carpet", "tile", "lino", "poured", "other"};
            coverings(true, names);
            break;
        }
        case 5: {
            static const char* const names[8] = {"brick", "masonry", "siding", "poured",
                                                  "paint", "wallpaper", "tile", "paneling"};
            coverings(false, names);
            break;
        }
        case 6:
            // Bit 32 selects this category's objects of build type 1. Bit 64 of the same type
            // belongs to the pool subsort of category 10.
            if (any || subsort == 3) objectsOf(1, 32);
            if (any || subsort == 4)
                for (const ModularStairsEntry& stairs : catalog.modularStairs) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Stairs;
                    item.stairs = &stairs;
                    item.name = stairs.name;
                    item.description = stairs.description;
                    item.price = stairs.price;
                    item.image = stairsThumbnail(stairs);
                    items.push_back(std::move(item));
                }
            break;
        case 7:
            if (any || subsort == 2) {
                static const char* const names[4] = {"Raise Terrain", "Lower Terrain", "Flatten Terrain",
                                                     "Smooth Terrain"};
                static const uint32_t pictures[4] = {0xE9261349, 0xE9261350, 0xE9261341, 0xE9261351};
                for (uint32_t i = 0; i < 4; ++i) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Terrain;
                    // These numbers follow kTerrainModeNames: 0 raise, 1 lower, 2 flatten, 3
                    // smooth. Reordering the cells without that list would start the wrong tool.
                    item.terrainTool = static_cast<int32_t>(i);
                    item.price = 1;
                    item.name = names[i];
                    // Entries come in threes per tool, so flatten (i = 2) reads its name from 7
                    // and its description from 8. With no price entry the price stays 1.
                    applyCellText(item, 128, kNoEntry, 3 * i + 1, 3 * i + 2);
                    item.image = toolPicture(pictures[i]);
                    items.push_back(std::move(item));
                }
            }
            if (any || subsort == 4) {
                BuildPanelItem item;
                item.kind = BuildTool::Terrain;
                // The water slot of kTerrainModeNames; modes 4 and 5 get no cell of their own
                // here.
                item.terrainTool = 6;
                item.price = 1;
                item.name = "Water";
                applyCellText(item, 133, kNoEntry, 1, 2);
                item.image = materialThumbnail(kWaterKey, "lotwater");
                items.push_back(std::move(item));
            }
            if (any || subsort == 3)
                for (const TextureCatalogEntry& paint : catalog.terrainPaints) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Terrain;
                    // The paint pointer identifies this cell, and terrainTool keeps its default.
                    // selectTerrainTool turns any paint into mode 4.
                    item.terrainPaint = &paint;
                    item.name = paint.name;
                    item.description = paint.description;
                    item.image = textureThumbnail(paint.guid, paint.texture);
                    items.push_back(std::move(item));
                }
            break;
        case 9:
            if (any || subsort == 2) {
                static const char* const names[6] = {"Shed Gable Roof", "Shed Hip Roof", "Short Gable Roof",
                                                     "Long Gable Roof", "Hip Roof",     "Mansard Roof"};
                // The text table is not in style order: style 3, the short gable, reads entries 10
                // and 11, while style 4 reads 7 and 8. Keep the three arrays in step by style.
                static const uint32_t entries[6] = {1, 4, 10, 7, 13, 16};
                static const uint32_t pictures[6] = {0xE9261580, 0xE9261585, 0xE9261560,
                                                     0xE9261565, 0xE9261570, 0xE9261575};
                // Styles count from 1 and the arrays from 0, hence the style - 1 below.
                for (int style = 1; style <= 6; ++style) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Roof;
                    item.roofStyle = style;
                    item.name = names[style - 1];
                    applyCellText(item, 140, kNoEntry, entries[style - 1], entries[style - 1] + 1);
                    item.image = toolPicture(pictures[style - 1]);
                    items.push_back(std::move(item));
                }
            }
            if (any || subsort == 4)
                for (const RoofCatalogEntry& roof : catalog.roofs) {
                    // The roof catalog holds other roofs too. Ids 6 to 11 are the range
                    // LotBuilder::placeDormer accepts as a kind.
                    if (roof.id < 6 || roof.id > 11) continue;
                    BuildPanelItem item;
                    item.kind = BuildTool::Dormer;
                    item.dormer = &roof;
                    item.name = roof.name;
                    item.description = roof.description;
                    item.price = roof.price;
                    item.image = dormerThumbnail(roof);
                    items.push_back(std::move(item));
                }
            if (any || subsort == 3)
                for (const TextureCatalogEntry& pattern : catalog.roofPatterns) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Roof;
                    // Pattern cells share the Roof kind with the style cells above. The pattern
                    // pointer sets them apart, and roofStyle is left at its default.
                    item.roofPattern = &pattern;
                    item.name = pattern.name;
                    item.description = pattern.description;
                    item.image = textureThumbnail(pattern.guid, pattern.texture);
                    items.push_back(std::move(item));
                }
            break;
        case 10:
            // The one bit that objectSubsortMask leaves out of its catch-all, so these objects
            // don't appear in category 3.
            if (subsort == 6) objectsOf(8, 8);
            if (subsort == 3)
                for (const FireplaceEntry& fireplace : catalog.fireplaces) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Fireplace;
                    item.fireplace = &fireplace;
                    item.name = fireplace.name;
                    item.description = fireplace.description;
                    item.price = fireplace.price;
                    items.push_back(std::move(item));
                }
            if (subsort == 4) {
                BuildPanelItem item;
                item.kind = BuildTool::Pool;
                item.price = 75;
                item.name = "Pool";
                applyCellText(item, 138, 18, 19, 20);
                item.image = materialThumbnail(kPoolKey, "floor_poolRoundedLipBlue");
                items.push_back(std::move(item));
                // Objects that go with the pool follow its tool cell in the same list.
                objectsOf(1, 64);
            }
            if (subsort == 5) {
                // Arches and fences share this subsort, arches first.
                for (const FenceArchEntry& arch : catalog.fenceArches) {
                    BuildPanelItem item;
                    item.kind = BuildTool::FenceArch;
                    item.fenceArch = &arch;
                    item.name = arch.name;
                    item.description = arch.description;
                    item.price = arch.price;
                    items.push_back(std::move(item));
                }
                for (const FenceCatalogEntry& fence : catalog.fences) {
                    BuildPanelItem item;
                    item.kind = BuildTool::Fence;
                    item.fence = &fence;
                    item.name = fence.name;
                    item.description = fence.description;
                    item.price = fence.cost;
                    items.push_back(std::move(item));
                }
            }
            break;
        default: break;
    }
    return items;
}

// The flag is separate from the pointer because null is a valid cached answer: it means the
// picture was tried and there is none. Testing only the pointer would read the resources again on
// each call.
const RgbaImage* BuildMode::cachedThumbnail(uint32_t key, bool* found) const {
    const auto it = thumbnailCache.find(key);
    *found = it != thumbnailCache.end();
    return *found ? it->second.get() : nullptr;
}

// The cache owns the image and callers get a plain pointer, which lasts until the same key is
// stored again or removed. A null image is stored as well, to remember a failure.
const RgbaImage* BuildMode::storeThumbnail(uint32_t key, std::shared_ptr<RgbaImage> image) {
    return (thumbnailCache[key] = std::move(image)).get();
}

// The last level at least 64 wide, else the first; a texture of no level gives an empty
// picture.
std::shared_ptr<RgbaImage> BuildMode::loadThumbnailTexture(const std::string& texture) const {
    // Names are given without their suffix. An unknown texture gives null, and read errors are
    // thrown on to the caller, which must catch them.
    const std::optional<ResourceRef> ref = resources.findByName(texture + "_txtr", type::TXTR);
    if (!ref) return nullptr;
    const TextureMips mips = loadTextureMips(resources.readEntry(*ref), &resources);
    if (mips.levels.empty()) return std::make_shared<RgbaImage>();
    const TextureLevel* level = &mips.levels.front();
    // The loop doesn't stop at a match, so the last fitting level wins: widths 256, 128, 64, 32
    // give 64, small enough to be cheap to decode. With only 32 and 16, the first level, 32,
    // stays.
    for (const TextureLevel& candidate : mips.levels)
        if (candidate.width >= 64) level = &candidate;
    return std::make_shared<RgbaImage>(decodeTexturePixels(mips.format, static_cast<int32_t>(level->width),
                                                           static_cast<int32_t>(level->height), level->bytes));
}

// Goes from the material's name to its definition, to its base texture and on to
// loadThumbnailTexture. Any step that finds nothing leaves the image null, and that null is cached
// like a picture.
const RgbaImage* BuildMode::materialThumbnail(uint32_t key, const std::string& material) {
    bool found = false;
    if (const RgbaImage* image = cachedThumbnail(key, &found); found) return image;
    std::shared_ptr<RgbaImage> image;
    try {
        if (const std::optional<ResourceRef> ref = resources.findByName(material + "_txmt", type::TXMT)) {
            const std::vector<uint8_t> bytes = resources.readEntry(*ref);  // the blocks point into it
            const Rcol rcol = parseRcol(bytes);
            if (const RcolBlock* block = rcol.findBlock("cMaterialDefinition")) {
                const MaterialDefinition definition = loadMaterialDefinition(block->body);
                std::string texture = definition.property("stdMatBaseTextureName");
                // A material without a base texture property falls back to the first texture it
                // lists.
                if (texture.empty() && !definition.textures.empty()) texture = definition.textures.front();
                if (!texture.empty()) image = loadThumbnailTexture(texture);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: build mode: thumbnail of %s: %s\n", material.c_str(), error.what());
        // The null stored below keeps a broken material from being read, and this message printed,
        // each time the cell is drawn.
        image.reset();
    }
    return storeThumbnail(key, std::move(image));
}

// For catalog entries that name a texture directly, with no material to go through. Failures are
// cached as in materialThumbnail.
const RgbaImage* BuildMode::textureThumbnail(uint32_t key, const std::string& texture) {
    bool found = false;
    if (const RgbaImage* image = cachedThumbnail(key, &found); found) return image;
    std::shared_ptr<RgbaImage> image;
    try {
        image = loadThumbnailTexture(texture);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: build mode: thumbnail of %s: %s\n", texture.c_str(), error.what());
        image.reset();
    }
    return storeThumbnail(key, std::move(image));
}

const RgbaImage* BuildMode::coveringThumbnail(const BuildCatalogEntry& covering) {
    return materialThumbnail(covering.guid, covering.material);
}

// A fence has no material in its entry, so the rail's model is loaded and its first part with a
// material name supplies the picture. The cache is checked first because loading a model is the
// costly step.
const RgbaImage* BuildMode::fenceThumbnail(const FenceCatalogEntry& fence) {
    bool found = false;
    if (const RgbaImage* image = cachedThumbnail(fence.guid, &found); found) return image;
    std::string material;
    try {
        const ObjectModel model = loadObjectModel(resources, fence.rail, {});
        for (const ObjectModel::Part& part : model.parts) {
            if (part.materialName.empty()) continue;
            material = part.materialName;
            break;
        }
    } catch (const std::exception& error) {
        reportOnce("fence thumbnail", fence.rail, error.what());
    }
    // Covers both a failed load and a model whose parts name no material; storing null prevents a
    // second load.
    if (material.empty()) return storeThumbnail(fence.guid, nullptr);
    // materialThumbnail looks up the same guid and stores the result under it. Storing anything
    // for this guid beforehand would make it return that entry instead of reading the material.
    return materialThumbnail(fence.guid, material);
}

// Gives an empty name for guid 0, for an unknown guid and for a definition that can't be read, so
// the caller handles one kind of failure.
std::string BuildMode::objectModelName(uint32_t guid) {
    if (guid == 0) return {};
    const std::optional<vm::ObjdRef> definition = vm.library.findObjdByGuid(guid);
    if (!definition) return {};
    try {
        return loadObjd(resources, {0x4F424A44, definition->group, definition->instance, 0});
    } catch (const std::exception& error) {
        reportOnce("stairs thumbnail", std::to_string(static_cast<int32_t>(guid)), error.what());
        return {};
    }
}

// Tries the step object and then the top step, using the object catalog's thumbnails. Only failure
// is stored here: a picture that is found returns straight from objects, so a hit in this cache
// means there is none. Stairs 3 uses key 0x5157A126.
const RgbaImage* BuildMode::stairsThumbnail(const ModularStairsEntry& stairs) {
    const uint32_t key = static_cast<uint32_t>(stairs.id) ^ kStairsKey;
    bool found = false;
    if (const RgbaImage* image = cachedThumbnail(key, &found); found) return image;
    for (const uint32_t guid : {stairs.stepGuid, stairs.topStepGuid}) {
        const std::optional<vm::ObjdRef> definition =
            guid != 0 ? vm.library.findObjdByGuid(guid) : std::nullopt;
        if (!definition) continue;
        // A temporary entry with just the fields filled in here, made so a part that is not listed
        // as its own cell can go through objects.thumbnail.
        ObjectCatalogEntry entry;
        entry.group = definition->group;
        entry.guid = guid;
        entry.modelName = objectModelName(guid);
        // Cuts the five characters of the suffix, so "step_cres" becomes "step".
        if (entry.modelName.size() >= 5 && entry.modelName.ends_with("_cres"))
            entry.modelName.resize(entry.modelName.size() - 5);
        if (const RgbaImage* image = objects.thumbnail(entry)) return image;
    }
    return storeThumbnail(key, nullptr);
}

const RgbaImage* BuildMode::dormerThumbnail(const RoofCatalogEntry& roof) {
    const uint32_t key = static_cast<uint32_t>(roof.id) ^ kDormerKey;
    bool found = false;
    if (const RgbaImage* image = cachedThumbnail(key, &found); found) return image;
    return storeThumbnail(key, nullptr);
}

// The cell's picture as drawn: its own, else its covering's, fence's or object's.
const RgbaImage* BuildMode::cellPicture(const BuildPanelItem& item) {
    // An empty image counts as no picture, as loadThumbnailTexture gives one for a texture without
    // levels. Each fallback below is tried only while nothing drawable has been found, and the
    // result is either null or an image with pixels.
    if (item.image && !item.image->empty()) return item.image;
    const RgbaImage* image = nullptr;
    if (item.covering) image = coveringThumbnail(*item.covering);
    if ((!image || image->empty()) && item.fence) image = fenceThumbnail(*item.fence);
    if ((!image || image->empty()) && item.objectEntry) image = objects.thumbnail(*item.objectEntry);
    return image && !image->empty() ? image : nullptr;
}

}  // namespace qvt
