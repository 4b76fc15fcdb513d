// AssetCache: decoded assets the character-creation screens and the lot views keep between
// frames (previews, icons, pick meshes and masks, the object thumbnails, the part
// thumbnails, the part catalogue, the wants data and the body parts), loaded when first
// needed, trimmed to a byte budget, reported in one line. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/image.h"
#include "scene/appearance.h"
#include "scene/body_parts.h"
#include "scene/thumbnail_cache.h"
#include "ui/pick_mesh.h"

namespace qvt {

class DbpfPackage;
class ResourceIndex;
namespace wants {
struct Library;
}

// A picking mask: one byte a cell.
struct PickMask {
    std::vector<uint8_t> bytes;
    uint32_t width = 0, height = 0;
};

class AssetCache {
public:
    AssetCache();
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    std::map<std::string, RgbaImage> previews;
    std::map<uint64_t, RgbaImage> icons;
    std::map<std::string, std::shared_ptr<const PickMesh>> pickMeshes;
    std::map<std::string, std::optional<PickMask>> pickMasks;
    std::map<uint64_t, uint64_t> objectThumbIndex;
    std::unique_ptr<DbpfPackage> objectThumbnails;
    std::shared_ptr<const wants::Library> wants;

    // Empties every map and lets everything loaded go.
    void clear();
    // Loads the part catalogue and its view when none is held; the screens' own map.
    std::map<uint64_t, uint64_t>& morvCatalog(const ResourceIndex& resources);
    // morvCatalog, and the part thumbnails of baseFolder's
    // "UserData/Thumbnails/MORVThumbnails.package" when none are open.
    std::map<uint64_t, uint64_t>& morvThumbnails(const ResourceIndex& resources, const std::filesystem::path& baseFolder);
    // The body parts of that index, loaded again only for another index.
    const std::vector<BodyPart>& taviParts(const ResourceIndex& resources);

    // The image bytes held: previews, icons, pick meshes, pick masks, part thumbnails.
    uint64_t totalBytes() const;
    // Over the budget: empties the previews, icons, pick meshes, pick masks and the part
    // thumbnails' images (the package stays open) and returns true.
    bool trim(uint64_t budget);
    // "morvPreviews=0 morvPreviewsKB=0 ..." with every size in whole kilobytes, rounded up.
    std::string memoryReport() const;

    const morv::ThumbnailCache* thumbnails() const { return thumbnails_.get(); }
    const morv::PartCatalog* partCatalog() const { return catalog_.get(); }

private:
    std::map<uint64_t, uint64_t> morvMap_;
    std::unique_ptr<morv::ThumbnailCache> thumbnails_;
    std::unique_ptr<morv::PartCatalogView> catalogView_;
    std::unique_ptr<morv::PartCatalog> catalog_;
    std::vector<BodyPart> taviParts_;
    const ResourceIndex* taviPartsIndex_ = nullptr;
};

// The bytes a list of body parts holds: 56 a reserved slot, and for each of a part's
// properties 96 (key of 23 or more characters: its length + 97), plus a value's length +
// 1 when it has 23 or more characters.
uint64_t bodyPartBytes(const std::vector<BodyPart>& parts);

}  // namespace qvt
