/*
 * Loads, measures and releases the assets kept between frames. The public maps are filled from
 * outside, while the catalogue, the part thumbnails and the body parts are loaded here on request
 * and then reused. totalBytes measures what trim can release, so the catalogue and the body parts
 * stay out of both. clear drops everything, and the next request loads afresh.
 */
#include "app/asset_cache.h"

#include "res/dbpf_package.h"
#include "vm/interaction/want_library.h"

namespace qvt {
namespace {

// 1 and 1024 bytes both give 1, 1025 gives 2.
uint64_t kilobytes(uint64_t bytes) { return (bytes + 1023) / 1024; }

}  // namespace

// Defined here because the header only declares DbpfPackage, and a unique_ptr needs the complete
// type to destroy it.
AssetCache::AssetCache() = default;
AssetCache::~AssetCache() = default;

uint64_t bodyPartBytes(const std::vector<BodyPart>& parts) {
    // Capacity rather than size, since reserved slots take memory too.
    uint64_t bytes = sizeof(BodyPart) * static_cast<uint64_t>(parts.capacity());
    for (const BodyPart& part : parts) {
        bytes += sizeof(ResourceKey) * static_cast<uint64_t>(part.keys.capacity());
        for (const auto& [key, value] : part.properties) {
            // A key of 10 characters with a value of 30 adds 96 + 31 = 127.
            bytes += key.size() < 23 ? 96 : key.size() + 97;
            bytes += value.size() < 23 ? 0 : value.size() + 1;
        }
    }
    return bytes;
}

void AssetCache::clear() {
    previews.clear();
    icons.clear();
    pickMeshes.clear();
    pickMasks.clear();
    objectThumbIndex.clear();
    objectThumbnails.reset();
    morvMap_.clear();
    thumbnails_.reset();
    // The view was built on the catalogue's pointer, so it goes first.
    catalogView_.reset();
    catalog_.reset();
    wants.reset();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity, which
    // bodyPartBytes counts.
    std::vector<BodyPart>().swap(taviParts_);
    taviPartsIndex_ = nullptr;
}

std::map<uint64_t, uint64_t>& AssetCache::morvCatalog(const ResourceIndex& resources) {
    // Only the first call's index is used; a later one is ignored until clear.
    if (!catalog_) {
        catalog_ = std::make_unique<morv::PartCatalog>(morv::loadPartCatalog(resources));
        catalogView_ = std::make_unique<morv::PartCatalogView>(resources, catalog_.get());
    }
    return morvMap_;
}

std::map<uint64_t, uint64_t>& AssetCache::morvThumbnails(const ResourceIndex& resources,
                                                         const std::filesystem::path& baseFolder) {
    morvCatalog(resources);
    if (!thumbnails_)
        thumbnails_ = std::make_unique<morv::ThumbnailCache>(baseFolder / "UserData/Thumbnails/MORVThumbnails.package");
    return morvMap_;
}

const std::vector<BodyPart>& AssetCache::taviParts(const ResourceIndex& resources) {
    if (taviPartsIndex_ != &resources) {
        taviParts_ = loadBodyParts(resources);
        // Set after the load, so a load that throws leaves the old parts paired with their own
        // index.
        taviPartsIndex_ = &resources;
    }
    return taviParts_;
}

namespace {

uint64_t previewBytes(const std::map<std::string, RgbaImage>& m) {
    uint64_t bytes = 0;
    for (const auto& [k, image] : m) bytes += image.pixels.size();
    return bytes;
}

uint64_t iconBytes(const std::map<uint64_t, RgbaImage>& m) {
    uint64_t bytes = 0;
    for (const auto& [k, image] : m) bytes += image.pixels.size();
    return bytes;
}

uint64_t meshBytes(const std::map<std::string, std::shared_ptr<const PickMesh>>& m) {
    uint64_t bytes = 0;
    // A null mesh may be stored and counts as 0 bytes.
    for (const auto& [k, mesh] : m) bytes += mesh ? mesh->byteSize() : 0;
    return bytes;
}

uint64_t maskBytes(const std::map<std::string, std::optional<PickMask>>& m) {
    uint64_t bytes = 0;
    for (const auto& [k, mask] : m) bytes += mask ? mask->bytes.size() : 0;
    return bytes;
}

}  // namespace

uint64_t AssetCache::totalBytes() const {
    return previewBytes(previews) + iconBytes(icons) + meshBytes(pickMeshes) + maskBytes(pickMasks) +
           (thumbnails_ ? thumbnails_->totalBytes() : 0);
}

bool AssetCache::trim(uint64_t budget) {
    // A total equal to the budget stays. One byte more empties all the images, so references into
    // these maps do not survive a true result.
    if (budget >= totalBytes()) return false;
    previews.clear();
    icons.clear();
    pickMeshes.clear();
    pickMasks.clear();
    if (thumbnails_) thumbnails_->clearImages();
    return true;
}

std::string AssetCache::memoryReport() const {
    const uint64_t catalogParts = catalog_ ? catalog_->bodyParts().size() : 0;
    // The array order is the output order. Each size is rounded up by itself, so imagesKB can be
    // less than the sum of its parts: two caches of 1 byte show 1 KB each and imagesKB=1.
    const std::pair<const char*, uint64_t> pairs[] = {
        {"morvPreviews", previews.size()},
        {"morvPreviewsKB", kilobytes(previewBytes(previews))},
        {"morvThumbs", thumbnails_ ? thumbnails_->imageCount() : 0},
        {"morvThumbsKB", kilobytes(thumbnails_ ? thumbnails_->totalBytes() : 0)},
        {"memoryIcons", icons.size()},
        {"memoryIconsKB", kilobytes(iconBytes(icons))},
        {"pickMeshes", pickMeshes.size()},
        {"pickMeshesKB", kilobytes(meshBytes(pickMeshes))},
        {"pickMasks", pickMasks.size()},
        {"pickMasksKB", kilobytes(maskBytes(pickMasks))},
        {"imagesKB", kilobytes(totalBytes())},
        {"objectThumbIndex", objectThumbIndex.size()},
        {"morvCatalog", catalog_ ? 1 : 0},
        {"morvParts", catalogParts},
        {"morvPartsKB", kilobytes(catalog_ ? bodyPartBytes(catalog_->bodyParts()) : 0)},
        {"wants", wants ? 1 : 0},
        {"taviParts", taviParts_.size()},
        {"taviPartsKB", kilobytes(bodyPartBytes(taviParts_))},
    };
    std::string line;
    for (const auto& [key, value] : pairs) {
        if (!line.empty()) line += ' ';
        line += key;
        line += '=';
        line += std::to_string(value);
    }
    return line;
}

}  // namespace qvt
