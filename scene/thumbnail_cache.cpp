/*
 * Looks pictures up by id in one package. The constructor maps each thumbnail's instance to its
 * entry position; image() follows that map on the first request, decodes the entry and keeps the
 * result, which totalBytes() later sums.
 */
#include "scene/thumbnail_cache.h"

#include <exception>

#include "res/dbpf_package.h"
#include "res/warn_once.h"

namespace qvt::morv {

ThumbnailCache::ThumbnailCache(const std::filesystem::path& packagePath) {
    try {
        package_ = std::make_unique<DbpfPackage>(packagePath);
    } catch (const std::exception& error) {
        reportOnce("MORV thumbnails", packagePath.string(), error.what());
        // package_ is still null here and index_ empty, which is how image() and hasPackage()
        // recognise the failure.
        return;
    }
    const std::vector<DbpfEntry>& entries = package_->entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == kThumbnailType) index_.try_emplace(entries[i].instance, i);
}

// Defined here because destroying the unique_ptr needs the complete DbpfPackage, which the header
// only declares.
ThumbnailCache::~ThumbnailCache() = default;

std::shared_ptr<const RgbaImage> ThumbnailCache::image(uint32_t id) {
    if (const auto found = images_.find(id); found != images_.end()) return found->second;
    std::shared_ptr<const RgbaImage> picture;
    if (package_) {
        if (const auto entry = index_.find(id); entry != index_.end()) {
            if (auto decoded = decodeImage(package_->read(package_->entries()[entry->second])))
                picture = std::make_shared<const RgbaImage>(std::move(*decoded));
        }
    }
    // A null is stored too, so an id without a picture is not looked up or decoded again until
    // clearImages().
    images_.emplace(id, picture);
    return picture;
}

uint64_t ThumbnailCache::totalBytes() const {
    uint64_t bytes = 0;
    for (const auto& [id, picture] : images_)
        if (picture) bytes += picture->pixels.size();
    return bytes;
}

}  // namespace qvt::morv
